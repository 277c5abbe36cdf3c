// Shows what the program reads from list and song files: kt_textfile_look FILE...
// A ".mp3" file gets its frame walk, ID3v1 and ID3v2 texts and the media-information report; any other
// file is read as a song list (and converted to the juke cache in a temporary folder).
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "shell/JukeCache.h"
#include "shell/MP3Info.h"
#include "shell/MediaInfoReader.h"
#include "shell/SongListTextFile.h"
#include "shell/StdioFileEx.h"

// Prints what the shell's readers make of each path on the command line. main picks one of two
// looks by the file's ending, and both write through Out, which sends UTF-8 lines to stdout. No
// state is kept from one file to the next, and a reader that reports failure does not stop the
// steps after it.
static void Out(const QString& s)
{
    std::fputs(s.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

static void LookAtMp3(const QString& path)
{
    CMP3Info info(path);
    Out(QStringLiteral("frames %1, %2 s, MPEG version code %3, layer %4, %5 Hz, %6 kbit/s, flags %7")
            .arg(info.m_dwFrames)
            .arg(info.m_dwDurationSeconds)
            .arg(info.m_nVersion)
            .arg(info.m_nLayer)
            .arg(info.m_nSampleRate)
            .arg(info.m_nBitRateKbps)
            .arg(info.m_dwFlags));
    if (info.m_dwFlags & CMP3Info::kFlagId3v1)
        Out(QStringLiteral("ID3v1: \"%1\" / \"%2\" / \"%3\" %4 track %5 genre %6 (%7)")
                .arg(info.m_strTitle, info.m_strArtist, info.m_strAlbum, info.m_strYear)
                .arg(info.m_nTrack)
                .arg(info.m_nGenre)
                .arg(GetId3GenreName(info.m_nGenre)));
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        // An ID3v2 header is ten bytes long. Reading just these leaves the file position at the
        // tag's body, which the read of nBody bytes below relies on.
        const QByteArray head = f.read(10);
        WORD wVersion = 0;
        DWORD nBody = 0;
        BYTE nFlags = 0;
        if (ReadId3v2Header(head, wVersion, nBody, &nFlags)) {
            // The high byte is the major version and the low byte the revision: 0x0300 prints as
            // ID3v2.3.0.
            Out(QStringLiteral("ID3v2.%1.%2, %3 bytes").arg(wVersion >> 8).arg(wVersion & 0xFF).arg(nBody));
            WalkId3v2Frames(f.read(nBody), wVersion, nFlags, [](const QByteArray& id, const QByteArray& data) {
                // In a text frame the first byte gives the encoding and the text follows it, so an
                // empty frame must not get as far as data[0]. Other frames, such as pictures, show
                // only their size.
                QString text = id.startsWith('T') && !data.isEmpty() ? DecodeId3Text(data[0], data.mid(1))
                                                                     : QStringLiteral("(%1 bytes)").arg(data.size());
                // Both values go in with one call, so a "%2" inside a frame's text stays as it is.
                Out(QStringLiteral("  %1: %2").arg(QString::fromLatin1(id), text));
                return true;
            });
        }
    }
    CMediaInfoReader mi;
    if (mi.Open(path))
        Out(QStringLiteral("MediaInfo: %1 s, audio %2 kbit/s, title \"%3\"")
                .arg(mi.GetDurationSeconds())
                .arg(mi.GetAudioBitRate())
                .arg(mi.GetTitle()));
}

static void LookAtList(const QString& path)
{
    Out(QStringLiteral("encoding %1, header type \"%2\"")
            .arg(CStdioFileEx::GetFileEncoding(path))
            .arg(GetListFileHeaderType(path)));
    QStringList lines;
    QString error;
    // A failure is only reported: lines already filled in are still printed, and the conversion is
    // tried on its own.
    if (!ReadListFile(path, lines, &error))
        Out(QStringLiteral("ReadListFile: ") + error);
    for (const QString& l : lines)
        Out(QStringLiteral("  ") + l);
    // The folder and the cache in it are deleted when this function returns, so only the printed
    // result remains.
    QTemporaryDir work;
    const JukeCacheResult r = ConvertListFileToJukeCache(path, work.path());
    Out(QStringLiteral("juke cache: %1, %2 records%3")
            .arg(r.bOk ? QStringLiteral("ok") : QStringLiteral("failed"))
            .arg(r.nRecords)
            .arg(r.strError.isEmpty() ? QString() : QStringLiteral(" (") + r.strError + QLatin1Char(')')));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        Out(QStringLiteral("usage: kt_textfile_look FILE..."));
        return 2;
    }
    for (const QString& path : args) {
        Out(QStringLiteral("== ") + path);
        if (path.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive))
            LookAtMp3(path);
        else
            LookAtList(path);
    }
    // Reached whatever the files gave; only a call without files ends with 2.
    return 0;
}
