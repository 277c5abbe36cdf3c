/*
 * Reads an image file or a block of memory into one QImage, which Render scales into a rectangle.
 * Load hands the file's bytes to LoadFromMemory, which does the decoding; both drop the old
 * picture first, so a failure leaves none. Texts given to ShowError go to the log and then to one
 * process-wide hook guarded by a lock.
 */
#include "screen/overlays/Picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRect>

#include <mutex>

#include "shell/Log.h"

namespace {

std::mutex g_errorBoxLock;
CPicture::ErrorBox g_fnErrorBox;

}  // namespace

CPicture::CPicture() = default;
CPicture::~CPicture() = default;

void CPicture::SetErrorBox(ErrorBox fnBox)
{
    std::lock_guard<std::mutex> lock(g_errorBoxLock);
    g_fnErrorBox = std::move(fnBox);
}

void CPicture::ShowError(const QString& strText)
{
    const QString strTitle = QStringLiteral("CPicture Error");
    PrintMessage("%s: %s\n", qUtf8Printable(strTitle), qUtf8Printable(strText.trimmed()));
    // The hook is copied under the lock and called after its release, so a box that stays open or
    // calls SetErrorBox itself cannot block on the mutex.
    ErrorBox fnBox;
    {
        std::lock_guard<std::mutex> lock(g_errorBoxLock);
        fnBox = g_fnErrorBox;
    }
    if (fnBox)
        fnBox(strText, strTitle);
}

bool CPicture::Load(const QString& strPath)
{
    m_pPicture = QImage();
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_nSize = 0;
        m_nWidth = 0;
        m_nHeight = 0;
        ShowError(file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    m_nSize = static_cast<int>(qMin<qint64>(file.size(), INT_MAX));
    if (!bytes.isEmpty())
        LoadFromMemory(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    // Judged by the image, not by LoadFromMemory's result, which is true for a known format whose
    // data fails to decode. m_nSize keeps the file size here.
    if (m_pPicture.isNull()) {
        m_nWidth = 0;
        m_nHeight = 0;
        return false;
    }
    m_nWidth = m_pPicture.width();
    m_nHeight = m_pPicture.height();
    return true;
}

bool CPicture::LoadFromMemory(const unsigned char* pBytes, qint64 nLength)
{
    m_pPicture = QImage();
    if (!pBytes || nLength <= 0)
        return false;
    QByteArray bytes;
    try {
        bytes = QByteArray(reinterpret_cast<const char*>(pBytes), nLength);
    } catch (const std::bad_alloc&) {
        ShowError(QStringLiteral("Can not allocate enough memory\t"));
        return false;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, so the width and height are those of the turned
    // picture: 4000 x 3000 with a quarter turn gives 3000 x 4000.
    reader.setAutoTransform(true);
    // Bound what a broken or hostile header can make us allocate.
    reader.setAllocationLimit(512);
    QImage image = reader.read();
    if (image.isNull()) {
        // A format no reader knows is the loader's "interface not supported" answer.
        if (reader.error() == QImageReader::UnsupportedFormatError) {
            ShowError(QStringLiteral("IPicture interface is not supported\t"));
            return false;
        }
        PrintMessage("CPicture: cannot decode picture (%s)\n", qUtf8Printable(reader.errorString()));
        return true;
    }
    m_pPicture = std::move(image);
    m_nWidth = m_pPicture.width();
    m_nHeight = m_pPicture.height();
    return true;
}

bool CPicture::Render(QPainter* pDC, const QRect& rect) const
{
    if (m_pPicture.isNull() || !pDC)
        return false;
    pDC->drawImage(rect, m_pPicture);
    return true;
}
