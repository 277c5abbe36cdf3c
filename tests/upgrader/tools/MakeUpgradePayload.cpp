// Builds an upgrader payload folder from up to three folders, for trying the upgrader by hand or
// making a release:
//   kt_make_upgrade_payload OUT --program=DIR [--personal=DIR] [--media=DIR] [--sign-key=FILE]
//   kt_make_upgrade_payload --new-key=FILE     (writes FILE, mode 0600, and FILE.pub)
// Each folder becomes its archive (program.zip, personal.zip, media.zip) with Unix modes; links are
// left out. The manifest of SHA-256 hashes is written beside them and, with a key, its signature.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <nettle/eddsa.h>
#include <zip.h>

#include <cstdio>
#include <sys/stat.h>

#include "upgrader/UpgradePayload.h"
#include "upgrader/UpgradeSignature.h"

namespace {

// Writes one file or folder as an entry of the open archive. A folder entry carries only its
// header; its name already ends in a slash when ZipFolder passes it. The time and the mode must be
// in zi before the entry is opened, because the header is written at that point.
bool AddEntry(zipFile zf, const QString& strName, const QFileInfo& fi)
{
    zip_fileinfo zi{};
    const QDateTime t = fi.lastModified();
    zi.tmz_date.tm_year = static_cast<uInt>(t.date().year());
    // minizip counts months from 0 while QDate counts from 1, so March goes in as 2. The year goes
    // in whole, and SetFileTime in the upgrader takes 1900 off again.
    zi.tmz_date.tm_mon = static_cast<uInt>(t.date().month() - 1);
    zi.tmz_date.tm_mday = static_cast<uInt>(t.date().day());
    zi.tmz_date.tm_hour = static_cast<uInt>(t.time().hour());
    zi.tmz_date.tm_min = static_cast<uInt>(t.time().minute());
    zi.tmz_date.tm_sec = static_cast<uInt>(t.time().second());
    const unsigned mode = fi.isDir() ? 040755 : (fi.isExecutable() ? 0100755 : 0100644);
    // The Unix mode belongs in the upper 16 bits: 0100755 is 0x81ED and is stored as 0x81ED0000.
    // UnixMode in the upgrader shifts it back.
    zi.external_fa = static_cast<uLong>(mode) << 16;
    const QByteArray name = strName.toUtf8();
    // The version-made-by value (3u << 8) | 20 is 788, whose high byte 3 says Unix; without it the
    // reader ignores the mode. Flag 0x800 marks the name as UTF-8, and the final 1 asks for ZIP64
    // sizes, so an entry may pass 4 GB.
    if (zipOpenNewFileInZip4_64(zf, name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, (3u << 8) | 20, 0x800,
                                1) != ZIP_OK)
        return false;
    bool ok = true;
    if (!fi.isDir()) {
        QFile f(fi.filePath());
        ok = f.open(QIODevice::ReadOnly);
        // Data goes over in pieces of at most 1 MiB, so a large media file is never wholly in
        // memory. An empty file skips the loop and is still a valid entry.
        while (ok && !f.atEnd()) {
            const QByteArray buf = f.read(1 << 20);
            ok = zipWriteInFileInZip(zf, buf.constData(), static_cast<unsigned>(buf.size())) == ZIP_OK;
        }
    }
    // The close comes first in the condition, so the entry is closed even when reading or writing
    // has failed.
    return zipCloseFileInZip(zf) == ZIP_OK && ok;
}

// Packs the whole tree below strFolder, hidden files included, with names relative to that folder.
// A failed entry stops further packing, but the archive is still closed and the answer is false.
bool ZipFolder(const QString& strFolder, const QString& strArchive)
{
    zipFile zf = zipOpen64(QFile::encodeName(strArchive).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    const QString absolute = QFileInfo(strFolder).absoluteFilePath();
    const QDir root(absolute);
    bool ok = true;
    QDirIterator it(absolute, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList names;
    while (it.hasNext())
        names.append(it.next());
    // The iterator promises no order. Sorting gives the same order for the same tree and puts a
    // folder before its contents, as "a" sorts before "a/b".
    names.sort();
    for (const QString& path : names) {
        const QFileInfo fi(path);
        const QString rel = root.relativeFilePath(path);
        if (fi.isSymLink()) {
            std::fprintf(stderr, "left out (a link): %s\n", qUtf8Printable(rel));
            continue;
        }
        // The slash at the end is what marks a folder: StageArchive decides between folder and
        // file by it alone.
        ok = ok && AddEntry(zf, fi.isDir() ? rel + u'/' : rel, fi);
    }
    // zipClose writes the archive's central directory and frees the handle, so it has to run after
    // a failure too.
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// Reads at most 4096 bytes of key text. A file that cannot be opened gives an empty array, which
// main reports as an unreadable key.
QByteArray ReadKey(const QString& strPath, int nBytes)
{
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? DecodeKeyText(f.read(4096), nBytes) : QByteArray();
}

// Makes a key pair: the private half is random bytes, the public half is computed from it, and
// both are stored as one line of Base64.
int NewKey(const QString& strPath)
{
    QFile random(QStringLiteral("/dev/urandom"));
    if (!random.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray priv = random.read(kReleaseKeyBytes);
    QByteArray pub(kReleaseKeyBytes, '\0');
    ed25519_sha512_public_key(reinterpret_cast<uint8_t*>(pub.data()), reinterpret_cast<const uint8_t*>(priv.constData()));
    QFile out(strPath);
    // The length is tested first, so a short random read creates no file. NewOnly makes the open
    // fail when the file exists, so an earlier private key is not overwritten, and the permissions
    // apply from the moment of creation.
    if (priv.size() != kReleaseKeyBytes || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return 1;
    out.write(priv.toBase64() + "\n");
    QFile pubOut(strPath + QStringLiteral(".pub"));
    if (!pubOut.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    pubOut.write(pub.toBase64() + "\n");
    std::printf("private key %s, public key %s.pub (install it as \"%s\" in the program folder)\n",
                qUtf8Printable(strPath), qUtf8Printable(strPath), kszReleaseKeyFile);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString out, keyFile;
    QString folders[3];
    // The numbers given to mid() are the lengths of the option names, such as 10 for "--program=".
    // A new-key request returns at once and ignores the rest; an argument that matches no option
    // becomes OUT, the last one winning.
    for (const QString& arg : app.arguments().mid(1)) {
        if (arg.startsWith(QLatin1String("--new-key=")))
            return NewKey(arg.mid(10));
        if (arg.startsWith(QLatin1String("--program=")))
            folders[0] = arg.mid(10);
        else if (arg.startsWith(QLatin1String("--personal=")))
            folders[1] = arg.mid(11);
        else if (arg.startsWith(QLatin1String("--media=")))
            folders[2] = arg.mid(8);
        else if (arg.startsWith(QLatin1String("--sign-key=")))
            keyFile = arg.mid(11);
        else
            out = arg;
    }
    if (out.isEmpty() || folders[0].isEmpty()) {
        std::fprintf(stderr, "usage: kt_make_upgrade_payload OUT --program=DIR [--personal=DIR] [--media=DIR] "
                             "[--sign-key=FILE]\n       kt_make_upgrade_payload --new-key=FILE\n");
        return 2;
    }
    QDir().mkpath(out);
    // folders[] and this list are paired by index, so both must keep the order program, personal,
    // media.
    const QList<int> numbers = PayloadArchiveNumbers();
    QByteArray manifest;
    for (int i = 0; i < 3; ++i) {
        if (folders[i].isEmpty())
            continue;
        const QString archive = QDir(out).filePath(PayloadArchiveName(numbers[i]));
        QFile::remove(archive);
        if (!QFileInfo(folders[i]).isDir() || !ZipFolder(folders[i], archive)) {
            std::fprintf(stderr, "cannot pack %s\n", qUtf8Printable(folders[i]));
            return 1;
        }
        QFile f(archive);
        f.open(QIODevice::ReadOnly);
        QCryptographicHash sha(QCryptographicHash::Sha256);
        sha.addData(&f);
        // The line has the form sha256sum prints: 64 hex digits, two blanks, the name.
        // ParsePayloadManifest reads it back.
        manifest += sha.result().toHex() + "  " + PayloadArchiveName(numbers[i]).toUtf8() + "\n";
    }
    QFile m(QDir(out).filePath(QLatin1String(kszPayloadManifest)));
    if (!m.open(QIODevice::WriteOnly | QIODevice::Truncate) || m.write(manifest) != manifest.size())
        return 1;
    m.close();
    if (!keyFile.isEmpty()) {
        const QByteArray priv = ReadKey(keyFile, kReleaseKeyBytes);
        if (priv.isEmpty()) {
            std::fprintf(stderr, "unreadable key %s\n", qUtf8Printable(keyFile));
            return 1;
        }
        // Signing needs both halves, so the public one is computed again from the private key. The
        // signature covers the exact bytes of the manifest, so changing even a line ending
        // afterwards makes it invalid.
        QByteArray pub(kReleaseKeyBytes, '\0'), sig(kReleaseSignatureBytes, '\0');
        ed25519_sha512_public_key(reinterpret_cast<uint8_t*>(pub.data()), reinterpret_cast<const uint8_t*>(priv.constData()));
        ed25519_sha512_sign(reinterpret_cast<const uint8_t*>(pub.constData()), reinterpret_cast<const uint8_t*>(priv.constData()),
                            static_cast<size_t>(manifest.size()), reinterpret_cast<const uint8_t*>(manifest.constData()),
                            reinterpret_cast<uint8_t*>(sig.data()));
        QFile s(QDir(out).filePath(QLatin1String(kszManifestSignature)));
        if (!s.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        s.write(sig.toBase64() + "\n");
        std::printf("signed with the key whose public half is %s\n", pub.toBase64().constData());
    }
    std::printf("%s", manifest.constData());
    return 0;
}
