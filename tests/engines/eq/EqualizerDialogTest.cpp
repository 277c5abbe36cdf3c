// Equaliser presets and the equaliser dialog under the offscreen platform: byte-exact ".EQF" files,
// slider directions, the preset list, the boxes, what is posted to the main frame, and the settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>

#include <cmath>
#include <cstring>

#include "common/TestUtil.h"
#include "engines/eq/EqfPreset.h"
#include "engines/eq/EqualizerDialog.h"
#include "platform/Messages.h"
#include "shell/IniFile.h"
#include "shell/Paths.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorSlider.h"
#include "shell/controls/ColorStatic.h"

namespace {

// One recorded WM_USER_THREAD_NOTIFY. The gains are held by value, so a test can still see what an
// early message carried after later slider moves.
struct Posted {
    WPARAM wParam;
    LPARAM lParam;
    // Tells a message without gains from one whose gains are all zero, since both leave the gains
    // field at zero.
    bool bHasGains;
    EqGains gains;
};

// Stands in for the main frame behind the registered window handle. It records notify messages in
// order of arrival and answers 0 to everything, other messages being dropped.
struct Receiver : platform::IWindowProc {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER_THREAD_NOTIFY) {
            // The payload is looked up while its message is being handled and copied at once, so
            // the record does not depend on how long the payload lives.
            const EqGains* p = platform::CurrentPayloadAs<EqGains>();
            posted.push_back({wParam, lParam, p != nullptr, p ? *p : EqGains{}});
        }
        return 0;
    }
    std::vector<Posted> posted;
};

// Delivers a full left click at the centre of the box. sendEvent runs the handlers before it
// returns and does not take ownership, so events on the stack are fine.
void Click(CAdvCheckBox* pBox)
{
    const QPointF at = pBox->BoxRect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, pBox->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The buttons argument of a release lists what is still held down, hence NoButton here but
    // LeftButton in the press.
    QMouseEvent release(QEvent::MouseButtonRelease, at, pBox->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(pBox, &press);
    QApplication::sendEvent(pBox, &release);
}

// Gives each test an empty settings section, a window that records posts and a temporary folder.
// Dialogs are locals of the test bodies, so they are destroyed before TearDown runs and can still
// write their settings.
class EqualizerDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pIni = std::make_unique<CIniFile>(GetDocumentsAppPath("KT420Mini.ini"));
        SetAppIniFile(m_pIni.get());
        // Closing a dialog writes its settings, so values left by an earlier test would otherwise
        // become the starting state of this one.
        m_pIni->DeleteSection("CEqualizer");
        m_hWnd = platform::RegisterWindow(&m_object, &m_receiver);
        m_folder = kttest::MakeTempFolder("eq");
    }
    void TearDown() override
    {
        platform::UnregisterWindow(m_hWnd);
        // The global pointer is cleared here, before the fixture's destructor frees the CIniFile
        // it points to.
        SetAppIniFile(nullptr);
    }
    // Runs the event loop so that posted messages reach the receiver, then hands them over and
    // starts a new record. Each result therefore covers only what happened since the previous
    // call.
    std::vector<Posted> Drain()
    {
        // Several short passes, so that events queued by the handling of other events are
        // delivered too.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        auto v = std::move(m_receiver.posted);
        // A moved-from vector is valid but its contents are unspecified; clear() makes it empty
        // for certain.
        m_receiver.posted.clear();
        return v;
    }
    // Settings a test wants restored must be in the ini file before this call. The caller owns the
    // dialog, and letting it go is what saves the settings.
    std::unique_ptr<CEqualizerDialog> Make()
    {
        auto p = std::make_unique<CEqualizerDialog>();
        p->SetNotifyWindow(m_hWnd);
        p->show();
        return p;
    }

    std::unique_ptr<CIniFile> m_pIni;
    QObject m_object;
    Receiver m_receiver;
    HWND m_hWnd = nullptr;
    QString m_folder;
};

}  // namespace

TEST(EqfPreset, BytesAreLittleEndianFloatsAndRoundTripExactly)
{
    const EqGains g = {1.0f, -2.5f, 0.0f, 19.75f, -20.0f, 3.1415926f, -0.001f, 7.0f};
    const QByteArray b = eqf::ToBytes(g);
    // Eight gains of 4 bytes each, with no header.
    ASSERT_EQ(b.size(), 32);
    // 1.0f is 0x3F800000, which stored low byte first reads 00 00 80 3f.
    EXPECT_EQ(b.left(4), QByteArray::fromHex("0000803f"));    // 1.0f
    EXPECT_EQ(b.mid(4, 4), QByteArray::fromHex("000020c0"));  // -2.5f
    EqGains back{};
    ASSERT_TRUE(eqf::FromBytes(b, &back));
    // memcmp compares bit patterns, which is stricter than float equality: it would also tell 0.0f
    // from -0.0f.
    EXPECT_EQ(0, std::memcmp(back.data(), g.data(), sizeof(g)));

    const QString strPath = kttest::MakeTempFolder("eqf") + "/a.EQF";
    ASSERT_TRUE(eqf::Save(strPath, g));
    EXPECT_EQ(kttest::ReadAll(strPath), b);
}

