#pragma once
// The interlude pane: the songs played between singers (the ticked rows), the switch that turns the
// interlude music on and off, auto start, resume at the last position and the interlude picture.
#include "library/hosts/ListHostView.h"

class QCheckBox;

// What the view needs of the main window besides the list services.
class CInterludeFrameServices : public CListFrameServices {
public:
    // 0 when nothing plays.
    virtual int GetPlayState() const { return 0; }
    // The single-play mode ([PanelControl] bTogglePlayMode).
    virtual bool IsSinglePlayMode() const { return false; }
    // WM_USER_BACKGROUND (0x513) with wParam 110: the background layer takes the new picture.
    virtual void PostBackgroundNotice(int nCode) {}
    // The interlude picture dialog; true on OK.
    virtual bool RunPictureDialog() { return false; }
};

class CBackgroundView : public CListHostView {
    Q_OBJECT
public:
    enum {
        IDC_ON_OFF = 1256,
        IDC_AUTO_START = 1285,
        IDC_LAST_POSITION = 1299,
        IDC_OPEN = 1197,
        IDC_PICTURE = 1230,
        ID_INTERLUDE_OFF = 1257
    };
    // Panel-command codes posted to the main window (case 4).
    enum { CODE_STOP_INTERLUDE = 78, CODE_START_INTERLUDE = 79 };

    explicit CBackgroundView(CInterludeFrameServices* pServices = nullptr, QWidget* pParent = nullptr);
    ~CBackgroundView() override;

    void OnInitialUpdate();
    CRevListView* GetList() const { return m_pList; }
    QWidget* GetExtraControl(int nId) const;

    void OnInterludeOnOff();
    void SetInterludeOn(int nValue);
    void OnInterludeOff();
    void UpdateButtons() override;
    QString GetSavedListFile() const;
    void OnAutoStart();
    void OnLastPosition();
    void OnPicture();
    // Writes the last added file (also done on destruction).
    void SaveSettings();

    bool m_bInterludeOn = false;
    bool m_bAutoStart = false;
    bool m_bLastPosition = false;
    QString m_strPicture;

protected:
    void BeforeNew() override;
    void BeforeLoad() override;
    void AfterLoad(const QString& strPath) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void ReadPicture();
    int CountTicked() const;

    CInterludeFrameServices* m_pInterlude;
    CRevListView* m_pList;
    CColorButton* m_pOnOff;
    QCheckBox* m_pAutoStart;
    QCheckBox* m_pLastPosition;
    CColorButton* m_pOpen;
    CColorButton* m_pPicture;
    bool m_bSaved = false;
};
