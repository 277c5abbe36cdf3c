#pragma once
// The one folder that every data path of the program hangs under. KT420_HOME moves it, so each test
// run and each installation can have its own.
#include <QString>

namespace platform {

// The data root, created when missing (mode 0700): $KT420_HOME, else the XDG data folder + "/KT420Mini".
QString DataRoot();

// The folder of the running program file.
QString ProgramFolder();

// Forget the cached root so the next call reads the environment again (tests that switch roots).
void ResetDataRoot();

}  // namespace platform
