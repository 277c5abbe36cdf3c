#pragma once
// The view of the single-document frame: it draws nothing; the frame's panes are the interface.
#include <QWidget>

class CTunedeckView : public QWidget {
public:
    explicit CTunedeckView(QWidget* pParent = nullptr) : QWidget(pParent) {}
    virtual void OnInitialUpdate();

protected:
    void paintEvent(QPaintEvent*) override {}
};
