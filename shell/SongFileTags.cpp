/*
 * Reads tags by choosing a reader from the file's extension and letting it fill a string list
 * whose positions carry the meaning. MP3 data comes through a small byte-source interface, so a
 * file on disk and an unpacked archive entry take the same path. MIDI songs go to an installed
 * callback guarded by a mutex, and other media go through their container and then the
 * media-information reader. Archives are opened with the zip library, and a damaged one is tried
 * again with the console unzip. A failed read can still leave a duration in the list, so the
 * return value decides.
 */
#include "shell/SongFileTags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <mutex>
#include <unzip.h>

#include "shell/Algorithms.h"
#include "shell/CommandRunner.h"
#include "shell/Log.h"
#include "shell/MP3Info.h"
#include "shell/MediaInfoReader.h"
#include "shell/Paths.h"
#include "platform/CodePage.h"
#include "platform/MediaFileTags.h"

namespace {

// The checks use >=, so a file of exactly this size is refused too.
constexpr qint64 kMaxFileSize = 0x4000000;  // 64 MiB: larger files are not read
// Compared with <, so an archive of 15 entries is read and one of 16 is not.
constexpr int kMaxZipEntries = 16;

// Guards g_fnMidiReader, which may be replaced while another thread reads tags.
std::mutex g_readerLock;
MidiSongTagReader g_fnMidiReader;

// The last four characters with the dot, in lower case: "A.MID" gives ".mid". A longer extension
// loses its dot, as "flac" does, and so matches none of the names compared here.
QString Ext4(const QString& strName)
{
    return strName.right(4).toLower();
}

bool IsMidiExt(const QString& ext)
{
    return ext == QLatin1String(".wrk") || ext == QLatin1String(".mid") || ext == QLatin1String(".kar");
}

// Random access to a song's bytes, from a file or from memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual qint64 Size() const = 0;
    virtual QByteArray Read(qint64 nAt, qint64 n) = 0;
};

class FileSource : public ByteSource {
public:
    // Opening happens in the constructor, so the caller has to ask IsOpen before reading.
    explicit FileSource(const QString& path) : m_file(path) { m_bOpen = m_file.open(QIODevice::ReadOnly); }
    bool IsOpen() const { return m_bOpen; }
    qint64 Size() const override { return m_file.size(); }
    // Gives fewer bytes than asked near the end of the data, and none for a bad position or
    // length; callers check the size they got.
    QByteArray Read(qint64 nAt, qint64 n) override
    {
        if (nAt < 0 || n <= 0 || !m_file.seek(nAt))
            return {};
        return m_file.read(n);
    }

private:
    QFile m_file;
    bool m_bOpen = false;
};

// Keeps a reference to the caller's bytes and no copy, so the array must outlive the source.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(const QByteArray& b) : m_bytes(b) {}
    qint64 Size() const override { return m_bytes.size(); }
    QByteArray Read(qint64 nAt, qint64 n) override
    {
        if (nAt < 0 || n <= 0 || nAt >= m_bytes.size())
            return {};
        return m_bytes.mid(nAt, n);
    }

private:
    const QByteArray& m_bytes;
};

// Sets the list to n empty strings, which makes the later assignments by index valid and puts
// appended tags at position n. It also wipes what an earlier attempt left.
void Fill(QStringList& tags, int n)
{
    tags.clear();
    for (int i = 0; i < n; ++i)
        tags << QString();
}

// The COMM frame: encoding, language, a description with its terminator, then the text.
QString CommentText(const QByteArray& data)
{
    // One encoding byte and three language bytes come before the description; less than that holds
    // no comment.
    if (data.size() < 4)
        return {};
    const BYTE enc = static_cast<BYTE>(data[0]);
    int pos = 4;
    // Encodings 1 and 2 are UTF-16, where the terminator is a pair of zero bytes. Stepping by two
    // keeps the zero half of a Latin letter from being taken for the end.
    if (enc == 1 || enc == 2) {
        while (pos + 1 < data.size() && !(data[pos] == 0 && data[pos + 1] == 0))
            pos += 2;
        pos += 2;
    } else {
        while (pos < data.size() && data[pos] != 0)
            ++pos;
        pos += 1;
    }
    // A missing terminator puts the position past the end: 8 bytes of UTF-16 without one stop the
    // loop at 8, and the step makes it 10.
    if (pos > data.size())
        return {};
    return DecodeId3Text(enc, data.mid(pos));
}

