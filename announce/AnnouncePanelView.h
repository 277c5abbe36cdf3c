#pragma once
// What the advert, picture and message panel views share: a row of dark buttons along the top (a
// left group laid from the left edge, a right group from the right edge 2 pixels in), the list
// below them, the dark background, the frame they talk to and the start folders of their dialogs.
#include <QWidget>

#include <vector>

#include "announce/AnnounceViewFrame.h"
#include "announce/MediaAnnounceList.h"
#include "platform/WinTypes.h"

class QAbstractButton;

class CAnnouncePanelView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonHeight = 28;

    CAnnouncePanelView(CAnnounceViewFrame* pFrame, COLORREF crBackground, QWidget* pParent);

    void SetFrame(CAnnounceViewFrame* pFrame) { m_pFrame = pFrame ? pFrame : &NullAnnounceViewFrame(); }
    CAnnounceViewFrame& Frame() const { return *m_pFrame; }
    // A control of the bar by its command id.
    QWidget* Control(int nId) const;
    QAbstractButton* Button(int nId) const;

    // The folder a dialog starts in: the path when it is a folder, its folder when it is a file,
    // else the fallback.
    static QString StartFolderOf(const QString& strPath, const QString& strFallback);

    // The Open dialog of the advert and picture views: pictures and videos, starting where the last
    // chosen file was (strOpenFile, which takes the last one chosen now).
    QStringList AskMediaFiles(QString& strOpenFile);
    // Append: the list's rows go to the end of a chosen text list of its kind (strType, as its header
    // names it); another kind of file is refused with a message.
    bool AppendToChosenList(CMediaAnnounceList& list, const QString& strType, const QString& strStartFolder);

    // Lays out the bar and the list (every size change).
    void LayoutControls();

protected:
    // Puts a control in the bar; bLeft: the left group, in order from the left edge, else the right
    // group, in order from the right edge.
    void AddControl(QWidget* pControl, int nId, bool bLeft, int nWidth);
    QAbstractButton* AddButton(const QString& strCaption, int nId, bool bLeft);
    void SetList(QWidget* pList) { m_pList = pList; }
    virtual void OnLayout() {}

    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

    CAnnounceViewFrame* m_pFrame;

private:
    struct BarControl {
        QWidget* pWidget;
        int nId;
        int nWidth;
    };
    std::vector<BarControl> m_arrLeft;
    std::vector<BarControl> m_arrRight;
    QWidget* m_pList = nullptr;
    COLORREF m_crBackground;
};
