// MP3 files of any bytes: the frame walk, the duration estimate and the ID3 tags (v1 and v2).
#include "FuzzSupport.h"

#include "shell/MP3Info.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QString path = fuzz::WriteFile(QStringLiteral("x.mp3"), bytes);
    CMP3Info info(path);
    EstimateMp3Duration(bytes.left(1024), static_cast<qint64>(bytes.size()));
    WORD wVersion = 0;
    DWORD nBody = 0;
    BYTE nFlags = 0;
    if (ReadId3v2Header(bytes, wVersion, nBody, &nFlags))
        WalkId3v2Frames(bytes.mid(10, nBody), wVersion, nFlags, [](const QByteArray& id, const QByteArray& frame) {
            if (!frame.isEmpty())
                DecodeId3Text(frame[0], frame.mid(1));
            return !id.isEmpty();
        });
    return 0;
}
