// The control panel as an operator uses it on the assembled player: it shows the playing song and
// the player's state, its sliders follow the keys, and its own buttons reach what they drive.
#include "assembled/AssembledPlayer.h"
#include "assembled/RemoteRoad.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <cstring>

#include "library/hosts/ServerView.h"
#include "lists/RevListView.h"
#include "platform/Messages.h"
#include "remote/companions/CompanionMessages.h"
#include "settings/panel/NewPaneDialog.h"
#include "settings/panel/FanfarePanel.h"

using namespace assembled;

namespace {

QString AccText(QWidget* pWidget, QAccessible::Text kind)
{
    QAccessibleInterface* p = pWidget ? QAccessible::queryAccessibleInterface(pWidget) : nullptr;
    return p ? p->text(kind) : QString();
}
QString Name(QWidget* pWidget)
{
    return AccText(pWidget, QAccessible::Name);
}

// "m:ss" or "-m:ss" in seconds.
int Seconds(QString s)
{
    s.remove(u'-');
    return s.section(u':', 0, 0).toInt() * 60 + s.section(u':', 1, 1).toInt();
}

// The remote-control program as the player finds it: a window of its class that keeps what it hears.
class FakeRemoteControl : public QObject, public platform::IWindowProc {
public:
    FakeRemoteControl() { m_h = platform::RegisterWindow(this, this, {QStringLiteral("PadlinkClass"), {}, true}); }
    ~FakeRemoteControl() override { platform::UnregisterWindow(m_h); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_COPYDATA) {
            const auto* p = reinterpret_cast<const platform::COPYDATASTRUCT*>(lParam);
            if (p->dwData == COPYDATA_REMOTE_DISPLAY)
                m_texts << QString::fromUtf16(static_cast<const char16_t*>(p->lpData)).section(u'\0', 0, 0);
        }
        return 0;
    }
    HWND m_h = nullptr;
    QStringList m_texts;
};

class PanelRoad : public PlayerFixture {
protected:
    QWidget* Panel() const { return Frame()->findChild<QWidget*>(QStringLiteral("CPanelDialog")); }
    QWidget* Control(int nId) const
    {
        QWidget* pPanel = Panel();
        return pPanel ? pPanel->findChild<QWidget*>(QString::number(nId)) : nullptr;
    }
    QAbstractSlider* Slider(int nId) const { return qobject_cast<QAbstractSlider*>(Control(nId)); }
    void Click(int nId) const
    {
        QWidget* p = Control(nId);
        ASSERT_NE(p, nullptr) << nId;
        QTest::mouseClick(p, Qt::LeftButton);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(Frame(), key, modifiers);
    }
    // Start-up has put the sliders where the settings keep them.
    bool PanelSettled() const
    {
        return RunUntil([&] { return Name(Control(1017)) == QLatin1String("50.Vol"); });
    }
};

}  // namespace

TEST_F(PanelRoad, TheStatusPanelAndThePositionSliderFollowThePlayingSong)
{
    const QStringList songs = DemoSongs(Root() + "/Demo");
    ASSERT_EQ(songs.size(), 3);
    ASSERT_TRUE(StartPlayer({songs[2]}));
    QWidget* pStatus = Control(1005);
    QAbstractSlider* pPosition = Slider(1007);
    ASSERT_NE(pStatus, nullptr);
    ASSERT_NE(pPosition, nullptr);
    // The song's line replaces the welcome banner.
    ASSERT_TRUE(RunUntil([&] { return Name(pStatus).contains(QLatin1String(" : ")); }, 30000))
        << Name(pStatus).toStdString();
    EXPECT_FALSE(Name(pStatus).startsWith(QLatin1String("WELCOME")));
    // The slider spans the song and moves with it; elapsed and remaining time add up to its length.
    ASSERT_TRUE(RunUntil([&] { return pPosition->value() >= 2; }, 30000));
    const int nLength = pPosition->maximum();
    EXPECT_GT(nLength, 2);
    EXPECT_NE(nLength, 180);
    const QStringList words = AccText(pStatus, QAccessible::Description).split(u' ');
    ASSERT_EQ(words.size(), 4) << words.join(u' ').toStdString();
    // As painted: elapsed, play mode, state, remaining.
    EXPECT_GE(Seconds(words[0]), 2);
    EXPECT_TRUE(words[3].startsWith(u'-'));
    EXPECT_EQ(Seconds(words[0]) + Seconds(words[3]), nLength);
    EXPECT_EQ(words[1], QString("Continue"));
    EXPECT_EQ(words[2], QString("Play"));
    // Single play: the button and the status panel say so.
    Click(1039);
    EXPECT_TRUE(RunUntil([&] { return Name(Control(1039)) == QLatin1String("Single"); }));
    EXPECT_TRUE(
        RunUntil([&] { return AccText(pStatus, QAccessible::Description).contains(QLatin1String(" Single ")); }));
}

