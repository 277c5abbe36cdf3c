// Packs and signs a release (the build's release step runs it; see scripts/make-release.sh):
//   kt_make_release OUT --program=DIR [--personal=DIR] [--media=DIR] --sign-key=FILE [--sign-file=FILE]...
//   kt_make_release --new-key=FILE              (writes FILE, mode 0600, and FILE.pub; never overwrites)
//   kt_make_release --public-of=FILE OUT        (writes the public half of the key FILE to OUT)
// Each folder becomes its archive (program.zip, personal.zip, media.zip) with Unix modes; links are
// left out. The manifest of SHA-256 hashes is written beside them with its signature, and each
// --sign-file gets a detached "<file>.sig" (the upgrader and the self-update programs carry one).
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cstdio>
#include <sys/stat.h>

#include "upgrader/UpgradePayload.h"
#include "upgrader/UpgradeSignature.h"

namespace {

// Writes one file or folder as an entry of the open archive. A folder gets a header and no data;
// its name must already end in a slash.
bool AddEntry(zipFile zf, const QString& strName, const QFileInfo& fi)
{
    zip_fileinfo zi{};
    const QDateTime t = fi.lastModified();
    zi.tmz_date.tm_year = static_cast<uInt>(t.date().year());
    // The zip library counts months from 0 and QDate from 1, so January is stored as 0.
    zi.tmz_date.tm_mon = static_cast<uInt>(t.date().month() - 1);
    zi.tmz_date.tm_mday = static_cast<uInt>(t.date().day());
    zi.tmz_date.tm_hour = static_cast<uInt>(t.time().hour());
    zi.tmz_date.tm_min = static_cast<uInt>(t.time().minute());
    zi.tmz_date.tm_sec = static_cast<uInt>(t.time().second());
    const unsigned mode = fi.isDir() ? 040755 : (fi.isExecutable() ? 0100755 : 0100644);
    // The Unix mode sits in the upper 16 bits of the external attributes: 0100755 is 0x81ED,
    // stored as 0x81ED0000. Only the executable bit is taken from the source; other permissions
    // are normalised to 755 or 644.
    zi.external_fa = static_cast<uLong>(mode) << 16;
    const QByteArray name = strName.toUtf8();
    // The "made by" value (3 << 8) | 20 names Unix as the host, without which unpackers may ignore
    // the mode above. Flag 0x800 marks the name as UTF-8, and the final 1 allows entries beyond 4
    // GB.
    if (zipOpenNewFileInZip4_64(zf, name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, (3u << 8) | 20, 0x800,
                                1) != ZIP_OK)
        return false;
    bool ok = true;
    if (!fi.isDir()) {
        QFile f(fi.filePath());
        ok = f.open(QIODevice::ReadOnly);
        // Copies in 1 MiB pieces, so a large media file is never held in memory whole.
        while (ok && !f.atEnd()) {
            const QByteArray buf = f.read(1 << 20);
            ok = zipWriteInFileInZip(zf, buf.constData(), static_cast<unsigned>(buf.size())) == ZIP_OK;
        }
    }
    // The entry is closed before ok is looked at, so it is finished even after a failed read or
    // write.
    return zipCloseFileInZip(zf) == ZIP_OK && ok;
}

// Packs everything below the folder under names relative to it; the folder itself gets no entry.
bool ZipFolder(const QString& strFolder, const QString& strArchive)
{
    zipFile zf = zipOpen64(QFile::encodeName(strArchive).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    const QString absolute = QFileInfo(strFolder).absoluteFilePath();
    const QDir root(absolute);
    bool ok = true;
    // Hidden brings in dot files, and System lists broken links, so those are reported below as
    // well. Linked folders are not entered, because FollowSymlinks is not given.
    QDirIterator it(absolute, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList names;
    while (it.hasNext())
        names.append(it.next());
    // Directory order varies between file systems; sorting fixes the entry order and puts a folder
    // ahead of its contents, since "a" sorts before "a/b".
    names.sort();
    for (const QString& path : names) {
        const QFileInfo fi(path);
        const QString rel = root.relativeFilePath(path);
        // Must come before isDir and AddEntry, which look through a link at its target.
        if (fi.isSymLink()) {
            std::fprintf(stderr, "left out (a link): %s\n", qUtf8Printable(rel));
            continue;
        }
        // After the first failure the remaining entries are skipped. The trailing slash is what
        // marks a folder in a zip, so empty folders are kept too.
        ok = ok && AddEntry(zf, fi.isDir() ? rel + u'/' : rel, fi);
    }
    // Closing writes the central directory and releases the handle, so it runs even when an entry
    // failed.
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// Prints the reason and returns an empty array on failure; callers need only test for empty.
QByteArray ReadPrivateKey(const QString& strPath)
{
    QByteArray key;
    QString strError;
    if (!ReadKeyFile(strPath, kReleaseKeyBytes, key, strError))
        std::fprintf(stderr, "the release key: %s\n", qUtf8Printable(strError));
    return key;
}

bool WriteText(const QString& strPath, const QByteArray& text)
{
    QFile f(strPath);
    // The flush brings out errors still hidden by buffering, such as a full disk, before success
    // is reported.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size() && f.flush();
}

int PublicOf(const QString& strKey, const QString& strOut)
{
    // An unreadable key arrives as an empty array, which ReleasePublicKeyOf answers with another
    // empty one, so nothing is written to the output.
    const QByteArray pub = ReleasePublicKeyOf(ReadPrivateKey(strKey));
    if (pub.isEmpty() || !WriteText(strOut, pub.toBase64() + "\n"))
        return 1;
    return 0;
}

bool SignFile(const QString& strPath, const QByteArray& priv)
{
    QFile f(strPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray sig = SignReleaseMessage(f.readAll(), priv);
    // One base64 line with a newline, the form DecodeKeyText reads back. The signature covers the
    // file's exact bytes, so any later change, even stripping symbols, means signing again.
    return !sig.isEmpty() && WriteText(strPath + QStringLiteral(".sig"), sig.toBase64() + "\n");
}

int NewKey(const QString& strPath)
{
    QFile random(QStringLiteral("/dev/urandom"));
    if (!random.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray priv = random.read(kReleaseKeyBytes);
    const QByteArray pub = ReleasePublicKeyOf(priv);
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile out(strPath);
    // The size test comes first, so a short random read creates no file. NewOnly makes the open
    // fail when the file exists, which protects a key already in use, and the permissions apply
    // from creation, leaving no moment when others could read it.
    if (priv.size() != kReleaseKeyBytes ||
        !out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return 1;
    out.write(priv.toBase64() + "\n");
    if (!out.flush() || !WriteText(strPath + QStringLiteral(".pub"), pub.toBase64() + "\n"))
        return 1;
    std::printf("private key %s, public key %s.pub (install it as \"%s\" in the program folder)\n",
                qUtf8Printable(strPath), qUtf8Printable(strPath), kszReleaseKeyFile);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString out, keyFile, publicOf;
    QString folders[3];
    QStringList arrSignFiles;
    const QStringList args = app.arguments().mid(1);
    for (const QString& arg : args) {
        // Acts as soon as it is met, ignoring the arguments after it. The numbers given to mid are
        // prefix lengths: "--new-key=" has 10 characters, "--public-of=" has 12.
        if (arg.startsWith(QLatin1String("--new-key=")))
            return NewKey(arg.mid(10));
        if (arg.startsWith(QLatin1String("--public-of=")))
            publicOf = arg.mid(12);
        else if (arg.startsWith(QLatin1String("--program=")))
            folders[0] = arg.mid(10);
        else if (arg.startsWith(QLatin1String("--personal=")))
            folders[1] = arg.mid(11);
        else if (arg.startsWith(QLatin1String("--media=")))
            folders[2] = arg.mid(8);
        else if (arg.startsWith(QLatin1String("--sign-key=")))
            keyFile = arg.mid(11);
        else if (arg.startsWith(QLatin1String("--sign-file=")))
            arrSignFiles.append(arg.mid(12));
        else
            out = arg;
    }
    if (!publicOf.isEmpty() && !out.isEmpty())
        return PublicOf(publicOf, out);
    // Only the program folder is mandatory. "--public-of" without OUT also ends here; wrong usage
    // exits with 2, a failed run with 1.
    if (out.isEmpty() || folders[0].isEmpty() || keyFile.isEmpty()) {
        std::fprintf(stderr,
                     "usage: kt_make_release OUT --program=DIR [--personal=DIR] [--media=DIR] --sign-key=FILE "
                     "[--sign-file=FILE]...\n       kt_make_release --new-key=FILE\n"
                     "       kt_make_release --public-of=FILE OUT\n");
        return 2;
    }
    // An installation trusts nothing unsigned, so there is no release without the key.
    const QByteArray priv = ReadPrivateKey(keyFile);
    // Checked before the output folder is created, so an unusable key leaves nothing behind.
    if (priv.isEmpty())
        return 1;
    QDir().mkpath(out);
    // folders[i] is paired with numbers[i], so PayloadArchiveNumbers has to keep the order
    // program, personal, media.
    const QList<int> numbers = PayloadArchiveNumbers();
    QByteArray manifest;
    for (int i = 0; i < 3; ++i) {
        // A folder not given gets neither an archive nor a manifest line.
        if (folders[i].isEmpty())
            continue;
        const QString archive = QDir(out).filePath(PayloadArchiveName(numbers[i]));
        // Removed before the folder is checked, so a failed run cannot leave an earlier archive
        // under this name.
        QFile::remove(archive);
        if (!QFileInfo(folders[i]).isDir() || !ZipFolder(folders[i], archive)) {
            std::fprintf(stderr, "cannot pack %s\n", qUtf8Printable(folders[i]));
            return 1;
        }
        QFile f(archive);
        f.open(QIODevice::ReadOnly);
        QCryptographicHash sha(QCryptographicHash::Sha256);
        sha.addData(&f);
        // Each line is 64 hex digits, two spaces, the archive name without its folder, and a
        // newline.
        manifest += sha.result().toHex() + "  " + PayloadArchiveName(numbers[i]).toUtf8() + "\n";
    }
    if (!WriteText(QDir(out).filePath(QLatin1String(kszPayloadManifest)), manifest))
        return 1;
    // Signs the same bytes that were written above; WriteText opens without newline translation,
    // so the file on disk matches them.
    const QByteArray sig = SignReleaseMessage(manifest, priv);
    if (sig.isEmpty() || !WriteText(QDir(out).filePath(QLatin1String(kszManifestSignature)), sig.toBase64() + "\n"))
        return 1;
    for (const QString& strFile : arrSignFiles) {
        if (!SignFile(strFile, priv)) {
            std::fprintf(stderr, "cannot sign %s\n", qUtf8Printable(strFile));
            return 1;
        }
    }
    // Lets the builder compare this key with the one installed beside the programs.
    std::printf("signed with the key whose public half is %s\n", ReleasePublicKeyOf(priv).toBase64().constData());
    std::printf("%s", manifest.constData());
    return 0;
}
