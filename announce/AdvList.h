#pragma once
// The advert list: video, picture and camera rows, each with its display seconds and its schedule;
// its list files (the Unicode text list and the binary image list) and the choice of the next advert.
// The advert list view (CAdvListView) holds one and draws it.
#include <QString>
#include <QStringList>

#include "announce/AdvertSchedule.h"
#include "announce/MediaAnnounceList.h"

inline constexpr char16_t kAdvertHeaderLine[] =
    u";header : Advertisement, format(|) : index,filefullname,interval,check,Priority \r\n";

class CAdvList : public CMediaAnnounceList {
public:
    explicit CAdvList(CAnnounceServices* pServices = nullptr);

    // One row built from its texts and inserted at the position; 0 when no record could be made.
    int InsertAdvert(int nPosition, const QString& strIndex, const QString& strFolder, const QString& strName,
                     const QString& strInterval, const QString& strSchedule, bool bChecked);

    // ---- list files ----
    BOOL ReadListFile(const QString& strPath);
    BOOL ReadTextList(const QString& strPath);
    BOOL WriteTextList(const QString& strPath, BOOL bAppend) override;
    // Replaces the rows with a list file ("...\dummy": a new empty list).
    void OpenListFile(const QString& strPath);

    // ---- the schedule and the next advert ----
    BOOL IsScheduleDue(const QString& strSchedule, std::uint64_t nDueTickMs) const;
    int FindNextDue(int nStart, BOOL bForward);
    BOOL GetNextAdvert(QString& strPath, int& nSeconds);
    // Checked rows of kind 1 or above 2 (cameras and missing files are not counted).
    int CountCheckedItems() const;

    // ---- row operations of the view ----
    // Priority cell: a leading number that is not 0 replaces the schedule's first field (held to 1-10).
    bool SetPriorityText(int nRow, const QString& strText);
    // The schedule dialog's exchange text "interval,schedule": what the dialog starts from and returns.
    QString GetScheduleExchange(int nRow) const;
    bool ApplyScheduleExchange(int nRow, const QString& strExchange);
    // Dropped, pasted or moved entries (internal: this list's own row texts).
    void AddFiles(bool bInternal, const QStringList& arrTexts) override;
    // The row texts of the given rows ("index|folder|name|interval|check|schedule").
    QStringList BuildRowTexts(const std::vector<int>& arrRows) const override;

    static QString RowSchedule(const _ITEMINFO& item);

    int m_nRound = 0;
    int m_nInsertPosition = -1;

private:
    int InsertMediaRow(int nPosition, const QString& strIndex, const QString& strFolder, const QString& strName,
                       const QString& strSeconds, bool bChecked) override
    {
        return InsertAdvert(nPosition, strIndex, strFolder, strName, strSeconds,
                            QString::fromUtf16(kDefaultAdvertSchedule), bChecked);
    }
    BOOL ReadImageList(const QString& strPath);
    static QString VideoInterval(int nDuration100ths);
};