TEST_F(PanelRoad, TheSlidersFollowTheKeysAndTheStartAnnouncesNothing)
{
    ASSERT_TRUE(StartPlayer());
    ASSERT_TRUE(PanelSettled());
    Pump(300);
    // The positions the start applies are no change worth a notice on the karaoke screen.
    EXPECT_TRUE(Frame()->ScreenState().m_strNotice.isEmpty()) << Frame()->ScreenState().m_strNotice.toStdString();

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int nSlider, nButton, nPosition;
        const char* pszCaption;
    };
    const Case cases[] = {
        {Qt::Key_F9, Qt::ControlModifier, 1008, 1017, 49, "51.Vol"},  // volume up
        {Qt::Key_F9, Qt::ControlModifier, 1008, 1017, 48, "52.Vol"},
        {Qt::Key_F8, Qt::ControlModifier, 1008, 1017, 49, "51.Vol"},  // volume down
        {Qt::Key_Up, Qt::NoModifier, 1009, 1018, 5, "1.Pitch"},       // key up
        {Qt::Key_F4, Qt::ControlModifier, 1009, 1018, 6, "Pitch"},    // key down
        {Qt::Key_Left, Qt::NoModifier, 1010, 1019, 11, "-1.Temp"},    // tempo down
        {Qt::Key_F7, Qt::ControlModifier, 1010, 1019, 10, "Tempo"},   // tempo up
        {Qt::Key_Right, Qt::NoModifier, 1010, 1019, 9, "1.Temp"},
    };
    for (const Case& c : cases) {
        Key(c.key, c.modifiers);
        EXPECT_TRUE(RunUntil([&] { return Name(Control(c.nButton)) == QLatin1String(c.pszCaption); }, 10000))
            << c.pszCaption << " shows " << Name(Control(c.nButton)).toStdString();
        EXPECT_EQ(Slider(c.nSlider)->value(), c.nPosition) << c.pszCaption;
    }
    // A key change is announced.
    EXPECT_TRUE(RunUntil([&] { return Frame()->ScreenState().m_strNotice == QLatin1String("Tempo|+1"); }, 10000));
}

TEST_F(PanelRoad, SilenceIsSwitchedAndSetOnThePanelAndKeptForTheNextStart)
{
    ASSERT_TRUE(StartPlayer());
    ASSERT_TRUE(PanelSettled());
    auto* pSpin = qobject_cast<QSpinBox*>(Control(1083));
    ASSERT_NE(pSpin, nullptr);
    EXPECT_EQ(Name(Control(1087)), QString("."));
    EXPECT_FALSE(pSpin->isEnabled());
    Click(1085);
    EXPECT_EQ(Name(Control(1087)), QString("0"));
    ASSERT_TRUE(pSpin->isEnabled());
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(pSpin, Qt::Key_Down);
    EXPECT_EQ(Name(Control(1087)), QString("-3"));
    StopPlayer();

    ASSERT_TRUE(StartPlayer());
    ASSERT_TRUE(PanelSettled());
    EXPECT_EQ(Name(Control(1087)), QString("-3"));
    EXPECT_TRUE(qobject_cast<QSpinBox*>(Control(1083))->isEnabled());
    // Switched off, the value is hidden again.
    Click(1085);
    EXPECT_EQ(Name(Control(1087)), QString("."));
}

