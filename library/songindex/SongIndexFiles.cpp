// The index builder's outputs beside the index itself: the record files the song-number companion
// reads, the web songbook list and the zip of the work folder.
#include "library/songindex/SongIndex.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "lists/ItemLine.h"
#include "library/songindex/SongIndexParts.h"
#include "lists/SongListParts.h"
#include "shell/Algorithms.h"
#include "shell/CommandRunner.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/StdioFileEx.h"

using namespace songindex;

// For callers that want only the files on disk; the bytes are built in a local and dropped on
// return.
BOOL CSongIndexBuilder::WriteQtrakInfoFiles(const std::vector<_ITEMINFO>& items, const QString& strPath) const
{
    QtrakInfoFiles files;
    return WriteQtrakInfoFiles(items, strPath, files);
}

// Copies the list into rows first, so every overload ends in the row version below and gives the
// same bytes for the same records.
BOOL CSongIndexBuilder::WriteQtrakInfoFiles(const std::vector<_ITEMINFO>& items, const QString& strPath,
                                            QtrakInfoFiles& files) const
{
    return WriteQtrakInfoFiles(CSongIndexRows::Take(items), strPath, files);
}

BOOL CSongIndexBuilder::WriteQtrakInfoFiles(const CSongIndexRows& items, const QString& strPath,
                                            QtrakInfoFiles& files) const
{
    // An empty list returns here before any path is touched, so record files already on disk stay
    // as they are.
    if (!FillQtrakInfoFiles(items, files))
        return FALSE;
    // Cuts exactly four characters, so the path must end in a dot and a three-letter extension:
    // "x/song.dat" gives "x/song", and from it "x/song2.dat" and "x/song.idx".
    const QString base = strPath.left(strPath.size() - 4);
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    const std::vector<char> ok = WriteTogether(
        {{strPath, &files.dat, WriteScratchFile}, {base + QStringLiteral("2.dat"), &files.dat2, WriteScratchFile}});
    // The index is written only after the first file has succeeded, since its entries are matched
    // to that file's records by position.
    if (!ok[0])
        return FALSE;
    WriteScratchFile(base + QStringLiteral(".idx"), files.idx);
    return TRUE;
}

bool CSongIndexBuilder::FillQtrakInfoFiles(const CSongIndexRows& items, QtrakInfoFiles& files) const
{
    if (items.empty())
        return false;
    // Every record has its place known beforehand, so the parts fill one zeroed buffer per file side
    // by side, straight from the records' fields.
    std::vector<int> slot(items.size());
    int nRecords = 0;
    // Gives each record that carries either flag the next free place, and -1 to the rest. With
    // flags shown, none, shown the slots are 0, -1, 1 and nRecords is 2. Numbering has to finish
    // before the parallel fill, because a part cannot know how many records the parts before it
    // keep.
    for (size_t i = 0; i < items.size(); ++i)
        slot[i] = (items[i].dwFlags & (ITEM_SHOWN | ITEM_FILTERED_OUT)) ? nRecords++ : -1;
    const QByteArray header = QtrakHeader();
    // Two kept records give 8 + 2 * 196 = 400 bytes here, 8 + 2 * 8 = 24 for the index and 8 + 2 *
    // 396 = 800 for the second file. When no record is kept, each file is just its 8-byte header
    // and the method still returns true.
    files.dat = QByteArray(8 + qsizetype{nRecords} * kQtrakRecord, '\0');
    files.idx = QByteArray(8 + qsizetype{nRecords} * 8, '\0');
    files.dat2 = QByteArray(8 + qsizetype{nRecords} * kQtrak2Record, '\0');
    for (QByteArray* f : {&files.dat, &files.idx, &files.dat2})
        std::memcpy(f->data(), header.constData(), 8);
    // The write pointers are taken once, before the parts start, because the non-const data() of a
    // QByteArray may detach; the parts then share plain addresses.
    char* const pDat = files.dat.data() + 8;
    char* const pIdx = files.idx.data() + 8;
    char* const pDat2 = files.dat2.data() + 8;
    // Each part writes only at the slots of its own rows, and no two rows share a slot, so no lock
    // is needed. The info buffer is local to the part for the same reason.
    songlist::ForEachPart(items.size(), 8192, [&](size_t b, size_t e, int) {
        char16_t info[128];
        for (size_t i = b; i < e; ++i) {
            if (slot[i] < 0)
                continue;
            const Row& item = items[i];
            const DWORD dwNumber = static_cast<DWORD>(item.nIndexNumber);
            const QStringView lang = RecordLanguageView(item).left(3);
            const QStringView title = TextOf(item, CSongIndexRows::TITLE),
                              artist = TextOf(item, CSongIndexRows::ARTIST);
            const QStringView album = TextOf(item, CSongIndexRows::ALBUM).left(24);

            char* r = pDat + qsizetype{slot[i]} * kQtrakRecord;
            PutDword(r, dwNumber);
            // Field widths count UTF-16 units of two bytes: 48 units from offset 4 end at 100,
            // where the artist starts, and the album's 24 units from 148 end at 196, the record
            // size. The prefix goes before the cut so that it uses up none of the 48 units, and
            // trimming comes last so that a cut just after a space leaves no trailing blank.
            PutView(r + 4, 48, StripPrefixView(title).left(48).trimmed());
            PutView(r + 100, 24, StripPrefixView(artist).left(24).trimmed());
            PutView(r + 148, 24, album);

            // The index entry sits at the same slot number as its record, which is what ties the
            // two together. The language was cut to three units, one less than the field holds.
            PutView(pIdx + qsizetype{slot[i]} * 8, 4, lang);

            char* r2 = pDat2 + qsizetype{slot[i]} * kQtrak2Record;
            PutDword(r2, dwNumber);
            // Unlike the first file, this one keeps the angle-bracket prefix: "<12>Song" is stored
            // whole here and as "Song" there.
            PutView(r2 + 4, 48, title.left(48).trimmed());
            PutView(r2 + 100, 24, artist.left(24).trimmed());
            PutView(r2 + 148, 24, album);
            PutView(r2 + 196, 24, album);
            PutView(r2 + 244, 24, TextOf(item, CSongIndexRows::MEMO).left(24));
            // "track-genre-year"
            qsizetype n = PutNumber(info, 0, item.nTrack);
            // Here n is the count of units used so far. Track 3, genre "Pop" and year 1999 move it
            // through 1, 2, 5, 6 and 10 for "3-Pop-1999"; an empty genre leaves both dashes,
            // "3--1999".
            info[n++] = u'-';
            const QStringView genre = TextOf(item, CSongIndexRows::GENRE);
            // An empty view may hold a null pointer, which memcpy must not be given even for zero
            // bytes. The length is doubled because it counts UTF-16 units.
            if (!genre.isEmpty())
                std::memcpy(info + n, genre.utf16(), static_cast<size_t>(genre.size()) * 2);
            n += genre.size();
            info[n++] = u'-';
            n = PutNumber(info, n, item.nYear);
            PutView(r2 + 292, 48, QStringView(info, n));
            PutView(r2 + 388, 4, lang);
        }
    });
    return true;
}

