/*
 * Wraps the Fusion style: the base paints a primitive first, then enabled check box and radio
 * button indicators get a one-pixel outline in the palette's window text colour on top. Install
 * puts one instance in place for the whole application, and polish sets the selection colours of
 * its palette.
 */
#include "shell/controls/ReadableStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

CReadableStyle::CReadableStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void CReadableStyle::drawPrimitive(PrimitiveElement pe, const QStyleOption* pOption, QPainter* pPainter,
                                   const QWidget* pWidget) const
{
    QProxyStyle::drawPrimitive(pe, pOption, pPainter, pWidget);
    if (pe != PE_IndicatorCheckBox && pe != PE_IndicatorRadioButton)
        return;
    if (!(pOption->state & State_Enabled))
        return;
    // The text colour stands out from the ground the text is readable on; the box takes it.
    QColor outline = pOption->palette.color(QPalette::WindowText);
    pPainter->save();
    pPainter->setRenderHint(QPainter::Antialiasing, pe == PE_IndicatorRadioButton);
    pPainter->setPen(QPen(outline, 1));
    pPainter->setBrush(Qt::NoBrush);
    // Moved in by half a pixel so that the one-pixel pen runs through pixel centres and stays
    // inside the indicator's rectangle.
    const QRectF r = QRectF(pOption->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (pe == PE_IndicatorRadioButton)
        pPainter->drawEllipse(r);
    else
        pPainter->drawRect(r);
    pPainter->restore();
}

void CReadableStyle::polish(QPalette& palette)
{
    QProxyStyle::polish(palette);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        palette.setColor(g, QPalette::Highlight, QColor(0, 95, 170));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
}

void CReadableStyle::Install()
{
    // The first cast is null when there is no QApplication to take a widget style. setStyle takes
    // ownership of the new object.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        qobject_cast<CReadableStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new CReadableStyle);
}
