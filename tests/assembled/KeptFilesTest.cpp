// The files the player keeps, on the assembled player: a full data disk costs none of them and the
// user is told; a data root that others can read is made private at the start.
#include "assembled/AssembledPlayer.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>

#include <map>

#include "common/TestUtil.h"
#include "platform/RegistryStore.h"
#include "shell/IniFile.h"
#include "shell/Log.h"

using namespace assembled;

namespace {

std::map<QString, QByteArray> FilesUnder(const QString& strRoot)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(strRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files[QDir(strRoot).relativeFilePath(path)] = f.readAll();
    }
    return files;
}

// The data root on a small file system of its own, which the test fills up.
class FullDiskTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        if (::mount("tmpfs", QFile::encodeName(Root()).constData(), "tmpfs", 0, "size=48m,mode=0700") != 0)
            GTEST_SKIP() << "no small file system can be mounted here (needs the superuser)";
        m_bMounted = true;
        PlayerFixture::SetUp();
    }
    void TearDown() override
    {
        if (!m_bMounted)
            return;  // skipped before the fixture was set up
        PlayerFixture::TearDown();
        ::umount2(QFile::encodeName(Root()).constData(), MNT_DETACH);
    }
    // Writes a filler file until nothing more fits.
    void FillTheDisk()
    {
        QFile f(Root() + QStringLiteral("/filler"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(64 * 1024, '\0');
        while (f.write(block) == block.size()) {}
        while (f.write(block.left(512)) > 0) {}
        while (f.write(block.left(1)) > 0) {}
    }
    bool m_bMounted = false;
};

TEST_F(FullDiskTest, AStartOnAFullDiskLosesNoKeptFileAndSaysSo)
{
    // A first run leaves its settings, registry values, queue and history behind.
    const QStringList songs = DemoSongs(Root() + "/Demo");
    ASSERT_EQ(songs.size(), 3);
    SetIni("Settings", "strKeptByTheTest", "yes");
    ASSERT_TRUE(StartPlayer({songs[0]}));
    ASSERT_TRUE(RunUntil([&] { return QFile::exists(Root() + "/History/Queue.txt"); }));
    EXPECT_EQ(StopPlayer(), 0);
    const std::map<QString, QByteArray> before = FilesUnder(Root());
    for (const char* psz : {"KT420Mini.ini", "registry.ini", "History/Queue.txt", "History/History.txt"}) {
        ASSERT_TRUE(before.count(QString::fromLatin1(psz))) << psz;
        EXPECT_FALSE(before.at(QString::fromLatin1(psz)).isEmpty()) << psz;
    }

    FillTheDisk();
    // The second run on the full disk: a song on the command line changes the Queue at once.
    ASSERT_TRUE(StartPlayer({songs[1]}));
    CMainFrame* pFrame = Frame();
    ASSERT_NE(pFrame, nullptr);
    QStringList shown;
    QObject::connect(pFrame->statusBar(), &QStatusBar::messageChanged, pFrame, [&](const QString& s) { shown << s; });
    shown << pFrame->statusBar()->currentMessage();
    auto told = [&] {
        for (const QString& s : shown)
            if (s.startsWith("Cannot save ") && s.contains("The old file is kept."))
                return true;
        return false;
    };
    EXPECT_TRUE(RunUntil(told, 30000)) << qUtf8Printable(shown.join("\n"));
    EXPECT_EQ(StopPlayer(), 0);

    // Every file the first run kept is there byte for byte; nothing half-written was left beside it.
    std::map<QString, QByteArray> after = FilesUnder(Root());
    after.erase(QStringLiteral("filler"));
    for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << qUtf8Printable(name);
        if (name.startsWith("whdump/"))
            continue;  // the first run's log; the second could not write one
        EXPECT_EQ(after.at(name), bytes) << qUtf8Printable(name);
    }
    for (const auto& [name, bytes] : after)
        EXPECT_TRUE(before.count(name) || bytes.isEmpty() || name.startsWith("whdump/")) << qUtf8Printable(name);
}

mode_t ModeOf(const QString& strPath)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(strPath).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(PlayerFixture, AnOpenDataRootIsMadePrivateAtTheStart)
{
    // As an older release or a person left it: folders 0755, files 0644.
    const QString root = Root();
    ASSERT_TRUE(QDir().mkpath(root + "/History"));
    ASSERT_TRUE(QDir().mkpath(root + "/Playlist/Old"));
    const QStringList files = {"KT420Mini.ini", "registry.ini", "History/History.txt", "Playlist/Old/Songs.txt"};
    for (const QString& name : files) {
        QFile f(root + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name == "registry.ini" ? "[HKEY_CURRENT_USER]\n" : "\xFF\xFE");
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(f.fileName()).constData(), 0644), 0);
    }
    for (const QString& folder : {root, root + "/History", root + "/Playlist", root + "/Playlist/Old"})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);

    ASSERT_TRUE(StartPlayer());
    for (const QString& folder : {root, root + "/History", root + "/Playlist", root + "/Playlist/Old"})
        EXPECT_EQ(ModeOf(folder), 0700u) << qUtf8Printable(folder);
    for (const QString& name : files)
        EXPECT_EQ(ModeOf(root + u'/' + name), 0600u) << qUtf8Printable(name);
    QFile log(GetLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_EQ(text.count("was open to others"), 1) << text.left(2000).constData();
    EXPECT_TRUE(text.contains("4 folders made 0700, 4 files made owner-only")) << text.left(2000).constData();
}

