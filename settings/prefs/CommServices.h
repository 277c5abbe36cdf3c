#pragma once
// What the serial settings and coin counter dialogs need of the main frame: the present serial
// ports, the two credit counters and a Yes/No question. The defaults keep the counters here and
// answer No, so a frame overrides what it holds and tests what they watch.
#include <QString>

class CCommFrameServices {
public:
    virtual ~CCommFrameServices() = default;

    // CMainFrame::m_strComPorts: friendly names of the present serial ports joined by ";".
    virtual QString GetComPorts() const { return QString(); }
    // The credit balance the bill acceptor fills (reset by "Defaults", stored as [Settings] CoinCount).
    virtual void ResetCreditBalance() { m_nBalance = 0; }
    int m_nBalance = 0;
    // Credits used since the last reset, and their running total.
    virtual int& CurrentCredits() { return m_nCurrent; }
    virtual int& MasterCredits() { return m_nMaster; }
    // A modal Yes/No question; true for Yes.
    virtual bool AskYesNo(const QString& strText) { return false; }

private:
    int m_nCurrent = 0;
    int m_nMaster = 0;
};
