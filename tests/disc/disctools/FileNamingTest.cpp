// "File Naming": parts from the buttons, the one-character file mark, the history file and what
// callers read after OK.
#include <gtest/gtest.h>

#include "disc/tools/FileNaming.h"
#include "shell/IniFile.h"
#include "shell/Paths.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorEdit.h"
#include "shell/controls/EditList.h"
#include "tests/common/TestUtil.h"

namespace {

// Gives each test its own settings file in a new folder and an emptied history file, because the
// tests count history lines and read back exact keys.
class FileNamingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter rises before it is used, so two tests in one run never share a folder.
        const QString strFolder = kttest::MakeTempFolder(QStringLiteral("naming-%1").arg(++s_nRun));
        m_pIni = std::make_unique<CIniFile>(strFolder + QStringLiteral("/KT420Mini.ini"));
        SetAppIniFile(m_pIni.get());
        // Writing an empty list drops lines left by an earlier test; without it the size checks on
        // the history would depend on test order.
        WriteAppTextFile(QString::fromLatin1(CFileNaming::kszHistoryFile), {}, TRUE);
    }
    // Runs before m_pIni is destroyed, so the application never holds a pointer to a deleted
    // settings object.
    void TearDown() override { SetAppIniFile(nullptr); }
    QStringList History() const
    {
        QStringList lines;
        ReadAppTextFile(QString::fromLatin1(CFileNaming::kszHistoryFile), lines, FALSE);
        return lines;
    }
    // Calls the edit handler itself, so a test does not depend on whether setText alone triggers
    // it.
    void TypeMark(CFileNaming& dlg, const QString& text)
    {
        dlg.MarkEdit()->setText(text);
        dlg.OnMarkEdited();
    }

    std::unique_ptr<CIniFile> m_pIni;
    static inline int s_nRun = 0;
};

}  // namespace

TEST(NamingPattern, FormsOfAPattern)
{
    // A row is a pair of part name and the separator that follows it.
    const std::vector<naming::Row> rows = {{QStringLiteral("Track"), QStringLiteral("-")},
                                           {QStringLiteral("Artist"), QStringLiteral(" - ")},
                                           {QStringLiteral("Title"), QStringLiteral("-")}};
    const QStringList parts = naming::PartsOfRows(rows);
    // The stored form keeps the separator of every row, the last one included, while the displayed
    // form drops that last one: "{Title}-" is shown as "{Title}".
    EXPECT_EQ(parts.join(QLatin1Char('|')), QStringLiteral("{Track}-|{Artist} - |{Title}-"));
    EXPECT_EQ(naming::DisplayedPattern(parts), QStringLiteral("{Track}-{Artist} - {Title}"));
    // A trailing bar must not produce a fourth, empty row, so the round trip gives back the same
    // three rows.
    EXPECT_EQ(naming::RowsOfStored(parts.join(QLatin1Char('|')) + QLatin1Char('|')), rows);
    EXPECT_TRUE(naming::DisplayedPattern({QStringLiteral("plain")}).isEmpty());
    EXPECT_TRUE(naming::RowsOfStored(QString()).empty());
    // Text without braces is still taken as a name, and a part with nothing after its closing
    // brace gets an empty separator.
    const auto odd = naming::RowsOfStored(QStringLiteral("NoBrace|{Skip}"));
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_EQ(odd[0].first, QStringLiteral("NoBrace"));
    EXPECT_EQ(odd[1], (naming::Row{QStringLiteral("Skip"), QString()}));
}

