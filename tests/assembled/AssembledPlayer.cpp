/*
 * Runs a whole player inside the test process and lets a test act on it through keys, menus,
 * dialogs and the settings file. A test first writes its settings, then starts the player, and
 * from there makes progress by serving the Qt event loop on its own thread, since the frame's
 * timers and events run only while something pumps them. The waits, the dialog helpers and the
 * shutdown all rest on that pumping. Helpers that reach through the frame need a started player.
 * Tear-down stops the player before it puts the environment back.
 */
#include "assembled/AssembledPlayer.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cmath>

#include "common/TestUtil.h"
#include "engines/audio/SoundManager.h"
#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "platform/DataRoot.h"
#include "platform/NullAudioDevice.h"
#include "remote/update/StartupUpdate.h"
#include "shell/CommandRunner.h"
#include "shell/IniFile.h"

namespace assembled {

void PlayerFixture::SetUp()
{
    ASSERT_TRUE(m_root.isValid());
    m_savedHome = qgetenv("KT420_HOME");
    qputenv("KT420_HOME", m_root.path().toUtf8());
    qputenv("KT420_LOG_SOCKET_PORT", "0");
    qputenv("KT420_NULL_AUDIO", "1");
    // The run's log lines beside the test's own output.
    qputenv("KT420_LOG_TO_TERMINAL", "1");
    platform::ResetDataRoot();
    SetConnectedStateCheck([] { return false; });
}

void PlayerFixture::TearDown()
{
    // Harmless after a test that stopped the player itself, because a second stop finds no
    // instance and returns 0.
    StopPlayer();
    SetConnectedStateCheck(nullptr);
    qputenv("KT420_HOME", m_savedHome);
    platform::ResetDataRoot();
}

QString PlayerFixture::IniPath() const
{
    return m_root.path() + QStringLiteral("/") + QString::fromLatin1(CTunedeckApp::kszIniName);
}

void PlayerFixture::SetIni(const QString& strSection, const QString& strKey, const QString& strValue)
{
    CIniFile ini(IniPath());
    ini.WriteString(strSection, strKey, strValue);
}

bool PlayerFixture::StartPlayer(const QStringList& arrArgs)
{
    m_player = std::make_unique<CPlayerInstance>();
    QStringList args{QCoreApplication::applicationFilePath()};
    args << arrArgs;
    // The hooks capture this fixture, so the player must be gone before the fixture is. The test's
    // own preparation runs last and can therefore replace any value set here.
    const bool bUp = m_player->Start(args, [this](CTunedeckApp& app) {
        app.m_msStartPause = 0;
        app.m_nLogSocketPort = 0;
        app.m_fnMessageBox = [this](const QString& s) { m_arrMessages << s; };
        app.m_fnPowerOff = [this] { m_arrPowerActions << QStringLiteral("poweroff"); };
        app.m_fnReboot = [this] { m_arrPowerActions << QStringLiteral("reboot"); };
        if (m_bRunUpdateStep)
            app.m_fnUpdateStep = RunStartupUpdateStep;
        if (m_fnPrepare)
            m_fnPrepare(app);
    });
    if (!bUp)
        return false;
    // A successful start is not yet a usable player: the frame may still be null and its stages
    // incomplete. Running out of time here also gives false.
    return RunUntil([this] {
        CMainFrame* p = Frame();
        if (!p)
            return false;
        const auto stages = p->StartupStages();
        return std::find(stages.begin(), stages.end(), 11) != stages.end();
    });
}

int PlayerFixture::StopPlayer()
{
    if (!m_player)
        return 0;
    if (CMainFrame* p = Frame())
        p->close();
    // Lets the events that closing the window queued run before the instance is stopped.
    Pump(50);
    const int n = m_player->Stop();
    m_player.reset();
    return n;
}

bool PlayerFixture::RunUntil(const std::function<bool()>& fnDone, int msLimit)
{
    const int msWait = kttest::WaitLimitMs(msLimit);
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds returns without serving
    // any events, and one that comes true during the last pass still counts. A condition that
    // pumps for itself can overrun the limit.
    while (!fnDone()) {
        if (t.elapsed() > msWait)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

QStringList PlayerFixture::DemoSongs(const QString& strFolder)
{
    QProcess demo;
    demo.start(QStringLiteral(KT_DEMO_SONGS_PROGRAM), {strFolder});
    if (!demo.waitForFinished(120000) || demo.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(demo.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

void PlayerFixture::Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

QString PlayerFixture::Folder(const QString& strName) const
{
    const QString s = Root() + "/" + strName;
    QDir().mkpath(s);
    return s;
}

void PlayerFixture::Press(int nKey)
{
    // Sent straight to the frame and handled before the call returns, whichever widget has the
    // focus. No key release follows.
    QKeyEvent down(QEvent::KeyPress, nKey, Qt::NoModifier);
    QCoreApplication::sendEvent(Frame(), &down);
}

void PlayerFixture::Type(const QString& strDigits)
{
    // Digits only: '7' gives Qt::Key_0 + 7, which is Qt::Key_7.
    for (QChar c : strDigits)
        Press(Qt::Key_0 + (c.unicode() - u'0'));
}

CSongList& PlayerFixture::Queue() const
{
    return Frame()->GetPlaylistView()->GetList(CPlaylistView::kQueueTab)->List();
}

void PlayerFixture::CountLoudBlocks()
{
    ASSERT_NE(Frame()->GetSoundManager(), nullptr);
    auto* pDevice = dynamic_cast<platform::NullAudioDevice*>(Frame()->GetSoundManager()->GetDevice());
    ASSERT_NE(pDevice, nullptr);
    // The count is never set back to zero here, so a test compares it with an earlier reading. It
    // is atomic, which lets the tap run on another thread than the test's.
    pDevice->SetOutputTap([this](const platform::AudioBuffer*, const BYTE* pBytes, DWORD nBytes) {
        const auto* p = reinterpret_cast<const int16_t*>(pBytes);
        double sum = 0;
        for (DWORD i = 0; i < nBytes / 2; ++i)
            sum += static_cast<double>(p[i]) * p[i];
        // Root mean square over 16-bit samples: 600 and -600 sum to 720000, halved to 360000,
        // whose root 600 counts as loud. The size check keeps an empty block from dividing by
        // zero.
        if (nBytes >= 2 && std::sqrt(sum / (nBytes / 2)) > 500)
            m_nLoudBlocks.fetch_add(1);
    });
}

QByteArray Utf16z(const QString& s)
{
    QByteArray b(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    b.append(2, '\0');
    return b;
}

QString FileText(const QByteArray& bytes)
{
    if (!bytes.startsWith("\xFF\xFE"))
        return QString::fromUtf8(bytes);
    // Skips the two mark bytes and counts in 16-bit units: 8 bytes hold (8 - 2) / 2 = 3 units.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

QAction* MenuAction(QMainWindow* pWindow, const QString& strMenu, const QString& strAction)
{
    for (QAction* pMenu : pWindow->menuBar()->actions()) {
        // The text is a copy, so removing the "&" leaves the menu itself unchanged.
        if (pMenu->text().remove(u'&') != strMenu || !pMenu->menu())
            continue;
        for (QAction* a : pMenu->menu()->actions())
            if (a->text().remove(u'&') == strAction)
                return a;
    }
    return nullptr;
}

void DriveModal(const std::function<void()>& fnOpen, const std::function<void(QWidget*)>& fnDrive)
{
    bool bDriven = false;
    std::function<void()> poll;
    poll = [&] {
        if (QWidget* p = QApplication::activeModalWidget()) {
            bDriven = true;
            fnDrive(p);
            return;
        }
        QTimer::singleShot(20, poll);
    };
    // Queued before fnOpen, which may not return until the dialog closes; the poll then fires from
    // the dialog's own event loop. It re-arms every 20 ms until a modal widget is up, and fnDrive
    // has to get that dialog closed.
    QTimer::singleShot(20, poll);
    fnOpen();
    EXPECT_TRUE(bDriven);
}

QAbstractItemView* PlayerFixture::ShowFolderInFileDialog(QWidget* pDialog, const QString& strFolder,
                                                         const QString& strListed)
{
    auto* pFiles = qobject_cast<QFileDialog*>(pDialog);
    if (!pFiles) {
        ADD_FAILURE() << "no open-file dialog";
        return nullptr;
    }
    pFiles->setDirectory(strFolder);
    // The dialog reads the folder in the background.
    auto* pView = pFiles->findChild<QAbstractItemView*>("listView");
    if (!pView) {
        ADD_FAILURE() << "the open-file dialog has no listing";
        return nullptr;
    }
    EXPECT_TRUE(RunUntil(
        [&] {
            // Read afresh on each look, as the root index can change while the folder loads.
            const QModelIndex root = pView->rootIndex();
            for (int r = 0; r < pView->model()->rowCount(root); ++r)
                if (pView->model()->index(r, 0, root).data().toString() == strListed)
                    return true;
            return false;
        },
        10000));
    return pView;
}

void PlayerFixture::RejectIfStillOpen(QWidget* pDialog)
{
    auto* pFiles = qobject_cast<QDialog*>(pDialog);
    // The dialog as context object cancels the timer when it is destroyed; merely hiding it does
    // not. Rejecting ends a modal wait that would otherwise hang the test.
    QTimer::singleShot(3000, pFiles, [pFiles] {
        ADD_FAILURE() << "the open dialog did not take the files";
        pFiles->reject();
    });
}

void PlayerFixture::TypeIntoFileDialog(QWidget* pDialog, const QString& strFolder, const QString& strListed,
                                       const QString& strNames)
{
    if (!ShowFolderInFileDialog(pDialog, strFolder, strListed))
        return;
    auto* pName = pDialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(pName, nullptr);
    pName->clear();
    QTest::keyClicks(pName, strNames);
    QTest::keyClick(pName, Qt::Key_Return);
    RejectIfStillOpen(pDialog);
}

}  // namespace assembled
