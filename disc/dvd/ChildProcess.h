#pragma once
// Runs a console tool hidden (the media player's identify run, rips and conversions) and either
// collects its output lines or posts them one by one to a window as they come.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/WinTypes.h"

// Splits a tool's output into lines at "\n", or at "\r" where no "\n" follows in the same block
// (progress counters), and converts each line (UTF-8, else the ANSI code page).
class CToolOutputSplitter {
public:
    explicit CToolOutputSplitter(std::function<void(const QString&)> fnLine) : m_fnLine(std::move(fnLine)) {}
    // One block of output, as one read returned it.
    void Feed(const char* pData, qsizetype nBytes);
    // The line still pending at the end (may be empty).
    QString Pending() const { return Decode(m_pending); }

    static QString Decode(const QByteArray& bytes);

private:
    std::function<void(const QString&)> m_fnLine;  // default: none; the constructor takes the receiver
    QByteArray m_pending;
};

class CChildProcess {
public:
    static constexpr int kReadBlock = 1024;

    // The tool and its arguments, as an argument vector: nothing passes through a shell.
    CChildProcess(QStringList argv, QString strWorkingFolder = QString());

    // Adds each output line to pLines (when given). 1 when the tool ran, else 0. Takes the record.
    static int RunAndCollect(std::unique_ptr<CChildProcess> pRecord, QStringList* pLines);
    // Posts UPM_CMD_PROCESS_HANDLE when the tool starts, UPM_CMD_LINE per line (the line as a QString
    // payload, a final one also when empty) and UPM_CMD_FINISHED at the end, each with the job id as
    // lParam, to the record's notify window only. 1 when the tool ran, else 0. Takes the record.
    static int RunAndNotify(std::unique_ptr<CChildProcess> pRecord);

    static UINT MsgProcessHandle();
    static UINT MsgLine();
    static UINT MsgFinished();

    QStringList m_argv;
    QString m_strWorkingFolder;
    DWORD m_nJobId = 0;
    HWND m_hNotifyWnd = nullptr;

private:
    // Runs the tool, handing each block to fnBlock; the result is the tool's start error (0 when it ran).
    DWORD Run(const std::function<void(qint64 nPid)>& fnStarted,
              const std::function<void(const char*, qsizetype)>& fnBlock);
};