TEST(EqfPreset, UnusableFilesAreRefused)
{
    const QString strFolder = kttest::MakeTempFolder("eqf");
    const EqGains keep = {1, 2, 3, 4, 5, 6, 7, 8};
    QByteArray nan = eqf::ToBytes(keep);
    const float fNan = std::nanf("");
    // Byte 8 is the start of the third gain, so the file has the right length and two good values
    // before the bad one.
    std::memcpy(nan.data() + 8, &fNan, 4);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"short.EQF", QByteArray(31, 0)}, {"empty.EQF", QByteArray()}, {"nan.EQF", nan}};
    for (const auto& c : cases) {
        const QString strPath = strFolder + "/" + c.name;
        ASSERT_TRUE(kttest::WriteAll(strPath, c.bytes));
        EqGains g = keep;
        EXPECT_FALSE(eqf::Load(strPath, &g)) << c.name;
        // A refused file must leave the caller's gains untouched, not half filled.
        EXPECT_EQ(g, keep) << c.name;
    }
    EqGains g = keep;
    EXPECT_FALSE(eqf::Load(strFolder + "/missing.EQF", &g));
    // Beyond the sliders' range: brought back to +-20 dB; a longer file gives its first 32 bytes.
    QByteArray wide = eqf::ToBytes({100, -100, 0, 0, 0, 0, 0, 0}) + "tail";
    ASSERT_TRUE(kttest::WriteAll(strFolder + "/wide.EQF", wide));
    ASSERT_TRUE(eqf::Load(strFolder + "/wide.EQF", &g));
    EXPECT_EQ(g[0], 20.0f);
    EXPECT_EQ(g[1], -20.0f);
}

TEST(EqfPreset, BuiltInTable)
{
    EXPECT_EQ(eqf::PresetNames(),
              QStringList({"Default", "PC Speakers", "Large Hall", "Club", "Party", "EQ Setting File"}));
    EXPECT_EQ(eqf::BuiltInGains(1), (EqGains{7, 0, -1, 0, 1, 3, 6, 8}));
    EXPECT_EQ(eqf::BuiltInGains(2), (EqGains{7, 4, 0, -3, -5, -3, -2, 0}));
    EXPECT_EQ(eqf::BuiltInGains(3), (EqGains{0, 4, 4, 4, 3, 1, 0, 0}));
    EXPECT_EQ(eqf::BuiltInGains(4), (EqGains{4, 0, 0, 0, 0, 0, 0, 4}));
    // The last entry stands for a gains file and has no curve of its own, so the table gives
    // zeros.
    EXPECT_EQ(eqf::BuiltInGains(5), EqGains{});
}

TEST_F(EqualizerDialogTest, StartsFlatDisabledAndPostsNothing)
{
    auto d = Make();
    EXPECT_EQ(d->PresetList()->count(), 6);
    EXPECT_EQ(d->PresetList()->currentIndex(), 0);
    EXPECT_EQ(d->LevelLabel()->GetText(), "+0.0");
    for (int i = 0; i < 8; ++i) {
        // Position 20 is the middle of 0 to 40 and means 0 dB.
        EXPECT_EQ(d->Slider(i)->value(), 20);
        EXPECT_EQ(d->Slider(i)->minimum(), 0);
        EXPECT_EQ(d->Slider(i)->maximum(), 40);
        EXPECT_FALSE(d->Slider(i)->isEnabled());
    }
    EXPECT_FALSE(d->PresetList()->isEnabled());
    EXPECT_FALSE(d->LoadButton()->isEnabled());
    EXPECT_FALSE(d->SaveButton()->isEnabled());
    EXPECT_EQ(d->EnableBox()->toolTip(), "Equalizer Enable/Disable");
    EXPECT_EQ(d->LoadButton()->toolTip(), "Profile Load");
    EXPECT_TRUE(Drain().empty());
}