// Fills the duration first, then takes the texts from the ID3v2 tag or, without one, from the
// ID3v1 tag. FALSE means that neither was found, though position 0 may already be set.
BOOL ReadMp3(ByteSource& src, QStringList& tags, qint64 nAudioLength)
{
    const qint64 size = src.Size();
    Fill(tags, 3);
    if (size <= 0 || size >= kMaxFileSize)
        return FALSE;
    // The ID3v2 tags at the start; the first one's frames are read.
    qint64 tagBytes = 0;
    QByteArray body;
    WORD wVersion = 0;
    BYTE nFlags = 0;
    bool bHaveBody = false;
    // Several tags can stand one after another, and all must be passed to reach the audio. A body
    // of 990 bytes at the start puts the next header at 1000.
    while (tagBytes + 10 <= size) {
        const QByteArray head = src.Read(tagBytes, 10);
        WORD v = 0;
        DWORD n = 0;
        BYTE f = 0;
        if (!ReadId3v2Header(head, v, n, &f))
            break;
        if (!bHaveBody) {
            // The length comes from the file, so it is held to the bytes that really follow the
            // header.
            body = src.Read(tagBytes + 10, std::min<qint64>(n, size - tagBytes - 10));
            wVersion = v;
            nFlags = f;
            bHaveBody = true;
        }
        tagBytes += 10 + static_cast<qint64>(n);
    }
    const QByteArray first = src.Read(tagBytes, 1024);
    const QByteArray tail = size >= 128 ? src.Read(size - 128, 128) : QByteArray();
    const bool bV1 = tail.size() == 128 && tail.startsWith("TAG");
    // Without a given length, a file of 5000000 bytes with 2000 bytes of leading tags and an ID3v1
    // tag has 4997872 bytes of audio.
    qint64 audio = nAudioLength >= 0 ? nAudioLength : size - tagBytes - (bV1 ? 128 : 0);
    // A tag that claims more bytes than the file has would make the length negative.
    if (audio < 0)
        audio = 0;
    tags[0] = EstimateMp3Duration(first, audio);

    if (bHaveBody && (wVersion >> 8) != 0) {
        QString texts[7];
        // This order is the order of positions 3 to 9 in the tag array, so it must not be changed
        // alone.
        static const char* const ids[7] = {"TIT2", "TPE1", "TALB", "TYER", "TRCK", "TCON", "COMM"};
        WalkId3v2Frames(body, wVersion, nFlags, [&](const QByteArray& id, const QByteArray& data) {
            // A frame id that starts with a zero byte is the padding after the last frame.
            if (id.isEmpty() || id[0] == 0)
                return false;
            for (int i = 0; i < 7; ++i) {
                if (id != ids[i])
                    continue;
                // A comment has a language and a description before its text and needs its own
                // parsing; the other frames are one encoding byte and text.
                if (i == 6) {
                    texts[i] = CommentText(data);
                } else if (!data.isEmpty()) {
                    // At most 520 bytes of a text frame are kept, the encoding byte included.
                    const QByteArray kept = data.left(520);
                    texts[i] = DecodeId3Text(static_cast<BYTE>(kept[0]), kept.mid(1));
                }
            }
            return true;
        });
        // All seven are appended, empty or not, so that each text keeps its position.
        for (const QString& t : texts)
            tags << t;
        return TRUE;
    }
    if (bV1) {
        // ID3v1 fields have a fixed width and end at the first zero byte, or fill the width
        // without one.
        auto field = [&](int from, int len) {
            QByteArray f = tail.mid(from, len);
            const int nul = f.indexOf('\0');
            if (nul >= 0)
                f.truncate(nul);
            return platform::DecodeCodePage(f, CP_ACP);
        };
        tags << field(3, 30) << field(33, 30) << field(63, 30) << field(93, 4);
        // In ID3v1.1 a zero at byte 125 says that byte 126 is the track number: 0 followed by 7
        // gives "7". Otherwise both bytes belong to the comment and the track stays empty.
        tags << (tail[125] == 0 ? QString::number(static_cast<BYTE>(tail[126])) : QString());
        tags << GetId3GenreName(static_cast<BYTE>(tail[127]));
        return TRUE;
    }
    return FALSE;
}

