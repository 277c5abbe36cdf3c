#pragma once
// The outside media player that plays DVD and VCD titles: its console output becomes the play state,
// the frame rate and the frames played.
#include <QString>

#include <atomic>

#include "shell/Redirector.h"

class CDvdRedirector : public CRedirector {
public:
    CDvdRedirector() = default;
    ~CDvdRedirector() override;

    // 0 before the player named the title, 1 after "Playing ", 2 after its "VIDEO:" line.
    std::atomic<int> m_nParseStage{0};
    // Shared with the owner: the class sets 3 (ended); the owner 1 playing, 2 paused, 0 stopped.
    std::atomic<int> m_nPlayState{0};
    std::atomic<int> m_bMpeg2{0};
    std::atomic<double> m_dFrameRate{0.0};
    std::atomic<int> m_nFramesPlayed{0};
    std::atomic<int> m_nTotalFrames{0};
    // Set by the owner after Open.
    std::atomic<int> m_nChapterSeconds{0};

    // The parsing step, also for tests: feeds one chunk of the player's output.
    void ParseOutput(const char* pszOutput) { WriteStdOut(pszOutput); }

protected:
    void WriteStdOut(const char* pszOutput) override;
    void WriteStdError(const char* pszError) override;

private:
    void ParseLine(const QString& strLine);
    QString m_strPending;
};
