#include "platform/MediaFileTags.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <QFile>

namespace platform {
namespace {

// The first of the keys that the file or its first audio stream holds (Ogg keeps its comments on
// the stream, the others on the file).
QString Tag(const AVFormatContext* pFormat, int nStream, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const AVDictionaryEntry* e = av_dict_get(pFormat->metadata, key, nullptr, 0);
        if (!e && nStream >= 0)
            e = av_dict_get(pFormat->streams[nStream]->metadata, key, nullptr, 0);
        if (e && e->value && *e->value) {
            const QString s = QString::fromUtf8(e->value).trimmed();
            if (!s.isEmpty())
                return s;
        }
    }
    return {};
}

}  // namespace

bool ReadMediaFileTags(const QString& strPath, MediaFileTags& tags)
{
    tags = MediaFileTags();
    AVFormatContext* pFormat = nullptr;
    if (avformat_open_input(&pFormat, QFile::encodeName(strPath).constData(), nullptr, nullptr) < 0)
        return false;
    // The stream headers give the length of most files; files that only tell it by their packets
    // are read further.
    if (pFormat->duration == AV_NOPTS_VALUE || pFormat->duration <= 0)
        avformat_find_stream_info(pFormat, nullptr);
    const int nStream = av_find_best_stream(pFormat, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (pFormat->duration != AV_NOPTS_VALUE && pFormat->duration > 0)
        tags.nDurationMs = (pFormat->duration + 500) / 1000;
    if (pFormat->bit_rate > 0)
        tags.nBitRateKbps = static_cast<int>(pFormat->bit_rate / 1000);
    tags.strTitle = Tag(pFormat, nStream, {"title"});
    tags.strArtist = Tag(pFormat, nStream, {"artist", "album_artist", "author", "performer"});
    tags.strAlbum = Tag(pFormat, nStream, {"album"});
    tags.strDate = Tag(pFormat, nStream, {"date", "year", "creation_time"});
    tags.strTrack = Tag(pFormat, nStream, {"track"});
    tags.strGenre = Tag(pFormat, nStream, {"genre"});
    tags.strComment = Tag(pFormat, nStream, {"comment"});
    avformat_close_input(&pFormat);
    return true;
}

}  // namespace platform
