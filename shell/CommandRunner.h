#pragma once
// Runs an outside console program hidden and uses what it prints, for programs that run to their end:
// CCommandRunner returns the output lines, or posts them one by one to a window while the program
// runs; RunCommandCapture returns all output as one text; IsInternetReachable asks whether the
// update server answers. Programs get argument vectors, never a shell command line.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

#include "platform/WinTypes.h"

class CCommandRunner : public QStringList {
public:
    static constexpr int kRunBlock = 1024;  // bytes per read of Run
    static constexpr int kPostBlock = 80;   // bytes per read of RunAndPost
    static constexpr int kDefaultTimeoutMs = 10 * 60 * 1000;

    // The program path is kept; with a target window the lines are posted there.
    explicit CCommandRunner(const QString& strProgram, HWND hWnd = nullptr);
    virtual ~CCommandRunner() = default;

    // Runs the program in the folder (empty: the current one) until its output ends or the time-out,
    // and leaves the lines in the array. TRUE when at least one line was read. FALSE at once when the
    // program file does not exist. With a target window the lines are posted instead and the result
    // is FALSE.
    BOOL Run(const QStringList& arrArgs, const QString& strFolder = QString());
    // Runs the program in the current folder and posts UPM_HANDLE (wParam: the process id), one
    // UPM_LINE per line (the line as a QString payload, trimmed of blanks and backspaces) and
    // UPM_FINISHED (wParam: 0 when the output ended normally, else the error) to the target window,
    // each with m_nParam as lParam. TRUE when the program ran. The caller keeps the object.
    BOOL RunAndPost(const QStringList& arrArgs);

    // The run's time-out; -1 for none. Run starts with kDefaultTimeoutMs, RunAndPost uses it too.
    void SetTimeout(int msTimeout) { m_msTimeout = msTimeout; }
    // Ends a running program (from another thread).
    void RequestStop() { m_bStop = true; }
    // The error of the last run that could not start (errno), 0 otherwise.
    int GetLastError() const { return m_nLastError; }

    // Cuts collected output into lines as Run does: up to each line feed (or, in a rest without one,
    // each carriage return); a carriage return before a line feed stays; text after the last break
    // is not a line.
    static QStringList SplitOutputLines(const QString& strText);

    // The registered messages of the posting form.
    static UINT MsgHandle();
    static UINT MsgLine();
    static UINT MsgFinished();

    QString m_strOutput;       // collected output of the last Run
    QString m_strCommandLine;  // the last command, for the log
    QString m_strProgram;
    HWND m_hWnd = nullptr;
    DWORD m_nParam = 0;  // lParam of every posted message

private:
    BOOL RunPosting(const QStringList& arrArgs, const QString& strFolder, int nBlock);

    int m_msTimeout = kDefaultTimeoutMs;
    int m_nLastError = 0;
    std::atomic<bool> m_bStop{false};
};

// All the program printed (standard output and error), decoded as UTF-8; empty when it could not be
// started. The run ends when its output ends or after the time-out.
QString RunCommandCapture(const QString& strProgram, const QStringList& arrArgs, const QString& strFolder = QString(),
                          int msTimeout = 30000);

// 1 when the update server accepts a TCP connection on its port (443 for "https", else 80) within
// the probe's time-out, else 0; the answer is cached until bForce. 0 at once without a network
// connection (the cache is then left alone).
int IsInternetReachable(BOOL bForce);
// The probe itself: the host is checked first (a name of RFC 1123 labels or an address literal), so
// nothing from a stored setting reaches a resolver or a command line unchecked.
int ProbeServerReachable(const QString& strHost, unsigned short nPort, int msTimeout);
bool IsValidHostName(const QString& strHost);

// Where the probe goes: the update server's host name and scheme. Until the update client installs
// its own, the registry values "ServerName" and "ServerPort" (the scheme, default "https") of
// "Software\ZEMO Vedoradava Inc.\Vantorg" are read. A port other than 0 replaces the scheme's.
void SetReachabilityServer(std::function<QString()> fnHost, std::function<QString()> fnScheme,
                           unsigned short nPort = 0);
// Whether the machine has a network connection at all (default: an interface other than loopback is up).
void SetConnectedStateCheck(std::function<bool()> fnConnected);
