/*
 * Writes and reads the small files used by the announcement tests and sends mouse clicks to
 * widgets.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include "AnnounceTestUtil.h"

#include <QFile>
#include <QImage>

#include "common/TestUtil.h"

namespace announcetest {

void Touch(const QString& path, const QByteArray& bytes)
{
    kttest::WriteAll(path, bytes);
}

void WritePng(const QString& path)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(path, "PNG");
}

void WriteUtf16(const QString& path, const QString& text)
{
    QByteArray bytes("\xff\xfe", 2);
    // The size counts UTF-16 units, hence two bytes each. ReadUtf16 halves it again after dropping
    // the two mark bytes.
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    kttest::WriteAll(path, bytes);
}

QString ReadUtf16(const QString& path)
{
    const QByteArray bytes = kttest::ReadAll(path);
    if (!bytes.startsWith(QByteArray("\xff\xfe", 2)))
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

void ClickWidget(QWidget* pWidget, QPoint pt)
{
    // A negative x, as in the default argument, means no point was given: the click then lands 5
    // pixels from the left edge at half height, where check boxes and radio buttons usually have
    // their indicator.
    if (pt.x() < 0)
        pt = QPoint(5, pWidget->height() / 2);
    const QPointF local(pt);
    const QPointF global(pWidget->mapToGlobal(pt));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &release);
}

}  // namespace announcetest
