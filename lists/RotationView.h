#pragma once
// The pane that holds the singer queue tree and, below it, the rotation controls: "Rotation" switches
// singer rotation on and off, "Next" steps the tree's selection to the next singer, and a hidden
// "Checkboxes" box.
#include <QPointer>
#include <QWidget>

#include "lists/ListFrameServices.h"

class CAdvCheckBox;
class CColorButton;
class CPlaylistView;
class CQueTreeView;

class CRotationView : public QWidget {
    Q_OBJECT
public:
    enum { IDC_ROTATION = 1279, IDC_NEXT = 1280, IDC_CHECKBOXES = 1281 };
    static constexpr int kRowHeight = 28;
    static constexpr int kCheckWidth = 52 + 26;

    explicit CRotationView(CListFrameServices* pServices = nullptr, QWidget* pParent = nullptr);

    // The host whose customer selection follows the rotation switch (may be set later).
    void SetPlaylistHost(CPlaylistView* pHost) { m_pHost = pHost; }
    void OnInitialUpdate();
    // The "Rotation" box mirrors the setting; "Next" is enabled exactly while rotation is on.
    void UpdateRotationState();
    void OnRotationClicked();
    void OnNext();

    CQueTreeView* Tree() const { return m_pTree; }
    CAdvCheckBox* RotationBox() const { return m_pRotation; }
    CAdvCheckBox* CheckboxesBox() const { return m_pCheckboxes; }
    CColorButton* NextButton() const { return m_pNext; }

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void Layout();

    CListFrameServices* m_pServices;
    QPointer<CPlaylistView> m_pHost;
    CQueTreeView* m_pTree = nullptr;
    CAdvCheckBox* m_pRotation = nullptr;
    CAdvCheckBox* m_pCheckboxes = nullptr;
    CColorButton* m_pNext = nullptr;
};
