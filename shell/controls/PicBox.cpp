/*
 * Keeps a picture as raw bitmap rows plus a small header and paints it centred in the widget.
 * SetPicture fills both from an image, or the owner writes them directly; paintEvent turns them
 * back into an image through PictureImage and asks PlaceRect where it goes. No converted image is
 * kept, so a paint reads the buffer and header as they are at that moment.
 */
#include "shell/controls/PicBox.h"

#include <QPainter>

#include <cstring>

#include "shell/controls/ControlTypes.h"

SPicBox::SPicBox(QWidget* pParent) : QWidget(pParent) {}

void SPicBox::SetPicture(const QImage& image)
{
    QImage img = image.convertToFormat(QImage::Format_RGB32);
    m_info.biWidth = img.width();
    // A negative height marks the rows as top-down, the order in which the loop below stores them;
    // with a positive one PictureImage would turn the picture upside down.
    m_info.biHeight = -img.height();
    m_info.biBitCount = 32;
    m_pixels.resize(size_t(img.width()) * size_t(img.height()) * 4);
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(m_pixels.data() + size_t(y) * img.width() * 4, img.constScanLine(y), size_t(img.width()) * 4);
    update();
}

bool SPicBox::HasPicture() const
{
    return !m_pixels.empty() && m_info.biWidth > 0 && m_info.biHeight != 0;
}

QImage SPicBox::PictureImage() const
{
    if (!HasPicture() || (m_info.biBitCount != 32 && m_info.biBitCount != 24))
        return QImage();
    const int w = m_info.biWidth;
    const int h = m_info.biHeight < 0 ? -m_info.biHeight : m_info.biHeight;
    // 24-bit rows are padded to 4 bytes: a width of 5 gives 15 bytes of pixels and a stride of (15
    // + 3) & ~3 = 16.
    const size_t nStride = m_info.biBitCount == 32 ? size_t(w) * 4 : (size_t(w) * 3 + 3) & ~size_t(3);
    if (m_pixels.size() < nStride * size_t(h))
        return QImage();  // the buffer is shorter than the header says: draw nothing rather than overread
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const int nSrcRow = m_info.biHeight < 0 ? y : h - 1 - y;
        const std::uint8_t* pSrc = m_pixels.data() + nStride * size_t(nSrcRow);
        auto* pDst = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = pSrc + x * (m_info.biBitCount / 8);
            pDst[x] = 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
        }
    }
    return img;
}

QRect SPicBox::PlaceRect(const QSize& client, const QSize& picture)
{
    const int cw = client.width();
    const int ch = client.height();
    const int pw = picture.width();
    const int ph = picture.height();
    if (pw <= 0 || ph <= 0 || cw <= 0 || ch <= 0)
        return QRect();
    if (pw > cw || ph > ch) {
        // ph / pw > ch / cw, without division.
        if (qint64(ph) * cw > qint64(ch) * pw) {
            // A 400x300 picture in a 200x100 client: 300 * 200 > 100 * 400, so the height is the
            // limit, the width becomes 400 * 100 / 300 = 133 and the left edge is at 33.
            const int w = int(qint64(pw) * ch / ph);
            return QRect((cw - w) / 2, 0, w, ch);
        }
        const int h = int(qint64(ph) * cw / pw);
        return QRect(0, (ch - h) / 2, cw, h);
    }
    return QRect((cw - pw) / 2, (ch - ph) / 2, pw, ph);
}

void SPicBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage img = PictureImage();
    if (img.isNull()) {
        painter.fillRect(rect(), palette().color(QPalette::Window));
        return;
    }
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // Plain pixel copying when scaled (no smoothing), as the desktop's colour-on-colour stretch does.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(PlaceRect(size(), img.size()), img);
}