TEST_F(PanelRoad, WithSilenceOnASongStartsAtItsFirstSound)
{
    // Song 12 opens with eight seconds of silence before its tone.
    ASSERT_TRUE(WriteSongbook(Root(), {{12, "Quiet Start", "Nobody", 3.0}}));
    {
        const QString strPath = Root() + "/Songs/12.wav";
        QFile f(strPath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray wav = f.readAll();
        f.close();
        // 22050 Hz mono 16-bit: the header is 44 bytes, then the samples.
        const QByteArray silence(8 * 22050 * 2, '\0');
        wav.insert(44, silence);
        const auto patch = [&wav](int nOffset, uint32_t v) { std::memcpy(wav.data() + nOffset, &v, 4); };
        patch(4, static_cast<uint32_t>(wav.size() - 8));
        patch(40, static_cast<uint32_t>(wav.size() - 44));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(wav), wav.size());
    }
    ASSERT_TRUE(StartPlayer());
    ASSERT_TRUE(PanelSettled());
    Click(1085);
    ASSERT_EQ(Name(Control(1087)), QString("0"));
    ASSERT_TRUE(RunUntil(
        [&] { return Frame()->GetServerView() && Frame()->GetServerView()->GetList()->List().GetItemCount() == 1; }));
    Type("12");
    Key(Qt::Key_Return);
    QAbstractSlider* pPosition = Slider(1007);
    ASSERT_TRUE(RunUntil([&] { return pPosition->value() > 0; }, 30000));
    // The first second the slider shows is where the tone begins, not one of the silent ones.
    EXPECT_GE(pPosition->value(), 6);
}

TEST_F(PanelRoad, TheLightButtonDrivesTheRoomLightThroughTheRemoteControl)
{
    FakeRemoteControl remote;
    ASSERT_TRUE(StartPlayer());
    ASSERT_TRUE(PanelSettled());
    EXPECT_EQ(Name(Control(1036)), QString("Light Auto"));
    const char* const captions[] = {"Light Off", "Light On", "Light Auto", "Light Off"};
    for (const char* psz : captions) {
        Click(1036);
        EXPECT_EQ(Name(Control(1036)), QString(psz));
    }
    const QStringList sent = remote.m_texts.filter(QStringLiteral("HI0"));
    EXPECT_EQ(sent, QStringList({"HI00|50", "HI01|50", "HI00|50"}));
}

