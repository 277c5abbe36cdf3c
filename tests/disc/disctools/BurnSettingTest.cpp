// "Burn Setting": the naming pattern, the two options that exclude each other, and what OK writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "disc/tools/BurnSetting.h"
#include "shell/IniFile.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorEdit.h"
#include "tests/common/TestUtil.h"

namespace {

// Checks the burn options from stored settings through the dialog and back. Each fixture test gets
// its own INI file, installed as the application's; values are written first, then the dialog is
// opened, worked with synthetic clicks and closed, and the file is read again. Click sends press
// and release straight to the widget near its left edge, so the handlers have run when it returns.
// The pattern class is also tested alone, without a dialog or settings.
void Click(QWidget* pWidget)
{
    const QPointF at(4, pWidget->height() / 2.0);
    const QPointF global = pWidget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &release);
}

class BurnSettingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter gives each test a new folder, so no settings are carried over from the test
        // before.
        const QString strFolder = kttest::MakeTempFolder(QStringLiteral("burn-%1").arg(++s_nRun));
        m_pIni = std::make_unique<CIniFile>(strFolder + QStringLiteral("/KT420Mini.ini"));
        SetAppIniFile(m_pIni.get());
    }
    // The application holds a plain pointer to the file, which must be cleared before m_pIni
    // destroys it.
    void TearDown() override { SetAppIniFile(nullptr); }

    std::unique_ptr<CBurnSetting> Open()
    {
        auto dlg = std::make_unique<CBurnSetting>();
        // Message texts go into m_messages, where tests compare them. The hook captures the
        // fixture, so the dialog must not outlive it.
        dlg->m_fnMessage = [this](const QString& s) { m_messages << s; };
        dlg->show();
        return dlg;
    }
    QString Read(const char* key) const
    {
        // The default tells a key that was never written from one stored as an empty string.
        return m_pIni->ReadString(QStringLiteral("BurnSetting"), QString::fromLatin1(key), QStringLiteral("<none>"));
    }
    void Write(const char* key, const QString& value)
    {
        m_pIni->WriteString(QStringLiteral("BurnSetting"), QString::fromLatin1(key), value);
    }

    std::unique_ptr<CIniFile> m_pIni;
    QStringList m_messages;
    // Static because the test framework builds a new fixture object for every test.
    static inline int s_nRun = 0;
};

}  // namespace

// Load returns the placeholder numbers in the order they appear, so "{Year}-x-{Title}" gives 6
// then 3. Other text stays as a part but ticks nothing. An empty part at the front is kept, one
// after a trailing dash is dropped.
TEST(BurnPattern, LoadSplitsAtDashes)
{
    struct Case {
        QString text;
        QStringList parts;
        std::vector<int> ticked;
    };
    const Case cases[] = {
        {QString(), {}, {}},
        {QStringLiteral("{Artist}-{Title}"), {QStringLiteral("{Artist}"), QStringLiteral("{Title}")}, {1, 3}},
        {QStringLiteral("{Year}-x-{Title}"),
         {QStringLiteral("{Year}"), QStringLiteral("x"), QStringLiteral("{Title}")},
         {6, 3}},
        {QStringLiteral("{Album}-"), {QStringLiteral("{Album}")}, {0}},
        {QStringLiteral("-{Genre}"), {QString(), QStringLiteral("{Genre}")}, {5}},
        {QStringLiteral("{title}"), {QStringLiteral("{title}")}, {}},  // case matters
    };
    for (const Case& c : cases) {
        CBurnPattern p;
        EXPECT_EQ(p.Load(c.text), c.ticked) << qUtf8Printable(c.text);
        EXPECT_EQ(p.Parts(), c.parts) << qUtf8Printable(c.text);
    }
    CBurnPattern p;
    // Switching on appends at the end, so the order of the calls and not the number decides the
    // text.
    p.Toggle(3, true);
    p.Toggle(1, true);
    EXPECT_EQ(p.Text(), QStringLiteral("{Title}-{Artist}"));
    p.Toggle(3, false);
    EXPECT_EQ(p.Text(), QStringLiteral("{Artist}"));
    // 9 is not a placeholder number and changes nothing.
    p.Toggle(9, true);
    EXPECT_EQ(p.Text(), QStringLiteral("{Artist}"));
}

TEST_F(BurnSettingTest, FirstUseIsAllClearWithNamingDisabled)
{
    auto dlg = Open();
    for (int id = 1160; id <= 1163; ++id)
        EXPECT_EQ(dlg->Box(id)->m_nState, 0) << id;
    EXPECT_TRUE(dlg->PatternEdit()->text().isEmpty());
    EXPECT_FALSE(dlg->PatternEdit()->isEnabled());
    EXPECT_FALSE(dlg->ClearButton()->isEnabled());
    EXPECT_FALSE(dlg->Box(1133)->isEnabled());
}

