/*
 * Prepares a song for the web player by finding its files, placing them in a folder named after
 * the song number and writing the list file that names them. PrepareWebMedia drives this: it
 * reuses an existing list, or looks the song up, resolves its music and lyric files and copies,
 * moves or extracts what a browser can play. The list file also marks a folder as prepared, and
 * its time decides which folders are pruned. Everything that depends on the player or on outside
 * programs goes through IWebMediaFrame.
 */
#include "remote/web/WebMedia.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/KeptFile.h"
#include "remote/cloud/CloudCommand.h"
#include "remote/websocket/WebMessage.h"
#include "shell/Log.h"
#include "shell/Paths.h"

using itemlist::Text;

namespace {

bool Exists(const QString& p)
{
    return !p.isEmpty() && QFileInfo(p).isFile();
}

// The first of base + each extension that exists; empty when none.
QString FirstExisting(const QString& base, std::initializer_list<const char*> exts)
{
    // The order of the extensions is the order of preference, so the first match hides the later
    // ones.
    for (const char* e : exts) {
        const QString p = base + QLatin1String(e);
        if (Exists(p))
            return p;
    }
    return QString();
}

QString Ext(const QString& path)
{
    const int dot = path.lastIndexOf(u'.');
    const int slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    // A dot before the last slash belongs to a folder: "/disc.1/song" has no extension, while
    // "/disc.1/song.mp3" gives ".mp3". The dot is part of the result, which lets Base cut exactly
    // that many characters.
    return dot > slash ? path.mid(dot) : QString();
}

QString Base(const QString& path)
{
    const QString e = Ext(path);
    return path.left(path.size() - e.size());
}

// The last four characters in lower case: ".mp3", ".mp4", ".aac", ".avi".
QString Ext4(const QString& path)
{
    return path.right(4).toLower();
}

bool IsMusicKind(const QString& p)
{
    const QString e = Ext4(p);
    return e == QLatin1String(".mp3") || e == QLatin1String(".aac");
}

bool IsVideoKind(const QString& p)
{
    const QString e = Ext4(p);
    return e == QLatin1String(".avi") || e == QLatin1String(".mp4");
}

bool ReplaceCopy(const QString& from, const QString& to)
{
    // QFile::copy refuses to overwrite, so an older copy has to go first.
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool Move(const QString& from, const QString& to)
{
    // QFile::rename also fails when the target exists. The fallback below covers that case too,
    // because ReplaceCopy removes the target.
    if (QFile::rename(from, to))
        return true;
    // Across file systems a move is a copy and a delete.
    if (!ReplaceCopy(from, to))
        return false;
    QFile::remove(from);
    return true;
}

// Returns only the "MusicFile:" and "LyricFile:" lines. A list that holds just the error line
// therefore reads as empty, and PrepareWebMedia tries that song again on the next request.
QStringList ReadListLines(const QString& file)
{
    QFile f(file);
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // At most 1 MiB (1048576 bytes) is read, which bounds the memory used for a damaged or foreign
    // file.
    const QByteArray raw = f.read(1 << 20);
    QString text;
    // The byte order mark selects the decoding: two bytes are skipped for UTF-16 and three for
    // UTF-8. A 12-byte UTF-16 file gives (12 - 2) / 2 = 5 code units. Without a mark the text is
    // taken as UTF-8, which is what WriteListFile writes.
    if (raw.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2), (raw.size() - 2) / 2);
    else if (raw.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(raw.mid(3));
    else
        text = QString::fromUtf8(raw);
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        line = line.trimmed();
        // Both tags are ten characters long, so mid(10) is the file name after the tag.
        if (line.contains(QLatin1String("MusicFile:")))
            out << QStringLiteral("MusicFile:") + line.mid(10);
        else if (line.contains(QLatin1String("LyricFile:")))
            out << QStringLiteral("LyricFile:") + line.mid(10);
    }
    return out;
}

void WriteListFile(const QString& file, const QStringList& lines)
{
    // QSaveFile writes to a temporary file and replaces the old list only on commit, so a failed
    // write leaves the previous list in place.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return;  // an unwritable list file is skipped; the lines still count
    for (const QString& l : lines)
        f.write(l.toUtf8() + "\r\n");
    if (!platform::CommitKeptFile(f))
        PrintMessage("PrepareWebMedia: list file %s not written\n", qUtf8Printable(file));
}

}  // namespace

QString IWebMediaFrame::GetMediaFolder() const
{
    return GetSystemDriveAppPath(QStringLiteral("Lyriva")) + QStringLiteral("/media");
}

