// Stands in for the player and the companion programs in the upgrader's tests. Each start appends
// "started <pid> <argument count>" to "player-starts.log" beside the program file, then "ready <pid>"
// once its signal handling is set. "stay" keeps it running (at most a minute); "stubborn" makes it
// ignore SIGTERM, so only SIGKILL ends it.
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    bool bStay = false;
    bool bStubborn = false;
    for (int i = 1; i < argc; ++i) {
        bStay = bStay || std::strcmp(argv[i], "stay") == 0;
        bStubborn = bStubborn || std::strcmp(argv[i], "stubborn") == 0;
    }
    char exe[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return 2;
    std::string log(exe, static_cast<size_t>(n));
    log = log.substr(0, log.rfind('/')) + "/player-starts.log";
    if (bStubborn)
        std::signal(SIGTERM, SIG_IGN);
    FILE* f = std::fopen(log.c_str(), "a");
    if (!f)
        return 3;
    std::fprintf(f, "started %d %d\nready %d\n", static_cast<int>(::getpid()), argc - 1, static_cast<int>(::getpid()));
    std::fclose(f);
    if (bStay) {
        for (int i = 0; i < 600; ++i)
            ::usleep(100000);
    }
    return 0;
}
