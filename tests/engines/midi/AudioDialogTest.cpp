// The part mixer dialog, offscreen: slider rules and the levels it hands to the playing song.
#include <gtest/gtest.h>

#include "shell/controls/ColorSlider.h"

#include "MidiTestUtil.h"
#include "MidiWriter.h"
#include "engines/midi/AudioDialog.h"
#include "platform/Messages.h"

#include <QCoreApplication>
#include <QObject>

using namespace miditest;

namespace {

std::vector<int> Pos(const CAudioDialog& d)
{
    return std::vector<int>(d.Positions(), d.Positions() + 6);
}

}  // namespace

TEST(AudioDialog, StartsInTheMiddle)
{
    CAudioDialog d;
    EXPECT_EQ(Pos(d), (std::vector<int>{50, 50, 50, 50, 50, 50}));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(d.Slider(i)->value(), 50);
        EXPECT_EQ(d.Slider(i)->maximum(), 100);
        EXPECT_EQ(d.Slider(i)->toolTip(), QStringLiteral("50"));
    }
}

TEST(AudioDialog, SliderRules)
{
    CAudioDialog d;
    d.show();
    // Raising Trk2 above the master drags the master up; the other parts stay.
    d.Slider(2)->setValue(30);
    EXPECT_EQ(Pos(d), (std::vector<int>{30, 50, 30, 50, 50, 50}));
    EXPECT_EQ(d.Slider(0)->value(), 30);
    EXPECT_EQ(d.Slider(0)->toolTip(), QStringLiteral("70"));
    // Lowering the master below Trk1 lowers Trk1 (and every part above it) to the master.
    d.Slider(0)->setValue(60);
    EXPECT_EQ(Pos(d), (std::vector<int>{60, 60, 60, 60, 60, 60}));
    d.Slider(3)->setValue(80);
    // Raising the master lifts the parts level with it and leaves the lower one.
    d.Slider(0)->setValue(40);
    EXPECT_EQ(Pos(d), (std::vector<int>{40, 40, 40, 80, 40, 40}));
    // Set-all from the hardware mixer's master level.
    d.SetLevel(-1, 100);
    EXPECT_EQ(Pos(d), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(d.Slider(4)->value(), 0);
}

TEST(AudioDialog, SetsTheLevelsOfThePlayingSong)
{
    SmfTrack lead;
    lead.Control(0, 0, 7, 100).NoteOn(0, 0, 60, 100).NoteOff(1920, 0, 60).End(1920);
    auto song = LoadSong("mix.mid", Smf(1, 480, {SmfTrack().End(0), lead}));
    ASSERT_TRUE(song);
    CAudioDialog d;
    WPARAM wSeen = 0;
    d.SetNotify([&](WPARAM w, LPARAM l) {
        wSeen = w;
        song->SetPartLevels(reinterpret_cast<const int*>(l));
    });
    d.Slider(1)->setValue(75);  // Trk1 (the melody) to level 25
    EXPECT_EQ(wSeen, AUDIODIALOG_NOTIFY);
    const int* levels = song->Channel()->m_nLevel;
    EXPECT_EQ(levels[LEVEL_MASTER], 50);
    EXPECT_EQ(levels[LEVEL_TRK1], 25);
    EXPECT_EQ(levels[LEVEL_TRKS], 50);
    EXPECT_EQ(song->Channel()->LevelFor(song->Channel()->m_current[0]), 25);
}

namespace {

// A stand-in for the main frame: takes the mixer's message and hands the levels to the song.
class FrameStandIn : public QObject, public platform::CMessageWindow {
public:
    FrameStandIn() { CreateMessageWindow(this); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER_THREAD_NOTIFY && wParam == AUDIODIALOG_NOTIFY) {
            if (const MixerLevels* levels = platform::CurrentPayloadAs<MixerLevels>()) {
                last = *levels;
                ++count;
            }
            return 0;
        }
        return CMessageWindow::WindowProc(message, wParam, lParam);
    }
    MixerLevels last{};
    int count = 0;
};

}  // namespace

TEST(AudioDialog, PostsTheLevelsToTheMainFrame)
{
    FrameStandIn frame;
    auto dialog = std::make_unique<CAudioDialog>();
    dialog->SetNotifyWindow(frame.GetSafeHwnd());
    dialog->Slider(5)->setValue(10);  // TrkS above the master: both move
    dialog.reset();                   // the dialog is gone before the message is read
    QCoreApplication::processEvents();
    ASSERT_EQ(frame.count, 1);
    EXPECT_EQ(frame.last, (MixerLevels{10, 50, 50, 50, 50, 10}));
}
