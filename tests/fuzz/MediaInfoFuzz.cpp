// Report texts of the media information library, looked up as the player does.
#include "FuzzSupport.h"

#include "shell/MediaInfoReader.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CMediaInfoReader reader("libkt-no-such-mediainfo.so.0");
    reader.SetReport(QString::fromUtf8(fuzz::Bytes(data, size)));
    reader.GetDurationSeconds();
    reader.GetAudioBitRate();
    reader.GetVideoBitRate();
    reader.GetTitle();
    reader.GetAlbum();
    reader.GetPerformer();
    reader.GetTrackPosition();
    reader.GetGenre();
    reader.GetRecordedDate();
    return 0;
}
