#include "mainframe/playback/SongFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

extern "C" {
#include <libavformat/avformat.h>
}

#include "lists/ListFrameServices.h"
#include "platform/FfmpegDecoder.h"
#include "platform/KeptFile.h"
#include "shell/Algorithms.h"
#include "shell/Log.h"
#include "shell/Paths.h"

namespace {

bool Exists(const QString& strPath)
{
    return QFileInfo(itemlist::LocalPath(strPath)).isFile();
}

QString FirstExisting(const QString& strBase, std::initializer_list<const char*> exts)
{
    for (const char* e : exts) {
        const QString c = strBase + QLatin1String(e);
        if (Exists(c))
            return c;
    }
    return QString();
}

// Whether an AVI or MP4 holds audio and video streams.
void InspectStreams(const QString& strPath, bool& bAudio, bool& bVideo)
{
    bAudio = bVideo = false;
    AVFormatContext* pCtx = nullptr;
    const QByteArray local = QFile::encodeName(itemlist::LocalPath(strPath));
    platform::RouteFfmpegLog();
    if (avformat_open_input(&pCtx, local.constData(), nullptr, nullptr) < 0)
        return;
    if (avformat_find_stream_info(pCtx, nullptr) >= 0) {
        for (unsigned i = 0; i < pCtx->nb_streams; ++i) {
            const AVMediaType t = pCtx->streams[i]->codecpar->codec_type;
            bAudio = bAudio || t == AVMEDIA_TYPE_AUDIO;
            bVideo = bVideo || t == AVMEDIA_TYPE_VIDEO;
        }
    }
    avformat_close_input(&pCtx);
}

HRESULT ResolveArchive(const QString& strPath, QString& strAudio, QByteArray* pGraphics)
{
    const QString archive = itemlist::LocalPath(strPath);
    DWORD dwAudio = 0, dwGraphics = 0, dwFlags = 0;
    if (ListZipArchive(archive, dwAudio, dwGraphics, dwFlags) <= 0)
        return S_OK;
    QString media;
    QByteArray graphics;
    if (!ExtractZipArchive(archive, media, graphics, dwFlags) || media.isEmpty()) {
        PrintMessage("ResolveSongFiles : cannot unpack %s\n", qUtf8Printable(strPath));
        return E_FAIL;
    }
    strAudio = media;
    if (pGraphics)
        *pGraphics = graphics;
    return S_OK;
}

}  // namespace

HRESULT ResolveSongFileSet(const QString& strPath, QString& strAudio, QString& strPicture, QByteArray* pGraphics,
                           const SongDecipher& fnDecipher)
{
    strAudio.clear();
    strPicture.clear();
    const qsizetype nDot = strPath.lastIndexOf(u'.');
    const qsizetype nSep = std::max(strPath.lastIndexOf(u'/'), strPath.lastIndexOf(u'\\'));
    const bool bHasExt = nDot > nSep && nDot >= 0;
    const QString e = bHasExt ? strPath.mid(nDot).toLower() : QString();
    const QString b = bHasExt ? strPath.left(nDot) : strPath;

    // An MP4 is read as an AVI is: its own sound when it has some (a list's video plays its sound
    // through the player's sound device), else the MP3 beside it.
    if (e == ".avi" || e == ".mp4") {
        bool bAudio = false, bVideo = false;
        InspectStreams(strPath, bAudio, bVideo);
        if (bAudio)
            strAudio = strPath;
        else if (Exists(b + ".mp3"))
            strAudio = b + ".mp3";
        if (bVideo)
            strPicture = strPath;
        return S_OK;
    }
    if (e == ".bin" || e == ".cdg") {
        if (e == ".cdg")
            strAudio = FirstExisting(b, {".mp3", ".wma", ".wav"});
        strPicture = strPath;
        if (strAudio.isEmpty() && QFileInfo(itemlist::LocalPath(strPath)).size() < kRawDiscImageBytes)
            strPicture.clear();
        return S_OK;
    }
    if (e == ".mp3") {
        strAudio = strPath;
        strPicture = FirstExisting(b, {".cdg", ".lrc", ".mid", ".wrk"});
        if (strPicture.isEmpty() && Exists(b + ".wmv"))
            strPicture = b + ".wmv";
        return S_OK;
    }
    if (e == ".wma" || e == ".wav") {
        strAudio = strPath;
        if (Exists(b + ".cdg"))
            strPicture = b + ".cdg";
        return S_OK;
    }
    if (e == ".wmv" || e == ".dat" || e == ".mpg" || e == ".mpeg") {
        strAudio = strPicture = strPath;
        return S_OK;
    }
    if (e == ".zip")
        return ResolveArchive(strPath, strAudio, pGraphics);
    if (e == ".enc") {
        const QString strPlain = fnDecipher ? fnDecipher(strPath) : QString();
        if (strPlain.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
            return ResolveArchive(strPlain, strAudio, pGraphics);
        if (strPlain.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive) ||
            QFileInfo(strPlain).fileName().startsWith(QLatin1String("del.")))
            strAudio = strPicture = strPlain;
        return S_OK;
    }
    if (e == ".wrk" || e == ".mid" || e == ".kar") {
        strAudio = strPath;
        return E_FAIL;
    }
    if (e == ".dvd" || e == ".vcd") {
        strPicture = strPath;
        return E_FAIL;
    }
    strAudio = strPath;
    return S_OK;
}

