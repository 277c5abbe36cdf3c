// Archive and manifest input under AddressSanitizer: damaged archives, random manifests and entry
// names must give a clean refusal, and nothing may land outside the target folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <random>

#include "upgrader/UpgradePayload.h"

namespace {

QByteArray MakeArchiveBytes(const QString& strPath)
{
    zipFile zf = zipOpen64(QFile::encodeName(strPath).constData(), APPEND_STATUS_CREATE);
    EXPECT_NE(zf, nullptr);
    const char* names[] = {"Lyriva/", "Lyriva/server.js", "Lyriva/data/songs.json", "KT420Mini", "Utility/fonts/a.ttf"};
    int i = 0;
    for (const char* name : names) {
        zip_fileinfo zi{};
        zi.external_fa = 0100644u << 16;
        const QByteArray data = QByteArray(name).repeated(40 + 13 * i++);
        EXPECT_EQ(zipOpenNewFileInZip4_64(zf, name, &zi, nullptr, 0, nullptr, 0, nullptr, i % 2 ? Z_DEFLATED : 0,
                                          i % 2 ? 6 : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                          (3u << 8) | 20, 0x800, 0),
                  ZIP_OK);
        if (name[std::strlen(name) - 1] != '/')
            zipWriteInFileInZip(zf, data.constData(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    QFile f(strPath);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(UpgradeInputAsan, DamagedArchivesAreRefusedInsideTheTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    const QByteArray good = MakeArchiveBytes(archive);
    ASSERT_GT(good.size(), 100);
    std::mt19937 rng(20261231);
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = good;
        const int nFlips = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < nFlips; ++k)
            bytes[static_cast<qsizetype>(rng() % static_cast<unsigned>(bytes.size()))] = static_cast<char>(rng());
        if (round % 7 == 0)
            bytes.truncate(static_cast<qsizetype>(rng() % static_cast<unsigned>(bytes.size())));
        {
            QFile f(archive);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        const QString target = dir.filePath(QStringLiteral("target"));
        CInstallTransaction t;
        QString err;
        if (t.StageArchive(archive, target, {}, err))
            t.Commit(err);
        else
            t.Rollback();
        // Only the archive and the target folder may exist beside each other.
        const QStringList top = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        ASSERT_EQ(top, (QStringList{QStringLiteral("a.zip"), QStringLiteral("target")})) << round;
        ASSERT_TRUE(
            QDir(target).entryList({QStringLiteral(".KT420MiniUpgrade-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
        QDir(target).removeRecursively();
    }
}

TEST(UpgradeInputAsan, RandomManifestsAndNames)
{
    std::mt19937 rng(7);
    const char alphabet[] = "0123456789abcdefABCDEF ./\\*:#\n\r\t\x01zip";
    for (int round = 0; round < 3000; ++round) {
        QByteArray text;
        const int n = static_cast<int>(rng() % 200);
        for (int i = 0; i < n; ++i)
            text += alphabet[rng() % (sizeof alphabet - 1)];
        if (round % 3 == 0)
            text.prepend(QByteArray(64, 'a') + "  ");
        QList<QPair<QString, QByteArray>> entries;
        QString err;
        if (ParsePayloadManifest(text, entries, err)) {
            for (const auto& e : entries) {
                EXPECT_EQ(e.second.size(), 32);
                EXPECT_FALSE(e.first.contains(u'/'));
            }
        }
        const QString safe = SafeArchiveEntryPath(QString::fromLatin1(text));
        if (!safe.isEmpty()) {
            EXPECT_FALSE(safe.startsWith(u'/'));
            EXPECT_FALSE(safe.split(u'/').contains(QStringLiteral("..")));
            EXPECT_FALSE(safe.contains(u'\\'));
        }
    }
}

}  // namespace
