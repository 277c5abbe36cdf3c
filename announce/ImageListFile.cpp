/*
 * Encoding builds the whole list in memory and decoding parses it from memory; the two file
 * functions add the disk access and logging. The layout is a 6-byte mark, one count byte, then for
 * each entry a scrambled path and a scrambled size text, each behind its own length byte, and a
 * 3-byte trailer. Writer and reader must change together, since nothing but position tells the
 * fields apart.
 */
#include "announce/ImageListFile.h"

#include <QFile>
#include <QStringDecoder>

#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/TextConvert.h"

namespace {

const char kMagic[] = "ZEMOIL";
const char kTrailer[] = "#PE";

// XORs each byte with the low byte of the length. The length stays the same, so a second call
// undoes the first: in a 10-byte string 0x43 becomes 0x49, and 0x49 ^ 0x0a is 0x43 again.
QByteArray Scramble(const QByteArray& bytes)
{
    QByteArray out = bytes;
    const char key = static_cast<char>(bytes.size() & 0xff);
    for (char& c : out)
        c = static_cast<char>(c ^ key);
    return out;
}

QString DecodeName(const QByteArray& bytes)
{
    // UTF-8 is tried first because it can be checked: ANSI text with accented letters seldom forms
    // valid UTF-8, while an ANSI conversion would turn UTF-8 names into garbage without complaint.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return AnsiToWide(bytes);
}

}  // namespace

QString ImageListErrorText(ImageListResult result)
{
    switch (result) {
    case ImageListResult::Ok: return QString();
    case ImageListResult::OpenError: return QStringLiteral("List file open error !");
    case ImageListResult::WrongMagic: return QStringLiteral("Wrong Zemo image list file !");
    case ImageListResult::TooMany: return QStringLiteral("Image list size exeeds maximum image list size !");
    case ImageListResult::BadFile: return QStringLiteral("Bad image list file !");
    case ImageListResult::PathTooLong: return QStringLiteral("A file path is too long for an image list !");
    }
    return QString();
}

ImageListResult EncodeImageList(const std::vector<ImageListEntry>& entries, QByteArray& bytes)
{
    // The output stays empty on failure, as the finished list is handed over only at the end.
    bytes.clear();
    if (entries.size() > static_cast<size_t>(kImageListMaxEntries))
        return ImageListResult::TooMany;
    QByteArray out(kMagic, 6);
    // The count has a single byte, so the size check above must come first.
    out.append(static_cast<char>(entries.size()));
    for (const ImageListEntry& e : entries) {
        const QByteArray name = e.strPath.toUtf8();
        // Whole thousands, rounded down: 153600 bytes become "153 KB" and 999 bytes "0 KB".
        const QByteArray size = QByteArray::number(static_cast<qint64>(e.nFileSize / 1000)) + " KB";
        // The limit counts UTF-8 bytes, not characters, so a path with accented letters reaches it
        // sooner. One path over the limit rejects the whole list.
        if (name.size() > kImageListMaxString || size.size() > kImageListMaxString) {
            PrintMessage("Image list: path too long to store: %s\n", qUtf8Printable(e.strPath));
            return ImageListResult::PathTooLong;
        }
        out.append(static_cast<char>(name.size()));
        out.append(Scramble(name));
        out.append(static_cast<char>(size.size()));
        out.append(Scramble(size));
    }
    out.append(kTrailer, 3);
    bytes = out;
    return ImageListResult::Ok;
}

ImageListResult DecodeImageList(const QByteArray& bytes, QStringList& arrPaths)
{
    if (bytes.size() < 6 || bytes.left(6) != QByteArray(kMagic, 6))
        return ImageListResult::WrongMagic;
    if (bytes.size() < 7)
        return ImageListResult::BadFile;
    // Without the unsigned cast a count byte of 200 could turn into -56 and pass the limit check.
    const int nCount = static_cast<unsigned char>(bytes[6]);
    if (nCount > kImageListMaxEntries)
        return ImageListResult::TooMany;
    qsizetype pos = 7;
    // One length byte (read in 0-127) and that many scrambled bytes.
    auto readString = [&](QByteArray& out) {
        if (pos >= bytes.size())
            return false;
        // The top bit is dropped, so a length byte of 0x85 reads as 5.
        const int nLength = static_cast<unsigned char>(bytes[pos]) & 0x7f;
        ++pos;
        // Checked here because mid() would quietly return a shorter string at the end of the data.
        if (bytes.size() - pos < nLength)
            return false;
        out = Scramble(bytes.mid(pos, nLength));
        pos += nLength;
        return true;
    };
    for (int i = 0; i < nCount; ++i) {
        QByteArray name, size;
        // The size text is read only to step past it to the next entry.
        if (!readString(name) || !readString(size))
            return ImageListResult::BadFile;
        // Paths are added as they are read, so after a later failure the caller's list still holds
        // the earlier ones.
        arrPaths.append(DecodeName(name));
    }
    // Too few bytes left means a cut-off file, while three different bytes count as the wrong kind
    // of file. Anything after the trailer is ignored.
    if (bytes.size() - pos < 3)
        return ImageListResult::BadFile;
    if (bytes.mid(pos, 3) != QByteArray(kTrailer, 3))
        return ImageListResult::WrongMagic;
    return ImageListResult::Ok;
}

ImageListResult WriteImageListFile(const QString& strPath, const std::vector<ImageListEntry>& entries)
{
    QByteArray bytes;
    const ImageListResult result = EncodeImageList(entries, bytes);
    // Encoding comes before any disk access, so a list that cannot be stored leaves an existing
    // file as it was.
    if (result != ImageListResult::Ok)
        return result;
    if (!WriteBufferToFile(NativePath(strPath), bytes)) {
        PrintMessage("Image list: cannot write %s\n", qUtf8Printable(strPath));
        return ImageListResult::OpenError;
    }
    return ImageListResult::Ok;
}

ImageListResult ReadImageListFile(const QString& strPath, QStringList& arrPaths)
{
    QFile file(NativePath(strPath));
    if (!file.open(QIODevice::ReadOnly)) {
        PrintMessage("Image list: cannot open %s\n", qUtf8Printable(strPath));
        return ImageListResult::OpenError;
    }
    // A real list is a few kilobytes: 127 entries of at most 2 x 128 bytes.
    const QByteArray bytes = file.read(64 * 1024);
    const ImageListResult result = DecodeImageList(bytes, arrPaths);
    if (result != ImageListResult::Ok)
        PrintMessage("Image list %s: %s\n", qUtf8Printable(strPath), qUtf8Printable(ImageListErrorText(result)));
    return result;
}
