#pragma once
// The dark edit field: normal or hover colours while enabled, its own disabled look.
#include <QLineEdit>

#include "shell/controls/ColorControl.h"

class CColorEdit : public QLineEdit, public CColorControl {
    Q_OBJECT
public:
    explicit CColorEdit(QWidget* pParent = nullptr);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    void OnColorsChanged() override;

private:
    void ApplyPalette();
};
