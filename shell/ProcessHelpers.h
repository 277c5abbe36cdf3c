#pragma once
// Small helpers over the desktop: bringing a window to the front, the file-type names and icons of
// the file lists, bulk copy / move / rename / delete of files, the start-up entry of the player, and
// starting programs. Programs are started with argument vectors as the user; nothing goes through a
// shell and nothing asks for elevation.
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <sys/types.h>

#include "platform/WinTypes.h"

// 0 for a null window or one already in front; otherwise raises and activates it and returns 0 when
// it is in front now, 1 when the window manager has not (yet) given it the focus.
int ForceForegroundWindow(QWidget* pWindow);
int ForceForegroundWindow(HWND hWnd);

// The cache of file-type names and icons by extension: entries "%s|%s|%d" (extension with its dot,
// type name, icon index).
class CShGetFileInfo {
public:
    static int GetIconIndex(const QString& strPath);
    static QString GetTypeName(const QString& strPath);
    // The icon of an index GetIconIndex gave (a null icon for any other).
    static QIcon GetIcon(int nIndex);
    // The cache entries, for a look at them.
    static QStringList CacheEntries();

private:
    static QString LookUp(const QString& strPath, int* pnIcon);
};

// Copy, move, rename or delete many files at once.
class CShellFileOp {
public:
    enum Operation { FO_MOVE = 1, FO_COPY = 2, FO_DELETE = 3, FO_RENAME = 4 };
    // Flags that keep their meaning here; the shell's progress and confirmation flags have none.
    static constexpr UINT FOF_MULTIDESTFILES = 0x0001;  // one destination per source
    static constexpr UINT FOF_NOCONFIRMATION = 0x0010;  // replace existing targets
    static constexpr UINT FOF_ALLOWUNDO = 0x0040;       // delete moves to the desktop's trash

    void AddSourceFile(const QString& strPath) { m_sources << strPath; }
    void AddDestFile(const QString& strPath) { m_dests << strPath; }
    void SetOperation(Operation op) { m_op = op; }
    void SetFlags(UINT nFlags) { m_nFlags = nFlags; }
    void SetTitle(const QString& strTitle) { m_strTitle = strTitle; }

    // Runs the operation; 0 when every file was done, else the number of files that failed (each is
    // logged). A failed file does not stop the rest.
    int Go();
    int Result() const { return m_nResult; }
    bool AnyOperationsAborted() const { return m_bAborted; }

private:
    QStringList m_sources, m_dests;
    Operation m_op = FO_COPY;
    UINT m_nFlags = 0;
    QString m_strTitle;
    int m_nResult = 0;
    bool m_bAborted = false;
};

// The player's start-up entry: an XDG autostart file "KT420Mini.desktop" named "KT420 Mini" in
// $XDG_CONFIG_HOME/autostart (~/.config/autostart) that starts the program.
QString StartupShortcutPath();
BOOL CreateStartupShortcut(const QString& strProgramPath);
BOOL DeleteStartupShortcut();

// Starts the program (when its file exists) with the arguments, detached, as the user; its process
// id, or 0 when it is missing or cannot start.
pid_t ShellExecuteProgram(const QString& strProgram, const QStringList& args = QStringList(),
                          const QString& strFolder = QString());

// The visual-style probes: the look is Qt's own style here.
BOOL IsThemeActiveAndSupported();
int SetWindowThemeIfAvailable(QWidget* pWindow, const QString& strSubApp);
