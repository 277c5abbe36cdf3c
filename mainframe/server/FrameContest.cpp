/*
 * Audience votes pass through a call state that moves from scheduled (1) to open (2) and back to
 * 0. A vote that arrives while it is open goes to m_votes, which decides its outcome, and each
 * outcome ends in AddLogLine. m_nScore follows m_votes only when a vote is counted, so a refused
 * vote leaves it as it was.
 */
#include "mainframe/server/FrameContest.h"

#include "shell/Log.h"

bool CFrameContest::OpenVoting()
{
    if (m_nCallState != 1)
        return false;
    m_nCallState = 2;
    return true;
}

bool CFrameContest::CloseVoting()
{
    if (m_nCallState != 2)
        return false;
    m_nCallState = 0;
    return true;
}

void CFrameContest::CountVote(const QString& strAddress, int nVote, bool bWeightRequest)
{
    if (m_nCallState != 2) {
        AddLogLine(strAddress + QStringLiteral(" : Skip"));
        return;
    }
    // Without a weight set, a weighted request still counts as one vote; a factor of 0 would add
    // nothing to the counters.
    const int nWeight = (bWeightRequest && m_nWeightScore != 0) ? m_nWeightScore : 1;
    // Read before Add, which lists the voter: a first vote logs 0, a third one 2.
    const int nEarlier = m_votes.EarlierVotes(strAddress);
    switch (m_votes.Add(strAddress, nVote, nWeight, m_bMultipleScore != 0)) {
    case CContestVotes::Result::Cancelled:
        AddLogLine(QString::asprintf("%s : (%.1f) Cancel", qUtf8Printable(strAddress), m_votes.Score() / 2.0));
        break;
    case CContestVotes::Result::OutOfRange:
        AddLogLine(QString::asprintf("%s : vote %d out of range", qUtf8Printable(strAddress), nVote));
        break;
    case CContestVotes::Result::Duplicate:
        AddLogLine(QString::asprintf("%s : (%.1f) Rate:%d * %d Duplication", qUtf8Printable(strAddress),
                                     m_votes.Score() / 2.0, nVote, nWeight));
        break;
    case CContestVotes::Result::Counted:
        m_nScore = m_votes.Score();
        if (m_bMultipleScore)
            AddLogLine(QString::asprintf("%s-%d : (%.1f) Rate:%d * %d", qUtf8Printable(strAddress), nEarlier,
                                         m_nScore / 2.0, nVote, nWeight));
        else
            AddLogLine(QString::asprintf("%s : (%.1f) Rate:%d * %d", qUtf8Printable(strAddress), m_nScore / 2.0, nVote,
                                         nWeight));
        break;
    }
}

void CFrameContest::AddLogLine(const QString& strLine)
{
    m_arrLog << strLine;
    PrintMessage("Contest(%d) : %s\n", m_nCallState, qUtf8Printable(strLine));
}
