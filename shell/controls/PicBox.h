#pragma once
// A picture box that shows a bitmap scaled down to fit (aspect kept, centred) or, when it is smaller
// than the box, at its own size in the middle.
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

// The part of a bitmap header the box reads: the picture's size (a negative height is top-down).
struct SPicBoxInfo {
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biBitCount = 32;
};

class SPicBox : public QWidget {
    Q_OBJECT
public:
    explicit SPicBox(QWidget* pParent = nullptr);

    // The owner fills both and then calls update(). Pixels are 32-bit 0x00RRGGBB (or 24-bit BGR rows
    // padded to 4 bytes), bottom-up unless the height is negative, as device-independent bitmaps are.
    std::vector<std::uint8_t> m_pixels;
    SPicBoxInfo m_info;

    // Convenience: take a picture from an image.
    void SetPicture(const QImage& image);
    bool HasPicture() const;
    // Where the picture goes in a client of the given size.
    static QRect PlaceRect(const QSize& client, const QSize& picture);
    // The picture as an image; null when the buffer does not match the header.
    QImage PictureImage() const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
