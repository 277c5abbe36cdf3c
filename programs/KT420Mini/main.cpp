#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("KT420Mini %s\n", KT_VERSION_STRING);
        return 0;
    }
    std::printf("KT420Mini %s\n", KT_VERSION_STRING);
    return 0;
}
