#pragma once
// Small helpers the index builder's files share: fields of the records, the record files' byte
// layout, the files written side by side and the folders they go in.
#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

#include "library/songindex/SongIndex.h"
#include "platform/WinTypes.h"

namespace songindex {

using Row = CSongIndexRows::Row;

inline QString Field(const QStringList& f, int n)
{
    return n >= 0 && n < f.size() ? f[n] : QString();
}

inline bool IsChinese(const QString& code)
{
    return code == QLatin1String("chi") || code == QLatin1String("zhs") || code == QLatin1String("zht");
}

// A fixed field's text up to its NUL, without a copy.
template <size_t N>
QStringView FieldView(const CFieldText<N>& field)
{
    return field.View();
}

inline QStringView TextOf(const Row& row, CSongIndexRows::Text t)
{
    return CSongIndexRows::TextOf(row, t);
}

void PutU32(QByteArray& buf, int nOffset, DWORD v);
void PutDword(char* p, DWORD v);
// A fixed text field of a zero-filled record: at most width - 1 UTF-16 units, so it stays NUL-terminated.
void PutView(char* p, int nUnits, QStringView s);
// The decimal text of v at out[n]; the position after it.
qsizetype PutNumber(char16_t* out, qsizetype n, int v);
// The text after a leading "<...>" mark.
QStringView StripPrefixView(QStringView s);
// Files only this build reads back or copies: written in place, without the wait for the disk that an
// atomic write makes.
bool WriteScratchFile(const QString& strPath, const QByteArray& bytes);
// A songbook field: "|" and line breaks become blanks.
void AppendClean(QString& s, QStringView v);
// The lines as a list file in UTF-16LE: the byte order mark, then each line and CR LF.
QByteArray Utf16Lines(const QStringList& lines);

// Writes each file on a thread of its own, each with its own writer; whether each write succeeded.
struct FileWrite {
    QString strPath;
    const QByteArray* pBytes;
    bool (*fnWrite)(const QString&, const QByteArray&);
};
std::vector<char> WriteTogether(const std::vector<FileWrite>& files);

// The record files' header: the magic and the time of the build.
QByteArray QtrakHeader();
// The record files' language code: empty is "eng", "zho" is "chi", "fre" is "fra".
QStringView RecordLanguageView(const Row& row);

// The file in the folder whose name matches without regard to case (program files have one spelling,
// but a folder copied from elsewhere may not).
QString FindNoCase(const QString& strFolder, const QString& strName);
void RemoveNoCase(const QString& strFolder, const QString& strName);
// Empties a folder, keeping the folder.
void ClearFolder(const QString& strFolder);

// One number for what the written files take from the records (see HashRecord); Mix spreads a
// record's hash before the hashes are summed by position.
std::uint64_t Mix(std::uint64_t h);
struct RecordHash {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    void Add(std::uint64_t v) { h = (h ^ v) * 0x100000001b3ULL; }
    template <size_t N>
    void Add(const CFieldText<N>& field)
    {
        Add(field.View());
    }
    void Add(QStringView field)
    {
        for (const QChar c : field)
            Add(std::uint64_t{c.unicode()});
        Add(0x10000);
    }
};

std::uint64_t HashRecord(const Row& row);
// Size and modification time of each file, so that a file changed or removed since it was written
// is noticed.
QString FilesSignature(const QStringList& paths);

}  // namespace songindex
