/*
 * Runs one background job over a list of rows: audio CD tracks to MP3, DVD or Video CD titles to
 * AVI, or video files to AVI or MP4. Run picks the worker loop by job kind; audio goes through the
 * encoder library in this process, while the video loops build an argument list and hand it to
 * Tool. Results reach the user interface through callbacks and posted notices, and a polled
 * snapshot under a lock carries the expected sizes. Disc jobs collect a line per finished row for
 * a capture list; conversions ask for a relist instead.
 */
#include "browser/list/EncodeJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include "engines/encode/BladeEnc.h"
#include "lists/ItemInfo.h"
#include "platform/KeptFile.h"
#include "shell/Algorithms.h"
#include "shell/Log.h"
#include "shell/MP3Info.h"
#include "shell/Paths.h"
#include "shell/ProcessHelpers.h"
#include "shell/SongListTextFile.h"

namespace {
constexpr DWORD kPcmSecond = 176400;  // one second of 44.1 kHz 16-bit stereo
// Longest time a cancel waits before RunTool notices it.
constexpr int kCancelPollMs = 200;

// A file argument of ffmpeg: absolute and marked as a file, so that a name such as "concat:..." or
// "http:..." is never taken for a protocol and none starts with '-'. An argument vector needs no
// quotes: a name with blanks or shell characters stays one argument.
QString FfmpegFile(const QString& s)
{
    // The path must be absolute also because Tool starts the program in the program's own folder,
    // where a relative name would point somewhere else.
    return QStringLiteral("file:") + QFileInfo(s).absoluteFilePath();
}

// True only for a file that exists and is not empty; QFileInfo gives size 0 for a missing file. It
// backs up the exit code, since a tool can end normally and still leave nothing useful.
bool Produced(const QString& strPath)
{
    return QFileInfo(strPath).size() > 0;
}
}  // namespace

// The rows come by value, so later changes to the list's rows do not reach a running job; nRow is
// the link back to the list.
CEncodeJob::CEncodeJob(CBrowserFrameServices* pFrame, const EncodeJobParams& params, std::vector<EncodeJobRow> rows)
    : m_pFrame(pFrame), m_params(params), m_rows(std::move(rows))
{
    m_strDest = itemlist::Text(m_params.szDestFolder);
}

// ---- rules ----

QString CEncodeJob::ChooseOutputBase(const QString& strFolder, const QString& strName, const QString& strExt)
{
    // The result carries no extension, so callers append strExt themselves. With "Song.mp3" and
    // "Song (1).mp3" present, the answer for "Song" is "Song (2)". The name is only looked up, not
    // reserved.
    const QString base = strFolder + u'/' + strName;
    if (!QFileInfo::exists(base + strExt))
        return base;
    for (int n = 1; n < 100000; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(base).arg(n);
        if (!QFileInfo::exists(candidate + strExt))
            return candidate;
    }
    return base;
}

QString CEncodeJob::CaptureLine(int nLine, const EncodeJobRow& row, const QString& strFile, const QString& strFolder)
{
    return QString::asprintf("%06d|", nLine) + row.strTitle + u'|' + row.strArtist + u'|' + strFile + u'|' + strFolder +
           u'|' + row.strAlbum + u'|' + QString::asprintf("[0,0,0,0,0,-9,0,0,%d]()", row.nDuration) + u'|' +
           QString::number(row.nTrack) + u'-' + row.strGenre + u'-' + QString::number(row.nYear);
}

