#pragma once
// A fake main frame for the screen windows and small pixel helpers.
#include <QImage>
#include <QRect>
#include <QString>

#include <utility>
#include <vector>

#include "screen/d3d/ScreenFrame.h"

namespace screentest {

class FakeFrame : public IScreenFrame {
public:
    FakeFrame() { SetScreenFrame(this); }
    ~FakeFrame() { SetScreenFrame(nullptr); }
    ScreenFrameState& ScreenState() override { return state; }
    void SetRenderEvent() override { ++nRenderEvents; }
    QString FormatSongNumber(int n) override { return QString::asprintf("%05d", n); }
    QString GetSelectPrompt() override { return strPrompt; }
    void UpdateCaptureRegion() override { ++nCaptureUpdates; }
    void SendTouchListText(DWORD dwCode, const QString& strText) override { sent.emplace_back(dwCode, strText); }
    HWND GetMainWindowHandle() override { return nullptr; }

    ScreenFrameState state;
    int nRenderEvents = 0;
    int nCaptureUpdates = 0;
    QString strPrompt;
    std::vector<std::pair<DWORD, QString>> sent;
};

// Opaque RGB of a pixel (the back buffer's X byte ignored).
inline QRgb Rgb(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0x00FFFFFFu;
}

// The bounding box of pixels that differ from the colour (RGB only); null when none.
inline QRect BoundsNot(const QImage& img, QRgb rgb, const QRect& area = QRect())
{
    const QRect a = area.isNull() ? img.rect() : area & img.rect();
    int l = a.right() + 1, t = a.bottom() + 1, r = a.left() - 1, b = a.top() - 1;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if ((img.pixel(x, y) & 0x00FFFFFFu) != (rgb & 0x00FFFFFFu)) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    return r < l ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

inline int MaxChannel(const QImage& img, int nShift)
{
    int m = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            m = std::max(m, static_cast<int>((img.pixel(x, y) >> nShift) & 0xFF));
    return m;
}

// A CD+G song playing over the picture with the jukebox texts on: coin mode with credits and the
// selected song's number and title.
inline void PlayingWithTexts(ScreenFrameState& s, int nCredits, const QString& strSongText)
{
    s.m_nPlayState = 1;
    s.m_nScreenKind = 1;
    s.m_nBackgroundMode = 1;
    s.m_bProgramMode = TRUE;
    s.m_bCoinMode = TRUE;
    s.m_nCoinsPerSong = 1;
    s.m_nCredits = nCredits;
    s.m_nSelectedNumber = 12345;
    s.m_strSongText = strSongText;
}

}  // namespace screentest