TEST_F(BurnSettingTest, PlaceholderBoxesBuildThePattern)
{
    // Without this the placeholder boxes open disabled and the clicks could not build a pattern.
    Write("Naming", QStringLiteral("1"));
    auto dlg = Open();
    ASSERT_TRUE(dlg->Box(1133)->isEnabled());
    // A box's id is 1130 plus its placeholder number: 1133 is 3, {Title}.
    Click(dlg->Box(1133));  // Title
    Click(dlg->Box(1131));  // Artist
    EXPECT_EQ(dlg->PatternEdit()->text(), QStringLiteral("{Title}-{Artist}"));
    Click(dlg->Box(1133));
    EXPECT_EQ(dlg->PatternEdit()->text(), QStringLiteral("{Artist}"));
    EXPECT_EQ(dlg->Box(1133)->m_nState, 0);
    Click(dlg->ClearButton());
    EXPECT_TRUE(dlg->PatternEdit()->text().isEmpty());
    for (int id = 1130; id <= 1136; ++id)
        EXPECT_EQ(dlg->Box(id)->m_nState, 0) << id;
}

TEST_F(BurnSettingTest, CreateAndNamingExcludeEachOther)
{
    Write("Create", QStringLiteral("1"));
    Write("Naming", QStringLiteral("1"));
    auto dlg = Open();
    EXPECT_EQ(dlg->Box(1163)->m_nState, 1);
    EXPECT_EQ(dlg->Box(1162)->m_nState, 0);  // both stored: opens with Create cleared
    // Ticking one option clears the other, and the pattern field follows the state of Naming.
    Click(dlg->Box(1162));
    EXPECT_EQ(dlg->Box(1162)->m_nState, 1);
    EXPECT_EQ(dlg->Box(1163)->m_nState, 0);
    EXPECT_FALSE(dlg->PatternEdit()->isEnabled());
    Click(dlg->Box(1163));
    EXPECT_EQ(dlg->Box(1163)->m_nState, 1);
    EXPECT_EQ(dlg->Box(1162)->m_nState, 0);
    EXPECT_TRUE(dlg->PatternEdit()->isEnabled());
}

TEST_F(BurnSettingTest, StoredPatternOpensWithItsBoxes)
{
    Write("Naming", QStringLiteral("1"));
    Write("strFileName", QStringLiteral("{Year}-x-{Title}-"));
    auto dlg = Open();
    // {Year} is number 6 and {Title} number 3, so boxes 1136 and 1133 open ticked; "x" belongs to
    // no box.
    EXPECT_EQ(dlg->Box(1136)->m_nState, 1);
    EXPECT_EQ(dlg->Box(1133)->m_nState, 1);
    EXPECT_EQ(dlg->Box(1130)->m_nState, 0);
    EXPECT_EQ(dlg->PatternEdit()->text(), QStringLiteral("{Year}-x-{Title}"));
}

TEST_F(BurnSettingTest, OkRefusesNamingWithoutPatternAndWritesOtherwise)
{
    Write("Naming", QStringLiteral("1"));
    {
        auto dlg = Open();
        dlg->accept();
        EXPECT_EQ(m_messages, QStringList{QStringLiteral("Check Filenaming")});
        // 0 means not accepted: the refusal leaves the dialog usable, and the same object succeeds
        // below.
        EXPECT_EQ(dlg->result(), 0);
        EXPECT_EQ(Read("strFileName"), QStringLiteral("<none>"));  // nothing written

        // A hand-typed pattern is saved as typed.
        dlg->PatternEdit()->setText(QStringLiteral("my-own"));
        Click(dlg->Box(1160));
        dlg->accept();
        EXPECT_EQ(dlg->result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(Read("strFileName"), QStringLiteral("my-own"));
    EXPECT_EQ(Read("Close"), QStringLiteral("1"));
    EXPECT_EQ(Read("Eject"), QStringLiteral("0"));
    EXPECT_EQ(Read("Create"), QStringLiteral("0"));
    EXPECT_EQ(Read("Naming"), QStringLiteral("1"));

    // Typed text is replaced as soon as a box is clicked.
    {
        auto dlg = Open();
        dlg->PatternEdit()->setText(QStringLiteral("typed"));
        Click(dlg->Box(1134));
        // The parts still come from the stored "my-own"; the click adds {Index} and rewrites the
        // field from them, so "typed" is lost.
        EXPECT_EQ(dlg->PatternEdit()->text(), QStringLiteral("my-own-{Index}"));
    }

    // Without naming an empty pattern is saved; Cancel writes nothing.
    Write("Naming", QStringLiteral("0"));
    Write("strFileName", QString());
    {
        auto dlg = Open();
        Click(dlg->Box(1161));
        dlg->reject();
    }
    EXPECT_EQ(Read("Eject"), QStringLiteral("0"));
    {
        auto dlg = Open();
        dlg->accept();
        EXPECT_EQ(dlg->result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(Read("strFileName"), QString());
    // Still the one refusal from the start, so no later OK raised a message.
    EXPECT_EQ(m_messages.size(), 1);
}