QString IWebMediaFrame::GetFfmpegPath() const
{
    // A configured recorder folder wins over the search path, and its ffmpeg is not checked for
    // existence here. The result is empty only when no folder is set and the search finds nothing.
    const QString dir = GetScreenRecorderFfmpegPath();
    return dir.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("ffmpeg")) : dir + QStringLiteral("/ffmpeg");
}

// True means ffprobe ran to its end, not that a stream was found. On false both flags are false.
bool IWebMediaFrame::ProbeStreams(const QString& strPath, bool& bAudio, bool& bVideo)
{
    bAudio = bVideo = false;
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        return false;
    QProcess p;
    p.start(ffprobe, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                      QStringLiteral("stream=codec_type"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), strPath});
    // This also returns false when ffprobe could not be started, so there is no separate check for
    // the start.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    // The arguments make ffprobe print one bare word per stream, such as "video" and "audio", so a
    // text search is enough.
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    bAudio = out.contains(QLatin1String("audio"));
    bVideo = out.contains(QLatin1String("video"));
    return true;
}

// True means that ffmpeg was started, not that it succeeded: the exit code is not looked at, and a
// run killed after ten minutes also returns true with the output so far. The caller has to judge
// the result, as ExtractAudio does.
bool IWebMediaFrame::RunFfmpeg(const QStringList& arrArgs, QString& strOutput)
{
    const QString ffmpeg = GetFfmpegPath();
    if (ffmpeg.isEmpty())
        return false;
    QProcess p;
    // ffmpeg writes its messages and closing summary to the error channel, so the channels are
    // merged to get them into strOutput.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ffmpeg, arrArgs);
    if (!p.waitForStarted(10000))
        return false;
    if (!p.waitForFinished(10 * 60 * 1000)) {
        p.kill();
        p.waitForFinished(1000);
    }
    strOutput = QString::fromUtf8(p.readAll());
    return true;
}

