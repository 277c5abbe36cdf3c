#pragma once
// Hot keys and number entry as the frame keeps them between keys: the typed number and its lookup,
// the number-entry sources and their drive, the Queue's reserved numbers, the web clients' notice,
// the power-code entry, the reservation mark, the coin credits and the bell's monitor.
#include <QChar>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class CFrameNumberEntry {
public:
    int GetTypedNumber() const { return m_nTypedNumber; }
    void SetTypedNumber(int nTypedNumber) { m_nTypedNumber = nTypedNumber; }
    int GetEntrySource() const { return m_nEntrySource; }
    void SetEntrySource(int nEntrySource) { m_nEntrySource = nEntrySource; }
    QChar GetEntryDrive() const { return m_chEntryDrive; }
    bool GetTrayOpen() const { return m_bTrayOpen; }
    void SetTrayOpen(bool bTrayOpen) { m_bTrayOpen = bTrayOpen; }
    const QStringList& GetEntrySources() const { return m_arrEntrySources; }
    void SetEntrySources(const QStringList& arrEntrySources) { m_arrEntrySources = arrEntrySources; }
    const std::vector<unsigned>& GetQueueNumbers() const { return m_arrQueueNumbers; }
    void SetQueueNumbers(const std::vector<unsigned>& arrQueueNumbers) { m_arrQueueNumbers = arrQueueNumbers; }
    const QString& GetLookupText() const { return m_strLookupText; }
    int GetLookupNumber() const { return m_nLookupNumber; }
    const QString& GetRemoteNotice() const { return m_strRemoteNotice; }
    void SetRemoteNotice(const QString& strRemoteNotice) { m_strRemoteNotice = strRemoteNotice; }
    bool GetNoticePending() const { return m_bNoticePending; }
    void SetNoticePending(bool bNoticePending) { m_bNoticePending = bNoticePending; }
    bool GetPowerEntry() const { return m_bPowerEntry; }
    void SetPowerEntry(bool bPowerEntry) { m_bPowerEntry = bPowerEntry; }
    const QString& GetPowerDigits() const { return m_strPowerDigits; }
    int GetReserveMark() const { return m_nReserveMark; }
    void SetReserveMark(int nReserveMark) { m_nReserveMark = nReserveMark; }
    int GetRxMode() const { return m_bRxMode; }
    void SetRxMode(int bRxMode) { m_bRxMode = bRxMode; }
    int GetCredit() const { return m_nCredit; }
    void SetCredit(int nCredit) { m_nCredit = nCredit; }
    int GetUsedCredit() const { return m_nUsedCredit; }
    void SetUsedCredit(int nUsedCredit) { m_nUsedCredit = nUsedCredit; }
    int GetCoinTotal() const { return m_nCoinTotal; }
    void SetCoinTotal(int nCoinTotal) { m_nCoinTotal = nCoinTotal; }
    bool GetInsertMoney() const { return m_bInsertMoney; }
    void SetInsertMoney(bool bInsertMoney) { m_bInsertMoney = bInsertMoney; }
    bool GetSongPaid() const { return m_bSongPaid; }
    void SetSongPaid(bool bSongPaid) { m_bSongPaid = bSongPaid; }
    const QString& GetNumberEntry() const { return m_strNumberEntry; }
    void SetNumberEntry(const QString& strNumberEntry) { m_strNumberEntry = strNumberEntry; }
    int GetBellCounter() const { return m_nBellCounter; }
    void SetBellCounter(int nBellCounter) { m_nBellCounter = nBellCounter; }
    const std::optional<QPoint>& GetStoredPointer() const { return m_ptStoredPointer; }
    void SetStoredPointer(const std::optional<QPoint>& ptStoredPointer) { m_ptStoredPointer = ptStoredPointer; }

    // A digit key: the digit joins the typed number (song numbers have at most six digits); the
    // delete key takes the last one off.
    void TypeDigit(int nDigit);
    void DeleteDigit() { m_nTypedNumber /= 10; }
    // Key 85: the entry drive's tray opens when it was closed, else closes; true when it opens now.
    bool ToggleTray() { return m_bTrayOpen = !m_bTrayOpen; }
    // Coins: the credits they buy, then a song's price charged (what is left of the credit at most)
    // into the used credits.
    void AddCredit(int nCredits);
    void ChargeCredit(int nPrice);
    // The bell rings on the next monitor in turn.
    void NextBellMonitor(int nMonitors) { m_nBellCounter = (m_nBellCounter + 1) % nMonitors; }
    // The web clients show a notice for two seconds (eight 250 ms steps).
    void ShowRemoteNotice(const QString& strNotice)
    {
        m_strRemoteNotice = strNotice;
        m_nRemoteNoticeCountdown = 8;
    }
    // The power code's entry: true when it starts now; a digit joins the four it takes (true once
    // all four are typed); the entry ends with its digits forgotten.
    bool StartPowerEntry();
    bool TypePowerDigit(QChar chDigit);
    void EndPowerEntry()
    {
        m_bPowerEntry = false;
        m_strPowerDigits.clear();
    }
    // Key 97: the next entry source, after the last the jukebox numbers again; the entry drive follows
    // (none for the jukebox or a file source). False without sources.
    bool StepEntrySource();
    // The first disc source's drive becomes the entry drive: its number in the drive list (0 without).
    int TakeFirstDiscDrive();
    // The typed number's lookup: the number found and its text.
    void SetLookup(int nNumber, const QString& strText)
    {
        m_nLookupNumber = nNumber;
        m_strLookupText = strText;
    }
    // The reserved number of the Queue row the last reservation marked, when the row is still there.
    std::optional<unsigned> MarkedQueueNumber() const;
    // The Queue's reserved numbers, in the Queue's order.
    void ClearQueueNumbers() { m_arrQueueNumbers.clear(); }
    void AddQueueNumber(unsigned nNumber) { m_arrQueueNumbers.push_back(nNumber); }
    // The first of the number goes (a reserved song that played).
    void RemoveQueueNumber(unsigned nNumber);
    // One 250 ms step of the web clients' notice; true when it ran out now.
    bool TickRemoteNoticeCountdown() { return m_nRemoteNoticeCountdown > 0 && --m_nRemoteNoticeCountdown == 0; }
    // The serial settings' credit counters edit these in place.
    int& CurrentCredits() { return m_nUsedCredit; }
    int& MasterCredits() { return m_nCoinTotal; }
    // The pointer's place the bell saved, taken once.
    std::optional<QPoint> TakeStoredPointer();

private:
    int m_nTypedNumber = 0;
    int m_nEntrySource = 0;
    QChar m_chEntryDrive;      // the drive letter of a disc source; none for the jukebox or a file source
    bool m_bTrayOpen = false;  // key 85 last opened the entry drive's tray
    QStringList m_arrEntrySources;
    std::vector<unsigned> m_arrQueueNumbers;
    QString m_strLookupText;
    int m_nLookupNumber = 0;
    QString m_strRemoteNotice;
    bool m_bNoticePending = false;
    int m_nRemoteNoticeCountdown = 0;  // 250 ms steps left of the web clients' notice
    bool m_bPowerEntry = false;
    QString m_strPowerDigits;
    int m_nReserveMark = 0;
    int m_bRxMode = 0;  // coin-operated
    int m_nCredit = 0;
    int m_nUsedCredit = 0;
    int m_nCoinTotal = 0;  // used credits summed over the resets ("Master Credits")
    bool m_bInsertMoney = false;
    bool m_bSongPaid = false;
    QString m_strNumberEntry;
    int m_nBellCounter = 0;
    std::optional<QPoint> m_ptStoredPointer;
};