QString CSongIndexBuilder::WebSongbookPath(const QString& strTitle) const
{
    // Only the last path part names the file, so a title that is a whole path can never point the
    // write at the list file itself or outside the data folder.
    QString name = strTitle;
    // Takes whichever separator comes last, so "D:\lists/Master.txt" gives "Master.txt". With
    // neither present both searches return -1 and the title is used whole.
    const qsizetype n = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
    if (n >= 0)
        name = name.mid(n + 1);
    MakeValidFileName(name);
    // Tested after MakeValidFileName has changed the name in place, so the check sees the name
    // that would really be used.
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return WorkPath(QStringLiteral("Lyriva/data")) + u'/' + name;
}

bool CSongIndexBuilder::WriteWebSongbookList(const QStringList& arrLines, const QString& strTitle) const
{
    const QString path = WebSongbookPath(strTitle);
    if (path.isEmpty())
        return false;
    QDir().mkpath(WorkPath(QStringLiteral("Lyriva/data")));
    std::vector<QByteArray> parts(8);
    // Parts are cut between lines, so each converts to UTF-8 on its own, and joining them by part
    // number keeps the list order. Every line ends in CR LF, the last one too.
    const int nParts = songlist::ForEachPart(static_cast<size_t>(arrLines.size()), 8192,
                                             [&](size_t b, size_t e, int nPart) {
                                                 QString text;
                                                 for (size_t i = b; i < e; ++i) {
                                                     text += arrLines[static_cast<qsizetype>(i)];
                                                     text += u"\r\n";
                                                 }
                                                 parts[static_cast<size_t>(nPart)] = text.toUtf8();
                                             });
    // The byte order mark goes in once, ahead of the first part; an empty list gives a file
    // holding nothing else.
    QByteArray bytes("\xEF\xBB\xBF");
    for (int p = 0; p < nParts; ++p)
        bytes += parts[static_cast<size_t>(p)];
    if (!WriteBufferToFile(path, bytes)) {
        PrintMessage("WriteWebSongbookList: cannot write %s\n", qUtf8Printable(path));
        return false;
    }
    return true;
}

