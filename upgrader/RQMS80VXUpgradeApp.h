#pragma once
// The upgrader program: one dialog, run modally, whose start runs the whole upgrade.
#include <QStringList>

#include "upgrader/UpgradeRun.h"

class CRQMS80VXUpgradeApp {
public:
    // Exit codes of the program, for scripts and the player.
    static constexpr int kExitInstalled = 0;
    static constexpr int kExitFailed = 1;
    static constexpr int kExitDeclined = 2;
    static constexpr int kExitRefused = 3;

    // Runs the dialog over the arguments (the program path first) and answers the exit code.
    int InitInstance(const QStringList& arrArgs);
    static int ExitCodeOf(UpgradeOutcome outcome);
};
