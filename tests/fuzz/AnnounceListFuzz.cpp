// The advert, picture and message list files of any bytes (the first byte picks the list and its file
// kind: the text list or the binary image list), and image lists decoded from memory.
#include "FuzzSupport.h"

#include "announce/AdvList.h"
#include "announce/ImageListFile.h"
#include "announce/MsgList.h"
#include "announce/PicList.h"

KT_FUZZ_INIT(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = fuzz::Bytes(data + 1, size - 1);
    QStringList paths;
    if (DecodeImageList(bytes, paths) == ImageListResult::Ok && paths.size() > 127)
        __builtin_trap();
    const bool bText = data[0] & 1;
    const QString path = fuzz::WriteFile(bText ? QStringLiteral("list.txt") : QStringLiteral("list.zml"), bytes);
    switch ((data[0] >> 1) % 3) {
    case 0: {
        CAdvList list;
        list.ReadListFile(path);
        QString strNext;
        int nSeconds = 0;
        list.GetNextAdvert(strNext, nSeconds);
        break;
    }
    case 1: {
        CPicList list;
        list.OpenListFile(path);
        break;
    }
    default: {
        CMsgList list;
        list.OpenListFile(path);
        break;
    }
    }
    return 0;
}