TEST_F(PanelRoad, TheRecordButtonSwitchesTheRecordingOnAndOff)
{
    SetIni("Settings", "bEnableRecord", "1");
    ASSERT_TRUE(StartPlayer());
    ASSERT_TRUE(PanelSettled());
    ASSERT_EQ(Name(Control(1022)), QString("Record"));
    auto findRecord = [&] {
        for (QAbstractButton* p : Frame()->findChildren<QAbstractButton*>())
            if (p->text() == QLatin1String("Stop Record"))
                return p;
        return static_cast<QAbstractButton*>(nullptr);
    };
    EXPECT_EQ(findRecord(), nullptr);
    Click(1022);
    ASSERT_TRUE(RunUntil([&] { return findRecord() != nullptr; }, 10000));
    // Shift+F6 is the same button.
    Key(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(RunUntil([&] { return findRecord() == nullptr; }, 10000));
}

TEST_F(PanelRoad, AMidiSongShowsThePartMixerAndTheNextAudioSongTheEqualiser)
{
    const QStringList songs = DemoSongs(Root() + "/Demo");
    ASSERT_EQ(songs.size(), 3);
    ASSERT_TRUE(StartPlayer({songs[1], songs[2]}));
    auto* pPane = Frame()->findChild<CNewPaneDialog*>();
    ASSERT_NE(pPane, nullptr);
    QWidget* pEqualizer = pPane->GetEqualizer();
    QWidget* pMixer = pPane->GetAudio();
    // The window's width gives one right-hand dialog at a time.
    Frame()->resize(1024, 700);
    ASSERT_TRUE(RunUntil([&] { return pPane->GetLayout() == 1; }));
    ASSERT_TRUE(RunUntil([&] { return pMixer->isVisible() && !pEqualizer->isVisible(); }, 30000));
    // Next: the WAV plays and the equaliser comes back.
    Key(Qt::Key_F8);
    EXPECT_TRUE(RunUntil([&] { return pEqualizer->isVisible() && !pMixer->isVisible(); }, 30000));
}

TEST_F(PanelRoad, TheFanfarePanelStandsBesideTheEqualiser)
{
    ASSERT_TRUE(StartPlayer());
    auto* pPane = Frame()->findChild<CNewPaneDialog*>();
    ASSERT_NE(pPane, nullptr);
    QWidget* pEqualizer = pPane->GetEqualizer();
    QWidget* pFanfare = pPane->GetFanfare();
    // Widths from one equaliser beside the panel to room for all three.
    for (int nWidth = 1000; nWidth <= 2000; nWidth += 50) {
        Frame()->resize(nWidth, 800);
        Pump(30);
        if (!pEqualizer->isVisible() || !pFanfare->isVisible())
            continue;
        EXPECT_FALSE(pEqualizer->geometry().intersects(pFanfare->geometry()))
            << "width " << nWidth << ", layout " << pPane->GetLayout();
    }
}

TEST_F(PanelRoad, TheButtonOfThePlayStateTakesTheFocusButNotFromAFieldBeingTypedIn)
{
    const QStringList songs = DemoSongs(Root() + "/Demo");
    ASSERT_EQ(songs.size(), 3);
    ASSERT_TRUE(StartPlayer({songs[2]}));
    Frame()->activateWindow();
    ASSERT_TRUE(RunUntil([&] { return Name(Control(1005)).contains(QLatin1String(" : ")); }, 30000));
    // Each state puts the keyboard focus on its own button, where a screen reader announces it.
    EXPECT_TRUE(RunUntil([&] { return QApplication::focusWidget() == Control(1012); }, 10000));
    Key(Qt::Key_F6);
    EXPECT_TRUE(RunUntil([&] { return QApplication::focusWidget() == Control(1038); }, 10000));
    Key(Qt::Key_F6);
    EXPECT_TRUE(RunUntil([&] { return QApplication::focusWidget() == Control(1012); }, 10000));
    // Someone typing in a text field of the window keeps the focus there when the song starts.
    QLineEdit* pField = nullptr;
    for (QLineEdit* p : Frame()->findChildren<QLineEdit*>())
        if (p->isVisible() && p->isEnabled() && !p->isReadOnly() &&
            !qobject_cast<QAbstractSpinBox*>(p->parentWidget()) && !pField)
            pField = p;
    ASSERT_NE(pField, nullptr);
    QTest::mouseClick(pField, Qt::LeftButton);
    // An editable box's field types for the box.
    QWidget* pTyping = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            pTyping = QApplication::focusWidget();
            return pTyping && (pTyping == pField || pTyping == pField->parentWidget());
        },
        10000));
    QTest::keyClicks(pField, "Bea");
    // The window's own focus is asked: stopping may bring the karaoke screen to the front.
    Click(1038);
    ASSERT_TRUE(RunUntil([&] { return AccText(Control(1005), QAccessible::Description).contains(" Pause "); }, 30000));
    Pump(300);
    EXPECT_EQ(Frame()->focusWidget(), pTyping);
    Click(1015);
    ASSERT_TRUE(RunUntil([&] { return AccText(Control(1005), QAccessible::Description).contains(" Stop "); }, 30000));
    Pump(300);
    EXPECT_EQ(Frame()->focusWidget(), pTyping);
    EXPECT_TRUE(pField->text().endsWith("Bea")) << qPrintable(pField->text());
}
