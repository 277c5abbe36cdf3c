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

}  // namespace platform
