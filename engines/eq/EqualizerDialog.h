#pragma once
// The equaliser pane: eight band sliders (+20 dB at the top, -20 dB at the bottom), the equaliser and
// preamplifier (automatic gain) boxes, a preset list and Load and Save of ".EQF" files. It never
// touches the sound chain: every change goes to the main frame as a panel command, applied there on
// the next timer tick. Its state lives in the settings file section "CEqualizer".
#include <QDialog>
#include <QString>

#include <functional>

#include "engines/eq/EqfPreset.h"
#include "platform/WinTypes.h"

class CAdvCheckBox;
class CColorButton;
class CColorComboBox;
class CColorSlider;
class CColorStatic;

// WM_USER_THREAD_NOTIFY case 4 with the code in the high word.
constexpr WPARAM EQDIALOG_NOTIFY_GAINS = 0x4A0004;   // lParam: the dialog's eight floats
constexpr WPARAM EQDIALOG_NOTIFY_PREAMP = 0x490004;  // lParam: the preamplifier flag
constexpr WPARAM EQDIALOG_NOTIFY_ENABLE = 0x480004;  // lParam: the equaliser flag

class CEqualizerDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kBands = 8;
    static constexpr int kFileEntry = 5;  // "EQ Setting File"

    explicit CEqualizerDialog(QWidget* pParent = nullptr);
    ~CEqualizerDialog() override;

    // The main frame's window: gains posts carry a copy of the eight gains as their payload (EqGains),
    // which the receiver reads; lParam is the address of the dialog's own array, as before.
    void SetNotifyWindow(HWND hWnd) { m_hNotify = hWnd; }
    // Or a direct call in the dialog's thread.
    void SetNotify(std::function<void(WPARAM, LPARAM)> fnNotify) { m_fnNotify = std::move(fnNotify); }
    // How Load and Save choose a file (an empty result cancels); the desktop's file dialogs by default.
    using FileChooser = std::function<QString(bool bSave, const QString& strFolder)>;
    void SetFileChooser(FileChooser fn) { m_fnChoose = std::move(fn); }

    // Pushes the whole state to the main frame: gains, preamplifier flag, equaliser flag.
    void PostSettings();

    void OnLoad();
    void OnSave();
    // Loads a preset file into the dialog as Load does after the file dialog; false when it is unusable.
    bool LoadPresetFile(const QString& strPath);

    const EqGains& Gains() const { return m_fGains; }
    bool IsEqEnabled() const { return m_bEqEnable; }
    bool IsPreampEnabled() const { return m_bPreampEnable; }
    int SelectedPreset() const { return m_nSelected; }
    QString PresetPath() const { return m_strPresetPath; }

    CColorSlider* Slider(int nBand) const { return (nBand >= 0 && nBand < kBands) ? m_pSlider[nBand] : nullptr; }
    CColorComboBox* PresetList() const { return m_pPresets; }
    CAdvCheckBox* EnableBox() const { return m_pEnable; }
    CAdvCheckBox* PreampBox() const { return m_pPreamp; }
    CColorButton* LoadButton() const { return m_pLoad; }
    CColorButton* SaveButton() const { return m_pSave; }
    CColorStatic* LevelLabel() const { return m_pLevel; }

private:
    void OnInitDialog();
    void OnDestroy();
    void ShowGains(const EqGains& gains);
    void OnVScroll(int nBand, int nPosition);
    void OnEnableBox();
    void OnPreampBox();
    void OnPresetChanged(int nIndex);
    void EnableControls();
    void SelectEntry(int nIndex);
    void Post(WPARAM wParam, LPARAM lParam);

    CColorSlider* m_pSlider[kBands] = {};
    CColorStatic* m_pBandLabel[kBands] = {};
    CColorStatic* m_pLevel = nullptr;
    CColorStatic* m_pPresetLabel = nullptr;
    CColorComboBox* m_pPresets = nullptr;
    CAdvCheckBox* m_pEnable = nullptr;
    CAdvCheckBox* m_pPreamp = nullptr;
    CColorButton* m_pLoad = nullptr;
    CColorButton* m_pSave = nullptr;

    EqGains m_fGains{};
    bool m_bEqEnable = false;
    bool m_bPreampEnable = false;
    int m_nSelected = 0;
    QString m_strPresetPath;
    bool m_bUpdating = false;  // set while the dialog moves its own controls
    bool m_bDestroyed = false;
    HWND m_hNotify = nullptr;
    std::function<void(WPARAM, LPARAM)> m_fnNotify;
    FileChooser m_fnChoose;
};