bool CWebMedia::IsSafeNumber(const QString& strNumber)
{
    if (strNumber.isEmpty() || strNumber.size() > 16)
        return false;
    // The comparison accepts ASCII digits only. QChar::isDigit would also let digits of other
    // scripts into the folder name.
    return std::all_of(strNumber.begin(), strNumber.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString CWebMedia::ParseDecodeOutput(const QString& strOutput)
{
    return cloud::DecodedFile(strOutput);
}

// Chooses the files by the extension alone. Equal results mean one file carries both sound and
// picture, and PrepareWebMedia takes its video path for them. Different results mean separate
// parts, of which either may be empty. E_FAIL marks a song that cannot be offered, even where one
// of the outputs has been filled in.
HRESULT CWebMedia::ResolveWebSongFiles(const QString& strPath, QString& strMusic, QString& strLyric)
{
    strMusic.clear();
    strLyric.clear();
    const QString ext = Ext(strPath).toLower();
    const QString base = Base(strPath);
    auto smallOrMissing = [&strPath]() {
        QFileInfo fi(strPath);
        // True only for an existing file of at most kSmallGraphicsBytes; for a missing file it is
        // false.
        return fi.isFile() && fi.size() <= kSmallGraphicsBytes;
    };

    if (ext == QLatin1String(".avi")) {
        bool bAudio = false, bVideo = false;
        // The return value is not needed, since a failed probe leaves both flags false. The music
        // then falls back to an MP3 of the same name and the lyric stays empty.
        m_pFrame->ProbeStreams(strPath, bAudio, bVideo);
        strMusic = bAudio ? strPath
                          : (Exists(base + QStringLiteral(".mp3")) ? base + QStringLiteral(".mp3") : QString());
        if (bVideo)
            strLyric = strPath;
    } else if (ext == QLatin1String(".bin")) {
        strLyric = strPath;
        if (smallOrMissing())
            strLyric.clear();
    } else if (ext == QLatin1String(".cdg")) {
        strMusic = FirstExisting(base, {".mp3", ".wma", ".wav"});
        strLyric = strPath;
        // Small graphics are dropped only when no music was found next to them; with music the
        // .cdg is kept whatever its size.
        if (strMusic.isEmpty() && smallOrMissing())
            strLyric.clear();
    } else if (ext == QLatin1String(".mp3")) {
        strMusic = strPath;
        strLyric = FirstExisting(base, {".cdg", ".lrc", ".mid", ".wrk"});
        if (strLyric.isEmpty() && Exists(base + QStringLiteral(".wmv")))
            strLyric = base + QStringLiteral(".wmv");
    } else if (ext == QLatin1String(".wma") || ext == QLatin1String(".wav")) {
        strMusic = strPath;
        if (Exists(base + QStringLiteral(".cdg")))
            strLyric = base + QStringLiteral(".cdg");
    } else if (ext == QLatin1String(".wmv") || ext == QLatin1String(".dat") || ext == QLatin1String(".mpg") ||
               ext == QLatin1String(".mpeg")) {
        strMusic = strLyric = strPath;
    } else if (ext == QLatin1String(".mp4")) {
        if (m_pFrame->IsMp4Playable())
            strMusic = strLyric = strPath;
    } else if (ext == QLatin1String(".scdg")) {
        const int slash = std::max(strPath.lastIndexOf(u'/'), strPath.lastIndexOf(u'\\'));
        // The file name is the song number and its folder is the container:
        // "/songs/disc7/0012.scdg" asks for song 12 of "/songs/disc7".
        const QString both = m_pFrame->ExtractDiscSong(strPath.left(std::max(slash, 0)),
                                                       QFileInfo(base).fileName().toInt());
        if (!both.isEmpty()) {
            strMusic = both.section(u';', 0, 0);
            strLyric = both.section(u';', 1, 1);
        }
    } else if (ext == QLatin1String(".enc")) {
        const QString file = ParseDecodeOutput(m_pFrame->DecodeCloudFile(strPath));
        // A decoded archive goes through the .zip case of this same method. Decoded output that is
        // neither .zip nor .mp4 leaves both names empty, still with S_OK.
        if (file.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
            return ResolveWebSongFiles(file, strMusic, strLyric);
        if (file.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive))
            strMusic = strLyric = file;
    } else if (ext == QLatin1String(".zip")) {
        strMusic = m_pFrame->ExtractZipSong(strPath);
        if (strMusic.isEmpty())
            return E_FAIL;
    } else if (ext == QLatin1String(".wrk") || ext == QLatin1String(".mid") || ext == QLatin1String(".kar")) {
        strMusic = strPath;
        return E_FAIL;
    } else if (ext == QLatin1String(".dvd") || ext == QLatin1String(".vcd")) {
        strLyric = strPath;
        return E_FAIL;
    } else {
        strMusic = strPath;
    }
    return S_OK;
}

bool CWebMedia::ExtractAudio(const QString& strVideo, const QString& strOut)
{
    QString out;
    // The audio stream is copied without re-encoding, so strOut needs an extension that suits the
    // stream. The -y option lets ffmpeg overwrite an older file instead of asking.
    if (!m_pFrame->RunFfmpeg({QStringLiteral("-i"), strVideo, QStringLiteral("-vn"), QStringLiteral("-c:a"),
                              QStringLiteral("copy"), QStringLiteral("-y"), strOut},
                             out)) {
        PrintMessage("PrepareWebMedia: ffmpeg did not run\n");
        return false;
    }
    // ffmpeg's closing summary ("video:0kB audio:123kB ...") says audio was written.
    return out.contains(QLatin1String("audio:")) && Exists(strOut);
}

bool CWebMedia::PrepareWebMedia(const QString& strNumber, QStringList& arrLines)
{
    // This check has to come before any path is built, because the number becomes both a folder
    // name and a file name.
    if (!IsSafeNumber(strNumber)) {
        PrintMessage("PrepareWebMedia: song number '%s' refused\n", qUtf8Printable(strNumber.left(40)));
        return false;
    }
    const QString media = m_pFrame->GetMediaFolder();
    QDir().mkpath(media);
    const QString folder = media + u'/' + strNumber;
    const QString listFile = folder + u'/' + strNumber + QStringLiteral(".txt");

    // A list with usable lines means the song was prepared before, so the lookup and the copying
    // are skipped.
    QStringList lines = ReadListLines(listFile);
    if (lines.isEmpty()) {
        QDir().mkpath(folder);
        _ITEMINFO* pEntry = m_pFrame->FindServerItemByNumber(strNumber.toInt());
        QString music, lyric;
        QString ext;
        if (pEntry) {
            QString path = Text(pEntry->szFolder);
            if (!path.isEmpty() && !path.endsWith(u'/') && !path.endsWith(u'\\'))
                path += u'/';
            // szFileName may hold several names separated by semicolons; the first one is the song
            // file.
            path = NativePath(path + Text(pEntry->szFileName).section(u';', 0, 0));
            ext = Ext(path);
            if (FAILED(ResolveWebSongFiles(path, music, lyric)))
                pEntry = nullptr;
        }
        if (pEntry) {
            // Song-disc and archive songs are temporary extracts: they are moved in under the number.
            const bool bMove = ext == QLatin1String(".scdg") || ext == QLatin1String(".zip");
            // Returns the name placed in the folder, or an empty string on failure. For number
            // 1234 a moved "x.MP3" becomes "1234.mp3", while a copied "Song A.MP3" becomes "Song
            // A.mp3".
            auto place = [&](const QString& from) {
                const QString name = bMove ? strNumber + Ext4(from) : QFileInfo(Base(from)).fileName() + Ext4(from);
                const QString to = folder + u'/' + name;
                return (bMove ? Move(from, to) : ReplaceCopy(from, to)) ? name : QString();
            };
            // With separate parts only MP3 or AAC music is placed, and the lyric file gets no
            // line.
            if (music != lyric) {
                if (IsMusicKind(music) && Exists(music)) {
                    const QString name = place(music);
                    if (!name.isEmpty())
                        lines << QStringLiteral("MusicFile:") + name;
                }
            } else if (IsVideoKind(music) && Exists(music)) {
                // The sound has to be extracted before place runs, because place may move the
                // video away from the path ffmpeg reads.
                if (m_pFrame->IsWebKaraokeMode()) {
                    const QString audioExt = Ext4(music) == QLatin1String(".mp4") ? QStringLiteral(".aac")
                                                                                  : QStringLiteral(".mp3");
                    const QString audioName = (bMove ? strNumber : QFileInfo(Base(music)).fileName()) + audioExt;
                    if (ExtractAudio(music, folder + u'/' + audioName))
                        lines << QStringLiteral("MusicFile:") + audioName;
                }
                const QString name = place(music);
                if (!name.isEmpty())
                    lines << QStringLiteral("LyricFile:") + name;
            }
        }
    }
    bool bOk = true;
    if (lines.isEmpty()) {
        // The error text is written to the list file only. arrLines stays untouched, so the caller
        // learns of the failure from the return value.
        WriteListFile(listFile, {QString::fromLatin1(kszWebMediaError)});
        bOk = false;
    } else {
        // A reused list is written again as well. That renews its file time, so a song in demand
        // counts as new when old folders are pruned.
        WriteListFile(listFile, lines);
        arrLines << lines;
    }
    PruneUploadedMedia(128);
    return bOk;
}

QStringList CWebMedia::PreparedFolders() const
{
    const QString media = m_pFrame->GetMediaFolder();
    QStringList out;
    for (const QString& name : QDir(media).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        // Only a folder holding a list file of its own name counts. Pruning and clearing both work
        // from this list, so they leave other folders under the media folder alone.
        if (QFileInfo(media + u'/' + name + u'/' + name + QStringLiteral(".txt")).isFile())
            out << name;
    }
    return out;
}

void CWebMedia::PruneUploadedMedia(int n)
{
    const QString media = m_pFrame->GetMediaFolder();
    std::vector<std::pair<QString, QString>> keys;
    for (const QString& name : PreparedFolders()) {
        const QDateTime t =
            QFileInfo(media + u'/' + name + u'/' + name + QStringLiteral(".txt")).lastModified().toLocalTime();
        // Zero-padded fields from year down to second make the text sort in time order. The
        // milliseconds are fixed at 0, so folders written within the same second are ordered by
        // name.
        const QString key = QString::asprintf("%04d%02d%02d-%02d:%02d:%02d.%03d ", t.date().year(), t.date().month(),
                                              t.date().day(), t.time().hour(), t.time().minute(), t.time().second(),
                                              0) +
                            name;
        keys.emplace_back(key, name);
    }
    if (static_cast<int>(keys.size()) <= n)
        return;
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Index n is kept too. With n = 128 and 131 folders, the loop deletes indexes 129 and 130 and
    // leaves the newest 129.
    for (size_t i = static_cast<size_t>(n) + 1; i < keys.size(); ++i) {
        PrintMessage("PruneUploadedMedia: %s removed\n", qUtf8Printable(keys[i].second));
        DeleteFolderTree(media + u'/' + keys[i].second, TRUE);
    }
}

void CWebMedia::ClearUploadedMedia()
{
    const QString media = m_pFrame->GetMediaFolder();
    for (const QString& name : PreparedFolders())
        DeleteFolderTree(media + u'/' + name, TRUE);
}
