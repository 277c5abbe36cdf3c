#pragma once
// The user's private runtime folder of the program: lock files and the local sockets other programs
// find our windows by. Only the user may enter it (mode 0700, owner checked), so no other user can
// plant or hijack a socket or a lock there.
#include <QString>

namespace platform {

// $XDG_RUNTIME_DIR/KT420Mini (or /tmp/kt420mini-<uid>/KT420Mini when there is no runtime dir or it is
// not a private folder of ours; it is never changed). A data root
// moved by KT420_HOME gets a folder of its own ("KT420Mini-<hash of the root>"), so installations and
// test runs with separate roots do not see each other; such a folder is removed when the last
// process that used it ends. Created when missing; empty when it cannot be made safe (then the log
// says why).
QString RuntimeFolder();

// The file name (no folder) that stands for a window class or a lock name: letters, digits, "_", "-"
// and "." stay, anything else becomes "_".
QString RuntimeFileName(const QString& strName, const QString& strSuffix);

}  // namespace platform