// The names a save writes its temporary copy under, of this release and of earlier ones.
bool IsTemporaryName(const QString& strName)
{
    static const QRegularExpression re(
        QStringLiteral("(\\.ktsave-[A-Za-z0-9]{6}|(KT420Mini|registry)\\.ini\\.[A-Za-z0-9]{6})(\\.lock)?$"));
    return re.match(strName).hasMatch();
}

QStringList TemporariesUnder(const QString& strRoot)
{
    QStringList out;
    QDirIterator it(strRoot, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (IsTemporaryName(QFileInfo(path).fileName()))
            out << QDir(strRoot).relativeFilePath(path);
    }
    return out;
}

// Saves with the helper, which kills itself at the step (0: none); the step's name, or "" when the
// save got through.
QString SaveKilledAt(const QString& strRoot, const QString& strWhat, int nStep, const QString& strValue)
{
    QProcess killer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KT420_HOME"), strRoot);
    killer.setProcessEnvironment(env);
    killer.start(QStringLiteral(KT_SAVE_KILLER), {strWhat, QString::number(nStep), strValue});
    EXPECT_TRUE(killer.waitForFinished(30000));
    if (killer.exitStatus() == QProcess::NormalExit) {
        EXPECT_EQ(killer.exitCode(), 0);
        return QString();
    }
    return QString::fromUtf8(killer.readAllStandardOutput()).trimmed();
}

class KilledSaveTest : public PlayerFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // The value the kept file holds now, read as the player reads it; "" when it cannot be read whole.
    QString Saved() const
    {
        if (QString(GetParam()) == QLatin1String("settings")) {
            CIniFile ini(IniPath());
            if (ini.GetInt(QStringLiteral("Settings"), QStringLiteral("nKeptByTheTest"), 0) != 4711)
                return QString();
            QString s;
            ini.GetString(QStringLiteral("Settings"), QStringLiteral("strSavedByTheTest"), s, QString(), 1024);
            return s;
        }
        QString s, canary;
        const QString key = QStringLiteral("Software\\ZEMO Vedoradava Inc.\\KT420Mini\\SaveTest");
        if (!platform::RegReadString(platform::RegistryRoot::CurrentUser, key, QStringLiteral("strCanary"), canary) ||
            canary != QLatin1String("kept"))
            return QString();
        platform::RegReadString(platform::RegistryRoot::CurrentUser, key, QStringLiteral("strSavedByTheTest"), s);
        return s;
    }
};

TEST_P(KilledSaveTest, AKillAtAnyStepOfASaveLeavesTheFileWholeAndTheNextStartClearsTheTemporaries)
{
    const QString what = QString::fromLatin1(GetParam());
    // The first run leaves its kept files; then one save gets through whole.
    ASSERT_TRUE(StartPlayer());
    EXPECT_EQ(StopPlayer(), 0);
    SetIni("Settings", "nKeptByTheTest", "4711");
    ASSERT_TRUE(platform::RegWriteString(platform::RegistryRoot::CurrentUser,
                                         "Software\\ZEMO Vedoradava Inc.\\KT420Mini\\SaveTest", "strCanary", "kept"));
    ASSERT_EQ(SaveKilledAt(Root(), what, 0, "value 0"), QString());
    ASSERT_EQ(Saved(), QString("value 0"));

    QStringList steps;
    int nLeftBehind = 0;
    for (int nStep = 1; nStep < 30; ++nStep) {
        const QString before = Saved();
        const QString newValue = QStringLiteral("value %1").arg(nStep);
        const QString step = SaveKilledAt(Root(), what, nStep, newValue);
        if (step.isEmpty())
            break;  // past the save's last step
        steps << step;
        // Killed there: the old file or the new one, whole.
        const QString now = Saved();
        EXPECT_TRUE(now == before || now == newValue) << qUtf8Printable(step + ": " + now);
        const QStringList left = TemporariesUnder(Root());
        nLeftBehind += left.isEmpty() ? 0 : 1;

        // The next start takes the temporaries away, says how many, and the file is as it was.
        ASSERT_TRUE(StartPlayer()) << qUtf8Printable(step);
        EXPECT_EQ(TemporariesUnder(Root()), QStringList()) << qUtf8Printable(step);
        EXPECT_EQ(Saved(), now) << qUtf8Printable(step);
        const QByteArray log = kttest::ReadAll(GetLogFilePath());
        EXPECT_TRUE(
            log.contains(QStringLiteral("InitInstance : %1 stale temporary files of interrupted saves removed\n")
                             .arg(left.size())
                             .toUtf8()))
            << qUtf8Printable(step + ": " + left.join(", "));
        EXPECT_EQ(StopPlayer(), 0);
        EXPECT_EQ(TemporariesUnder(Root()), QStringList()) << qUtf8Printable(step);
    }
    // Every step of the save was a place to die, and most of them left a temporary behind.
    EXPECT_GE(steps.size(), what == QLatin1String("settings") ? 5 : 9) << qUtf8Printable(steps.join(", "));
    EXPECT_TRUE(steps.contains(QStringLiteral("written")) && steps.contains(QStringLiteral("replaced")))
        << qUtf8Printable(steps.join(", "));
    EXPECT_GE(nLeftBehind, 4);
}

INSTANTIATE_TEST_SUITE_P(KeptFiles, KilledSaveTest, ::testing::Values("settings", "registry"));

}  // namespace
