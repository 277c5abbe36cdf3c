// kt_disc_probe: looks at optical drives through the drive layer, or makes a drive image to try it on.
//   kt_disc_probe                         the drives of this machine (/dev/sr*)
//   kt_disc_probe DESC.txt...             image drives from their descriptions
//   kt_disc_probe --read LBA COUNT [DESC.txt...]   reads raw sectors from the first drive, reports
//                                         the subcode packs the CD+G decoder recovers
//   kt_disc_probe --make-cdg AUDIO SONG.cdg OUT.txt   an image of one audio track with the song's
//                                         graphics in its subcode (audio decoded by ffmpeg)
#include <cstdio>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "disc/cdg/RsDecode.h"
#include "disc/cdg/SubcodeEncoder.h"
#include "disc/scsi/DiscWriter.h"
#include "disc/scsi/FileDrive.h"

namespace {

// Chooses where drives come from: CSPTI when no description is given, otherwise image drives built
// from the description files. The returned pointer owns the port, and both callers pass it
// straight on to a CDiscWriter.
std::unique_ptr<IScsiPort> MakePort(const QStringList& descriptions)
{
    if (descriptions.isEmpty())
        return std::make_unique<CSPTI>();
    return std::make_unique<CFileDrivePort>(descriptions);
}

// Prints each drive's abilities, speeds, disc state and table of contents. It returns 1 when the
// drive layer can't start, while a machine with zero drives still counts as success.
int ListDrives(const QStringList& descriptions)
{
    CDiscWriter writer(MakePort(descriptions));
    if (!writer.Initialize()) {
        std::printf("no drive layer: %s\n", qUtf8Printable(writer.GetStatusText()));
        return 1;
    }
    std::printf("%d drive(s)\n", writer.GetDeviceCount());
    for (int i = 0; i < writer.GetDeviceCount(); ++i) {
        SCSIDEVICE* d = writer.GetDevice(i);
        // The disc status and read speed calls below take no drive index, so drive i is selected
        // first for both writing and reading. Without this they could not be tied to the drive
        // being printed.
        writer.SetWriteDrive(i);
        writer.SetReadDrive(i);
        std::printf("%c: %s [%s] %s  port %d target %d lun %d\n", char(d->letter), qUtf8Printable(d->Name()),
                    qUtf8Printable(d->InterfaceTag()), qUtf8Printable(d->devicePath), d->port, d->target, d->lun);
        std::printf("   read CD-R %d CD-RW %d DVD %d  write CD-R %d CD-RW %d  R-W subcode %d  underrun %d\n",
                    d->readCdR, d->readCdRw, d->readDvdRom, d->writeCdR, d->writeCdRw, d->readRwSubcode,
                    d->underrunProtection);
        std::printf("   speeds KB/s: read %d of %d, write %d of %d, buffer %d KB\n", d->curReadSpeed, d->maxReadSpeed,
                    d->curWriteSpeed, d->maxWriteSpeed, d->bufferSizeKb);
        static const char* const kStates[] = {"unknown / no disc", "empty", "incomplete", "complete"};
        // The mask keeps the index inside the four strings: a status of 3 prints "complete", and a
        // value above 3 wraps round instead of reading past the array.
        std::printf("   disc: %s\n", kStates[writer.GetDiscStatus() & 3]);
        scsi::TocReply toc;
        // A drive whose contents can't be read, for instance with no disc in it, just gets no
        // track lines; the listing goes on.
        if (writer.Transport().ReadFullTOC(*d, toc) == 0) {
            for (size_t t = 0; t < toc.entries.size(); ++t) {
                const auto& e = toc.entries[t];
                // A track's length is the distance to the next entry's start. With starts at 0 and
                // 7500 the first track has 7500 sectors, which is 100 s at 75 sectors a second.
                // The last entry has no successor and uses its own start, giving length 0.
                const int32_t nNext = t + 1 < toc.entries.size() ? toc.entries[t + 1].nLba : e.nLba;
                // 0xAA is the track number that marks the lead-out in a CD table of contents. For
                // other entries, bit 2 of the control field tells data from audio.
                if (e.nTrack == 0xAA)
                    std::printf("   lead-out at %d\n", e.nLba);
                else
                    std::printf("   track %2d %s at %6d, %6d sectors (%d s)\n", e.nTrack,
                                (e.nControl & 4) ? "data " : "audio", e.nLba, nNext - e.nLba, (nNext - e.nLba) / 75);
            }
        }
        // The count is fetched before the factors are printed and limits how many entries of
        // readSpeeds are used.
        const int nSpeeds = writer.GetReadSpeedCount();
        std::printf("   read speed factors:");
        for (int k = 0; k < nSpeeds; ++k)
            std::printf(" %dx", d->readSpeeds[size_t(k)]);
        std::printf("\n");
    }
    return 0;
}

// Reads raw sectors in batches from the first drive, feeds their subcode to the CD+G decoder and
// prints totals. Returns 0 when all sectors were read, 2 when some failed and 1 when there is no
// drive; packs that can't be corrected don't change the result.
int ReadSectors(int32_t nLba, int nCount, const QStringList& descriptions)
{
    CDiscWriter writer(MakePort(descriptions));
    if (!writer.Initialize() || writer.GetDeviceCount() == 0) {
        std::printf("no drive\n");
        return 1;
    }
    writer.SetReadDrive(0);
    CRsDecode rs;
    // The decoder is reset once, before the loop, and not for each batch. CD subcode packs are
    // interleaved with their neighbours, so its state has to carry over from one batch to the
    // next.
    rs.Reset();
    // Room for 75 raw sectors, one second of disc, reused by each batch.
    std::vector<uint8_t> sectors(75 * kCdRawSectorBytes);
    std::vector<uint8_t> out(CRsDecode::kRingBytes);
    int nFailedTotal = 0, nPacks = 0, nCdgPacks = 0;
    for (int s = 0; s < nCount; s += 75) {
        // The last batch may be shorter: a count of 200 is read as 75, 75 and 50 sectors.
        const int n = std::min(75, nCount - s);
        int nFailed = 0;
        // Failed sectors are added up and the loop carries on, so one bad spot doesn't end the
        // run.
        writer.ReadDisc(sectors.data(), nLba + s, n, kCdRawSectorBytes, false, &nFailed);
        nFailedTotal += nFailed;
        // In a raw sector the subcode follows the kCdSectorBytes of audio, hence the offset added
        // to the start of sector i.
        for (int i = 0; i < n; ++i)
            rs.PutSubcode(sectors.data() + size_t(i) * kCdRawSectorBytes + kCdSectorBytes);
        const int nBytes = rs.DecodePacks(out.data());
        // DecodePacks returns a byte count, and a pack takes 24 bytes, so 96 bytes are four packs.
        for (int i = 0; i < nBytes; i += 24) {
            ++nPacks;
            // The low six bits hold the R to W channels; the mask drops the P and Q bits. Command
            // 9 in the first symbol marks a CD+G pack.
            nCdgPacks += (out[size_t(i)] & 0x3F) == 9;
        }
    }
    const auto& st = rs.GetStats();
    std::printf("%d sectors from %d: %d failed\n", nCount, nLba, nFailedTotal);
    std::printf("packs %d (CD+G %d): clean %llu, corrected %llu, uncorrectable by P %llu, failed %llu\n", nPacks,
                nCdgPacks, (unsigned long long)st.nClean, (unsigned long long)st.nCorrectedP,
                (unsigned long long)st.nUncorrectableP, (unsigned long long)st.nFailed);
    return nFailedTotal ? 2 : 0;
}

// Builds a drive image in three stages: decode the song to CD audio, encode and interleave the
// graphics packs, then write sectors that carry both. The description is saved last, so it is
// written after the image it names.
int MakeCdgImage(const QString& strAudio, const QString& strCdg, const QString& strOut)
{
    QProcess ffmpeg;
    // The output is what a CD holds: 44100 stereo frames of 16-bit samples make 176400 bytes a
    // second, or 75 sectors of 2352 bytes. The final "-" sends it to standard output.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), strAudio, QStringLiteral("-f"),
                  QStringLiteral("s16le"), QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-ac"),
                  QStringLiteral("2"), QStringLiteral("-")});
    // Waits up to ten minutes. The wait also fails when ffmpeg could not be started, so a missing
    // program ends here too.
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg could not decode %s\n", qUtf8Printable(strAudio));
        return 1;
    }
    const QByteArray pcm = ffmpeg.readAllStandardOutput();
    QFile cdg(strCdg);
    if (!cdg.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qUtf8Printable(strCdg));
        return 1;
    }
    const QByteArray graphics = cdg.readAll();
    // The division drops an incomplete pack at the end: a 100-byte file gives 4 packs and its last
    // 4 bytes are ignored.
    std::vector<subcodetest::Pack> packs(size_t(graphics.size() / 24));
    for (size_t i = 0; i < packs.size(); ++i) {
        std::memcpy(packs[i].data(), graphics.constData() + i * 24, 24);
        packs[i] = subcodetest::Encode(packs[i]);
    }
    // Interleaving works across neighbouring packs, so it needs the whole encoded sequence and
    // comes after the loop.
    const std::vector<uint8_t> raw = subcodetest::Interleave(packs);
    // The longer of audio and graphics sets the image length. Audio is rounded up so that its last
    // partial sector is kept: 2353 bytes need two sectors of 2352.
    const int32_t nSectors = int32_t(std::max<qsizetype>((pcm.size() + kCdSectorBytes - 1) / kCdSectorBytes,
                                                         qsizetype(raw.size() / kCdSubcodeBytes)));
    const QFileInfo out(strOut);
    // The image goes into the description's folder under the same base name, and the description
    // stores the bare file name. An output of a.b.txt gives a.b.img.
    const QString strImage = out.completeBaseName() + QStringLiteral(".img");
    QFile image(out.dir().filePath(strImage));
    if (!image.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(image.fileName()));
        return 1;
    }
    QByteArray sector(kCdRawSectorBytes, 0);
    for (int32_t s = 0; s < nSectors; ++s) {
        // The buffer is reused, so it is cleared each time. Past the end of the audio or the
        // graphics that part stays zero instead of repeating the previous sector.
        sector.fill(0);
        const qsizetype nAt = qsizetype(s) * kCdSectorBytes;
        if (nAt < pcm.size())
            std::memcpy(sector.data(), pcm.constData() + nAt,
                        size_t(std::min<qsizetype>(kCdSectorBytes, pcm.size() - nAt)));
        const size_t nSub = size_t(s) * kCdSubcodeBytes;
        if (nSub < raw.size())
            std::memcpy(sector.data() + kCdSectorBytes, raw.data() + nSub, kCdSubcodeBytes);
        image.write(sector);
    }
    image.close();
    CFileDriveDescription desc;
    desc.strImage = strImage;
    desc.bWriteCdR = 1;
    desc.tracks = {{0, nSectors}};
    if (!desc.Save(strOut)) {
        std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(strOut));
        return 1;
    }
    std::printf("%s: %d sectors (%d s), %zu packs\n", qUtf8Printable(strOut), nSectors, nSectors / 75, packs.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args[0] == QLatin1String("--make-cdg")) {
        // The option itself and its three paths make four arguments.
        if (args.size() != 4) {
            std::fprintf(stderr, "usage: kt_disc_probe --make-cdg AUDIO SONG.cdg OUT.txt\n");
            return 1;
        }
        return MakeCdgImage(args[1], args[2], args[3]);
    }
    if (!args.isEmpty() && args[0] == QLatin1String("--read")) {
        bool bA = false, bB = false;
        // A missing argument yields an empty string, which toInt rejects, so the test below
        // catches absent numbers as well as malformed ones.
        const int nLba = args.value(1).toInt(&bA);
        const int nCount = args.value(2).toInt(&bB);
        if (!bA || !bB || nCount < 1) {
            std::fprintf(stderr, "usage: kt_disc_probe --read LBA COUNT [DESC.txt...]\n");
            return 1;
        }
        return ReadSectors(nLba, nCount, args.mid(3));
    }
    return ListDrives(args);
}
