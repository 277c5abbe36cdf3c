#pragma once
// The encoder tool that records performances: its output goes to the encoder log
// "Utility/encoding.log", emptied at the first line of a run and shared by every recorder.
#include <QString>

#include <atomic>

#include "shell/Redirector.h"

class CRecRedirector : public CRedirector {
public:
    CRecRedirector() = default;
    ~CRecRedirector() override;

    std::atomic<int> m_bLogging{1};

    static QString LogPath();
    // Closes the log, so that the next line empties it again as at the start of a run.
    static void ResetLog();

protected:
    void WriteStdOut(const char* pszOutput) override;
    void WriteStdError(const char* pszError) override;
};
