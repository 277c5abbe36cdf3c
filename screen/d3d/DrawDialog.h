#pragma once
// The small preview of the karaoke screen inside the docked control pane. The pane constructs it,
// places it in its layout and destroys it.
#include <QLabel>

#include "screen/d3d/CopyScreen.h"

class CDrawDialog : public CCopyScreen {
    Q_OBJECT
public:
    // Child of the pane (104 x 74 dialog units: 156 x 120 pixels).
    explicit CDrawDialog(QWidget* pParent = nullptr);
    ~CDrawDialog() override;

    bool OnInitDialog();

protected:
    void OnLostDevice() override;

private:
    QLabel* m_pPicBox = nullptr;  // the picture box of the template, kept hidden
};
