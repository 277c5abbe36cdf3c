#pragma once
// The log files of the redirector classes: one per class, emptied at the first line a class writes in
// a run, then open until the program ends and written by that class's reader threads.
#include <QString>

#include <cstdio>
#include <mutex>

class CRedirectorLog {
public:
    explicit CRedirectorLog(QString (*fnPath)()) : m_fnPath(fnPath) {}
    // Writes the text (UTF-8) and flushes; false when the file cannot be opened.
    bool Write(const QString& strText);
    // Closes the file so the next line empties it again (tests).
    void Reset();

private:
    QString (*m_fnPath)();
    std::mutex m_mutex;
    std::FILE* m_pFile = nullptr;
};

// The folder under the data root that holds the tool logs and the helper programs.
QString RedirectorUtilityFolder();
