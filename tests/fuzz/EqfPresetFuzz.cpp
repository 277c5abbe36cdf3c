// ".EQF" equaliser presets of any bytes: what is taken stays inside the equaliser's range.
#include "FuzzSupport.h"

#include "engines/eq/EqfPreset.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EqGains gains{};
    if (eqf::FromBytes(fuzz::Bytes(data, size), &gains))
        for (float f : gains)
            if (!(f >= -20.0f && f <= 20.0f))
                __builtin_trap();
    return 0;
}