QString CEncodeJob::CaptureListName(const QString& strDestFolder, const QDate& date)
{
    QString folder = strDestFolder;
    folder.replace(u'\\', u'/');
    // "D:\Music\Best" gives "Best". A path that is empty or ends in a separator has an empty last
    // section and falls through to the dated name.
    const QString last = folder.section(u'/', -1);
    if (!last.isEmpty())
        return last;
    return QString::asprintf("Capture_%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QString CEncodeJob::ConvertOutput(const QString& strSource, int nKind)
{
    const QString ext = nKind == ENCODE_JOB_CONVERT_AVI ? QStringLiteral(".avi") : QStringLiteral(".mp4");
    const int dot = strSource.lastIndexOf(u'.');
    const QString stem = dot < 0 ? strSource : strSource.left(dot);
    QString out = stem + ext;
    // A tool cannot read and write one file at once, so a source that already has the target name
    // gets "_copy": "/v/a.avi" to AVI becomes "/v/a_copy.avi", while "/v/a.mpg" becomes
    // "/v/a.avi". The comparison is case-sensitive.
    if (out == strSource)
        out = stem + QStringLiteral("_copy") + ext;
    return out;
}

QStringList CEncodeJob::ConvertArguments(const QString& strFfmpeg, const QString& strSource, const QString& strOutput,
                                         int nKind)
{
    const bool bAvi = nKind == ENCODE_JOB_CONVERT_AVI;
    // Judged by the name's ending alone, in any case. A source already of the target type is
    // encoded again at a fixed 2600k video rate; other sources take the settings of their target
    // type.
    const bool bSame = strSource.endsWith(bAvi ? QStringLiteral(".avi") : QStringLiteral(".mp4"), Qt::CaseInsensitive);
    QStringList args{strFfmpeg, QStringLiteral("-i"), FfmpegFile(strSource)};
    if (bAvi && bSame)
        args << QStringList{"-vcodec",    "libxvid", "-b:v",  "2600k", "-acodec",
                            "libmp3lame", "-ar",     "44100", "-b:a",  "128k"};
    else if (bAvi)
        args << QStringList{"-c:v", "mpeg4", "-vtag", "xvid", "-b:v", "5000k", "-acodec", "libmp3lame", "-ab", "128k"};
    else if (bSame)
        // FFmpeg's own AAC encoder: the old VisualOn one is no longer part of FFmpeg.
        args << QStringList{"-vcodec", "libx264", "-b:v", "2600k", "-acodec", "aac", "-ar", "48000", "-b:a", "128k"};
    else
        args << QStringList{"-vcodec", "libx264", "-profile:v", "baseline", "-preset", "ultrafast"};
    // ffmpeg applies options to the next file named, so the codec options have to stand after the
    // input and before the output. "-y" keeps it from asking about an existing file, a question
    // nobody could answer here.
    args << QStringLiteral("-y") << FfmpegFile(strOutput);
    return args;
}

QStringList CEncodeJob::VcdArguments(const QString& strFfmpeg, const QString& strSource, const QString& strOutput)
{
    // One pass does it all: the track is read, scaled to 640x480 and written as MPEG-4 video with
    // MP3 sound, without a dump file in between.
    return {strFfmpeg,
            "-y",
            "-i",
            FfmpegFile(strSource),
            "-f",
            "avi",
            "-c:v",
            "mpeg4",
            "-b:v",
            "1200k",
            "-s",
            "640x480",
            "-c:a",
            "libmp3lame",
            "-b:a",
            "128k",
            FfmpegFile(strOutput)};
}

QStringList CEncodeJob::DvdDumpArguments(const QString& strMplayer, const QString& strDevice,
                                         const QStringList& arrTitleArgs, const QString& strDump)
{
    // mplayer gets plain absolute paths, without the "file:" mark used for ffmpeg. The title
    // arguments come ready-made from the caller and stand before the dump options.
    QStringList args{strMplayer, QStringLiteral("-dvd-device"), QFileInfo(strDevice).absoluteFilePath()};
    args << arrTitleArgs << QStringLiteral("-dumpstream") << QStringLiteral("-dumpfile")
         << QFileInfo(strDump).absoluteFilePath();
    return args;
}

QStringList CEncodeJob::DvdEncodeArguments(const QString& strFfmpeg, const QString& strDump, int nAudioTrack,
                                           const QString& strOutput)
{
    QStringList args{strFfmpeg, "-y",    "-i", FfmpegFile(strDump), "-f",   "avi",        "-c:v", "mpeg4",
                     "-b:v",    "2000k", "-s", "640x480",           "-c:a", "libmp3lame", "-b:a", "128k"};
    // With track 0 ffmpeg chooses the streams itself. Any "-map" switches that choice off, so the
    // video stream 0:0 must then be named as well; track 2 gives "0:0" and "0:3".
    if (nAudioTrack != 0)
        args << "-map"
             << "0:0"
             << "-map" << QStringLiteral("0:%1").arg(nAudioTrack + 1);
    args << FfmpegFile(strOutput);
    return args;
}

QString CEncodeJob::ToolFolder()
{
    // Searches the PATH; empty when ffmpeg is not installed. The DVD rip takes mplayer from the
    // same folder as ffmpeg.
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return ffmpeg.isEmpty() ? QString() : QFileInfo(ffmpeg).absolutePath();
}

bool CEncodeJob::IsConvertSource(const QString& strName)
{
    // Each entry keeps its dot, so "CLIP.MPEG" passes but a file named just "mpeg" does not. The
    // file itself is not opened.
    static const char* const kExt[] = {".avi", ".mp4", ".mpg", ".mpeg", ".flv", ".webm"};
    for (const char* ext : kExt)
        if (strName.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            return true;
    return false;
}

// ---- the job ----

CEncodeJob::Progress CEncodeJob::CurrentProgress() const
{
    // Hands out a copy made under the lock, so a reader on another thread gets fields that belong
    // together.
    std::lock_guard<std::mutex> g(m_progressLock);
    return m_progress;
}

void CEncodeJob::SetProgress(int nPhase, const EncodeJobRow& row, int64_t llFrames, const QString& strStatus)
{
    // Phase 0 means no tool is running, 1 the DVD dump, 2 the encoding of that dump, 3 a single
    // tool doing the whole row. Callers without a frame estimate pass 0 for llFrames.
    std::lock_guard<std::mutex> g(m_progressLock);
    m_progress.nPhase = nPhase;
    m_progress.llExpectedBytes = row.llSize;
    m_progress.llExpectedFrames = llFrames;
    m_progress.nRow = row.nRow;
    // A null string keeps the last status text, which is what callers mean with QString(). An
    // empty but non-null string would clear it.
    if (!strStatus.isNull())
        m_progress.strStatus = strStatus;
}

void CEncodeJob::Status(const QString& strText)
{
    // Second argument of the progress notice: 1 carries a status text, 5 the number of the row
    // being started (from 1), 2 the end of the job.
    m_pFrame->PostThreadNotify(NOTIFY_PROGRESS, 1, 0, strText);
}

void CEncodeJob::Result(const EncodeJobRow& row, const QString& strText)
{
    // Cut to the 16 characters a row's result text may hold.
    if (m_fnResult)
        m_fnResult(row.nRow, strText.left(16));
}

void CEncodeJob::RowDone()
{
    // The callback runs on the job's own thread and before the notice is posted, so its work is
    // finished by the time the notice goes out.
    if (m_fnRowDone)
        m_fnRowDone();
    m_pFrame->PostThreadNotify(NOTIFY_SWITCH_VIEW, 1, 0);
}

// Runs the program to its end and returns true only for a normal exit with code 0. A cancel
// returns false just like a failure, so callers must ask Cancelled() to tell them apart.
bool CEncodeJob::RunTool(const QStringList& argv, const QString& strFolder)
{
    if (argv.isEmpty())
        return false;
    QProcess process;
    process.setWorkingDirectory(strFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Both output channels are merged and thrown away. A long run prints a lot, and nothing here
    // reads it.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(argv.front(), argv.mid(1));
    if (!process.waitForStarted(30000)) {
        PrintMessage("Job: %s did not start: %s\n", qUtf8Printable(argv.front()),
                     qUtf8Printable(process.errorString()));
        return false;
    }
    while (!process.waitForFinished(kCancelPollMs)) {
        // waitForFinished also returns false when the process has already ended, not only on a
        // timeout; without this test the loop could go on for ever.
        if (process.state() == QProcess::NotRunning)
            break;
        if (Cancelled()) {
            PrintMessage("Job: cancelled, ending %s\n", qUtf8Printable(argv.front()));
            process.kill();
            // Waits for the killed process to go, so that the caller can delete its output and the
            // QProcess object is not destroyed while its program still runs.
            process.waitForFinished(5000);
            return false;
        }
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        PrintMessage("Job: %s ended with %d\n", qUtf8Printable(argv.front()), process.exitCode());
        return false;
    }
    return true;
}

bool CEncodeJob::Tool(const QStringList& argv)
{
    // The joined line is for the log only; the program gets the separate arguments.
    PrintMessage("Job: %s\n", qUtf8Printable(argv.join(u' ')));
    const QString folder = QFileInfo(argv.value(0)).absolutePath();
    return m_fnRunTool ? m_fnRunTool(argv, folder) : RunTool(argv, folder);
}

QString CEncodeJob::NamedBase(const EncodeJobRow& row, const QString& strExt) const
{
    NamingFields fields;
    fields.strAlbum = row.strAlbum;
    fields.strArtist = row.strArtist;
    fields.strTitle = row.strTitle;
    fields.strFileName = row.strName;
    fields.nTrack = row.nTrack;
    // The order matters: the pattern is expanded, then made a valid file name, and only then
    // checked for a free name, because the check has to see the name that will be written.
    QString name = ExpandNamingPattern(itemlist::Text(m_params.szNamingPattern), fields);
    MakeValidFileName(name);
    return ChooseOutputBase(m_strDest, name, strExt);
}

int CEncodeJob::Run()
{
    // Only disc jobs write to the destination folder; conversions write beside their sources.
    // mkdir makes a single level, so the parent folder must exist.
    if ((m_params.dwJobKind == ENCODE_JOB_CD_CAPTURE || m_params.dwJobKind == ENCODE_JOB_DISC_VIDEO) &&
        !m_strDest.isEmpty() && !QFileInfo::exists(m_strDest))
        QDir().mkdir(m_strDest);
    switch (m_params.dwJobKind) {
    case ENCODE_JOB_CD_CAPTURE: CaptureCdTracks(); break;
    case ENCODE_JOB_DISC_VIDEO:
        if (m_params.dwDvd)
            RipDvdTitles();
        else
            RipVcdTracks();
        break;
    case ENCODE_JOB_CONVERT_AVI:
    case ENCODE_JOB_CONVERT_MP4: ConvertVideoFiles(); break;
    default: break;
    }
    // The value does not tell success from failure; that is reported row by row through Result.
    return 0;
}

// Reads each track as PCM, a second at a time, feeds it to the MP3 encoder and then tags the file.
// A track that cannot be opened or that the encoder refuses is skipped and the next one tried; a
// cancel ends the loop.
void CEncodeJob::CaptureCdTracks()
{
    const int n = static_cast<int>(m_rows.size());
    auto pEncoder = std::make_unique<CBladeEnc>();
    if (pEncoder->LoadEncoder(m_strMp3Library.toLocal8Bit().constData())) {
        std::vector<BYTE> pcm(kPcmSecond);
        for (int j = 1; j <= n; ++j) {
            if (Cancelled())
                break;
            const EncodeJobRow& row = m_rows[static_cast<size_t>(j - 1)];
            m_pFrame->PostThreadNotify(NOTIFY_PROGRESS, 5, j);
            // The row itself is const, so the wish to read the graphics along with the sound
            // travels in a copy.
            EncodeJobRow open = row;
            open.bReadGraphics = m_params.dwReserved != 0;
            std::unique_ptr<CJobPcmSource> pTrack = m_fnOpenTrack ? m_fnOpenTrack(open) : nullptr;
            if (!pTrack) {
                PrintMessage("Job: track %s could not be opened\n", qUtf8Printable(row.strName));
                continue;
            }
            const QString base = NamedBase(row, QStringLiteral(".mp3"));
            const QString name = QFileInfo(base).fileName();
            if (pEncoder->Open(2, m_params.dwSampleRate, m_params.dwBitrate & 0xffff, &base) != 1) {
                PrintMessage("Job: encoder refused %s\n", qUtf8Printable(base));
                pTrack.reset();
                RowDone();
                continue;
            }
            bool bCancelled = false;
            bool bEncoding = true;
            int64_t llDone = 0;
            // At least 1, because the percentage divides by it and a source may report no length.
            const int64_t llTotal = std::max<int64_t>(1, pTrack->TotalBytes());
            int nShown = -1;
            for (;;) {
                if (Cancelled()) {
                    // Without a question callback the cancel takes effect at once. A "no"
                    // withdraws the request below and the track goes on from the same position.
                    if (!m_fnConfirmCancel || m_fnConfirmCancel()) {
                        bCancelled = true;
                        break;
                    }
                    m_pFrame->m_bJobCancel = 0;
                }
                // One second per read also sets how often a cancel is looked at. 0 bytes ends the
                // track.
                const DWORD nRead = pTrack->Read(pcm.data(), kPcmSecond);
                if (nRead == 0)
                    break;
                llDone += nRead;
                if (bEncoding) {
                    pEncoder->WritePcm(pcm.data(), nRead);
                    pEncoder->EncodeAvailable();
                    if (!pEncoder->IsStreamOpen()) {
                        // The stream ended at the error: no further chunk goes to it.
                        PrintMessage("beEncodeChunk() failed (%lu)\n", 0ul);
                        bEncoding = false;
                    }
                }
                // With 1,764,000 bytes in total, three full reads make 529,200 bytes and 30
                // percent. The cap covers a source that delivers more than it announced.
                const int nPercent = static_cast<int>(std::min<int64_t>(100, llDone * 100 / llTotal));
                // Posts only when the number changes, at most 101 times a track however long it
                // is. nShown starts at -1 so that 0 percent is shown too.
                if (nPercent != nShown) {
                    nShown = nPercent;
                    Result(row, QString::asprintf("%d%c", nPercent, '%'));
                    Status(QString::asprintf("(%d/%d) File capturing... Please wait, %d Percent Complete.", j, n,
                                             nPercent));
                }
            }
            // The encoder has to let go of the file before it is deleted or tagged below.
            pEncoder->Close();
            const QString mp3 = base + QStringLiteral(".mp3");
            if (bCancelled) {
                QFile::remove(mp3);
                Result(row, QStringLiteral("Cancel"));
            } else {
                Result(row, QStringLiteral("100%"));
                CMP3Info info;
                info.m_strTitle = row.strTitle;
                info.m_strArtist = row.strArtist;
                info.m_nTrack = row.nTrack;
                // The tag's album comes from the disc's fields, "Various / Hits" with a disc
                // artist and "Hits" without; the capture list takes the row's own album.
                info.m_strAlbum = m_disc.strArtist.isEmpty()
                                      ? m_disc.strTitle
                                      : QStringLiteral("%1 / %2").arg(m_disc.strArtist, m_disc.strTitle);
                info.m_strYear = QString::number(m_disc.nYear);
                info.m_nGenre = -1;
                for (int g = 0; g < 148; ++g) {
                    // An exact match, case included: "rock" does not find "Rock". The index in the
                    // table is the ID3v1 genre number, so the loop runs over 0 to 147.
                    if (GetId3GenreName(g) == m_disc.strGenre) {
                        info.m_nGenre = g;
                        break;
                    }
                }
                if (info.m_nGenre < 0) {
                    info.m_nGenre = 255;  // no ID3v1 genre: the text goes into the comment
                    info.m_strComment = m_disc.strGenre;
                }
                if (!info.WriteTag(mp3) && m_fnWarning)
                    m_fnWarning(QStringLiteral("*Error* while writing the ID3... oops :("));
                // The "CD+G" box of the capture dialog: the track's graphics go beside its MP3.
                if (m_params.dwReserved != 0) {
                    // Asked for only after the read loop has gone through the track.
                    const QByteArray packs = pTrack->Graphics();
                    // A track without graphics writes no file and gives no warning; only a failed
                    // write warns.
                    if (HasCdgInstructions(packs) && !WriteCdgFile(base, packs) && m_fnWarning)
                        m_fnWarning(QStringLiteral("The CD+G graphics of %1 could not be written.").arg(name));
                }
                // Numbered by the lines so far, not by j, so skipped tracks leave no gap in the
                // list.
                m_arrLines.append(CaptureLine(m_arrLines.size() + 1, row, name + QStringLiteral(".mp3"), m_strDest));
            }
            // The track is closed before the row is reported, so the callback never runs with it
            // still open.
            pTrack.reset();
            RowDone();
            if (bCancelled)
                break;
        }
    } else {
        PrintMessage("Job: the MP3 encoder library %s did not load\n", qUtf8Printable(m_strMp3Library));
    }
    if (!m_arrLines.isEmpty())
        WriteCaptureList();
    pEncoder.reset();
    Finish(QStringLiteral("Encoding Completed."), true);
}

bool CEncodeJob::HasCdgInstructions(const QByteArray& packs)
{
    constexpr int kPack = 24;
    // Looks at the first byte of each 24-byte pack. The mask drops the two top bits, so 0x49
    // counts as 0x09, the CD+G command. An incomplete pack at the end is ignored, and empty data
    // gives false.
    for (qsizetype i = 0; i + kPack <= packs.size(); i += kPack)
        if ((static_cast<uint8_t>(packs[i]) & 0x3F) == 0x09)
            return true;
    return false;
}

bool CEncodeJob::WriteCdgFile(const QString& strBase, const QByteArray& packs)
{
    // QSaveFile writes to a temporary file that takes the real name only on commit; after a failed
    // or short write the ".cdg" name is left as it was.
    QSaveFile f(strBase + QStringLiteral(".cdg"));
    if (!f.open(QIODevice::WriteOnly) || f.write(packs) != packs.size() || !platform::CommitKeptFile(f)) {
        PrintMessage("Job: %s.cdg could not be written: %s\n", qUtf8Printable(strBase),
                     qUtf8Printable(f.errorString()));
        return false;
    }
    return true;
}

// Shared ending of a DVD or Video CD row. False tells the caller to leave its loop, which happens
// only on a cancel; a failed row returns true, so the next one still gets its turn.
bool CEncodeJob::EndCaptureRow(const EncodeJobRow& row, const QString& strBase, bool bDone)
{
    const QString strOutput = strBase + QStringLiteral(".avi");
    SetProgress(0, row, 0, QString());
    // Tested before bDone, because a tool killed by a cancel also leaves bDone false and the row
    // would show "Error" instead of "Cancel".
    if (Cancelled()) {
        QFile::remove(strOutput);
        Result(row, QStringLiteral("Cancel"));
        RowDone();
        return false;
    }
    if (!bDone) {
        // Nothing was produced (no source, or the tool failed): not listed, not reported as done.
        Result(row, QStringLiteral("Error"));
        RowDone();
        return true;
    }
    Result(row, QStringLiteral("100%"));
    m_arrLines.append(CaptureLine(m_arrLines.size() + 1, row, QFileInfo(strOutput).fileName(), m_strDest));
    RowDone();
    return true;
}

// Each title takes two tools: mplayer copies it to one dump file shared by all titles, then ffmpeg
// encodes that dump into the destination folder.
void CEncodeJob::RipDvdTitles()
{
    const int n = static_cast<int>(m_rows.size());
    const QString tempFolder = m_strWorkFolder + QStringLiteral("/temp");
    QDir().mkpath(tempFolder);
    const QString dump = tempFolder + QStringLiteral("/dump.vob");
    for (int j = 1; j <= n; ++j) {
        if (Cancelled())
            break;
        const EncodeJobRow& row = m_rows[static_cast<size_t>(j - 1)];
        m_pFrame->PostThreadNotify(NOTIFY_PROGRESS, 5, j);
        // The frame estimate is duration times frame rate: 100 at 25 frames per second gives 2500.
        SetProgress(0, row, static_cast<int64_t>(row.nDuration * m_dFramesPerSecond), QString());
        const QString base = NamedBase(row, QStringLiteral(".avi"));
        // The disc's device: the folder the row lives in, above VIDEO_TS.
        QString device = m_strDvdDevice;
        if (device.isEmpty()) {
            device = QFileInfo(row.strPath).absolutePath();
            // Nine characters is the length of "/VIDEO_TS": a row in "/media/disc/VIDEO_TS" gives
            // the device "/media/disc".
            if (device.endsWith(QStringLiteral("/VIDEO_TS"), Qt::CaseInsensitive))
                device.chop(9);
        }
        // The last title's dump is removed first, so a title that gives no dump cannot encode it again.
        QFile::remove(dump);
        QStringList titleArgs;
        // Zero or less means there is no title to read. The dump is then skipped, nothing is
        // encoded and the row ends as "Error".
        const int nTitle = m_fnDvdTitleArgs ? m_fnDvdTitleArgs(row, titleArgs) : 0;
        if (nTitle > 0) {
            const QString status = QString::asprintf("(%d/%d) Disc ripping... Please wait", j, n);
            SetProgress(1, row, static_cast<int64_t>(row.nDuration * m_dFramesPerSecond), status);
            Status(status);
            Tool(DvdDumpArguments(m_strToolFolder + QStringLiteral("/mplayer"), device, titleArgs, dump));
            if (Cancelled())
                QFile::remove(dump);
        }
        bool bDone = false;
        // Goes by the dump's presence, which is why the old dump is removed above and a cancelled
        // one right after the tool.
        if (QFileInfo::exists(dump) && !Cancelled()) {
            const QString status = QString::asprintf("(%d/%d) File encoding... Please wait", j, n);
            SetProgress(2, row, static_cast<int64_t>(row.nDuration * m_dFramesPerSecond), status);
            Status(status);
            bDone = Tool(DvdEncodeArguments(m_strToolFolder + QStringLiteral("/ffmpeg"), dump, m_params.dwAudioTrack,
                                            base + QStringLiteral(".avi"))) &&
                    Produced(base + QStringLiteral(".avi"));
        }
        if (!EndCaptureRow(row, base, bDone))
            break;
    }
    if (!m_arrLines.isEmpty())
        WriteCaptureList();
    Finish(QStringLiteral("Capture Completed."), true);
}

void CEncodeJob::RipVcdTracks()
{
    const int n = static_cast<int>(m_rows.size());
    for (int j = 1; j <= n; ++j) {
        if (Cancelled())
            break;
        const EncodeJobRow& row = m_rows[static_cast<size_t>(j - 1)];
        m_pFrame->PostThreadNotify(NOTIFY_PROGRESS, 5, j);
        SetProgress(0, row, 0, QString());
        const QString base = NamedBase(row, QStringLiteral(".avi"));
        const QString source = VcdSource(row.strPath);
        bool bDone = false;
        // A missing source starts no tool; bDone stays false and the row ends as "Error".
        if (QFileInfo::exists(source)) {
            const QString status = QString::asprintf("(%d/%d) File ripping & encoding... Please wait", j, n);
            SetProgress(3, row, 0, status);
            Status(status);
            bDone = Tool(VcdArguments(m_strToolFolder + QStringLiteral("/ffmpeg"), source,
                                      base + QStringLiteral(".avi"))) &&
                    Produced(base + QStringLiteral(".avi"));
        }
        if (!EndCaptureRow(row, base, bDone))
            break;
    }
    if (!m_arrLines.isEmpty())
        WriteCaptureList();
    Finish(QStringLiteral("Capture Completed."), true);
}

// Converts each file into its own folder. There is no capture list and no destination folder to
// open.
void CEncodeJob::ConvertVideoFiles()
{
    const int n = static_cast<int>(m_rows.size());
    const int nKind = m_params.dwJobKind;
    for (int j = 1; j <= n; ++j) {
        if (Cancelled())
            break;
        const EncodeJobRow& row = m_rows[static_cast<size_t>(j - 1)];
        m_pFrame->PostThreadNotify(NOTIFY_PROGRESS, 5, j);
        const QString source = row.strPath;
        // An existing file of the target name is kept: the output takes the next free name.
        const QString target = ConvertOutput(source, nKind);
        const QString ext = target.mid(target.lastIndexOf(u'.'));
        // The extension is taken off for the search and put back after it: "/v/a.mpg" to MP4 with
        // "/v/a.mp4" present is written to "/v/a (1).mp4".
        const QString output =
            ChooseOutputBase(QFileInfo(target).absolutePath(), QFileInfo(target).completeBaseName(), ext) + ext;
        SetProgress(0, row, 0, QString());
        bool bDone = false;
        if (QFileInfo::exists(source)) {
            const QString what = QStringLiteral("%1 To %2").arg(source.right(3).toUpper(), output.right(3).toUpper());
            const QString status = QStringLiteral("(%1/%2) %3 File converting... Please wait").arg(j).arg(n).arg(what);
            SetProgress(3, row, 0, status);
            Status(status);
            bDone = Tool(ConvertArguments(m_strToolFolder + QStringLiteral("/ffmpeg"), source, output, nKind)) &&
                    Produced(output);
        }
        SetProgress(0, row, 0, QString());
        if (Cancelled()) {
            // Removes only the unfinished output, whose name was free when it was chosen; the
            // source stays.
            QFile::remove(output);
            Result(row, QStringLiteral("Cancel"));
            RowDone();
            break;
        }
        Result(row, bDone ? QStringLiteral("100%") : QStringLiteral("Error"));
        RowDone();
    }
    Finish(QStringLiteral("Converting Completed."), false);
    // Runs after a cancel too, since rows converted before it have already left new files in the
    // folder.
    if (m_fnRelist)
        m_fnRelist();
}

void CEncodeJob::WriteCaptureList()
{
    QDir().mkpath(m_strCaptureFolder);
    // Named after the destination's last folder, so another capture into the same folder uses the
    // same list name.
    const QString name = CaptureListName(m_strDest, QDate::currentDate());
    m_strCaptureListPath = m_strCaptureFolder + u'/' + name + QStringLiteral(".txt");
    if (!SaveListFileLines(m_strCaptureListPath, TRUE, 1, m_arrLines))
        PrintMessage("Job: capture list %s not written\n", qUtf8Printable(m_strCaptureListPath));
}

void CEncodeJob::Finish(const QString& strText, bool bOpenFolder)
{
    // The end notice goes first and the closing text after it, so the text is the last status
    // posted.
    m_pFrame->PostThreadNotify(NOTIFY_PROGRESS, 2, 0);
    Status(strText);
    if (!bOpenFolder)
        return;
    // The replacement opener reports success itself; the desktop's opener counts as successful
    // with a result above 0. A failure is logged and warned about but does not change the job's
    // results.
    const bool ok = m_fnOpenFolder ? m_fnOpenFolder(m_strDest)
                                   : ShellExecuteProgram(QStandardPaths::findExecutable(QStringLiteral("xdg-open")),
                                                         {m_strDest}) > 0;
    if (!ok) {
        PrintMessage("Opening Folder Path Failed.\n");
        if (m_fnWarning)
            m_fnWarning(QStringLiteral("Opening Folder Path Failed."));
    }
}