TEST_F(FileNamingTest, ButtonsBuildThePatternAndCallersReadIt)
{
    CFileNaming dlg;
    EXPECT_EQ(dlg.GetFileMark(), QStringLiteral("-"));
    EXPECT_EQ(dlg.GetSeparatorAfter(0), QStringLiteral("-"));  // no parts yet: the file mark
    dlg.AddPart(QStringLiteral("Track"));
    dlg.AddPart(QStringLiteral("Artist"));
    dlg.AddPart(QStringLiteral("Title"));
    EXPECT_EQ(dlg.HistoryCombo()->currentText(), QStringLiteral("{Track}-{Artist}-{Title}"));
    EXPECT_FALSE(dlg.TagButton(QStringLiteral("Artist"))->isEnabled());
    EXPECT_TRUE(dlg.TagButton(QStringLiteral("Album"))->isEnabled());
    // "Skip" may be used repeatedly, so its button stays enabled, whereas "Artist" is locked after
    // one use. With the three parts above this makes five rows.
    dlg.AddPart(QStringLiteral("Skip"));
    dlg.AddPart(QStringLiteral("Skip"));
    EXPECT_TRUE(dlg.TagButton(QStringLiteral("Skip"))->isEnabled());
    EXPECT_EQ(dlg.List()->rowCount(), 5);
    dlg.OnClear();
    EXPECT_EQ(dlg.List()->rowCount(), 0);
    EXPECT_TRUE(dlg.TagButton(QStringLiteral("Artist"))->isEnabled());
    dlg.AddPart(QStringLiteral("Track"));
    dlg.AddPart(QStringLiteral("Artist"));
    dlg.AddPart(QStringLiteral("Title"));
    dlg.accept();
    EXPECT_EQ(dlg.m_parts,
              (QStringList{QStringLiteral("{Track}-"), QStringLiteral("{Artist}-"), QStringLiteral("{Title}-")}));
    EXPECT_EQ(dlg.GetSeparatorAfter(0), QStringLiteral("-"));
    // After OK the last part reports no separator, although m_parts still holds "{Title}-". A
    // caller can join names without a trailing mark.
    EXPECT_EQ(dlg.GetSeparatorAfter(2), QString());
    EXPECT_EQ(m_pIni->ReadString(QStringLiteral("FileNaming"), QStringLiteral("strFileName")),
              QStringLiteral("{Track}-|{Artist}-|{Title}-"));
    // A history line is the displayed text, a bar, and then the stored form with its own bars.
    EXPECT_EQ(History(), QStringList{QStringLiteral("{Track}-{Artist}-{Title}|{Track}-|{Artist}-|{Title}-")});
}

TEST_F(FileNamingTest, FileMarkKeepsOneCharacter)
{
    CFileNaming dlg;
    dlg.AddPart(QStringLiteral("Track"));
    TypeMark(dlg, QStringLiteral("_."));
    // Of "_." only the first character survives, and the edit field is rewritten to match.
    EXPECT_EQ(dlg.GetFileMark(), QStringLiteral("_"));
    EXPECT_EQ(dlg.MarkEdit()->text(), QStringLiteral("_"));
    dlg.AddPart(QStringLiteral("Title"));
    EXPECT_EQ(dlg.List()->GetItemText(0, 1), QStringLiteral("-"));  // rows keep their separator
    EXPECT_EQ(dlg.List()->GetItemText(1, 1), QStringLiteral("_"));
    dlg.accept();
    EXPECT_EQ(m_pIni->ReadString(QStringLiteral("FileNaming"), QStringLiteral("strFileMark")), QStringLiteral("_"));
}

TEST_F(FileNamingTest, HistoryIsOfferedAndNotRepeated)
{
    {
        CFileNaming dlg;
        dlg.AddPart(QStringLiteral("Artist"));
        // The mark changes between the two parts, so the rows become Artist with "-" and Title
        // with "+". The "+" is last and therefore missing from the displayed text.
        TypeMark(dlg, QStringLiteral("+"));
        dlg.AddPart(QStringLiteral("Title"));
        dlg.accept();
    }
    {
        CFileNaming dlg;
        EXPECT_EQ(dlg.List()->rowCount(), 2);  // the last pattern
        // The dialog opened with two rows, so they have to go before "Track" can stand alone as a
        // new pattern.
        dlg.OnClear();
        dlg.AddPart(QStringLiteral("Track"));
        dlg.accept();
    }
    ASSERT_EQ(History().size(), 2);
    {
        // Opens with the last pattern; picking the other history entry replaces the rows.
        CFileNaming dlg;
        EXPECT_EQ(dlg.List()->rowCount(), 1);
        ASSERT_EQ(dlg.HistoryCombo()->count(), 2);
        // Looked up by text, which keeps the test independent of the order in which the history is
        // listed.
        const int nIndex = dlg.HistoryCombo()->findText(QStringLiteral("{Artist}-{Title}"));
        ASSERT_GE(nIndex, 0);
        dlg.OnHistoryChosen(nIndex);
        ASSERT_EQ(dlg.List()->rowCount(), 2);
        EXPECT_EQ(dlg.List()->GetItemText(1, 0), QStringLiteral("Title"));
        // The entry reads "{Artist}-{Title}", so "+" can only have come from the stored half of
        // the history line.
        EXPECT_EQ(dlg.List()->GetItemText(1, 1), QStringLiteral("+"));
        dlg.accept();  // already in the history: no new line
    }
    EXPECT_EQ(History().size(), 2) << qUtf8Printable(History().join(QLatin1Char('\n')));
    {
        CFileNaming dlg;
        dlg.OnClear();
        dlg.accept();  // nothing to remember
    }
    EXPECT_EQ(History().size(), 2);
    // An empty pattern adds no history line, yet OK still overwrites the stored pattern with an
    // empty text.
    EXPECT_EQ(m_pIni->ReadString(QStringLiteral("FileNaming"), QStringLiteral("strFileName")), QString());
}
