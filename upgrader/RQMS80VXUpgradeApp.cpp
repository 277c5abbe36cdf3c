/*
 * Runs the upgrade dialog modally and turns its outcome into the process exit code. InitInstance
 * parses the arguments, logs them, lets the dialog do the work from inside its own event loop, and
 * catches exceptions so that they end in a log line and the failure code.
 */
#include "upgrader/RQMS80VXUpgradeApp.h"

#include <QTimer>

#include <exception>

#include "shell/Log.h"
#include "upgrader/RQMS80VXUpgradeDlg.h"

// The switch has no default, so a compiler can warn when an outcome is added.
int CRQMS80VXUpgradeApp::ExitCodeOf(UpgradeOutcome outcome)
{
    switch (outcome) {
    case UpgradeOutcome::kInstalled: return kExitInstalled;
    case UpgradeOutcome::kDeclined: return kExitDeclined;
    case UpgradeOutcome::kRefused: return kExitRefused;
    case UpgradeOutcome::kFailed: break;
    }
    return kExitFailed;
}

int CRQMS80VXUpgradeApp::InitInstance(const QStringList& arrArgs)
{
    // Nothing may end the program half-way without a word: the programs may already be closed.
    try {
        const CUpgradeOptions options = CUpgradeOptions::FromArguments(arrArgs);
        PrintMessage("KT420MiniUpgrade %s : program %s, personal %s, media %s, payload %s%s\n", KT_VERSION_STRING,
                     qUtf8Printable(options.folders.strProgram), qUtf8Printable(options.folders.strPersonal),
                     qUtf8Printable(options.folders.strMedia), qUtf8Printable(options.strPayloadFolder),
                     options.bRestart ? " (-restart)" : "");
        CRQMS80VXUpgradeDlg dlg(options);
        dlg.show();
        // The timer fires only once exec() runs its loop, so the accept() at the end of the
        // upgrade has a loop to end.
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.OnInitDialog(); });
        dlg.exec();
        return ExitCodeOf(dlg.GetOutcome());
    } catch (const std::exception& e) {
        PrintMessage("KT420MiniUpgrade : stopped by an error: %s\n", e.what());
    } catch (...) {
        PrintMessage("KT420MiniUpgrade : stopped by an unknown error\n");
    }
    return kExitFailed;
}
