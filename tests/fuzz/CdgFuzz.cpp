// CD+G subcode of any bytes: loaded whole and decoded to the end, and streamed block by block (the
// first byte of each part is the claimed record count of a block, as a disc reader delivers them).
#include "FuzzSupport.h"

#include <QImage>

#include <cstring>
#include <vector>

#include "screen/cdg/TctDecode.h"

KT_FUZZ_INIT(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<uint32_t> argb(CTctDecode::kPlaneBytes);
    static QImage texture(300, 216, QImage::Format_ARGB32);
    {
        CTctDecode d;
        d.Reset();
        d.LoadMemory(size ? data : nullptr, size);
        d.Rewind();
        for (uint32_t t = 0; t < 2000; t += 97)
            d.Decode(t);
        d.Decode(0xFFFFFFFFu);
        d.CopyToArgb(argb.data(), static_cast<int>(size % 300));
        d.DrawToTexture(&texture, size % 2);
        for (int i = 0; i < CTctDecode::kPlaneBytes; ++i)
            if (d.DisplayPlane()[i] >= 16)
                __builtin_trap();
    }
    CTctDecode s;
    if (!s.BeginStreaming(50))
        return 0;
    s.Rewind();
    uint32_t t = 0;
    for (const QByteArray& block : fuzz::Parts(fuzz::Bytes(data, size), 64)) {
        if (block.isEmpty())
            continue;
        std::vector<uint8_t> bytes(block.begin(), block.end());
        s.AppendPackets(bytes.data(), bytes.size());
        s.Decode(t += 300);
    }
    return 0;
}
