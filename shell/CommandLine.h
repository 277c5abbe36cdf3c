#pragma once
// Splits the program's raw command line into arguments. Only the blank (code 32) separates; a double
// quote that opens an argument makes blanks part of it until the next double quote (or the end).
// A quote inside an unquoted argument is an ordinary character; a character right after a closing
// quote starts a new argument. Entry 0 is the program path.
#include <QString>
#include <QStringList>

class CmdLineParser {
public:
    CmdLineParser() = default;
    virtual ~CmdLineParser() = default;

    // Replaces every earlier argument.
    void Parse(const QString& strText);
    int GetCount() const { return static_cast<int>(m_arrArgs.size()); }
    // Empty when the index is out of range.
    QString GetArgument(int nIndex) const;

private:
    QStringList m_arrArgs;
};

// The player's own switches among the arguments after the program path.
struct CCommandLineSwitches {
    bool bIPatchwell = false;     // "-iPatchwell" (any case): started by the auto-update program
    bool bRestartWhdump = false;  // "-restart_whdump": restart after a crash
    QString strDocument;          // the first argument that is not a switch: the document to open

    static CCommandLineSwitches FromArguments(const CmdLineParser& parser);
};

// The process's own command line as one text: the arguments joined by blanks, those holding a blank
// in double quotes (Linux hands the arguments over already split).
QString JoinCommandLine(const QStringList& arrArgs);
