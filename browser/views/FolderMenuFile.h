#pragma once
// The favourite folders file "History\FolderMenu.txt": one folder path a line, top entry first.
// Read in UTF-16LE, UTF-8 (with their byte-order marks) or the 8-bit page; written as UTF-16LE.
#include <QString>
#include <QStringList>

class CFolderMenuFile {
public:
    // The file under the documents application folder.
    static QString DefaultPath();
    // Non-empty lines with a trailing CR and white space dropped; empty when the file is missing.
    static QStringList Load(const QString& strPath);
    // Replaces the file (through a temporary file); false when it could not be written (the old
    // file stays).
    static bool Save(const QString& strPath, const QStringList& arrFolders);
};
