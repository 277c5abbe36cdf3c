#pragma once
// The binary image list ("ZEMOIL", the ".zml" files of the advert and picture lists): the media paths
// of a list and a size text each, every string stored as a length byte and its bytes XORed with that
// length, between the magic "ZEMOIL" + a count byte and the trailer "#PE".
//
// Lengths and the count are read in 0-127, so the writer refuses what the reader could not read
// back. Names are written in UTF-8, the one lossless 8-bit form here; lists from other systems are
// read as UTF-8 when they decode as such and otherwise in the ANSI code page.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

constexpr int kImageListMaxEntries = 127;
constexpr int kImageListMaxString = 127;

enum class ImageListResult { Ok, OpenError, WrongMagic, TooMany, BadFile, PathTooLong };

// The message-box text of a failure ("Image List" caption); empty for Ok.
QString ImageListErrorText(ImageListResult result);
inline constexpr char16_t kImageListCaption[] = u"Image List";

struct ImageListEntry {
    QString strPath;
    qint64 nFileSize = 0;  // bytes; stored as "%d KB" of size / 1000
};

// The file's bytes; Ok, TooMany or PathTooLong (then the bytes are empty).
ImageListResult EncodeImageList(const std::vector<ImageListEntry>& entries, QByteArray& bytes);
// The paths of the entries; on a fault the paths read before it stay in the output.
ImageListResult DecodeImageList(const QByteArray& bytes, QStringList& arrPaths);

// Whole files; the write replaces the file atomically and writes nothing on a refusal.
ImageListResult WriteImageListFile(const QString& strPath, const std::vector<ImageListEntry>& entries);
ImageListResult ReadImageListFile(const QString& strPath, QStringList& arrPaths);