bool MediaHasAudioStream(const QString& strPath)
{
    bool bAudio = false, bVideo = false;
    InspectStreams(strPath, bAudio, bVideo);
    return bAudio;
}

qint64 MeasureId3Tags(const QString& strPath)
{
    QFile f(itemlist::LocalPath(strPath));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    qint64 nTotal = 0;
    for (;;) {
        if (!f.seek(nTotal))
            break;
        const QByteArray h = f.read(10);
        if (h.size() < 10 || !h.startsWith("ID3"))
            break;
        // 28-bit syncsafe size after the 6-byte header start.
        qint64 n = 0;
        for (int i = 6; i < 10; ++i)
            n = (n << 7) | (static_cast<unsigned char>(h[i]) & 0x7F);
        // Footer flag: ten more bytes after the tag.
        if (static_cast<unsigned char>(h[5]) & 0x10)
            n += 10;
        nTotal += n + 10;
        if (nTotal >= f.size())
            break;
    }
    return std::min(nTotal, f.size());
}

QString StripId3Tags(const QString& strMp3, QStringList& arrStripped)
{
    const qint64 nTags = MeasureId3Tags(strMp3);
    if (nTags <= 0)
        return strMp3;
    QFile f(itemlist::LocalPath(strMp3));
    if (!f.open(QIODevice::ReadOnly) || !f.seek(nTags))
        return strMp3;
    const QByteArray rest = f.readAll();
    f.close();
    if (rest.isEmpty())
        return strMp3;
    const QString strFolder = GetTempWorkPath(QStringLiteral("_id3tag"));
    QDir().mkpath(strFolder);
    DWORD dwCrc = 0;
    CCrc32Dynamic crc;
    crc.Init();
    crc.BufferCrc32(rest.constData(), static_cast<size_t>(rest.size()), dwCrc);
    const QString strCopy = strFolder + QString::asprintf("/%x.mp3", static_cast<unsigned>(dwCrc));
    if (!QFileInfo::exists(strCopy)) {
        QSaveFile out(strCopy);
        if (!out.open(QIODevice::WriteOnly) || out.write(rest) != rest.size() || !platform::CommitKeptFile(out)) {
            // Playing the tagged original beats not playing at all.
            PrintMessage("ResolveSongFiles : cannot write the tag-free copy %s\n", qUtf8Printable(strCopy));
            return strMp3;
        }
        while (arrStripped.size() >= kMaxStrippedMp3) {
            QFile::remove(arrStripped.takeFirst());
        }
        arrStripped.append(strCopy);
    }
    return strCopy;
}
