#include <cstdio>

int main()
{
    std::printf("KT420MiniUpgrade %s\n", KT_VERSION_STRING);
    return 0;
}
