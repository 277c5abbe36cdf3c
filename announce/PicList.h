#pragma once
// The picture list: the background slides (pictures, videos, cameras) with their display seconds,
// its list files (the picture text list and the binary image list) and the choice of the next slide
// by the frame's background mode. The picture list view (CPicListView) holds one and draws it.
#include <QString>
#include <QStringList>

#include "announce/AnnounceList.h"

inline constexpr char16_t kPictureHeaderLine[] =
    u";header : Picture, format(|) : index,filefullname,interval,check \r\n";

class CPicList : public CAnnounceList {
public:
    explicit CPicList(CAnnounceServices* pServices = nullptr);

    int InsertPicture(int nPosition, const QString& strIndex, const QString& strFolder, const QString& strName,
                      const QString& strSeconds, bool bChecked);
    // Dropped, pasted or moved entries (internal: this list's own row texts).
    void AddFiles(bool bInternal, const QStringList& arrTexts);
    // A drop of shell files: lists of their own go to the source tree, the rest to AddFiles.
    void HandleDroppedFiles(const QStringList& arrFiles);
    // The row texts of the given rows ("index|folder|name|seconds|checked").
    QStringList BuildRowTexts(const std::vector<int>& arrRows) const;

    // ---- the next slide ----
    int GetNextPicture(QString& strPath, int& nSeconds);
    int CountPlayable() const;
    int CountCheckedPictures() const;
    int CountCheckedVideos() const;
    int CountCheckedCameras(const QString& strName) const;
    // Whether the row can be shown in the frame's background mode.
    bool SuitsMode(int nRow) const;

    // ---- list files ----
    void OpenListFile(const QString& strPath);
    BOOL SaveListFile(const QString& strPath);
    BOOL WriteTextList(const QString& strPath, BOOL bAppend);

    // ---- row operations of the view ----
    // Shows a checked row that is not missing at once (case 6 to the frame).
    void ShowRow(int nRow);
    // A double click outside the interval cell: shows the row when its name suits the background mode.
    void ShowRowIfSuits(int nRow);
    bool SetIntervalText(int nRow, const QString& strText);
    // The end of typed number entry; a committed entry shows the row that matched.
    void FinishNumberEntry(bool bCommitted);
    bool OnAddCamera(int nCamera);

private:
    BOOL ReadTextList(const QString& strPath);
    BOOL ReadImageList(const QString& strPath);
    int SearchForward(int nFrom) const;
};
