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

}  // namespace announcetest
