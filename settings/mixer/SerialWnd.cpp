/*
 * Opens a serial terminal, switches it to raw mode and turns its read readiness into messages for
 * an owner window. Open resolves the port name, stores the descriptor and creates a notifier;
 * OnActivated then sends a receive message, during which the owner is expected to call Read. Speed
 * and handshake are set on the open descriptor, so Setup and SetupHandshaking return EBADF before
 * Open. Close ends the listening and sets the descriptor to -1, the mark of a closed port that the
 * other calls test.
 */
#include "settings/mixer/SerialWnd.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Messages.h"
#include "shell/Log.h"
#include "shell/RegisteredMessages.h"

namespace {

// Returns the descriptor, or the error as a negative number so that both fit one int. O_NONBLOCK
// keeps the open from waiting for a carrier and makes later reads and writes return at once;
// O_NOCTTY keeps the line from becoming the controlling terminal.
int OpenTerminal(const QString& strDevice)
{
    const QByteArray path = QFile::encodeName(strDevice);
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    if (!isatty(fd)) {
        ::close(fd);
        return -ENOTTY;
    }
    return fd;
}

// B0 stands for "no constant": Setup takes it as the sign to use SetSerialBaudRate.
speed_t StandardSpeed(int nBaudRate)
{
    switch (nBaudRate) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

}  // namespace

CSerialWnd::CSerialWnd() = default;

CSerialWnd::~CSerialWnd()
{
    CSerialWnd::Close();
}

QString CSerialWnd::DevicePath(const QString& strPort)
{
    const QString name = strPort.trimmed();
    QString candidate;
    if (name.startsWith(QLatin1String("COM"))) {
        bool bOk = false;
        const int n = name.mid(3).toInt(&bOk);
        if (!bOk || n < 1 || n > 256)
            return QString();
        candidate = QStringLiteral("/dev/ttyS%1").arg(n - 1);
    } else if (name.startsWith(QLatin1String("/dev/"))) {
        candidate = name;
    } else {
        return QString();
    }
    const QByteArray raw = QFile::encodeName(candidate);
    char* pReal = realpath(raw.constData(), nullptr);
    if (!pReal)
        return QString();
    const QString real = QFile::decodeName(pReal);
    free(pReal);
    struct stat st {};
    // Tested on the resolved path: links and ".." are gone by now, so "/dev/../tmp/x" is refused
    // although it begins with "/dev/".
    if (!real.startsWith(QLatin1String("/dev/")) || stat(QFile::encodeName(real).constData(), &st) != 0 ||
        !S_ISCHR(st.st_mode))
        return QString();
    return real;
}

CSerialWnd::EPort CSerialWnd::CheckPort(const QString& strPort)
{
    const QString device = DevicePath(strPort);
    if (device.isEmpty())
        return EPortNotAvailable;
    const int fd = OpenTerminal(device);
    // A busy port or missing rights, for example, count as an unknown error.
    if (fd < 0)
        return fd == -ENOENT || fd == -ENOTTY ? EPortNotAvailable : EPortUnknownError;
    ::close(fd);
    return EPortAvailable;
}

LONG CSerialWnd::Open(const QString& strPort, HWND hWndDest, UINT nComMsg, LPARAM lParam, DWORD, DWORD)
{
    Close();
    const QString device = DevicePath(strPort);
    if (device.isEmpty()) {
        PrintMessage("Serial port %s is not a terminal device\n", qUtf8Printable(strPort));
        return ENODEV;
    }
    const int fd = OpenTerminal(device);
    if (fd < 0) {
        PrintMessage("Serial port %s cannot be opened (%d)\n", qUtf8Printable(device), -fd);
        return -fd;
    }
    // Another program that opens the port while we hold it gets EBUSY.
    ioctl(fd, TIOCEXCL);
    struct termios tio {};
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        // With both at 0 a read returns what is there without waiting.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &tio);
    }
    tcflush(fd, TCIOFLUSH);
    m_fd = fd;
    m_strDevice = device;
    m_hWndDest = hWndDest;
    m_nComMsg = nComMsg ? nComMsg : regmsg::Register(regmsg::kszSerialWndDefaultComMsg);
    m_lParam = lParam;
    m_pNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(m_pNotifier, &QSocketNotifier::activated, [this] { OnActivated(); });
    return 0;
}