TEST_F(EqualizerDialogTest, BoxesSlidersAndListPostTheirCodes)
{
    auto d = Make();
    Click(d->EnableBox());
    EXPECT_TRUE(d->IsEqEnabled());
    EXPECT_TRUE(d->Slider(3)->isEnabled());
    EXPECT_TRUE(d->LoadButton()->isEnabled());
    Click(d->PreampBox());
    EXPECT_TRUE(d->IsPreampEnabled());
    auto posted = Drain();
    ASSERT_EQ(posted.size(), 2u);
    // The high word is the code: 0x48 (72) for the equaliser box, 0x49 for the preamp box and 0x4A
    // for gains. The low word is 4 in all three, and lParam carries the new box state.
    EXPECT_EQ(posted[0].wParam, 0x480004u);
    EXPECT_EQ(posted[0].lParam, 1);
    EXPECT_EQ(posted[1].wParam, 0x490004u);
    EXPECT_EQ(posted[1].lParam, 1);

    // Top of a slider is +20 dB, bottom -20 dB.
    d->Slider(0)->setValue(0);
    // The gain is 20 minus the position: 0 gives +20, 40 gives -20 and 25 gives -5.
    d->Slider(7)->setValue(40);
    d->Slider(4)->setValue(25);
    posted = Drain();
    ASSERT_EQ(posted.size(), 3u);
    for (const auto& p : posted) {
        EXPECT_EQ(p.wParam, 0x4A0004u);
        // lParam is the address of the dialog's own array, the same for all three posts. By the
        // time they are delivered it holds the latest values, so the gains of each moment have to
        // come from the payload.
        EXPECT_EQ(p.lParam, reinterpret_cast<LPARAM>(d->Gains().data()));
        EXPECT_TRUE(p.bHasGains);
    }
    EXPECT_EQ(posted[0].gains[0], 20.0f);
    EXPECT_EQ(posted[1].gains[7], -20.0f);
    EXPECT_EQ(posted[2].gains[4], -5.0f);
    EXPECT_EQ(posted[2].gains[0], 20.0f);  // each post carries the gains of its moment
    EXPECT_EQ(d->Slider(7)->toolTip(), "-20");

    // A built-in preset moves the sliders and posts the gains.
    d->PresetList()->setCurrentIndex(2);
    EXPECT_EQ(d->SelectedPreset(), 2);
    EXPECT_EQ(d->Gains(), eqf::BuiltInGains(2));
    EXPECT_EQ(d->Slider(0)->value(), 13);  // 20 - 7
    EXPECT_EQ(d->Slider(4)->value(), 25);  // 20 - -5
    posted = Drain();
    // Several sliders move for one preset, yet a single message goes out; moving them from code
    // must not post once per slider.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].gains, eqf::BuiltInGains(2));

    // "EQ Setting File" from the list without loading a file keeps the preset.
    d->PresetList()->setCurrentIndex(5);
    EXPECT_EQ(d->PresetList()->currentIndex(), 2);
    EXPECT_EQ(d->SelectedPreset(), 2);
    // The list goes to 5 and back to 2, but the gains did not change, so neither step may post
    // them.
    EXPECT_TRUE(Drain().empty());

    // Disabling posts 72 with 0 and greys the controls.
    Click(d->EnableBox());
    EXPECT_FALSE(d->Slider(0)->isEnabled());
    posted = Drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 0x480004u);
    EXPECT_EQ(posted[0].lParam, 0);

    // Sends the whole current state even while the equaliser is off: gains first, then preamp,
    // then the enable code last. The preamp still reports 1 because its box was ticked earlier.
    d->PostSettings();
    posted = Drain();
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].wParam, 0x4A0004u);
    EXPECT_EQ(posted[1].wParam, 0x490004u);
    EXPECT_EQ(posted[1].lParam, 1);
    EXPECT_EQ(posted[2].wParam, 0x480004u);
}

