#pragma once
// "Disc Capture": before audio-CD tracks are ripped into MP3 files the operator picks the bitrate,
// the drive's read speed, the destination folder and the file-name pattern. OK sets the speed on
// the drive, fills the job parameters and keeps the choices in [FileCapture].
#include "disc/tools/RipDialog.h"

class CColorComboBox;
class CDiscWriter;

class CFileCapture : public CRipDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 110,
        IDC_BITRATE = 1101,
        IDC_SPEED = 1093,
        IDC_CDG = 1052,
        IDC_BROWSE = 1037,
    };
    static constexpr int kBitrates = 10;
    static constexpr int kDefaultBitratePos = 5;  // "128bps"
    // Entry i of the bitrate list ("320bps" .. "64bps"); empty out of range.
    static QString BitrateText(int nIndex);
    // The number at the start of an entry's text (320 for "320bps").
    static int BitrateOfText(const QString& strText);
    // The factor of a speed entry ("SPEED_16X" gives 16); 0 when the text has none.
    static int FactorOfSpeedText(const QString& strText);
    // The entry to select for a stored speed: the last one (in list order) whose factor is at
    // least the stored one; entry 0 when none reaches it; -1 for an empty list.
    static int SpeedEntryFor(const std::vector<int32_t>& factors, int nStoredSpeed);

    explicit CFileCapture(QWidget* pParent = nullptr);

    // The main window's drive object; without one the speed list stays empty. Not owned.
    CDiscWriter* m_pDrive = nullptr;

    int m_bCaptureCDG = 0;
    int m_nBitratePos = 0;
    int m_nReadSpeed = 0;

    CColorComboBox* BitrateCombo() const { return m_pBitrate; }
    CColorComboBox* SpeedCombo() const { return m_pSpeed; }

public slots:
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    static const Layout kLayout;
    CColorComboBox* m_pBitrate = nullptr;
    CColorComboBox* m_pSpeed = nullptr;
};