// With pBytes null the reader gets the path of a file; otherwise the song is in the bytes and
// strName is just its name.
BOOL ReadMidiTags(const QString& strName, const QByteArray* pBytes, QStringList& tags)
{
    Fill(tags, 9);
    MidiSongTagReader fn;
    {
        // The function is copied under the lock and called after it is released, so a slow read
        // does not hold up SetMidiSongTagReader.
        std::lock_guard<std::mutex> guard(g_readerLock);
        fn = g_fnMidiReader;
    }
    MidiSongTagInfo info;
    // An empty function means that no reader is installed, and calling it would throw.
    if (!fn || !fn(strName, pBytes, info))
        return FALSE;
    tags[0] = QString::asprintf("%d", info.nLengthSeconds);
    tags[3] = info.strTitle;
    tags[4] = info.strAuthor;
    return TRUE;
}

// Asks the container first and the media-information reader only when that gives no title, artist
// or album. When both fail, the duration found so far stays in position 0.
BOOL ReadMediaInfoTags(const QString& strPath, QStringList& tags)
{
    Fill(tags, 3);
    // The container's own tags first: they hold RIFF INFO, Vorbis comments and MP4 atoms alike.
    platform::MediaFileTags media;
    if (platform::ReadMediaFileTags(strPath, media) &&
        (!media.strTitle.isEmpty() || !media.strArtist.isEmpty() || !media.strAlbum.isEmpty())) {
        const qint64 nMs = std::max<qint64>(0, media.nDurationMs);
        // Rounds to the nearest second: 1499 ms gives 1 and 1500 ms gives 2.
        tags[0] = QString::number((nMs + 500) / 1000);
        tags[1] = QString::number(media.nBitRateKbps);
        tags << media.strTitle << media.strArtist << media.strAlbum << media.strDate << media.strTrack << media.strGenre
             << media.strComment << QString::number(nMs);
        return TRUE;
    }
    CMediaInfoReader reader;
    if (!reader.Open(strPath)) {
        if (media.nDurationMs >= 0)
            tags[0] = QString::number((media.nDurationMs + 500) / 1000);
        return FALSE;
    }
    const quint64 nMs = reader.GetDurationMs();
    tags[0] = QString::number((nMs + 500) / 1000);
    tags[1] = QString::asprintf("%u", reader.GetAudioBitRate());
    const QString title = reader.GetTitle();
    const QString artist = reader.GetPerformer();
    if (title.isEmpty() && artist.isEmpty())
        return FALSE;
    // The empty string holds the place of the comment, so that the milliseconds land in position
    // 10.
    tags << title << artist << reader.GetAlbum() << reader.GetRecordedDate() << reader.GetTrackPosition()
         << reader.GetGenre() << QString() << QString::number(nMs);
    return TRUE;
}

// Unpacks one entry into memory; false when it is broken or would be larger than a song can be.
bool UnpackCurrent(unzFile zip, QByteArray& out)
{
    ZipEntryLimits limits;
    // One byte below the limit, because ReadMp3 refuses data of kMaxFileSize bytes.
    limits.nMaxBytes = kMaxFileSize - 1;
    return ReadZipEntryBounded(zip, out, limits);
}

