#pragma once
// "Disc Encoder": before DVD titles or Video CD tracks are ripped into AVI files the operator picks
// the destination folder, the file-name pattern and, for a DVD, the audio stream; "Test" plays a
// chosen item in the media player. OK fills the job parameters and keeps the choices in [FileEncoder].
#include "disc/tools/RipDialog.h"

class CAdvCheckBox;
class CColorComboBox;
class CDVD;

class CFileEncoder : public CRipDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 126,
        IDC_BROWSE = 1039,
        IDC_ITEMS = 1160,
        IDC_TEST = 1037,
        IDC_AUDIO1 = 1055,  // to 1058
    };
    static constexpr int kAudioRadios = 4;

    // The media player's test run of an item as an argument vector (player first). The item must be
    // one of the disc model's names: a DVD item "Title_nn[ Angle_n][ Chapter_nn].dvd", a Video CD
    // item a plain file name whose ".DAT" twin lies in the video folder. Empty when the item does
    // not pass (the reason in *pstrError).
    static QStringList BuildTestCommand(const CDVD& dvd, const QString& strItem, int nAudioChoice,
                                        const QString& strPlayer, QString* pstrError = nullptr);
    // The media player: "mplayer" on PATH, else beside the screen recorder's ffmpeg.
    static QString FindPlayer();

    explicit CFileEncoder(QWidget* pParent = nullptr);

    // Set by the caller before the dialog is shown.
    CDVD* m_pDvd = nullptr;  // the main window's disc model; not owned
    QStringList m_jobItems;  // file-name texts of the job rows, in order
    // Runs the test command and waits for it; the default runs it hidden and adds its output lines to
    // the disc model's identify lines.
    std::function<void(const QStringList& argv)> m_fnRunTest;

    int m_nAudioChoice = 0;

    CColorComboBox* ItemCombo() const { return m_pItems; }
    CAdvCheckBox* AudioRadio(int i) const { return m_pAudio[i]; }
    void OnTest();

public slots:
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    static const Layout kLayout;
    void ReadAudioChoice();
    bool IsDvd() const;

    CColorComboBox* m_pItems = nullptr;
    CAdvCheckBox* m_pAudio[kAudioRadios] = {};
};
