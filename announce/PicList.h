#pragma once
// The picture list: the background slides (pictures, videos, cameras) with their display seconds,
// its list files (the picture text list and the binary image list) and the choice of the next slide
// by the frame's background mode. The picture list view (CPicListView) holds one and draws it.
#include <QString>
#include <QStringList>

#include "announce/MediaAnnounceList.h"

inline constexpr char16_t kPictureHeaderLine[] =
    u";header : Picture, format(|) : index,filefullname,interval,check \r\n";

class CPicList : public CMediaAnnounceList {
public:
    explicit CPicList(CAnnounceServices* pServices = nullptr);

    int InsertPicture(int nPosition, const QString& strIndex, const QString& strFolder, const QString& strName,
                      const QString& strSeconds, bool bChecked);
    // Dropped, pasted or moved entries (internal: this list's own row texts).
    void AddFiles(bool bInternal, const QStringList& arrTexts) override;
    // The row texts of the given rows ("index|folder|name|seconds|checked").
    QStringList BuildRowTexts(const std::vector<int>& arrRows) const override;

    // ---- the next slide ----
    int GetNextPicture(QString& strPath, int& nSeconds);
    int CountPlayable() const;
    int CountCheckedPictures() const;
    int CountCheckedVideos() const;
    // Whether the row can be shown in the frame's background mode.
    bool SuitsMode(int nRow) const;

    // ---- list files ----
    void OpenListFile(const QString& strPath);
    BOOL WriteTextList(const QString& strPath, BOOL bAppend) override;

    // ---- row operations of the view ----
    // A double click outside the interval cell: shows the row when its name suits the background mode.
    void ShowRowIfSuits(int nRow);

private:
    int InsertMediaRow(int nPosition, const QString& strIndex, const QString& strFolder, const QString& strName,
                       const QString& strSeconds, bool bChecked) override
    {
        return InsertPicture(nPosition, strIndex, strFolder, strName, strSeconds, bChecked);
    }
    BOOL ReadTextList(const QString& strPath);
    int SearchForward(int nFrom) const;
};
