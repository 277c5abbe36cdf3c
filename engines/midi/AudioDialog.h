#pragma once
// The part mixer of a playing MIDI song: a master slider and the levels of the melody, solo, bass,
// drum and other parts. Each change goes to the main frame as the internal command message with the
// address of the six slider positions (position 0 at the top is level 100).
#include <QDialog>
#include <QString>

#include <array>
#include <functional>

#include "platform/WinTypes.h"

class CColorSlider;
class CColorStatic;
class QGroupBox;

constexpr WPARAM AUDIODIALOG_NOTIFY = 0x500004;  // case 4, code 80
using MixerLevels = std::array<int, 6>;          // slider positions: master, Trk1-Trk4, TrkS

class CAudioDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAudioDialog(QWidget* pParent = nullptr);
    ~CAudioDialog() override = default;

    // The window that gets WM_USER_THREAD_NOTIFY (wParam 0x500004) on every change: lParam is the
    // address of the dialog's six positions, and the message carries its own copy of them as a
    // payload (MixerLevels), which the receiver reads: the copy stays valid whatever becomes of the
    // dialog before the message arrives.
    void SetNotifyWindow(HWND hWnd) { m_hNotify = hWnd; }
    // Or a direct call in the dialog's thread (lParam as above).
    void SetNotify(std::function<void(WPARAM, LPARAM)> fnNotify) { m_fnNotify = std::move(fnNotify); }
    // index -1 sets every slider to the level value (the hardware mixer's master); 0 is the master,
    // 1-5 the parts, with value a slider position.
    void SetLevel(int nIndex, int nValue);
    const int* Positions() const { return m_nPos; }
    CColorSlider* Slider(int nIndex) const { return (nIndex >= 0 && nIndex < 6) ? m_pSlider[nIndex] : nullptr; }

signals:
    void levelsChanged(const int* pPositions);

private:
    void OnInitDialog();
    void OnVScroll(int nIndex, int nPosition);
    void MoveSlider(int nIndex, int nPosition);
    void Notify();

    CColorSlider* m_pSlider[6] = {};
    CColorStatic* m_pLabel[6] = {};
    QGroupBox* m_pGroup = nullptr;
    int m_nPrevMaster = 50;
    int m_nPos[6] = {50, 50, 50, 50, 50, 50};
    bool m_bMoving = false;  // set while the dialog moves a slider itself
    std::function<void(WPARAM, LPARAM)> m_fnNotify;
    HWND m_hNotify = nullptr;
};