// The console unzip, for archives the library calls damaged: beside the program, else on the path.
QString UnzipProgram()
{
    const QString beside = GetExeDirPath(QStringLiteral("unzip"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    // Gives an empty string when there is no such program, which the caller treats as failure.
    return QStandardPaths::findExecutable(QStringLiteral("unzip"));
}

// Lists the archive with the console unzip and reads the song entry it unpacks into a private
// folder of its own. Entry names from its output are only read when they stay inside that folder.
BOOL ReadZipWithUnzip(const QString& strPath, QStringList& tags)
{
    Fill(tags, 3);
    const QString program = UnzipProgram();
    if (program.isEmpty())
        return FALSE;
    // An absolute path, so that no name is ever read as an option.
    const QString archive = QFileInfo(strPath).absoluteFilePath();
    CCommandRunner list(program);
    list.SetTimeout(30000);
    list.Run({QStringLiteral("-l"), archive});
    DWORD dwAudio = 0, dwGraphics = 0, dwFlags = 0;
    ParseZipListing(list, dwAudio, dwGraphics, dwFlags);  // 1 to 15 lines, as the listing rules say
    // An MP3 counts only together with a CDG file, as in ReadZip; the MIDI kinds follow in a fixed
    // order.
    QString wanted;
    if ((dwFlags & ZIP_HAS_CDG) && (dwFlags & ZIP_HAS_MP3))
        wanted = QStringLiteral(".mp3");
    else if (dwFlags & ZIP_HAS_WRK)
        wanted = QStringLiteral(".wrk");
    else if (dwFlags & ZIP_HAS_MID)
        wanted = QStringLiteral(".mid");
    else if (dwFlags & ZIP_HAS_KAR)
        wanted = QStringLiteral(".kar");
    else
        return FALSE;

    // QTemporaryDir creates just its own folder, so the parent has to exist first.
    QDir().mkpath(GetTempWorkPath(QStringLiteral("_unzip")));
    QTemporaryDir work(GetTempWorkPath(QStringLiteral("_unzip")) + QStringLiteral("/decXXXXXX"));
    if (!work.isValid())
        return FALSE;
    // Links are resolved here because the file paths below are canonical too; otherwise a linked
    // temporary folder would fail the prefix test.
    const QString root = QDir(work.path()).canonicalPath();
    CCommandRunner extract(program);
    extract.SetTimeout(60000);
    // -C: the pattern matches names in any case, as the listing was read.
    extract.Run({QStringLiteral("-C"), QStringLiteral("-o"), archive, QStringLiteral("*") + wanted}, root);
    bool bExtracted = false;
    for (const QString& line : extract)
        bExtracted |= line.startsWith(QLatin1String("  inflating: ")) ||
                      line.startsWith(QLatin1String(" extracting: "));
    if (!bExtracted)
        return FALSE;
    for (const QString& raw : extract) {
        const QString line = raw.trimmed();
        if (!line.contains(QLatin1String("inflating: ")) && !line.contains(QLatin1String("extracting: ")))
            continue;
        // The name follows the first colon: "  inflating: a/song.mid  " gives "a/song.mid".
        const QString name = line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed();
        const QString file = QFileInfo(QDir(root).filePath(name)).canonicalFilePath();
        // The path is empty when the file does not exist. The slash after the root matters:
        // without it a folder "decAB" would also accept files of "decABC".
        if (file.isEmpty() || !file.startsWith(root + QLatin1Char('/')))
            continue;  // not a file of ours
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly) || f.size() >= kMaxFileSize)
            continue;
        // The bytes are taken into memory here, since the folder and its files go away when work
        // is destroyed on return.
        const QByteArray bytes = f.readAll();
        if (wanted == QLatin1String(".mp3")) {
            MemorySource src(bytes);
            // The first entry that can be read decides the result, even when it has no tags.
            return ReadMp3(src, tags, -1);
        }
        return ReadMidiTags(QFileInfo(file).fileName(), &bytes, tags);
    }
    return FALSE;
}