void CSerialWnd::OnActivated()
{
    if (m_fd < 0)
        return;
    struct pollfd pfd {
        m_fd, POLLIN, 0
    };
    const int n = ::poll(&pfd, 1, 0);
    // A hang-up with bytes still to read goes on to the receive message; the error is posted once
    // nothing is left to read.
    if (n > 0 && !(pfd.revents & POLLIN) && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        // The far end has gone: stop listening rather than wake for ever.
        m_pNotifier->setEnabled(false);
        PrintMessage("Serial port %s hung up\n", qUtf8Printable(m_strDevice));
        platform::PostMessage(m_hWndDest, m_nComMsg, MAKELONG(EEventError, EErrorHangUp), m_lParam);
        return;
    }
    if (!platform::IsWindow(m_hWndDest)) {
        // Nobody would read the bytes, so the notifier would fire again without end.
        m_pNotifier->setEnabled(false);
        return;
    }
    // Same thread: the owner reads at once, so the notifier does not fire again for the same bytes.
    platform::SendMessage(m_hWndDest, m_nComMsg, MAKELONG(EEventRecv, 0), m_lParam);
}

LONG CSerialWnd::Setup(int nBaudRate)
{
    if (m_fd < 0)
        return EBADF;
    struct termios tio {};
    if (tcgetattr(m_fd, &tio) != 0)
        return errno;
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    tio.c_cflag |= CS8;
    const speed_t speed = StandardSpeed(nBaudRate);
    if (speed != B0) {
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
    }
    // Data bits, parity and stop bits are written first; SetSerialBaudRate then reads the settings
    // back and changes the rate alone. 14400, for instance, yields B0 and takes that second step.
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return errno;
    // Rates the terminal interface has no constant for (14400, 56000, 128000, 256000).
    return speed != B0 ? 0 : SetSerialBaudRate(m_fd, nBaudRate);
}

LONG CSerialWnd::SetupHandshaking(EHandshake eHandshake)
{
    if (m_fd < 0)
        return EBADF;
    struct termios tio {};
    if (tcgetattr(m_fd, &tio) != 0)
        return errno;
    // Both kinds are cleared first, so a change from one to the other does not leave the two
    // active; EHandshakeOff stops there.
    tio.c_cflag &= ~CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (eHandshake == EHandshakeHardware)
        tio.c_cflag |= CRTSCTS;
    else if (eHandshake == EHandshakeSoftware)
        tio.c_iflag |= IXON | IXOFF;
    return tcsetattr(m_fd, TCSANOW, &tio) == 0 ? 0 : errno;
}

LONG CSerialWnd::Read(void* pData, DWORD nLen, DWORD* pdwRead)
{
    if (pdwRead)
        *pdwRead = 0;
    if (m_fd < 0)
        return EBADF;
    const ssize_t n = ::read(m_fd, pData, nLen);
    if (n < 0) {
        // Nothing to read is no error: the result is 0 with *pdwRead at 0.
        if (errno == EAGAIN || errno == EINTR)
            return 0;
        // Saved first because setEnabled may change errno.
        const int err = errno;
        // EIO: the far end of the line is gone; stop listening.
        if (m_pNotifier)
            m_pNotifier->setEnabled(false);
        return err;
    }
    if (pdwRead)
        *pdwRead = static_cast<DWORD>(n);
    return 0;
}

LONG CSerialWnd::WriteByte(BYTE b, int msLimit)
{
    if (m_fd < 0)
        return EBADF;
    for (int nTry = 0; nTry < 2; ++nTry) {
        const ssize_t n = ::write(m_fd, &b, 1);
        if (n == 1)
            return 0;
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return errno;
        // The driver's buffer is full (or flow control holds it): wait a bounded time, never for ever.
        struct pollfd pfd {
            m_fd, POLLOUT, 0
        };
        if (::poll(&pfd, 1, msLimit) <= 0)
            return ETIMEDOUT;
    }
    return ETIMEDOUT;
}

LONG CSerialWnd::Close()
{
    // The notifier goes before the descriptor, as it must not watch a number that is closed or
    // already reused. On a port that is already closed the call changes nothing.
    delete m_pNotifier;
    m_pNotifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_strDevice.clear();
    return 0;
}
