#pragma once
// Writing the files the player keeps (settings, registry, lists, queue, history): a failed write
// never costs the old file. Each write goes to a temporary file in the same folder; the write, the
// flush and the sync to the disk are checked, and only then is it renamed over the old file. On any
// failure the temporary is removed, the old file stays byte for byte, and the failure is reported:
// a log line, standard error when the log itself cannot be written, and the notice the program
// installs (the main window's status bar).
#include <QByteArray>
#include <QString>

#include <functional>

class QSaveFile;

namespace platform {

// Replaces the file with the bytes. bPrivate makes it 0600 whatever it had; otherwise an existing
// file keeps its mode and a new one gets 0600 too (everything under the data root is private).
// False when it could not be written.
bool ReplaceKeptFile(const QString& strPath, const QByteArray& bytes, bool bPrivate = false);

// The checked end of a QSaveFile: flush, sync, then commit; on failure the temporary is removed.
// False (and reported) when anything failed, also an earlier write.
bool CommitKeptFile(QSaveFile& file);

// Writes all the bytes at the offset of an open file (short writes and interruptions retried); false
// with the errno in nErr.
bool WriteWholeAt(int fd, const QByteArray& bytes, qint64 nAt, int& nErr);

// Reports a kept file that could not be written (the reason in words).
void ReportKeptFileFailure(const QString& strPath, const QString& strReason);

// The receiver of the one-line notice of a failed write; called on the writing thread. Null: the
// log line alone.
void SetKeptFileNotice(std::function<void(const QString&)> fnNotice);

// The temporary a save of the file is written to before it replaces it: the file's name, ".ktsave-"
// and six random characters, beside it (mkostemp's template).
QByteArray KeptTemporaryTemplate(const QString& strPath);

// True for a name that only a save of this program makes: "<name>.ktsave-XXXXXX", the lock file
// the settings writer puts beside one ("<that>.lock"), and the temporaries of the settings file and
// the registry store of earlier releases ("KT420Mini.ini.XXXXXX", "registry.ini.XXXXXX").
bool IsKeptTemporaryName(const QString& strName);

// Removes the temporaries that saves left behind when the program was killed in the middle of one,
// in the folder and the folders below it down to nDepth levels (links are never followed, only
// regular files of ours with names IsKeptTemporaryName takes are touched). Only for a folder no
// other running process of the program writes to. The count removed.
int RemoveStaleKeptTemporaries(const QString& strFolder, int nDepth = 3);

// Called at each step of a save with the step's name ("made", "written", "synced", "closed",
// "replaced", and the registry store's "scratch", "changed", "checked", "cleared"), on the saving
// thread. The crash tests stop a writer between two steps with it; null (the default): nothing.
void SetKeptFileStepHook(std::function<void(const char*)> fnHook);
void KeptFileStep(const char* pszStep);

}  // namespace platform
