// Renders one composed frame of the karaoke screen to a PNG, so a person can look at it: a
// background picture (a file, or a generated gradient), the CD+G lyrics of a ".cdg" file (or the
// generated test song) at a given time, a centred text band and the jukebox texts.
//   screen_frame_to_png out.png [song.cdg|-] [seconds] [background.png|-] [width height]
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/DataRoot.h"
#include "screen/CdgStreamBuilder.h"
#include "screen/cdg/TctDecode.h"
#include "screen/d3d/DrawDialog.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/ScreenTestSupport.h"

namespace {

// Host for the screen when there is no main window. It supplies the state and formats song numbers
// with at least five digits, 7 as "00007"; the remaining calls do nothing or return empty values.
class ToolFrame : public IScreenFrame {
public:
    ScreenFrameState& ScreenState() override { return state; }
    void SetRenderEvent() override {}
    QString FormatSongNumber(int n) override { return QString::asprintf("%05d", n); }
    QString GetSelectPrompt() override { return QString(); }
    void UpdateCaptureRegion() override {}
    void SendTouchListText(DWORD, const QString&) override {}
    HWND GetMainWindowHandle() override { return nullptr; }
    ScreenFrameState state;
};

}  // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin when QApplication is constructed, so this must come earlier.
    // A value already in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The tool's own log and settings stay in a temporary data root.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/kt420tool-XXXXXX"));
    // A KT420_HOME set by the caller is respected. root is declared before the application and the
    // screen, so its directory is deleted only after both are gone.
    if (!std::getenv("KT420_HOME") && root.isValid()) {
        setenv("KT420_HOME", root.path().toUtf8().constData(), 1);
        platform::ResetDataRoot();
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s out.png [song.cdg|-] [seconds] [background.png|-] [width height]\n", argv[0]);
        return 2;
    }
    const QString strOut = args[1];
    const QString strCdg = args.value(2, QStringLiteral("-"));
    const double dSeconds = args.value(3, QStringLiteral("30")).toDouble();
    const QString strBackground = args.value(4, QStringLiteral("-"));
    // The size counts only when both numbers are given; a width alone leaves 1280x720. Text that
    // is no number converts to 0 and ends at the lower limit.
    const int nWidth = args.size() > 6 ? qBound(64, args[5].toInt(), 7680) : 1280;
    const int nHeight = args.size() > 6 ? qBound(48, args[6].toInt(), 4320) : 720;

    ToolFrame frame;
    // The screen code reaches its host through this global pointer, so it is set before the screen
    // is made.
    SetScreenFrame(&frame);
    CDrawScreen screen;
    if (!screen.CreateScreen()) {
        std::fprintf(stderr, "cannot create the screen window\n");
        return 1;
    }
    screen.resize(nWidth, nHeight);
    // Delivers the pending resize event, so the new size has taken effect before the timer call.
    QApplication::processEvents();
    screen.OnTimer(1);

    QString strPicture = strBackground;
    if (strPicture == QLatin1String("-")) {
        // The gradient goes from colour (20, 30, 90) at the top left to (79, 149, 189) at the
        // bottom right. It is saved to a file because SetPictureFile takes a path.
        QImage bg(640, 360, QImage::Format_RGB32);
        for (int y = 0; y < bg.height(); ++y)
            for (int x = 0; x < bg.width(); ++x)
                bg.setPixel(x, y, qRgb(20 + x * 60 / 640, 30 + y * 120 / 360, 90 + x * 100 / 640));
        strPicture = QDir::tempPath() + QStringLiteral("/kt420_screen_tool_bg.png");
        bg.save(strPicture);
    }
    // 0 means success here, unlike the bool results around it.
    if (screen.SetPictureFile(strPicture) != 0) {
        std::fprintf(stderr, "cannot read the background %s\n", qUtf8Printable(strPicture));
        return 1;
    }
    screen.PreparePicture();

    CTctDecode decoder;
    bool bLoaded;
    if (strCdg == QLatin1String("-")) {
        // The song is made two seconds longer than the time asked for, so the lyrics still run at
        // that moment: 30 gives 32.
        const std::vector<uint8_t> song = cdgtest::LongSong(static_cast<int>(dSeconds) + 2);
        bLoaded = decoder.LoadMemory(song.data(), song.size());
    } else {
        bLoaded = decoder.LoadFile(strCdg);
    }
    if (!bLoaded) {
        std::fprintf(stderr, "cannot read the CD+G graphics %s\n", qUtf8Printable(strCdg));
        return 1;
    }
    // Time is passed in hundredths and cut off, not rounded: 30 seconds is 3000.
    decoder.Decode(CTctDecode::TimeIndexOf(static_cast<int64_t>(dSeconds * 100), 0));
    BITMAPINFOHEADER bih{};
    bih.biWidth = CTctDecode::kWidth;
    bih.biHeight = CTctDecode::kHeight;
    // Must come before DrawToTexture, which writes into the image of the texture made here.
    screen.CreateLyricTexture(bih, TRUE);
    decoder.DrawToTexture(&screen.LyricTexture()->m_pTexture->Image(), true);

    // A reference, not a copy: the texts and the band set below must land in the state that
    // ScreenState() hands to the screen.
    ScreenFrameState& s = frame.state;
    screentest::PlayingWithTexts(s, 7, QStringLiteral("Bohemian Rhapsody|Queen"));
    CTextBand& band = s.m_arrTextBands[0];
    band.m_nIndex = 0;
    band.m_bCentred = TRUE;
    band.m_fPlacement = -1;
    band.m_fVertical = -0.97f;
    screen.RenderOutlineText(band,
                             {QStringLiteral("Next singer: ANNA|Arial,30,00FFFF,800000,1,0|FFFFFF,FF8000,000000")});
    band.m_bActive = TRUE;
    band.m_nCountdown = 10;

    screen.Render();
    // A missing copy surface is reported in the same way as a file that can't be written.
    const CScreenSurface* pCopy = screen.GetCopySurface();
    if (!pCopy || !pCopy->Image().save(strOut)) {
        std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(strOut));
        return 1;
    }
    std::printf("%s: %dx%d frame, lyrics at %.2f s\n", qUtf8Printable(strOut), nWidth, nHeight, dSeconds);
    // frame is a local object, so the global pointer is cleared before it goes out of scope.
    SetScreenFrame(nullptr);
    return 0;
}
