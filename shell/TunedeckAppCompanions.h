#pragma once
// The companion programs that run beside the player: the server companion (reservation server or web
// back-end server), the node web back end, the camera streamer, the customer browser and the touch
// lists. They are found by their window classes and asked to close; the player never kills them.
// Everything here runs on the user-interface thread.
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/WinTypes.h"

class CIniFile;
class CTunedeckApp;

// The server mode a companion's file description names: 1 the reservation server, 2 a socket-only
// server (the caller makes it bTrellis + 1), 0 when the description names neither.
int ServerModeFromDescription(const QString& strDescription);

// The file description of a companion program. Programs here carry no version resource, so it is
// the first line of the text file "<program>.description" beside it; false when there is none.
bool ReadCompanionDescription(const QString& strProgram, QString& strDescription);

// The window class and program file of the server companion of a mode.
QString ServerWindowClass(int nMode);
QString ServerProgramPath(int nMode);

// The server companion's arguments for the mode (each one argument, no quoting needed). Mode 2 gives
// "-size:1280" only when nPhysicalMiB is above 4096.
QStringList BuildServerArguments(const CTunedeckApp& app, int nMode, qint64 nPhysicalMiB);
// The arguments as one text for the log, the value after "-pass:" replaced by asterisks.
QString MaskedArgumentText(const QStringList& arrArgs);
// The mail password of the web back-end server lives in a file of its own beside the settings file
// (mode 0600), never in the settings file or on a command line; the server gets it on its standard
// input. An older settings value is moved there; without either the old default is used.
QString MailPasswordFile(const CIniFile& ini);
QString ReadMailPassword(CIniFile& ini);

// Total and available physical memory in MiB (from /proc/meminfo); false when unknown.
bool ReadPhysicalMemoryMiB(qint64& nTotalMiB, qint64& nAvailableMiB);
// The memory load in per cent, truncated, as the watchdog counts it; 0 when unknown.
int PhysicalMemoryLoad();

// How long each wait for a companion window to go lasts (1000 ms; tests make it shorter).
void SetCompanionWaitStep(int msStep);
int CompanionWaitStep();
// Waits this long while the program's own windows go on receiving their messages.
void WaitServingMessages(int ms);

// The touch lists: started when "Utility/Tapboard" exists and no window of its class answers.
// Returns the process id, or 0 when nothing was started.
qint64 StartTapboard(const CTunedeckApp& app);
qint64 StartSecondTapboard(const CTunedeckApp& app, BOOL bSecondaryOn);
void CloseSecondTapboard();
QStringList TapboardArguments(const CTunedeckApp& app);

// Asks the first window of a process that the player started to close. Programs of other users are
// never touched, and a process id that now names another program (reused) is left alone: the close
// request goes only when the process's program file name is strMark or one of its arguments is
// exactly strMark (any process of the user when empty). TRUE when the request was made.
BOOL CloseFirstTitledWindow(qint64 nPid, const QString& strMark = QString());

// The node web back end (a child process with redirected input and output). StartWebBackend returns
// whether node is usable; before starting it brings "Lyriva/backend" up to date from the program's
// copy, and the back end runs only when "Lyriva/backend/index.js" then exists.
bool IsNodeVersionUsable(const QString& strOutput);
// "Lyriva/node" when it is a program, else "node", then "nodejs" on PATH; empty when none.
QString WebBackendNodePath();
// The back end that comes with the programs: "backend" beside them (tests point it elsewhere).
QString WebBackendProgramFolder();
void SetWebBackendProgramFolder(const QString& strFolder);
// Copies every file of strFrom that is missing in strTo or newer than its copy there; false when
// strFrom has no back end or a file could not be copied (files already there stay).
bool RefreshWebBackend(const QString& strFrom, const QString& strTo);
// node's arguments: the script, then [Settings] strLocalHost/strLocalPort (or their defaults).
QStringList WebBackendArguments(const CTunedeckApp& app);
bool StartWebBackend(CTunedeckApp& app);

// The server watchdog of the frame's one-second timer: memory load and the back end's state.
class CServerWatchdog {
public:
    std::function<void()> m_fnRestart;         // RestartReservationServer
    std::function<bool()> m_fnIsBackendAlive;  // IsWebBackendAlive

    // One tick: the memory load L (per cent), whether a song plays, whether one plays or pauses.
    void Tick(int nLoad, bool bPlaying, bool bPlayingOrPaused);

    int m_nHighLoadCount = 0;
    bool m_bRestarted = false;
    int m_nIdleCount = 0;
};
