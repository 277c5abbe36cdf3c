/*
 * Starts a tool with QProcess, reads its merged standard output and error until it ends, and
 * passes the blocks through a splitter that turns them into text lines. Run is the shared core: it
 * blocks the calling thread, so RunAndCollect and RunAndNotify both return after the tool has
 * ended. They differ in where the lines go, to a string list or to a window as messages. Each
 * fetches the splitter's unfinished last line itself, since output need not end with a line break.
 */
#include "disc/dvd/ChildProcess.h"

#include <QProcess>

#include <cerrno>

#include "platform/CodePage.h"
#include "platform/Messages.h"
#include "shell/Log.h"

void CToolOutputSplitter::Feed(const char* pData, qsizetype nBytes)
{
    QByteArray block(pData, nBytes);
    while (!block.isEmpty()) {
        const qsizetype nLf = block.indexOf('\n');
        const qsizetype nCr = block.indexOf('\r');
        if (nLf < 0 && nCr < 0) {
            // Kept as raw bytes and decoded only with the whole line, because a block can end
            // inside a multi-byte UTF-8 character.
            m_pending += block;
            return;
        }
        // A "\n" wins even over an earlier "\r": "10%\r20%\n" becomes one line with the "\r"
        // inside, and "a\r\n" gives "a\r".
        const qsizetype nEnd = nLf >= 0 ? nLf : nCr;
        m_pending += block.left(nEnd);
        m_fnLine(Decode(m_pending));
        m_pending.clear();
        block.remove(0, nEnd + 1);
    }
}

QString CToolOutputSplitter::Decode(const QByteArray& bytes)
{
    int nBad = 0;
    const QString s = platform::DecodeCodePage(bytes, CP_UTF8, &nBad);
    return nBad == 0 ? s : platform::DecodeCodePage(bytes, CP_ACP);
}

CChildProcess::CChildProcess(QStringList argv, QString strWorkingFolder)
    : m_argv(std::move(argv)), m_strWorkingFolder(std::move(strWorkingFolder))
{
}

UINT CChildProcess::MsgProcessHandle()
{
    // Registered on the first call and kept; ids are given at run time, so a receiver compares
    // against this function, not a constant.
    static const UINT n = platform::RegisterWindowMessage(
        QStringLiteral("UPM_CMD_PROCESS_HANDLE-{D741F7E2-9F58-11d5-A043-006067718D04}"));
    return n;
}

UINT CChildProcess::MsgLine()
{
    static const UINT n = platform::RegisterWindowMessage(
        QStringLiteral("UPM_CMD_LINE-{D741F7E1-9F58-11d5-A043-006067718D04}"));
    return n;
}

UINT CChildProcess::MsgFinished()
{
    static const UINT n = platform::RegisterWindowMessage(
        QStringLiteral("UPM_CMD_FINISHED-{D741F7E0-9F58-11d5-A043-006067718D04}"));
    return n;
}

DWORD CChildProcess::Run(const std::function<void(qint64)>& fnStarted,
                         const std::function<void(const char*, qsizetype)>& fnBlock)
{
    if (m_argv.isEmpty())
        return EINVAL;
    QProcess proc;
    proc.setProgram(m_argv.front());
    proc.setArguments(m_argv.mid(1));
    if (!m_strWorkingFolder.isEmpty())
        proc.setWorkingDirectory(m_strWorkingFolder);
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.start(QIODevice::ReadOnly);
    if (!proc.waitForStarted(-1)) {
        PrintMessage("CChildProcess: cannot start %s: %s\n", qUtf8Printable(m_argv.front()),
                     qUtf8Printable(proc.errorString()));
        return proc.error() == QProcess::FailedToStart ? ENOENT : EIO;
    }
    if (fnStarted)
        fnStarted(proc.processId());

    char buf[kReadBlock];
    for (;;) {
        qint64 n = proc.read(buf, sizeof buf);
        if (n > 0) {
            fnBlock(buf, n);
            continue;
        }
        // The read comes before this state test, so output still buffered when the tool ends is
        // delivered before the loop stops.
        if (proc.state() == QProcess::NotRunning)
            break;
        proc.waitForReadyRead(-1);
        if (proc.bytesAvailable() == 0 && proc.state() == QProcess::NotRunning)
            break;
    }
    // Reap the child so that no zombie stays behind.
    proc.waitForFinished(-1);
    // The tool's exit code is not looked at: a tool that starts and then fails still counts as
    // run.
    return 0;
}

int CChildProcess::RunAndCollect(std::unique_ptr<CChildProcess> pRecord, QStringList* pLines)
{
    if (!pRecord)
        return 0;
    CToolOutputSplitter splitter([pLines](const QString& line) {
        if (pLines)
            pLines->append(line);
    });
    const DWORD nError = pRecord->Run({}, [&](const char* p, qsizetype n) { splitter.Feed(p, n); });
    if (nError != 0)
        return 0;
    const QString strLast = splitter.Pending();
    if (pLines && !strLast.isEmpty())
        pLines->append(strLast);
    return 1;
}

int CChildProcess::RunAndNotify(std::unique_ptr<CChildProcess> pRecord)
{
    if (!pRecord)
        return 0;
    const HWND hWnd = pRecord->m_hNotifyWnd;
    const LPARAM nJob = static_cast<LPARAM>(pRecord->m_nJobId);
    auto post = [&](UINT msg, WPARAM w, std::unique_ptr<platform::MessagePayload> p = nullptr) {
        platform::PostMessage(hWnd, msg, w, nJob, std::move(p));
    };
    CToolOutputSplitter splitter(
        [&](const QString& line) { post(MsgLine(), 0, platform::MakePayload<QString>(line)); });
    const DWORD nError = pRecord->Run([&](qint64 nPid) { post(MsgProcessHandle(), static_cast<WPARAM>(nPid)); },
                                      [&](const char* p, qsizetype n) { splitter.Feed(p, n); });
    if (nError != 0) {
        // A failed start is reported by this message alone, with the error code as wParam; no
        // process id and no line come before it.
        post(MsgFinished(), nError);
        return 0;
    }
    post(MsgLine(), 0, platform::MakePayload<QString>(splitter.Pending()));
    post(MsgFinished(), 0);
    return 1;
}
