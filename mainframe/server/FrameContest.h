#pragma once
// The singing contest as the frame runs it: the call for votes of the playing song (scheduled, then
// open while the audience votes), the votes the server relays and their score, and the log of what
// each vote did.
#include <QString>
#include <QStringList>

#include "mainframe/server/ServerPacket.h"

class CFrameContest {
public:
    // 0 no call, 1 a call is scheduled for the playing song, 2 the call for votes is on.
    int CallState() const { return m_nCallState; }
    void ScheduleCall() { m_nCallState = 1; }
    // The scheduled call opens the voting; false when none was scheduled.
    bool OpenVoting();
    // The open voting ends; false when it was not open.
    bool CloseVoting();
    void Reset() { m_nCallState = 0; }
    // Twice the votes' mean (an odd value for a mean with a fraction).
    int Score() const { return m_nScore; }
    // An audience vote: counted (weighted when the voter asks and a weight is set) while the voting is
    // open, skipped otherwise; every outcome is a log line.
    void CountVote(const QString& strAddress, int nVote, bool bWeightRequest);
    void AddLogLine(const QString& strLine);
    const QStringList& Log() const { return m_arrLog; }

private:
    int m_nCallState = 0;
    int m_nScore = 0;
    int m_nWeightScore = 0;
    int m_bMultipleScore = 0;
    CContestVotes m_votes;
    QStringList m_arrLog;
};
