#pragma once
// What the advert and picture lists share: rows of videos, pictures and cameras with their display
// seconds, shown on the screen from the list, and their two list files (a Unicode text list and the
// binary image list of media paths).
#include <QString>
#include <QStringList>

#include "announce/AnnounceList.h"

class CMediaAnnounceList : public CAnnounceList {
public:
    // Shows a checked row that is not missing at once (case 6 to the frame).
    void ShowRow(int nRow);
    // Checked camera rows of that file name ("<camera>.wec"), all of them for an empty name.
    int CountCheckedCameras(const QString& strName) const;
    // The camera of the frame's list at that number, unless a checked row has it already.
    bool OnAddCamera(int nCamera);

    // Files chosen in the Open dialog, appended as checked rows of the list's own seconds.
    void AddOpenedFiles(const QStringList& arrFiles);

    // A ".txt" path is written as a new text list; any other as an image list, when there are rows.
    BOOL SaveListFile(const QString& strPath);
    virtual BOOL WriteTextList(const QString& strPath, BOOL bAppend) = 0;

    // The encoding of the list file last read or written (CStdioFileEx::GetFileEncoding; 0 for an
    // image list).
    int m_nListEncoding = 0;

protected:
    // strRowSeconds: what a camera row or a row of an image list shows for; strDroppedSeconds: what a
    // file dropped from the desktop shows for. strLogName names the list in the log.
    CMediaAnnounceList(int nRefreshCode, CAnnounceServices* pServices, QString strLogName, QString strRowSeconds,
                       QString strDroppedSeconds);

    // One checked or unchecked row made from its texts; 0 when no record could be made.
    virtual int InsertMediaRow(int nPosition, const QString& strIndex, const QString& strFolder, const QString& strName,
                               const QString& strSeconds, bool bChecked) = 0;
    void ActOnRow(int nRow) override { ShowRow(nRow); }

    // Files from the desktop: the pictures and videos whose paths a list can hold, appended.
    void AddShellFiles(const QStringList& arrPaths);
    // The rows of an image list at the top of the list; rows read before a fault stay.
    BOOL ReadImageRows(const QString& strPath);
    BOOL WriteImageRows(const QString& strPath);

    const QString m_strLogName;
    const QString m_strRowSeconds;
    const QString m_strDroppedSeconds;
};
