// Command lines of any text, and the switches they give.
#include "FuzzSupport.h"

#include "shell/CommandLine.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CmdLineParser p;
    p.Parse(QString::fromUtf8(fuzz::Bytes(data, size)));
    for (int k = -1; k <= p.GetCount(); ++k)
        p.GetArgument(k);
    (void)CCommandLineSwitches::FromArguments(p);
    return 0;
}
