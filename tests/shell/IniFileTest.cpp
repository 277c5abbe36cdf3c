/*
 * Checks the settings file class against the reading rules of Windows profile files, and the score
 * settings stored through it. Each test makes an ini file in a temporary folder, works on it
 * through a CIniFile, and then compares the raw bytes on disk or reads the value back, sometimes
 * through a second object so that the answer must come from the file. Further tests cover writes
 * held back by a batch, the application-wide file pointer, and the permissions a write leaves
 * behind. The score tests turn on a reload mark in the file, which decides whether stored texts or
 * the default ones are used.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/TestUtil.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/ScoreSettings.h"

namespace {

// With bWrite false the folder exists but the file does not, which is a different case from an
// empty file: the first write must then create it.
QString FreshIni(const char* name, const QByteArray& content = QByteArray(), bool bWrite = true)
{
    const QString dir = kttest::MakeTempFolder(QString::fromUtf8(name));
    const QString path = dir + "/KT420Mini.ini";
    if (bWrite)
        kttest::WriteAll(path, content);
    return path;
}

TEST(IniFile, WritesAndReadsBackSectionsWithBackslashes)
{
    const QString path = FreshIni("ini-roundtrip", QByteArray(), false);
    CIniFile ini(path);
    EXPECT_TRUE(ini.WriteInt(QStringLiteral("Settings"), QStringLiteral("bTapboard"), 1));
    EXPECT_TRUE(ini.WriteInt(QStringLiteral("Settings\\Tapboard"), QStringLiteral("bOSK"), -7));
    EXPECT_TRUE(
        ini.WriteString(QStringLiteral("Settings\\Tapboard"), QStringLiteral("strName"), QStringLiteral("Ünï cödé")));
    // Settings\Tapboard already follows [Settings] in the file, so this key has to be inserted at
    // the end of the earlier section, not appended to the file. The startsWith check below depends
    // on that.
    EXPECT_TRUE(ini.WriteString(QStringLiteral("Settings"), QStringLiteral("TreeItemHeight"), QStringLiteral("2,5")));

    const QByteArray raw = kttest::ReadAll(path);
    // Text is stored as UTF-8. The literal is split before the "d" because a hex escape takes in
    // every hex digit after it, and "\xB6d" would be read as one number.
    EXPECT_TRUE(
        raw.contains("[Settings\\Tapboard]\nbOSK=-7\nstrName=\xC3\x9Cn\xC3\xAF c\xC3\xB6"
                     "d\xC3\xA9\n"))
        << raw.constData();
    EXPECT_TRUE(raw.startsWith("[Settings]\nbTapboard=1\nTreeItemHeight=2,5\n")) << raw.constData();

    CIniFile again(path);
    // A new object has to read from disk, and section and key names match whatever their case.
    EXPECT_EQ(again.GetInt(QStringLiteral("settings\\TAPBOARD"), QStringLiteral("BOSK"), 0), -7);
    EXPECT_EQ(again.ReadString(QStringLiteral("Settings\\Tapboard"), QStringLiteral("strName")),
              QStringLiteral("Ünï cödé"));
    // GetInt stops at the first character that is not a digit, so "2,5" gives 2; the default 9 is
    // for a missing or empty value.
    EXPECT_EQ(again.GetInt(QStringLiteral("Settings"), QStringLiteral("TreeItemHeight"), 9), 2);
    EXPECT_EQ(again.GetSectionNames(), (QStringList{"Settings", "Settings\\Tapboard"}));
    EXPECT_EQ(again.GetKeyNames(QStringLiteral("Settings")), (QStringList{"bTapboard", "TreeItemHeight"}));
}

TEST(IniFile, WindowsReadingRules)
{
    const QString path = FreshIni("ini-rules",
                                  "; comment\r\n"
                                  "[Settings]\r\n"
                                  "  Spaced  =   value with blanks   \r\n"
                                  "Quoted=\"  kept  \"\r\n"
                                  "Single='x'\r\n"
                                  "Dup=first\r\n"
                                  "dup=second\r\n"
                                  "Empty=\r\n"
                                  "Hex=0x1F\r\n"
                                  "Word=abc\r\n"
                                  "[settings]\r\n"
                                  "Other=later section\r\n");
    CIniFile ini(path);
    const QString s = QStringLiteral("Settings");
    // Blanks around both the key and the value are trimmed, while those between words stay.
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("spaced")), QStringLiteral("value with blanks"));
    // One surrounding pair of quotes, double or single, is removed after trimming, so the blanks
    // inside it survive.
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("Quoted")), QStringLiteral("  kept  "));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("Single")), QStringLiteral("x"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("DUP")), QStringLiteral("first"));
    // A key that is present but empty counts as found for a string, so "def" is not used; GetInt
    // on the same key does fall back to its default, 5.
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("Empty"), QStringLiteral("def")), QString());
    EXPECT_EQ(ini.GetInt(s, QStringLiteral("Empty"), 5), 5);
    // The 0x prefix is understood: 0x1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(ini.GetInt(s, QStringLiteral("Hex"), 5), 31);
    // A value without leading digits is 0, not the default; compare the missing key on the next
    // line.
    EXPECT_EQ(ini.GetInt(s, QStringLiteral("Word"), 5), 0);
    EXPECT_EQ(ini.GetInt(s, QStringLiteral("Missing"), 5), 5);
    // Only the first section of a name is looked at.
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("Other"), QStringLiteral("none")), QStringLiteral("none"));

    // A write keeps CR LF, comments and the stored spelling of the key.
    EXPECT_TRUE(ini.WriteString(s, QStringLiteral("DUP"), QStringLiteral("  padded ")));
    const QByteArray raw = kttest::ReadAll(path);
    EXPECT_TRUE(raw.startsWith("; comment\r\n[Settings]\r\n"));
    // The new value has blanks at its ends, which the next read would trim, so the writer adds
    // quotes. Of the two duplicates the first is changed, the same one that reads return.
    EXPECT_TRUE(raw.contains("Dup=\"  padded \"\r\ndup=second\r\n")) << raw.constData();
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("dup")), QStringLiteral("  padded "));
}

TEST(IniFile, BufferSizeCutsValues)
{
    const QString path = FreshIni("ini-cut", "[S]\nlong=" + QByteArray(3000, 'v') + "\n");
    CIniFile ini(path);
    QString out;
    // The size counts the terminating null as the Windows call does, so 10 leaves room for 9
    // characters.
    ini.GetString(QStringLiteral("S"), QStringLiteral("long"), out, QString(), 10);
    EXPECT_EQ(out, QString(9, u'v'));
    // ReadString has a limit too: of the 3000 characters 1023 come back.
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("long")).size(), 1023);
    QString def;
    // The default is cut by the same rule: size 4 leaves three characters of "defaultvalue".
    ini.GetString(QStringLiteral("S"), QStringLiteral("none"), def, QStringLiteral("defaultvalue"), 4);
    EXPECT_EQ(def, QStringLiteral("def"));
}

TEST(IniFile, MissingOrGarbledFileGivesDefaultsAndKeepsWhatItCannotRead)
{
    const QString missing = FreshIni("ini-missing", QByteArray(), false);
    CIniFile none(missing);
    EXPECT_EQ(none.GetInt(QStringLiteral("Settings"), QStringLiteral("nUserMaximum"), 8), 8);
    EXPECT_EQ(none.ReadString(QStringLiteral("Settings"), QStringLiteral("strLocalHost"), QStringLiteral("127.0.0.1")),
              QStringLiteral("127.0.0.1"));
    // The log is written as a side effect of the reads above, so it can be checked only after
    // them.
    EXPECT_TRUE(kttest::ReadAll(GetLogFilePath()).contains("is missing, defaults are used"));

    static const char kGarbage[] = "\x00\xFF\xFE\x01[[[\n=novalue\n\x80\x81\x82\nbroken line\n";
    // The array begins with a zero byte, so the length must be passed; sizeof counts the
    // terminator, hence the minus one.
    const QByteArray garbage(kGarbage, sizeof kGarbage - 1);
    const QString path = FreshIni("ini-garbled", garbage);
    CIniFile bad(path);
    EXPECT_EQ(bad.GetInt(QStringLiteral("Settings"), QStringLiteral("nUserMaximum"), 8), 8);
    EXPECT_TRUE(kttest::ReadAll(GetLogFilePath()).contains("lines not understood"));
    // A write to a garbled file adds the section and key to what is there and does not start the
    // file afresh.
    EXPECT_TRUE(bad.WriteInt(QStringLiteral("Settings"), QStringLiteral("nUserMaximum"), 4));
    EXPECT_EQ(bad.GetInt(QStringLiteral("Settings"), QStringLiteral("nUserMaximum"), 8), 4);
    // The lines it could not read are still there.
    EXPECT_TRUE(kttest::ReadAll(path).contains("broken line"));
}

TEST(IniFile, Utf16FileFromWindowsIsRead)
{
    const QString text = QStringLiteral("[Settings]\r\nstrJoinCodes=한국\r\n");
    QByteArray bytes("\xFF\xFE");
    // Each UTF-16 unit goes out low byte first, to agree with the FF FE mark: U+D55C becomes 5C
    // D5.
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    const QString path = FreshIni("ini-utf16", bytes);
    EXPECT_EQ(CIniFile(path).ReadString(QStringLiteral("Settings"), QStringLiteral("strJoinCodes")),
              QStringLiteral("한국"));
}

TEST(IniFile, DeleteKeySectionAndRefusedNames)
{
    const QString path = FreshIni("ini-delete", "[A]\nk1=1\nk2=2\n[B]\nk=3\n");
    CIniFile ini(path);
    EXPECT_TRUE(ini.DeleteKey(QStringLiteral("a"), QStringLiteral("K1")));
    // The default -1 cannot be mistaken for the stored 1, so getting it back proves that the key
    // is gone.
    EXPECT_EQ(ini.GetInt(QStringLiteral("A"), QStringLiteral("k1"), -1), -1);
    // The section goes with its heading and the k2 line still in it, and [B] stays byte for byte.
    EXPECT_TRUE(ini.DeleteSection(QStringLiteral("A")));
    EXPECT_EQ(kttest::ReadAll(path), QByteArray("[B]\nk=3\n"));
    // A key holding "=" or a section holding "]" would read back as a different name, so the write
    // is refused.
    EXPECT_FALSE(ini.WriteString(QStringLiteral("B"), QStringLiteral("a=b"), QStringLiteral("x")));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("x]y"), QStringLiteral("k"), QStringLiteral("x")));
    // A line break inside a value would begin a new line of the file, so it is stored as a blank.
    EXPECT_TRUE(ini.WriteString(QStringLiteral("B"), QStringLiteral("multi"), QStringLiteral("one\ntwo")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("B"), QStringLiteral("multi")), QStringLiteral("one two"));
    EXPECT_EQ(ini.GetInt(QStringLiteral("B"), QStringLiteral("k"), 0), 3);
}

TEST(IniFile, ChangesByAnotherWriterAreSeenAndBatchWritesOnce)
{
    const QString path = FreshIni("ini-reload", "[S]\nk=1\n");
    CIniFile ini(path);
    EXPECT_EQ(ini.GetInt(QStringLiteral("S"), QStringLiteral("k"), 0), 1);
    // The file is changed behind the object's back, and the same object must notice it on its next
    // read without being reopened.
    kttest::WriteAll(path, "[S]\nk=22\n");
    EXPECT_EQ(ini.GetInt(QStringLiteral("S"), QStringLiteral("k"), 0), 22);
    {
        // The batch is tied to the path, not to the ini object. While it lives, writes through ini
        // stay in memory, where reads already find them; the closing brace destroys it and puts
        // all 50 keys on disk at once.
        CIniWriteBatch batch(path);
        for (int i = 0; i < 50; ++i)
            ini.WriteInt(QStringLiteral("S"), QStringLiteral("n%1").arg(i), i);
        EXPECT_FALSE(kttest::ReadAll(path).contains("n49"));
        EXPECT_EQ(ini.GetInt(QStringLiteral("S"), QStringLiteral("n49"), 0), 49);
    }
    EXPECT_TRUE(kttest::ReadAll(path).contains("n49=49\n"));
}

TEST(IniFile, ReadIniStringUsesTheApplicationFile)
{
    const QString path = FreshIni("ini-app", "[Juke]\nname=from app file\n");
    CIniFile ini(path);
    SetAppIniFile(&ini);
    EXPECT_EQ(ReadIniString(QStringLiteral("Juke"), QStringLiteral("name")), QStringLiteral("from app file"));
    // The application file is held as a bare pointer to a local object, so it must be cleared
    // before ini goes out of scope. With none set, ReadIniString returns the caller's default.
    SetAppIniFile(nullptr);
    EXPECT_EQ(ReadIniString(QStringLiteral("Juke"), QStringLiteral("name"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(ScoreSettings, FirstStartWithoutReloadMarkGetsDefaultTextsAndTheMark)
{
    // Without Score.TableReload the stored text "mine" is replaced by the default, while the
    // stored number 3 is kept. Loading also writes the mark to the file, so the next load takes
    // the other path.
    const QString path = FreshIni("score-first", "[Settings]\nScore.TableScore0=mine\nScore.WeightScore=3\n");
    CIniFile ini(path);
    CScoreSettings score;
    score.LoadScoreSettings(ini);
    EXPECT_EQ(score.m_nWeightScore, 3);
    EXPECT_EQ(score.m_nWaitingScore, 30);
    EXPECT_EQ(score.m_nEnableScore, 0);
    for (int i = 0; i < CScoreSettings::kTextCount; ++i)
        EXPECT_EQ(score.m_strTableScore[i], CScoreSettings::DefaultText(i));
    EXPECT_EQ(score.m_strTableScore[0], QStringLiteral("OK! At least we heard something."));
    EXPECT_EQ(score.m_strTableScore[7], QStringLiteral("Sorry, try another song?"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("Score.TableReload")), QStringLiteral("v214"));
}

TEST(ScoreSettings, WithMarkStoredTextsStayEvenWhenOnlyOneIsSet)
{
    // With the mark present, one stored text is enough to make the whole table come from the file:
    // index 3 has its text and the others are empty, not default.
    const QString path = FreshIni("score-marked", "[Settings]\nScore.TableReload=v214\nScore.TableScore3=Only three\n");
    CIniFile ini(path);
    CScoreSettings score;
    score.LoadScoreSettings(ini);
    for (int i = 0; i < CScoreSettings::kTextCount; ++i)
        EXPECT_EQ(score.m_strTableScore[i], i == 3 ? QStringLiteral("Only three") : QString()) << i;

    // The mark with no text at all gives the defaults again. The same score object is reused, so
    // the load must also replace the empty texts left from before.
    const QString empty = FreshIni("score-empty", "[Settings]\nScore.TableReload=v214\n");
    CIniFile ini2(empty);
    score.LoadScoreSettings(ini2);
    EXPECT_EQ(score.m_strTableScore[5], QStringLiteral("OMG! I am yours!"));
}

TEST(ScoreSettings, SaveFlagsChooseNumbersOrTexts)
{
    const QString path = FreshIni("score-save", QByteArray(), false);
    CIniFile ini(path);
    CScoreSettings score;
    score.m_nEnableScore = 1;
    score.m_nMutipleScore = 4;
    score.m_strTableScore[2] = QStringLiteral("two");
    // The flag limits what is written: the numbers go out and the text set above stays in memory
    // until the kSaveTexts call.
    score.SaveScoreSettings(ini, CScoreSettings::kSaveNumbers);
    EXPECT_EQ(ini.GetInt(QStringLiteral("Settings"), QStringLiteral("Score.MutipleScore"), 0), 4);
    EXPECT_TRUE(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("Score.TableScore2")).isEmpty());
    score.SaveScoreSettings(ini, CScoreSettings::kSaveTexts);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("Score.TableScore2")), QStringLiteral("two"));
}

}  // namespace

namespace {

// The settings file holds account names and digests of codes: it is the user's alone, made so and
// kept so by every write, even when an older one was open to others.
TEST(IniFile, WrittenPrivateToTheUser)
{
    const QString path = kttest::MakeTempFolder("inimode") + "/KT420Mini.ini";
    const auto kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Qt reports the access of the current user as separate User bits beside the Owner bits, so
    // they are masked off before the comparison.
    const auto kUserBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    {
        CIniFile ini(path);
        ASSERT_TRUE(ini.WriteString("Settings", "strMailUser", "a@example.com"));
    }
    EXPECT_EQ(QFileInfo(path).permissions() & ~kUserBits, kPrivate);
    // The file is opened to group and others on purpose; the next WriteInt must narrow it again
    // and keep the address already stored.
    ASSERT_TRUE(QFile::setPermissions(path, kPrivate | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    CIniFile ini(path);
    ASSERT_TRUE(ini.WriteInt("Settings", "bServerStart", 1));
    EXPECT_EQ(QFileInfo(path).permissions() & ~kUserBits, kPrivate);
    EXPECT_EQ(ini.ReadString("Settings", "strMailUser"), QStringLiteral("a@example.com"));
    // Hidden files are listed as well, since a temporary may have a name beginning with a dot.
    EXPECT_TRUE(QDir(QFileInfo(path).absolutePath()).entryList({"*.ini.*"}, QDir::Files | QDir::Hidden).isEmpty())
        << "no temporary file is left";
    const QString file = QFileInfo(path).absolutePath() + "/secret";
    ASSERT_TRUE(WritePrivateFile(file, "x\n"));
    EXPECT_EQ(QFileInfo(file).permissions() & ~kUserBits, kPrivate);
    // The folder is missing, and WritePrivateFile reports failure instead of creating it.
    EXPECT_FALSE(WritePrivateFile(QFileInfo(path).absolutePath() + "/missing/secret", "x"));
}

}  // namespace