// Sorts the entries by kind, then unpacks one song into memory. The console unzip is tried when
// the archive does not open or the chosen entry does not unpack, but not when a readable song has
// no tags.
BOOL ReadZip(const QString& strPath, QStringList& tags)
{
    Fill(tags, 3);
    if (QFileInfo(strPath).size() >= kMaxFileSize)
        return FALSE;
    unzFile zip = unzOpen64(QFile::encodeName(strPath).constData());
    if (!zip) {
        PrintMessage("Song archive %s is damaged; trying unzip\n", qUtf8Printable(strPath));
        return ReadZipWithUnzip(strPath, tags);
    }
    BOOL result = FALSE;
    bool bDamaged = false;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) == UNZ_OK && global.number_entry < kMaxZipEntries) {
        struct Entry {
            QString name;
            unz64_file_pos pos;
        };
        std::vector<Entry> graphics, midi, audio;
        for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
            char name[512];
            unz_file_info64 info{};
            if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
                break;
            Entry e{QString::fromUtf8(name), {}};
            // The position is kept so that the chosen entry can be reached again after the scan
            // has moved on.
            unzGetFilePos64(zip, &e.pos);
            const QString ext = Ext4(e.name);
            if (ext == QLatin1String(".cdg"))
                graphics.push_back(e);
            else if (IsMidiExt(ext))
                midi.push_back(e);
            else if (ext == QLatin1String(".mp3"))
                audio.push_back(e);
        }
        QByteArray bytes;
        // A CDG with an MP3 goes before any MIDI song, and an MP3 without a CDG is not read.
        if (!graphics.empty() && !audio.empty()) {
            if (unzGoToFilePos64(zip, &audio.front().pos) != UNZ_OK || !UnpackCurrent(zip, bytes)) {
                bDamaged = true;
            } else {
                MemorySource src(bytes);
                // The audio length: the unpacked size less 128 and less the leading tags.
                qint64 tagBytes = 0;
                WORD v = 0;
                DWORD n = 0;
                while (tagBytes + 10 <= bytes.size() && ReadId3v2Header(bytes.mid(tagBytes, 10), v, n))
                    tagBytes += 10 + static_cast<qint64>(n);
                // The length is held at 0 or above because ReadMp3 takes a negative one as a
                // request to work it out itself.
                result = ReadMp3(src, tags, std::max<qint64>(0, bytes.size() - 128 - tagBytes));
            }
        } else if (!midi.empty()) {
            if (unzGoToFilePos64(zip, &midi.front().pos) != UNZ_OK || !UnpackCurrent(zip, bytes))
                bDamaged = true;
            else
                result = ReadMidiTags(QFileInfo(midi.front().name).fileName(), &bytes, tags);
        }
    }
    unzClose(zip);
    // The fallback runs after the archive is closed and fills the list afresh.
    if (bDamaged) {
        PrintMessage("Song archive %s has a damaged entry; trying unzip\n", qUtf8Printable(strPath));
        return ReadZipWithUnzip(strPath, tags);
    }
    return result;
}

}  // namespace

void SetMidiSongTagReader(MidiSongTagReader fnReader)
{
    std::lock_guard<std::mutex> guard(g_readerLock);
    g_fnMidiReader = std::move(fnReader);
}

BOOL ReadMp3TagsFromBytes(const QByteArray& bytes, QStringList& arrTags, qint64 nAudioLength)
{
    MemorySource src(bytes);
    return ReadMp3(src, arrTags, nAudioLength);
}

// Chooses the reader by extension. A path that is not a file, or an extension outside the list,
// gives FALSE and an empty list.
BOOL ReadSongFileTags(const QString& strPath, QStringList& arrTags)
{
    arrTags.clear();
    if (!QFileInfo(strPath).isFile())
        return FALSE;
    const QString ext = Ext4(strPath);
    if (ext == QLatin1String(".mp3")) {
        FileSource src(strPath);
        if (!src.IsOpen())
            return FALSE;
        return ReadMp3(src, arrTags, -1);
    }
    if (ext == QLatin1String(".zip"))
        return ReadZip(strPath, arrTags);
    if (IsMidiExt(ext))
        return ReadMidiTags(strPath, nullptr, arrTags);
    if (ext == QLatin1String(".wma") || ext == QLatin1String(".wmv"))
        return ReadMediaInfoTags(strPath, arrTags);
    return FALSE;
}