TEST_F(EqualizerDialogTest, LoadAndSaveKeepFilesByteExact)
{
    // Values that fall between the whole-number slider positions. If saving took them from the
    // sliders, 3.25 would become position 17 and come back as 3.
    const EqGains odd = {3.25f, -7.5f, 0.125f, 19.0f, -19.5f, 1.0f / 3.0f, 0.0f, -0.75f};
    const QString strIn = m_folder + "/odd.EQF";
    const QString strOut = m_folder + "/copy.EQF";
    ASSERT_TRUE(kttest::WriteAll(strIn, eqf::ToBytes(odd)));
    auto d = Make();
    QString strNext;
    bool bAskedSave = false;
    // The chooser replaces the file dialog and returns whatever strNext holds at the time of the
    // call; an empty string acts as a cancelled dialog.
    d->SetFileChooser([&](bool bSave, const QString& strFolder) {
        bAskedSave = bSave;
        EXPECT_TRUE(strFolder.endsWith("Equalizer"));
        return strNext;
    });
    strNext = strIn;
    d->OnLoad();
    EXPECT_EQ(d->PresetList()->currentIndex(), 5);
    EXPECT_EQ(d->SelectedPreset(), 5);
    EXPECT_EQ(d->PresetPath(), strIn);
    EXPECT_EQ(0, std::memcmp(d->Gains().data(), odd.data(), sizeof(odd)));
    EXPECT_EQ(d->Slider(0)->value(), 17);  // 20 - 3.25, rounded
    EXPECT_EQ(d->Slider(0)->toolTip(), "+3");
    EXPECT_EQ(d->Slider(1)->toolTip(), "-8");  // -7.5 rounds away from zero
    auto posted = Drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(0, std::memcmp(posted[0].gains.data(), odd.data(), sizeof(odd)));

    strNext = strOut;
    d->OnSave();
    EXPECT_TRUE(bAskedSave);
    EXPECT_EQ(kttest::ReadAll(strOut), kttest::ReadAll(strIn));
    // Saving also makes the new file the current preset path.
    EXPECT_EQ(d->PresetPath(), strOut);

    // A short file changes nothing; a cancelled dialog neither.
    ASSERT_TRUE(kttest::WriteAll(m_folder + "/bad.EQF", QByteArray(31, 1)));
    d->PresetList()->setCurrentIndex(0);
    // Throws away the post caused by choosing "Default", so the final check sees only what the two
    // failed loads do.
    Drain();
    strNext = m_folder + "/bad.EQF";
    d->OnLoad();
    strNext.clear();
    d->OnLoad();
    EXPECT_EQ(d->SelectedPreset(), 0);
    // Choosing a built-in preset keeps the last file path, and so does a failed load.
    EXPECT_EQ(d->PresetPath(), strOut);
    EXPECT_EQ(d->Gains(), EqGains{});
    EXPECT_TRUE(Drain().empty());
}

TEST_F(EqualizerDialogTest, SettingsAreReadAtStartAndWrittenAtClose)
{
    const QString strPreset = m_folder + "/saved.EQF";
    const EqGains g = {5, 4, 3, 2, 1, 0, -1, -2};
    ASSERT_TRUE(eqf::Save(strPreset, g));
    CIniFile* pIni = GetAppIniFile();
    pIni->WriteInt("CEqualizer", "bEquEnable", 1);
    pIni->WriteInt("CEqualizer", "bPreampEnable", 1);
    pIni->WriteInt("CEqualizer", "nSelectedEquBands", 5);
    pIni->WriteString("CEqualizer", "EQ Setting", strPreset);
    {
        auto d = Make();
        EXPECT_TRUE(d->IsEqEnabled());
        EXPECT_TRUE(d->IsPreampEnabled());
        EXPECT_EQ(d->EnableBox()->m_nState, 1);
        EXPECT_EQ(d->SelectedPreset(), 5);
        EXPECT_EQ(d->Gains(), g);
        EXPECT_TRUE(d->Slider(0)->isEnabled());
        // Restored settings show in the dialog but are not announced to the window.
        EXPECT_TRUE(Drain().empty());
        // The dialog is destroyed at the end of this block, which writes the new selection that
        // the checks below read.
        d->PresetList()->setCurrentIndex(3);
    }
    EXPECT_EQ(pIni->GetInt("CEqualizer", "nSelectedEquBands", -1), 3);
    EXPECT_EQ(pIni->GetInt("CEqualizer", "bEquEnable", -1), 1);
    // The path is stored even though a built-in preset is now selected.
    EXPECT_EQ(pIni->ReadString("CEqualizer", "EQ Setting"), strPreset);

    // The saved file has vanished: "Default" with an empty path.
    pIni->WriteInt("CEqualizer", "nSelectedEquBands", 5);
    QFile::remove(strPreset);
    {
        auto d = Make();
        EXPECT_EQ(d->SelectedPreset(), 0);
        EXPECT_EQ(d->PresetList()->currentIndex(), 0);
        EXPECT_TRUE(d->PresetPath().isEmpty());
        EXPECT_EQ(d->Gains(), EqGains{});
    }
    // The fallback is written back at close, so the stale selection and path do not return at the
    // next start.
    EXPECT_EQ(pIni->GetInt("CEqualizer", "nSelectedEquBands", -1), 0);
    EXPECT_TRUE(pIni->ReadString("CEqualizer", "EQ Setting").isEmpty());

    // A damaged selection falls back to the first entry.
    pIni->WriteString("CEqualizer", "nSelectedEquBands", "77");
    // 77 is a valid number but lies outside the list's indexes 0 to 5.
    auto d = Make();
    EXPECT_EQ(d->SelectedPreset(), 0);
}
