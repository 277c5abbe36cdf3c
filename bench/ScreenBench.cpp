// One render step of the karaoke screen at 1920 x 1080: a picture background, the CD+G lyrics
// stretched over it, one sliding text band and the jukebox texts, presented and copied to system
// memory; then the copy shown in the preview and the secondary screen. The render step is paced
// at 40 ms; one frame is to take under 4 ms on one core and the two copies under 2 ms. Run pinned to
// one core (taskset -c N) with --benchmark_repetitions and compare the medians of CPU and wall time:
// a wall time well above the CPU time means the step waited (on a thread pool, a lock or an event).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>

#include <memory>

#include "BenchSupport.h"
#include "screen/CdgStreamBuilder.h"
#include "screen/cdg/TctDecode.h"
#include "screen/d3d/DrawDialog.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/DrawSecondary.h"

namespace {

class BenchFrame : public IScreenFrame {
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

QApplication* App()
{
    return bench::App();
}

struct Scene {
    BenchFrame frame;
    CDrawScreen screen;
    CTctDecode decoder;
    std::vector<uint8_t> song = cdgtest::LongSong(60);
    uint32_t t = 0;

    explicit Scene(bool bTexts)
    {
        SetScreenFrame(&frame);
        screen.CreateScreen();
        screen.resize(1920, 1080);
        QApplication::processEvents();
        screen.OnTimer(1);
        QImage bg(1280, 720, QImage::Format_RGB32);
        for (int y = 0; y < bg.height(); ++y)
            for (int x = 0; x < bg.width(); ++x)
                bg.setPixel(x, y, qRgb(x * 255 / bg.width(), y * 255 / bg.height(), 128));
        const QString strPath = QDir::tempPath() + QStringLiteral("/kt420_screenbench_bg.png");
        bg.save(strPath);
        screen.SetPictureFile(strPath);
        screen.PreparePicture();
        decoder.LoadMemory(song.data(), song.size());
        BITMAPINFOHEADER bih{};
        bih.biWidth = 300;
        bih.biHeight = 216;
        screen.CreateLyricTexture(bih, TRUE);
        frame.state.m_nPlayState = 1;
        frame.state.m_nScreenKind = 1;
        frame.state.m_nBackgroundMode = 1;
        frame.state.m_bProgramMode = bTexts;
        frame.state.m_bCoinMode = bTexts;
        frame.state.m_nCoinsPerSong = 1;
        frame.state.m_nCredits = 3;
        frame.state.m_nSelectedNumber = 12345;
        frame.state.m_strSongText = QStringLiteral("My Way|Frank Sinatra");
        if (bTexts) {
            CTextBand& band = frame.state.m_arrTextBands[0];
            band.m_nIndex = 0;
            band.m_fVertical = -0.98f;
            screen.RenderOutlineText(
                band, {QStringLiteral("Next singer: ANNA, please come to the stage|Arial,28,FFFFFF,FF0000,1,0")});
            band.m_bActive = TRUE;
            band.m_nCountdown = 100000;
        }
    }
    ~Scene() { SetScreenFrame(nullptr); }

    // What the render step does for a CD+G song, the copies to the other windows aside.
    void Step()
    {
        t += 3;  // 40 ms of 1/75 s blocks
        decoder.Decode(t);
        decoder.DrawToTexture(&screen.LyricTexture()->m_pTexture->Image(), true);
        --frame.state.m_arrTextBands[0].m_nCountdown;
        screen.RenderBusy().store(1);
        screen.Render();
        screen.RenderBusy().store(0);
    }
};

void BM_RenderStep1080p(benchmark::State& state)
{
    App();
    Scene scene(state.range(0) != 0);
    for (auto _ : state) {
        scene.Step();
        benchmark::DoNotOptimize(scene.screen.GetCopySurface());
    }
    state.SetLabel(state.range(0) ? "background + lyrics + band + texts" : "background + lyrics");
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderStep1080p)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CopyToPreviewAndSecondary(benchmark::State& state)
{
    App();
    Scene scene(state.range(0) != 0);
    scene.Step();
    CDrawDialog preview;
    preview.resize(300, 216);
    preview.OnInitDialog();
    CDrawSecondary secondary;
    secondary.resize(960, 540);
    secondary.CreateScreen(1);
    for (auto _ : state) {
        // A new frame each time, as the render step hands them; only the copies are timed.
        state.PauseTiming();
        scene.Step();
        state.ResumeTiming();
        preview.PresentSurface(scene.screen.GetCopySurface());
        secondary.PresentSurface(scene.screen.GetCopySurface());
    }
    state.SetLabel(state.range(0) ? "background + lyrics + band + texts" : "background + lyrics");
}
BENCHMARK(BM_CopyToPreviewAndSecondary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A secondary screen on a monitor of the main screen's size: the frame is not stretched at all.
void BM_CopyToSecondaryOfTheSameSize(benchmark::State& state)
{
    App();
    Scene scene(true);
    scene.Step();
    CDrawSecondary secondary;
    secondary.resize(1920, 1080);
    secondary.CreateScreen(1);
    for (auto _ : state) {
        state.PauseTiming();
        scene.Step();
        state.ResumeTiming();
        secondary.PresentSurface(scene.screen.GetCopySurface());
    }
    const ScreenRect& rc = secondary.GetViewportRect();
    state.SetLabel(QStringLiteral("%1 x %2").arg(rc.Width()).arg(rc.Height()).toStdString());
}
// A fixed count: the untimed render steps between would otherwise take minutes.
BENCHMARK(BM_CopyToSecondaryOfTheSameSize)->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace
