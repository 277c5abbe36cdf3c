// Kept apart from SerialWnd.cpp: the kernel's termios2 header clashes with the C library's <termios.h>.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

int SetSerialBaudRate(int fd, int nBaudRate)
{
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return errno ? errno : EIO;
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_ispeed = static_cast<speed_t>(nBaudRate);
    tio.c_ospeed = static_cast<speed_t>(nBaudRate);
    if (ioctl(fd, TCSETS2, &tio) != 0)
        return errno ? errno : EIO;
    return 0;
}
