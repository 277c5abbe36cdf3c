#pragma once
// The browser's background jobs: audio-CD tracks to tagged MP3 files, DVD titles and Video CD tracks
// to AVI, and videos to AVI or MP4. A job runs on its own thread over copies of its rows: it never
// touches the list or a window, it hands each row's result text to a callback (which the list applies
// on its own thread) and posts its progress to the frame as owned texts. Outside tools run as
// argument vectors, never through a shell; the operator's cancel ends a running tool.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QDate>

#include <cstdint>
#include <mutex>
#include <functional>
#include <memory>
#include <vector>

#include "browser/list/BrowserFrame.h"
#include "disc/tools/EncodeJobParams.h"
#include "platform/WinTypes.h"

// What a job takes from one row (a copy: the list may change while the job runs).
struct EncodeJobRow {
    int nRow = 0;
    QString strName, strPath, strTitle, strArtist, strAlbum, strGenre;
    int nTrack = 0, nYear = 0, nDuration = 0;
    int64_t llSize = 0;
    bool bReadGraphics = false;  // a CD track is read with its subcode (the capture's "CD+G" box)
};

// 16-bit stereo 44.1 kHz PCM of one audio-CD track.
class CJobPcmSource {
public:
    virtual ~CJobPcmSource() = default;
    virtual int64_t TotalBytes() const = 0;
    // Up to nBytes; 0 at the end of the track.
    virtual DWORD Read(BYTE* pBuffer, DWORD nBytes) = 0;
    // The track's CD+G packs (24 bytes each, four a sector) gathered while it was read; empty when
    // the track carries no graphics or the drive gives no subcode.
    virtual QByteArray Graphics() const = 0;
};

class CEncodeJob {
public:
    CEncodeJob(CBrowserFrameServices* pFrame, const EncodeJobParams& params, std::vector<EncodeJobRow> rows);

    // The row loop of the job's kind (JobThreadProc); returns 0.
    int Run();

    // ---- seams (set before Run) ----
    // A row's result text ("0%".."100%", "Cancel"); called on the job's thread.
    std::function<void(int nRow, const QString& strText)> m_fnResult;
    // After a row: the list redraws and the frame hears "list changed".
    std::function<void()> m_fnRowDone;
    // Runs a tool (argv[0] the program); false when it could not start. Default: RunTool.
    std::function<bool(const QStringList& argv, const QString& strFolder)> m_fnRunTool;
    // The track of a CD row; null when it cannot be opened.
    std::function<std::unique_ptr<CJobPcmSource>(const EncodeJobRow&)> m_fnOpenTrack;
    // "Do you really want to cancel(Yes/No)?" during a CD read; default yes.
    std::function<bool()> m_fnConfirmCancel;
    // Opens the destination folder; false when it could not. Default: the desktop's opener.
    std::function<bool(const QString&)> m_fnOpenFolder;
    // The convert job's end: the tree selects the listed folder again.
    std::function<void()> m_fnRelist;
    // Warnings the job would show in a box (ID3 write failure, folder failure); default: the log.
    std::function<void(const QString&)> m_fnWarning;

    QString m_strToolFolder;     // where ffmpeg and mplayer are (see ToolFolder)
    QString m_strCaptureFolder;  // documents "Playlist/Capture"
    QString m_strWorkFolder;     // system-drive work folder (its "temp" holds the DVD dump)
    QString m_strMp3Library = QString::fromLatin1("libmp3lame.so.0");
    CdDiscFields m_disc;  // the main window's disc information (CD capture tags)
    double m_dFramesPerSecond = 25.0;
    QString m_strDvdDevice;  // the media player's device argument (empty: the row's disc folder)
    // DVD title arguments of a row: the title number (0 when none) and the arguments.
    std::function<int(const EncodeJobRow&, QStringList& arrArgs)> m_fnDvdTitleArgs;

    // Job progress as the frame reads it to turn tool output into percentages.
    struct Progress {
        int nPhase = 0;  // 0 none, 1 DVD dump, 2 DVD encode, 3 VCD or convert
        int64_t llExpectedBytes = 0;
        int64_t llExpectedFrames = 0;
        int nRow = -1;
        QString strStatus;
    };
    Progress CurrentProgress() const;

    QStringList CaptureLines() const { return m_arrLines; }
    QString CaptureListPath() const { return m_strCaptureListPath; }

    // ---- rules (exposed for tests) ----
    // The first free of base, "base (1)", "base (2)", ... for the extension.
    static QString ChooseOutputBase(const QString& strFolder, const QString& strName, const QString& strExt);
    static QString CaptureLine(int nLine, const EncodeJobRow& row, const QString& strFile, const QString& strFolder);
    static QString CaptureListName(const QString& strDestFolder, const QDate& date);
    // The convert target of a source: same name with the new extension, "_copy" when that is the source.
    static QString ConvertOutput(const QString& strSource, int nKind);
    static QStringList ConvertArguments(const QString& strFfmpeg, const QString& strSource, const QString& strOutput,
                                        int nKind);
    static QStringList VcdArguments(const QString& strFfmpeg, const QString& strSource, const QString& strOutput);
    static QStringList DvdDumpArguments(const QString& strMplayer, const QString& strDevice,
                                        const QStringList& arrTitleArgs, const QString& strDump);
    static QStringList DvdEncodeArguments(const QString& strFfmpeg, const QString& strDump, int nAudioTrack,
                                          const QString& strOutput);
    // A row's video source on a Video CD: ".VCD" becomes ".DAT".
    static QString VcdSource(const QString& strPath)
    {
        return QString(strPath).replace(QStringLiteral(".VCD"), QStringLiteral(".DAT"));
    }
    // The folder of the installed ffmpeg (empty when none).
    static QString ToolFolder();
    // Whether a row name is a video the convert commands take.
    static bool IsConvertSource(const QString& strName);
    // Whether packs hold any CD+G instruction (a disc without graphics has only empty subcode).
    static bool HasCdgInstructions(const QByteArray& packs);
    // The packs as "<base>.cdg" beside the MP3, written whole or not at all.
    static bool WriteCdgFile(const QString& strBase, const QByteArray& packs);
    // Runs a tool, polling the cancel flag; a cancel ends the tool.
    bool RunTool(const QStringList& argv, const QString& strFolder);

private:
    void CaptureCdTracks();
    void RipDvdTitles();
    void RipVcdTracks();
    // The end of one ripped row: a cancel removes its half-made file and ends the job (false); a row
    // that produced nothing is an error and not listed; a done one joins the capture list.
    bool EndCaptureRow(const EncodeJobRow& row, const QString& strBase, bool bDone);
    void ConvertVideoFiles();
    void WriteCaptureList();
    void Finish(const QString& strText, bool bOpenFolder);
    bool Cancelled() const { return m_pFrame->m_bJobCancel.load() != 0; }
    void Result(const EncodeJobRow& row, const QString& strText);
    void RowDone();
    void SetProgress(int nPhase, const EncodeJobRow& row, int64_t llFrames, const QString& strStatus);
    void Status(const QString& strText);
    bool Tool(const QStringList& argv);
    QString NamedBase(const EncodeJobRow& row, const QString& strExt) const;

    CBrowserFrameServices* m_pFrame;
    EncodeJobParams m_params;
    std::vector<EncodeJobRow> m_rows;
    QStringList m_arrLines;
    QString m_strCaptureListPath;
    QString m_strDest;
    mutable std::mutex m_progressLock;
    Progress m_progress;
};
