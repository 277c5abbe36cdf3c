#pragma once
// The assembled player for road tests: the application object started as main() starts it, every
// start-up stage, the real frame with its views and engines, headless, the null sound device and a
// data root of its own. Tests act through what a user or a peer uses and check what they would see
// or keep.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

#include "mainframe/MainFrame.h"
#include "mainframe/PlayerInstance.h"
#include "shell/TunedeckApp.h"

class QAbstractItemView;

namespace assembled {

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The data root of this test (the documents folder, where "KT420Mini.ini" lives).
    QString Root() const { return m_root.path(); }
    QString IniPath() const;
    // Adds a line to the settings file before the start (the file is created when missing).
    void SetIni(const QString& strSection, const QString& strKey, const QString& strValue);
    // Starts the player with these command-line arguments after argv[0]; false when the start was
    // refused. Waits until the frame went through its start-up stages.
    bool StartPlayer(const QStringList& arrArgs = {});
    // Ends the run as closing the window does; the exit code.
    int StopPlayer();
    CMainFrame* Frame() const { return m_player ? m_player->Frame() : nullptr; }
    CTunedeckApp* App() const { return m_player ? m_player->App() : nullptr; }
    // Serves the event loop until the condition holds or the time is up.
    static bool RunUntil(const std::function<bool()>& fnDone, int msLimit = 20000);
    // Serves the event loop for a while.
    static void Pump(int ms);
    // Drives an open-file dialog as a person does: shows the folder, waits until it lists strListed and
    // types strNames (one name, or several in quotes) with Return; a dialog that does not take them is
    // turned down after a while, with a test failure.
    static void TypeIntoFileDialog(QWidget* pDialog, const QString& strFolder, const QString& strListed,
                                   const QString& strNames);
    // Shows the folder in an open-file dialog and waits until its listing holds strListed; the listing.
    static QAbstractItemView* ShowFolderInFileDialog(QWidget* pDialog, const QString& strFolder,
                                                     const QString& strListed);
    // Turns the dialog down after a while, with a test failure, when it did not take what was given.
    static void RejectIfStillOpen(QWidget* pDialog);
    // The three demo songs the player starts with, written into the folder (empty when the writer failed).
    static QStringList DemoSongs(const QString& strFolder);
    // A folder of the data root, made when missing.
    QString Folder(const QString& strName) const;
    // A key pressed on the main window, and digits typed there.
    void Press(int nKey);
    void Type(const QString& strDigits);
    // The Queue tab's list.
    CSongList& Queue() const;
    // From now on each block the null sound device plays with a tone in it (RMS over 500) counts.
    void CountLoudBlocks();
    std::atomic<int> m_nLoudBlocks{0};
    // The message boxes the run showed.
    QStringList m_arrMessages;
    // What the run asked of the computer ("poweroff", "reboot"); the test machine itself is never touched.
    QStringList m_arrPowerActions;
    // Runs before InitInstance (tests may change the application object there).
    std::function<void(CTunedeckApp&)> m_fnPrepare;
    // The start runs main()'s update step (the share, the update server, removable drives, the local
    // copy). The test machine counts as offline unless a test says otherwise; a test that stands in
    // for some other server as "the internet" leaves the step out, as no update server is there.
    bool m_bRunUpdateStep = true;

private:
    QTemporaryDir m_root;
    QByteArray m_savedHome;
    std::unique_ptr<CPlayerInstance> m_player;
};

// A text as the companions send it: UTF-16 with its terminating null.
QByteArray Utf16z(const QString& s);
// A text file the player wrote: UTF-16 after its byte-order mark, else UTF-8.
QString FileText(const QByteArray& bytes);

// The action of a menu of the window's menu bar, by their texts without "&"; null when missing.
QAction* MenuAction(QMainWindow* pWindow, const QString& strMenu, const QString& strAction);
// Runs fnOpen, which shows a modal dialog, and hands that dialog to fnDrive once it is up (a test
// failure when none came).
void DriveModal(const std::function<void()>& fnOpen, const std::function<void(QWidget*)>& fnDrive);

}  // namespace assembled
