// The song-file tag reader on cut and corrupted MP3 tags, cover pictures and ZIP archives, under
// AddressSanitizer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include "MidiWriter.h"
#include "engines/midi/MidiSongTagReader.h"
#include "shell/SongFileTags.h"

namespace {

// This program has no test main of its own: keep its log file and pictures out of the user's data
// folder by giving it a private data root before anything is logged.
struct PrivateDataRoot {
    // The member dir is built before this body runs, although it is declared below it, so its path
    // is ready here. The folder is removed when the object is destroyed at exit.
    PrivateDataRoot() { qputenv("KT420_HOME", QFile::encodeName(dir.path())); }
    QTemporaryDir dir;
};
// A global, so the variable is set before main starts and thus before a test runs.
PrivateDataRoot g_dataRoot;

}  // namespace

namespace {

QByteArray Frame(const char* id, const QByteArray& data)
{
    QByteArray f(id, 4);
    for (int shift : {24, 16, 8, 0})
        f.append(static_cast<char>((data.size() >> shift) & 0xFF));
    f.append(QByteArray(2, '\0'));
    f.append(data);
    return f;
}

QByteArray Mp3()
{
    // The literals are split after \x01 and \xFE because the letters e and d are hex digits and
    // would be taken into the escape. The comment and picture lengths, 15 and 19, include the
    // literal's closing zero. Encoding 2 is UTF-16, so the empty picture description takes two
    // zero bytes.
    QByteArray frames = Frame("TIT2", QByteArray("\0Title", 6)) + Frame("TPE1", QByteArray("\x01\xFF\xFEX\0Y\0", 7)) +
                        Frame("COMM", QByteArray("\x01"
                                                 "eng"
                                                 "\xFF\xFE"
                                                 "d\0\0\0"
                                                 "\xFF\xFE"
                                                 "c\0",
                                                 15)) +
                        Frame("APIC", QByteArray("\x02image/png\0\x03\0\0\x89PNG", 19));
    QByteArray tag("ID3\x03\x00\x00", 6);
    int n = frames.size();
    for (int i = 3; i >= 0; --i)
        tag.append(static_cast<char>((n >> (7 * i)) & 0x7F));
    // Room for ten frames of 417 bytes, of which only the first gets a header.
    QByteArray audio(4170, '\0');
    audio[0] = static_cast<char>(0xFF);
    audio[1] = static_cast<char>(0xFB);
    audio[2] = static_cast<char>(0x90);
    audio[3] = static_cast<char>(0x64);
    QByteArray v1(128, '\0');
    v1.replace(0, 3, "TAG");
    return tag + frames + audio + v1;
}

// Returns the bytes of the finished archive so that the test can damage copies of them. The file
// also stays at path.
QByteArray Zip(const QString& path, const QByteArray& mp3)
{
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    for (const char* name : {"a.cdg", "a.mp3", "b.mid"}) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(z, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
        const QByteArray body = QByteArray(name).endsWith("mp3") ? mp3 : QByteArray(300, 'x');
        zipWriteInFileInZip(z, body.constData(), static_cast<unsigned>(body.size()));
        zipCloseFileInZip(z);
    }
    // Closing writes the central directory, so the file may be read back only after this.
    zipClose(z, nullptr);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // Truncating matters because the same path is used again and again: a shorter input must not
    // keep the tail of a longer one. The file is closed on return, before a reader opens it.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

}  // namespace

TEST(SongFileTagsAsan, CutAndCorruptedInput)
{
    InstallMidiSongTagReader();
    QTemporaryDir dir;
    const QString mp3Path = QDir(dir.path()).filePath(QStringLiteral("s.mp3"));
    const QString zipPath = QDir(dir.path()).filePath(QStringLiteral("s.zip"));
    const QByteArray mp3 = Mp3();
    const QByteArray zip = Zip(zipPath, mp3);
    // The fixed seed gives the same inputs in each run, so a failure can be repeated. The
    // arithmetic wraps at 32 bits, and the shift drops the low bits, which vary least.
    std::uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    QStringList tags;
    // The tag takes the first 97 bytes, so these lengths cut it at each possible place and then go
    // on into the audio. Results are not checked here; the sanitizer reports bad memory access.
    for (int n = 0; n <= 400; ++n) {
        ReadMp3TagsFromBytes(mp3.left(n), tags);
        WriteFile(mp3Path, mp3.left(n));
        ReadId3CoverArt(mp3Path);
    }
    for (int round = 0; round < 600; ++round) {
        QByteArray m = mp3;
        QByteArray z = zip;
        // The bound is drawn again at each check, so a round makes at least one edit and at most
        // five.
        for (int e = 0; e < 1 + static_cast<int>(next() % 5); ++e) {
            // Edits stay within the first 400 bytes, where the tag and the frame header lie. In
            // the archive they may fall anywhere, headers and directory included.
            m[static_cast<int>(next() % 400)] = static_cast<char>(next());
            z[static_cast<int>(next() % static_cast<std::uint32_t>(z.size()))] = static_cast<char>(next());
        }
        ReadMp3TagsFromBytes(m, tags);
        WriteFile(mp3Path, m);
        ReadSongFileTags(mp3Path, tags);
        ReadId3CoverArt(mp3Path);
        WriteFile(zipPath, z);
        ReadSongFileTags(zipPath, tags);
    }
    // The intact inputs still read as they should.
    EXPECT_TRUE(ReadMp3TagsFromBytes(mp3, tags));
    ASSERT_GE(tags.size(), 4);
    EXPECT_EQ(tags[3], QStringLiteral("Title"));
    // The loop left damaged files at both paths, so the intact bytes are written back first.
    WriteFile(zipPath, zip);
    EXPECT_TRUE(ReadSongFileTags(zipPath, tags));
    WriteFile(mp3Path, mp3);
    EXPECT_TRUE(ReadId3CoverArt(mp3Path).startsWith(g_dataRoot.dir.path()));
}