BOOL GetMediaFileTags(const QString& strPath, QStringList& arrTags)
{
    arrTags.clear();
    if (!QFileInfo(strPath).isFile())
        return FALSE;
    // These must stay in step with the branches of ReadSongFileTags: an extension named here but
    // not handled there would fail instead of reaching the media reader.
    static const char* const songExts[] = {".mp3", ".zip", ".wma", ".wrk", ".mid", ".kar", ".wmv"};
    const QString ext = Ext4(strPath);
    for (const char* e : songExts)
        if (ext == QLatin1String(e))
            return ReadSongFileTags(strPath, arrTags);
    return ReadMediaInfoTags(strPath, arrTags);
}

// Walks the frames of the first ID3v2 tag and writes each picture of a known type to the "Temp"
// folder under the song's name. The path of the last one written is returned.
QString ReadId3CoverArt(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() >= kMaxFileSize)
        return {};
    const QByteArray head = file.read(10);
    WORD wVersion = 0;
    DWORD nBody = 0;
    BYTE nFlags = 0;
    if (!ReadId3v2Header(head, wVersion, nBody, &nFlags))
        return {};
    const QByteArray body = file.read(nBody);
    QString result;
    const QString base = QFileInfo(strPath).fileName();
    // Drops four characters, the dot and a three-letter extension: "song.mp3" gives "song". A
    // shorter name gives an empty stem.
    const QString stem = base.left(std::max<qsizetype>(0, base.size() - 4));
    WalkId3v2Frames(body, wVersion, nFlags, [&](const QByteArray& id, const QByteArray& data) {
        if (id.isEmpty() || id[0] == 0)
            return false;
        if (id != "APIC" || data.size() < 2)
            return true;
        const BYTE enc = static_cast<BYTE>(data[0]);
        int pos = 1;
        // The MIME type ends with a single zero byte whatever the encoding is; the encoding
        // applies to the description. For "image/jpeg" the zero is at 11, the picture type at 12
        // and the description starts at 13.
        const int mimeEnd = data.indexOf('\0', pos);
        if (mimeEnd < 0)
            return true;
        const QByteArray mime = data.mid(pos, mimeEnd - pos).toLower();
        pos = mimeEnd + 1 + 1;  // the terminator, then the picture type
        if (enc == 1 || enc == 2) {
            while (pos + 1 < data.size() && !(data[pos] == 0 && data[pos + 1] == 0))
                pos += 2;
            pos += 2;
        } else {
            while (pos < data.size() && data[pos] != 0)
                ++pos;
            pos += 1;
        }
        if (pos > data.size())
            return true;
        const char* ext = nullptr;
        if (mime.contains("bmp"))
            ext = ".bmp";
        else if (mime.contains("gif"))
            ext = ".gif";
        else if (mime.contains("jpeg"))
            ext = ".jpg";
        else if (mime.contains("png"))
            ext = ".png";
        else if (mime.contains("tiff"))
            ext = ".tif";
        // A MIME type with none of the five names has no extension to save under, so the picture
        // is passed over and the walk goes on.
        if (!ext)
            return true;
        const QString folder = GetSystemDriveAppPath(QStringLiteral("Temp"));
        QDir().mkpath(folder);
        const QString out = QDir(folder).filePath(stem + QLatin1String(ext));
        if (WriteBufferToFile(out, data.mid(pos)))
            result = out;
        return true;
    });
    return result;
}

BOOL IsWecFileName(const QString& strName)
{
    return Ext4(strName) == QLatin1String(".wec");
}

BOOL IsVideoFileName(const QString& strName)
{
    const QString ext = Ext4(strName);
    return ext == QLatin1String(".avi") || ext == QLatin1String(".mp4");
}