void CSongIndexBuilder::RunWebSongbookStep(const QString& strListFile)
{
    const QString index = WorkPath(QStringLiteral("index"));
    const QString temp = index + QStringLiteral("/temp");
    CCrc32Dynamic crc;
    crc.Init();
    DWORD dwCrc = 0;
    crc.FileCrc32(index + QStringLiteral("/qtrakplaylist.txt"), dwCrc);
    // The name carries the checksum of the playlist text and the line count, so a change in either
    // asks for a new build: checksum 0x1a2b with 500 lines looks for "lang_1a2b_500.txt".
    const QString table = QString::asprintf("lang_%x_%d.txt", dwCrc, static_cast<int>(m_arrIndexLines.size()));
    const bool bTable = !FindNoCase(temp, table).isEmpty();
    const bool bZip = !FindNoCase(index, QStringLiteral("sortable.zip")).isEmpty();
    if (bTable && bZip)
        return;
    QElapsedTimer timer;
    timer.start();
    // The zip goes first and comes back last, so a build broken off in between leaves no zip and
    // the next call starts over instead of returning early.
    RemoveNoCase(index, QStringLiteral("sortable.zip"));
    QDir().mkpath(temp);
    // ZipTempFolder packs whatever files lie in this folder, so leftovers of an earlier build
    // would end up in the new archive.
    ClearFolder(temp);
    QFile::remove(index + QStringLiteral("/convert_utf8.txt"));
    QFile::remove(index + QStringLiteral("/sortable_utf8.txt"));
    // Works on m_arrIndexLines itself, not on a copy, and must run before the lines are split by
    // language.
    AddSongReadings(m_arrIndexLines);
    SplitLanguages(m_arrIndexLines, dwCrc);
    const QString zip = index + QStringLiteral("/sortable.zip");
    ZipTempFolder(zip);
    const qint64 ms = timer.elapsed();
    DWORD dwZipCrc = 0;
    crc.FileCrc32(zip, dwZipCrc);
    const QDateTime now = QDateTime::currentDateTime();
    // Each rebuild appends one line; a skipped one adds none. The time covers the zipping too,
    // with milliseconds padded to three digits, so 12045 ms reads "12.045".
    const QString line = QString::asprintf("%04u/%02u/%02u %02u:%02u:%02u-%03u\t", now.date().year(),
                                           now.date().month(), now.date().day(), now.time().hour(), now.time().minute(),
                                           now.time().second(), now.time().msec()) +
                         QString::asprintf("language_%x_%d.txt", dwCrc, static_cast<int>(m_arrIndexLines.size())) +
                         QString::asprintf("\tbuild %d.%03d Secounds", static_cast<int>(ms / 1000),
                                           static_cast<int>(ms % 1000)) +
                         QString::asprintf("\tsortable.zip %x\r\n", dwZipCrc);
    QFile log(index + QStringLiteral("/build.txt"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(line.toLatin1());
    Q_UNUSED(strListFile);
}

bool CSongIndexBuilder::ZipTempFolder(const QString& strZip) const
{
    const QString temp = WorkPath(QStringLiteral("index/temp"));
    zipFile zf = zipOpen64(QFile::encodeName(strZip).constData(), APPEND_STATUS_CREATE);
    if (!zf) {
        PrintMessage("BuildSongIndex: cannot create %s\n", qUtf8Printable(strZip));
        return false;
    }
    bool bOk = true;
    // Takes plain files only, without subfolders, in name order, so the entries have a stable
    // order.
    const QStringList names = QDir(temp).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QByteArray data = ReadFileToBuffer(temp + u'/' + name);
        zip_fileinfo info{};
        // Entries are stamped with the time of packing, not the file's own, so the zip checksum in
        // build.txt can differ between two builds of the same lines.
        const QDateTime t = QDateTime::currentDateTime();
        info.tmz_date.tm_year = static_cast<uInt>(t.date().year());
        // minizip counts months from 0 while QDate counts from 1, hence the subtraction below.
        info.tmz_date.tm_mon = static_cast<uInt>(t.date().month() - 1);
        info.tmz_date.tm_mday = static_cast<uInt>(t.date().day());
        info.tmz_date.tm_hour = static_cast<uInt>(t.time().hour());
        info.tmz_date.tm_min = static_cast<uInt>(t.time().minute());
        info.tmz_date.tm_sec = static_cast<uInt>(t.time().second());
        // The three calls run in order and stop at the first failure. A failed entry only clears
        // bOk; the loop goes on with the next file.
        if (zipOpenNewFileInZip64(zf, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, data.size() >= 0xFFFFFFFFLL) != ZIP_OK ||
            zipWriteInFileInZip(zf, data.constData(), static_cast<unsigned>(data.size())) != ZIP_OK ||
            zipCloseFileInZip(zf) != ZIP_OK)
            bOk = false;
    }
    // Reached after failed entries as well, since closing writes the archive's directory and
    // releases the handle.
    if (zipClose(zf, nullptr) != ZIP_OK)
        bOk = false;
    if (!bOk)
        PrintMessage("BuildSongIndex: writing %s failed\n", qUtf8Printable(strZip));
    return bOk;
}
