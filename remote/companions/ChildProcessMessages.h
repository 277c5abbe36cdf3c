#pragma once
// The progress of the console tools (mplayer, ffmpeg) that the disc and media jobs run: their process
// id for the cancel command, and their output lines turned into percent figures for the status line
// and the job's list row. The frame's UPM_CMD_* handlers call this; the job starter fills the job.
#include <QString>

#include <cstdint>
#include <functional>

#include "platform/WinTypes.h"

class CChildProcessProgress {
public:
    enum JobKind { kJobNone = 0, kJobStreamDump = 1, kJobSecondPass = 2, kJobSingleEncoding = 3 };

    // The job, as the job starter sets it.
    DWORD m_dwToolProcessId = 0;
    int m_nJobKind = kJobNone;
    int64_t m_nJobTotalBytes = 0;
    int32_t m_nJobTotalFrames = 0;
    QString m_strJobName;
    bool m_bJobRow = false;         // a list row shows the progress
    int m_nJobDurationSeconds = 0;  // the job record's duration
    QString m_strJobProgress;       // the job record's 16-character progress text (15 + zero)

    // The frame's side: the status text (WM_USER_THREAD_NOTIFY case 7 code 1) and the row's redraw.
    std::function<void(const QString&)> m_fnPostStatus;
    std::function<void()> m_fnRedrawRow;

    LRESULT OnCmdProcessHandle(WPARAM wParam);
    LRESULT OnCmdFinished();
    // One output line of the tool; bDvdModel is whether the frame's DVD model exists. True when the
    // line was a progress line.
    bool OnCmdLine(const QString& strLine, bool bDvdModel = true);

    // The last status text (the frame's static text).
    QString m_strStatus;
};
