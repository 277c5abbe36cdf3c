#pragma once
// The docked strip of the main window with the operator's controls: the screen preview and the
// control panel on the left, then the equaliser, the fanfare panel and the MIDI part mixer, one,
// two or all three of them by the width the pane is given. The frame puts the pane in its dock and
// chooses the "tab" (which right-hand dialog has the focus and, when narrow, which is visible).
#include <QWidget>

#include <functional>

#include "platform/WinTypes.h"

class CPanelDialog;
class CSearchDialog;
class CPanelFrameServices;

class CNewPaneDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr COLORREF kBackground = 0x262525;
    enum { TAB_EQUALIZER, TAB_FANFARE, TAB_AUDIO };

    // Makers of the hosted dialogs that belong to other parts of the program (the preview, the
    // equaliser, the MIDI part mixer). Each returns a child of the given parent keeping its own
    // size; a missing maker gives an empty dark slot of the template's size.
    struct ChildMakers {
        std::function<QWidget*(QWidget*)> fnPreview;
        std::function<QWidget*(QWidget*)> fnEqualizer;
        std::function<QWidget*(QWidget*)> fnAudio;
    };
    static constexpr QSize kEqualizerSlot{270, 130};
    static constexpr QSize kAudioSlot{270, 130};

    explicit CNewPaneDialog(CPanelFrameServices& services, const ChildMakers& makers = {}, QWidget* pParent = nullptr);
    ~CNewPaneDialog() override;

    void SelectTab(int nTab);
    void ShowPanelOnly();
    void ShowEqualizerLayout();
    void ShowAllLayout();

    int GetLayout() const { return m_nLayout; }
    int GetTab() const { return m_nTab; }
    // The dialog the last show operation gave the focus to, and how often the focus moved.
    QWidget* GetFocusTarget() const { return m_pFocusTarget; }
    int GetFocusMoves() const { return m_nFocusMoves; }

    QWidget* GetPreview() const { return m_pPreview; }
    CPanelDialog* GetPanel() const { return m_pPanel; }
    QWidget* GetEqualizer() const { return m_pEqualizer; }
    CSearchDialog* GetFanfare() const { return m_pFanfare; }
    QWidget* GetAudio() const { return m_pAudio; }

    // The layout for a client width: (cx - b) / w with b the first free x after the panel and w the
    // equaliser's width; 2 gives 2, more 3, anything else (and no width) 1.
    static int LayoutForWidth(int cx, int nFirstFree, int nEqualizerWidth);

    // The layout step of a size event, for a client width.
    void OnSize(int cx);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QWidget* MakeSlot(const std::function<QWidget*(QWidget*)>& fn, QSize size, const char* pszName);
    QWidget* TabDialog() const;
    void Focus(QWidget* pWidget);

    int m_nLayout = 0;
    int m_nTab = 0;
    QWidget* m_pPreview = nullptr;
    CPanelDialog* m_pPanel = nullptr;
    QWidget* m_pEqualizer = nullptr;
    CSearchDialog* m_pFanfare = nullptr;
    QWidget* m_pAudio = nullptr;
    QWidget* m_pFocusTarget = nullptr;
    int m_nFocusMoves = 0;
};
