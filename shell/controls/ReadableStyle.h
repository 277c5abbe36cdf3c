#pragma once
// The application's style with the outlines of check boxes and radio buttons drawn in the text colour
// of the widget's palette, so that a box on a light dialog or on a dark view can be seen (the stock
// outline is a light grey that all but vanishes on both).
#include <QProxyStyle>

class CReadableStyle : public QProxyStyle {
    Q_OBJECT
public:
    CReadableStyle();
    void drawPrimitive(PrimitiveElement pe, const QStyleOption* pOption, QPainter* pPainter,
                       const QWidget* pWidget = nullptr) const override;
    // A selection dark enough for white text on it.
    void polish(QPalette& palette) override;
    using QProxyStyle::polish;
    // Makes it the application's style once (later calls leave it).
    static void Install();
};
