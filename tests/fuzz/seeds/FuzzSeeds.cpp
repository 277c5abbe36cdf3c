// Writes the starting corpus of every fuzz target, made with the tests' own fixture builders:
// kt_fuzz_seeds <folder> gives <folder>/<target>/seed-N.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>
#include <map>

#include <zlib.h>

#include "FuzzSupport.h"
#include "announce/ImageListFile.h"
#include "disc/DvdFixture.h"
#include "disc/scsi/ScsiTestPort.h"
#include "engines/eq/EqfPreset.h"
#include "engines/midi/MidiFixtures.h"
#include "mainframe/server/ServerPacket.h"
#include "screen/CdgStreamBuilder.h"
#include "screen/SongDiscFixture.h"
#include "shell/MediaFileFixtures.h"
#include "shell/TextFileFixtures.h"

using Seeds = QList<QByteArray>;

namespace {

// Builds a list of byte strings for each fuzz target and writes them out as numbered files. main
// walks the map from Targets(), empties and remakes the target's folder, and only then calls its
// builder. Where a target takes several parts, the builder joins them with fuzz::Join in the order
// in which the target takes them from fuzz::Parts. SongDiscs also uses the temporary root of
// FuzzSupport.h, where it writes a disc and reads its files back.
QByteArray FromVector(const std::vector<uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

// Item lines and header layouts share one corpus because the target gives every input to both
// parsers.
Seeds ItemLines()
{
    return {"000001|Title|Artist|f.mp3|D:\\Karaoke\\|al|[0,1,2,3,4,-9,6,7,215](memo)Anna|7-Pop-1999-1|lang=eng",
            "12|a|b|c.kar|/songs/|x|[1](m)|0--0-0", "(21,1) :1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21",
            "[21,0] :0,1,0,1"};
}

// The first byte names the reader (".mid", ".kar", ".wrk"), as the MIDI targets read it.
Seeds MidiFiles()
{
    Seeds out;
    for (const auto& [name, bytes] : miditest::ReaderFixtures())
        out.push_back(QByteArray(1, name.endsWith(QLatin1String(".wrk"))   ? '\2'
                                    : name.endsWith(QLatin1String(".kar")) ? '\1'
                                                                           : '\0') +
                      bytes);
    return out;
}

// Gives each UTF-16 unit low byte first, so U+00E9 becomes E9 00. No byte order mark is added;
// callers that want one put FF FE in front.
QByteArray Utf16(const QString& s)
{
    QByteArray out;
    for (QChar c : s) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

// Stored (method 0) zip archives of a song's files, as small as they come.
QByteArray StoredZip(const QList<QPair<QByteArray, QByteArray>>& files)
{
    // body collects the local headers with their data, central the directory records. Both grow in
    // the same pass and are joined only at the end, because the end record needs their final
    // sizes.
    QByteArray body, central;
    auto le16 = [](QByteArray& b, int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    // Low half first, and each half low byte first: 0x12345678 is written as 78 56 34 12.
    auto le32 = [&](QByteArray& b, quint32 v) {
        le16(b, int(v & 0xFFFF));
        le16(b, int(v >> 16));
    };
    for (const auto& [name, data] : files) {
        // The checksum is over the file's data alone, without name or header, and the same value
        // goes into both records.
        const quint32 crc = static_cast<quint32>(
            crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        // Has to be taken before the local header is appended, as the directory record points to
        // that header's first byte. With song.cdg first (30 header bytes, 8 of name, 192 of data),
        // the second file gets 230.
        const quint32 nAt = quint32(body.size());
        body += "PK\3\4";
        // Version needed (10 means 1.0), then flags, method, time and date, all zero; method 0
        // means the data is not compressed.
        le16(body, 10);
        le16(body, 0);
        le16(body, 0);
        le16(body, 0);
        le16(body, 0);
        le32(body, crc);
        // Compressed and plain size are equal because the data is stored as it is.
        le32(body, quint32(data.size()));
        le32(body, quint32(data.size()));
        le16(body, int(name.size()));
        le16(body, 0);
        body += name + data;
        central += "PK\1\2";
        // The directory record has one field more than the local header at this point, the version
        // that made the archive; the following fields repeat the local header's and must agree
        // with it.
        le16(central, 20);
        le16(central, 10);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le32(central, crc);
        le32(central, quint32(data.size()));
        le32(central, quint32(data.size()));
        le16(central, int(name.size()));
        // Lengths of extra field and comment, disc number, and the internal and external
        // attributes; the offset must come straight after them.
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le32(central, 0);
        le32(central, nAt);
        central += name;
    }
    QByteArray end = "PK\5\6";
    // Two disc numbers, then the entry count twice (on this disc and in all), the directory's size
    // and its offset. The offset equals body.size() because the directory follows the body
    // directly.
    le16(end, 0);
    le16(end, 0);
    le16(end, int(files.size()));
    le16(end, int(files.size()));
    le32(end, quint32(central.size()));
    le32(end, quint32(body.size()));
    le16(end, 0);
    return body + central + end;
}

Seeds SongZips()
{
    const QByteArray mp3 = QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(400, '\0');
    // A CD+G packet has 24 bytes, so this is eight packets.
    const QByteArray cdg = QByteArray(24 * 8, '\x09');
    // The last archive has entry names that climb out of the folder with ".." or start at the
    // root, so the name handling of the unpacking is reached as well.
    return {StoredZip({{"song.cdg", cdg}, {"song.mp3", mp3}}), StoredZip({{"song.kar", "MThd\0\0\0\6\0\0\0\1\0\x60"}}),
            StoredZip({{"../../evil.mp3", mp3}, {"/abs.cdg", cdg}})};
}

Seeds CdgStreams()
{
    cdgtest::Stream s;
    s.Add(cdgtest::MemoryPreset(1, 0)).Add(cdgtest::BorderPreset(2));
    s.Add(cdgtest::LoadColours(false, {0x000, 0xFFF, 0xF00, 0x0F0, 0x00F, 0x888, 0x444, 0xCCC}));
    for (int k = 0; k < 6; ++k)
        s.Add(cdgtest::Tile(k % 2, 1, 2 + k, 3 + k, 4 + k, cdgtest::SolidRows(0x15)));
    s.Add(cdgtest::Scroll(true, 3, 1, 2, 3, 4)).Add(cdgtest::Scroll(false, 1, 2, 1, 0, 0)).PadToBlock(4);
    const QByteArray whole = FromVector(s.Bytes());
    // The second seed is the same stream in three parts, cut at bytes 96 and 192. That is after
    // four and eight packets of 24 bytes, and the parts put together give the whole again.
    return {whole, fuzz::Join({whole.left(96), whole.mid(96, 96), whole.mid(192)})};
}

Seeds SongDiscs()
{
    disctest::Disc disc(1);
    disc.PutData(1, 8, disctest::Pattern(4096, 1));
    disc.PutData(2, 2, disctest::Pattern(2048, 2));
    disc.AddEntry({1, 8, 512, 1, "Title", "Artist"});
    disc.AddEntry({2, 2, 256, 0, "Other", "B"});
    const QString dir = fuzz::Root().path() + QStringLiteral("/seed-disc");
    QDir().mkpath(dir);
    disc.Write(dir);
    // A file that can't be opened gives an empty part instead of an error, so the seed is still
    // written.
    const auto read = [&](const char* n) {
        QFile f(dir + QLatin1Char('/') + QLatin1String(n));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The data units are cut short so that the seed stays small; the table and catalogue are whole.
    const QByteArray f1 = read("zmmd0001.dat").left(4096 + 256);
    // Keeps 2 * 4096 + 64 = 8256 bytes at most.
    const QByteArray f2 = read("zmmd0002.dat").left(2 * 4096 + 64);
    // Part order is first container, second container, English index, list text. The index needs
    // its length given because of the zeros inside: 4 + 6 + 7 = 17 bytes, and the 18th is the
    // literal's own end zero. In the third seed the empty part holds the index's place, so the
    // list stays fourth; the target writes no file for it.
    return {fuzz::Join({f1, f2}), fuzz::Join({f1, f2, QByteArray("\x01\x00\x00\x00Title\0Artist\0", 18)}),
            fuzz::Join({f1, f2, QByteArray(), "#\r\n0001|Title|Artist\r\n0002|Other|B\r\n"})};
}

Seeds Ifos()
{
    using namespace dvdfixture;
    // The title set's file must come first and the manager's second, as the target stores the
    // parts under those names.
    return {fuzz::Join({BuildVtsIfo(SamplePgcs(), SampleAddrCells()), BuildVmgIfo(2, 1, 1, 1, 2)})};
}

Seeds ServerPackets()
{
    QByteArray reserve(60, '\0');
    // Each replacement is as long as what it replaces, so the payload stays at 60 bytes and the
    // unused rest stays zero.
    reserve.replace(0, 6, "000123");
    reserve.replace(8, 4, "Anna");
    // The second and third seeds hold two packets back to back, so the reader has to find where
    // the next one starts.
    return {server::Encode("ZEMO", server::CMD_SERVER_QUEUE, 0x10003, QByteArray(3 * 52, 'a')),
            server::Encode("ZEMO", server::CMD_RESERVE, 1, reserve) +
                server::Encode("ZEMO", server::CMD_CANCEL, 2, QByteArray(8, '1')),
            server::Encode("ZEMO", server::CMD_VOTE, 7, QByteArray(4, '\2')) +
                server::Encode("ZEMO", server::CMD_TEXT, 0, "hello")};
}

Seeds AnnounceLists()
{
    std::vector<ImageListEntry> entries;
    // Intervals are 0, 1000 and 2000, so a zero is among them.
    for (int i = 0; i < 3; ++i)
        entries.push_back({QStringLiteral("/media/ads/picture-%1.jpg").arg(i), i * 1000});
    QByteArray image;
    EncodeImageList(entries, image);
    using namespace textfixture;
    // Every seed has one byte, 0 to 5, in front of the list's bytes; the same binary image is used
    // with 0 and with 2.
    return {QByteArray(1, '\0') + image,
            QByteArray(1, '\2') + image,
            QByteArray(1, '\1') +
                Utf16File({QString::fromUtf16(
                               u";header : Advertisement, format(|) : index,filefullname,interval,check,Priority "),
                           "1|/media/a.jpg|10|1|5,0,0", "2|/media/b.mpg|20|0|1"}),
            QByteArray(1, '\3') + Utf16File({"1|/pics/a.jpg|5|1", "2|/pics/b.png|7|0"}),
            QByteArray(1, '\5') + Utf16File({"Singer next: Anna|Arial,24,1|1", "Welcome|Tahoma,18,0|0"}),
            QByteArray(1, '\4') + "Singer next: Anna\r\nWelcome\r\n"};
}

Seeds ScsiReplies()
{
    const std::vector<uint8_t> caps = scsitest::ModeReply(
        {scsitest::CapsPage(0x3F, 0x37, 7056, 5292, 4234, 4234, 0x71, 0x7F)});
    // A standard inquiry reply of 36 bytes. Type 5 is a CD/DVD drive, and byte 4 counts what
    // follows it: 36 - 5 = 31. The text from byte 8 is vendor (8), product (16) and revision (4),
    // padded with spaces to 28.
    std::vector<uint8_t> inquiry(36, 0);
    inquiry[0] = 5;
    inquiry[4] = 31;
    std::memcpy(&inquiry[8], "VENDOR  PRODUCT NAME    1.00", 28);
    // The length field leaves out its own two bytes: 20 - 2 = 18. Two descriptors of 8 bytes
    // follow the 4-byte header, for track 1 at block 0 and for the lead-out (0xAA) at block
    // 0x3000, which is 12288.
    std::vector<uint8_t> toc = {0, 18, 1, 2, 0, 0x14, 1, 0, 0, 0, 0, 0, 0, 0x10, 0xAA, 0, 0, 0, 0x30, 0};
    std::vector<uint8_t> disc(34, 0);
    // Again without the length field itself: 34 - 2 = 32.
    disc[1] = 32;
    disc[2] = 0x0E;
    // Fixed-format sense: key 2 (not ready) with code 3A/01, no medium and tray closed. The added
    // length of 10 would reach byte 17, but the reply ends at byte 13, so a reader can't go by
    // that field alone.
    std::vector<uint8_t> sense = {0x70, 0, 0x02, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x3A, 0x01};
    return {FromVector(caps), FromVector(inquiry), FromVector(toc), FromVector(disc), FromVector(sense)};
}

Seeds Eqf()
{
    // The second preset touches both limits, -20 and 20, which the target still accepts, and has
    // fractions in between.
    return {eqf::ToBytes(eqf::BuiltInGains(1)), eqf::ToBytes({-20, -10, 0, 3.5f, 7, 12, 19.5f, 20})};
}

// The key becomes the folder name. A key listed twice would lose its second entry silently, as
// std::map keeps the first. The builders are stored as functions, so nothing is built until main
// calls them.
std::map<QString, std::function<Seeds()>> Targets()
{
    return {
        {"fuzz_ini_file",
         [] {
             return Seeds{
                 "[Settings]\r\nVolume=50\r\nName=\"Anna\" ; note\r\n[Other\\Sub]\r\nx=0x1F\r\n\r\n[S]\r\na=1\r\n",
                 textfixture::Utf16File({"[S]", "a=\u00e9", "b = 2"})};
         }},
        {"fuzz_command_line",
         [] {
             // The second line has an escaped quote inside a quoted argument, and a tab as
             // separator.
             return Seeds{"-play \"D:\\Karaoke\\a b.mp3\" /minimize -server:127.0.0.1:1234", "a \"b\\\"c\" d\te"};
         }},
        {"fuzz_zip_listing",
         [] {
             // The total fits the rows: 3456789 + 123456 = 3580245. The second listing has neither
             // rules nor a total line.
             return Seeds{
                 "Archive:  song.zip\n  Length      Date    Time    Name\n---------  ---------- -----   ----\n"
                 "  3456789  2020-01-02 03:04   song.mp3\n   123456  2020-01-02 03:04   song.cdg\n---------                     -------\n"
                 "  3580245                     2 files\n",
                 "  Length      Date    Time    Name\n     1234  2020-01-02 03:04   a.kar\n"};
         }},
        {"fuzz_item_line", [] { return ItemLines(); }},
        {"fuzz_list_file", [] { return textfixture::SampleListFiles(); }},
        {"fuzz_mp3", [] { return mediafixture::SampleMp3Files(4); }},
        {"fuzz_media_info",
         [] {
             // Numbers have a space between thousands, as in "1 411 kb/s", and "Bit rate" and
             // "Duration" occur in more than one section, so a lookup has to mind the section.
             return Seeds{
                 "General\r\nComplete name : a.mp3\r\nDuration                                 : 3 min 25 s\r\n"
                 "Album : X\r\nPerformer : Anna\r\nTrack name : T\r\nTrack name/Position : 3\r\nGenre : Pop\r\nRecorded date : 1999\r\n\r\n"
                 "Audio\r\nBit rate                                 : 1 411 kb/s\r\n\r\nVideo\r\nBit rate : 2 000 kb/s\r\nDuration : 1 h 2 min\r\n"};
         }},
        {"fuzz_cdg", [] { return CdgStreams(); }},
        {"fuzz_song_disc", [] { return SongDiscs(); }},
        {"fuzz_midi_file", [] { return MidiFiles(); }},
        {"fuzz_midi_song_info", [] { return MidiFiles(); }},
        {"fuzz_server_packet", [] { return ServerPackets(); }},
        {"fuzz_web_message",
         [] {
             // In the order message "data" is an array, not an object, and 1e400 is beyond the
             // range of a double (about 1.8e308).
             return Seeds{
                 "{\"clientId\":\"b\",\"key\":\"queue\",\"operation\":\"insert\",\"id\":1,\"data\":{\"id\":1,\"title\":\"x\"}}",
                 "{\"clientId\":\"b\",\"key\":\"command\",\"operation\":\"code\",\"data\":{\"type\":\"play\",\"click\":\"stop\"}}",
                 "{\"key\":\"queue\",\"operation\":\"order\",\"data\":[1,2,3,-1,1e400]}",
                 "{\"clientId\":\"c\",\"key\":\"command\",\"operation\":\"code\",\"data\":{\"type\":\"song\",\"lang\":\"kca\",\"number\":\"123\"}}",
                 "{\"clientId\":\"c\",\"key\":\"command\",\"operation\":\"code\",\"data\":{\"type\":\"mixer\",\"click\":\"pitch-3\",\"value\":2}}"};
         }},
        {"fuzz_companion_message",
         [] {
             // Some literals are split after the hex escapes because an escape takes in every hex
             // digit that follows: "\x02" and "1" written together would be one escape. The given
             // length carries the text past a zero byte, as in "\x0c\x00".
             return Seeds{QByteArray("\0\0Play(12)", 9), QByteArray("\x01\x01Mixer(1,2,3)", 14),
                          QByteArray("\x08\x02"
                                     "1|Title|Artist;2|T|A",
                                     22),
                          QByteArray("\x0a\x03"
                                     "frame=  120 fps=30 time=00:00:04.00",
                                     37),
                          QByteArray("\x0c\x00"
                                     "Duration: 00:03:25.00, start",
                                     31)};
         }},
        {"fuzz_ifo", [] { return Ifos(); }},
        {"fuzz_cddb",
         [] {
             // A line with a single dot ends each reply. TTITLE1 comes twice because long values
             // go on in a repeated key: "Two" and " more" make "Two more".
             return Seeds{
                 "210 OK, site information follows\r\ncddb.example.org http 80 /~cddb/cddb.cgi N000.00 W000.00 Main\r\n"
                 "old.example.org 8880 N0 W0 Old form\r\n.\r\n",
                 "211 close matches\r\nrock 15021c03 The Band / Live Album\r\nmisc 15021c04 A / B\r\n.\r\n",
                 "210 rock 15021c03\r\n# comment\r\nDISCID=15021c03\r\nDTITLE=The Band / Live\r\nDYEAR=1999\r\nDGENRE=Rock\r\n"
                 "TTITLE0=One\r\nTTITLE1=Two\r\nTTITLE1= more\r\nEXTD=\r\n.\r\n"};
         }},
        {"fuzz_scsi_reply", [] { return ScsiReplies(); }},
        {"fuzz_announce_list", [] { return AnnounceLists(); }},
        {"fuzz_date_parser",
         [] {
             // The large counts strain the arithmetic: 99999999999 does not fit in 32 bits, and
             // 178956971 years are 2147483652 months, 5 more than a 32-bit int holds. Only the
             // joined seed brings its own format; for the others the target uses yyyy-MM-dd.
             return Seeds{"12/31/2026",
                          "2026-12-31 23:59:58",
                          "31 December 2026 11:30 PM",
                          fuzz::Join({"31.12.2026", "dd.MM.yyyy"}),
                          "Jan 5, 99 7am",
                          "23:59",
                          "in 99999999999 years",
                          "99999999999 months from now",
                          "178956971 years ago",
                          "today + 357913942 weeks",
                          "99999999999 hours from now"};
         }},
        {"fuzz_queue_file",
         [] {
             const QByteArray mark("\xFF\xFE", 2);
             // The first two seeds are queue files to be read. The third leaves that part empty
             // and fills the second, which the target decodes as UTF-8 and splits at line feeds
             // for the writer, so it has no mark and is not UTF-16.
             return Seeds{mark + Utf16("000101|Title|Artist|(0,0,Anna)|0|D:\\Songs|101.mp3\r\n000102|T|A|(2,-1,)|1||"),
                          mark + Utf16("987654|PATH-PLANT||(0,0,)|1|/etc/|passwd"),
                          fuzz::Join(
                              {QByteArray(), "000001|a|b|(0,0,c)|0|/songs/|x.mp3\n0|out|side|(0,0,)|0|/tmp/|y.wav"})};
         }},
        {"fuzz_history_file",
         [] {
             const QByteArray whole = "\xFF\xFE" +
                                      Utf16(
                                          ";header : History\r\n;\r\n2026-01-01| 9:00:00|Anna|One|A|Al|"
                                          "one.mp3|/songs/|[0](m)|3-Pop-1999|lang=eng\r\n"
                                          "2026-01-02|10:00:00|Ben|Two|B|Al|two.mp3|/songs/|[0]()|0--0|\r\n");
             // Damaged forms of the whole file. One byte put in at 60 shifts all later byte pairs,
             // the half line ends in a return without line feed, and the cut of 3 bytes leaves
             // only the first byte of the last return. insert changes its object, hence the copy.
             return Seeds{whole, QByteArray(whole).insert(60, 'x'), whole + Utf16("2026|half\r"),
                          whole.left(whole.size() - 3)};
         }},
        {"fuzz_release_manifest",
         [] {
             const QByteArray manifest = "# KT420Mini release\n" + QByteArray(64, 'a') + "  program.zip\n";
             const QByteArray identity = QByteArray::fromHex(
                 "0100000000000000000000000000000000000000000000000000000000000000");
             // Signature and key are base64 in the first two seeds and hex in the third, so
             // DecodeKeyText is given both spellings. The parts must stay in the order manifest,
             // signature, key.
             return Seeds{fuzz::Join({manifest, QByteArray(64, '\0').toBase64(), QByteArray(32, '\0').toBase64()}),
                          fuzz::Join({manifest, (identity + QByteArray(32, '\0')).toBase64(), identity.toBase64()}),
                          fuzz::Join({manifest, QByteArray(64, '\x11').toHex(), QByteArray(32, '\x22').toHex()})};
         }},
        {"fuzz_song_zip", [] { return SongZips(); }},
        {"fuzz_eqf_preset", [] { return Eqf(); }},
    };
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kt_fuzz_seeds <folder>\n");
        return 2;
    }
    int nWritten = 0;
    for (const auto& [name, make] : Targets()) {
        const QString dir = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/') + name;
        // Clears out seeds of an earlier run, which would stay behind if a builder now gave fewer.
        // Anything else kept in that folder goes too; folders of names not in the map are left
        // alone.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        int n = 0;
        for (const QByteArray& seed : make()) {
            // ++n comes before use, so numbering starts at seed-1 in each folder.
            QFile f(QStringLiteral("%1/seed-%2").arg(dir).arg(++n));
            // A short write counts as a failure too. The run stops there with code 1 and no total,
            // and the folders already written stay.
            if (!f.open(QIODevice::WriteOnly) || f.write(seed) != seed.size())
                return 1;
            ++nWritten;
        }
    }
    std::printf("%d seeds\n", nWritten);
    return 0;
}
