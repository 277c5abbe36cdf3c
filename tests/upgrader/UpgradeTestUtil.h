#pragma once
// Fixtures of the upgrader tests: ZIP archives written with minizip, a payload folder with its
// manifest, a fake installation under the test's data root, and a UI that records what it is shown.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <zip.h>

#include <sys/stat.h>

#include "common/TestUtil.h"
#include "upgrader/UpgradeRun.h"
#include "upgrader/UpgradeSignature.h"

namespace upgradetest {

struct ZipEntry {
    QString strName;
    QByteArray data;
    unsigned nUnixMode = 0;  // 0: made without Unix attributes
    int nMethod = Z_DEFLATED;
};

inline ZipEntry File(const QString& name, const QByteArray& data, unsigned mode = 0100644)
{
    return {name, data, mode, Z_DEFLATED};
}
inline ZipEntry Folder(const QString& name)
{
    return {name, QByteArray(), 040755, Z_DEFLATED};
}
inline ZipEntry Link(const QString& name, const QByteArray& target)
{
    return {name, target, 0120777, 0};
}

inline bool MakeZip(const QString& strPath, const QList<ZipEntry>& entries)
{
    zipFile zf = zipOpen64(QFile::encodeName(strPath).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    for (const ZipEntry& e : entries) {
        zip_fileinfo zi{};
        zi.tmz_date.tm_year = 2026;
        zi.tmz_date.tm_mon = 0;
        zi.tmz_date.tm_mday = 15;
        zi.tmz_date.tm_hour = 12;
        zi.external_fa = static_cast<uLong>(e.nUnixMode) << 16;
        const uLong versionMadeBy = e.nUnixMode ? (3u << 8) | 20 : 20;
        const QByteArray name = e.strName.toUtf8();
        ok = ok && zipOpenNewFileInZip4_64(zf, name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, e.nMethod,
                                           e.nMethod ? Z_DEFAULT_COMPRESSION : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                           Z_DEFAULT_STRATEGY, nullptr, 0, versionMadeBy, 0x800, 0) == ZIP_OK;
        if (ok && !e.data.isEmpty())
            ok = zipWriteInFileInZip(zf, e.data.constData(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
        ok = zipCloseFileInZip(zf) == ZIP_OK && ok;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

inline QByteArray Sha256Hex(const QString& strPath)
{
    return QCryptographicHash::hash(kttest::ReadAll(strPath), QCryptographicHash::Sha256).toHex();
}

// The maker's key of the fake installations (a fixed seed: tests need no randomness).
inline QByteArray TestReleaseKey()
{
    return QByteArray(kReleaseKeyBytes, '\x5c');
}
inline QByteArray OtherReleaseKey()
{
    return QByteArray(kReleaseKeyBytes, '\x6d');
}
inline QByteArray PublicKeyText(const QByteArray& priv)
{
    return ReleasePublicKeyOf(priv).toBase64() + "\n";
}

// Writes the manifest of the archives present in the folder, signed with the key (none: unsigned).
inline void WriteManifest(const QString& strFolder, const QByteArray& priv = TestReleaseKey())
{
    QByteArray text = "# KT420Mini release\n";
    for (int n : PayloadArchiveNumbers()) {
        const QString path = QDir(strFolder).filePath(PayloadArchiveName(n));
        if (QFileInfo::exists(path))
            text += Sha256Hex(path) + "  " + PayloadArchiveName(n).toUtf8() + "\n";
    }
    ASSERT_TRUE(kttest::WriteAll(QDir(strFolder).filePath(QString::fromLatin1(kszPayloadManifest)), text));
    const QString sig = QDir(strFolder).filePath(QString::fromLatin1(kszManifestSignature));
    QFile::remove(sig);
    if (!priv.isEmpty()) {
        ASSERT_TRUE(kttest::WriteAll(sig, SignReleaseMessage(text, priv).toBase64() + "\n"));
    }
}

inline QByteArray FakePlayerBytes()
{
    return kttest::ReadAll(QStringLiteral(KT_FAKE_PLAYER));
}

inline bool WriteFileAt(const QString& strPath, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    return kttest::WriteAll(strPath, data);
}

inline QStringList Leftovers(const QString& strFolder)
{
    return QDir(strFolder).entryList({QStringLiteral(".KT420MiniUpgrade-*")}, QDir::AllEntries | QDir::Hidden);
}

// What the run showed.
class CRecordingUi : public IUpgradeUi {
public:
    int nAnswer = 1;
    int nStatusMax = -1;
    int nStatusPos = -1;
    int nTotalPos = -1;
    QList<int> arrTotals;
    QStringList arrStatusTexts;
    QStringList arrTotalTexts;
    QStringList arrInfos;
    QStringList arrQuestions;
    QStringList arrCaptions;
    QStringList arrErrors;

    void SetStatusRange(int nMax) override { nStatusMax = nMax; }
    void SetStatusPos(int nPos) override { nStatusPos = nPos; }
    void SetTotalPos(int nPos) override
    {
        nTotalPos = nPos;
        arrTotals.append(nPos);
    }
    void SetStatusText(const QString& s) override { arrStatusTexts.append(s); }
    void SetTotalText(const QString& s) override { arrTotalTexts.append(s); }
    void ShowInformation(const QString& s, const QString&) override { arrInfos.append(s); }
    bool AskYesNo(const QString& s, const QString& caption) override
    {
        arrQuestions.append(s);
        arrCaptions.append(caption);
        return nAnswer == 1;
    }
    void ShowError(const QString& s) override { arrErrors.append(s); }
};

// A fake installation: the three folders and the payload folder under one fresh test folder.
class UpgradeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strRoot = QFileInfo(kttest::MakeTempFolder(
                                  QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                        .canonicalFilePath();
        m_options.folders.strProgram = m_strRoot + QStringLiteral("/prog");
        m_options.folders.strPersonal = m_strRoot + QStringLiteral("/docs");
        m_options.folders.strMedia = m_strRoot + QStringLiteral("/media");
        m_options.strPayloadFolder = m_strRoot + QStringLiteral("/payload");
        m_options.msCloseTimeout = 3000;
        m_options.nScriptedAnswer = 1;
        QDir().mkpath(m_options.folders.strProgram);
        QDir().mkpath(m_options.strPayloadFolder);
        ASSERT_TRUE(kttest::WriteAll(Prog(QString::fromLatin1(kszReleaseKeyFile)), PublicKeyText(TestReleaseKey())));
    }
    void TearDown() override
    {
        for (QProcess* p : m_arrProcesses) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            delete p;
        }
        m_arrProcesses.clear();
    }

    QString Prog(const QString& s) const { return QDir(m_options.folders.strProgram).filePath(s); }
    QString Docs(const QString& s) const { return QDir(m_options.folders.strPersonal).filePath(s); }
    QString Media(const QString& s) const { return QDir(m_options.folders.strMedia).filePath(s); }
    QString Payload(int n) const { return QDir(m_options.strPayloadFolder).filePath(PayloadArchiveName(n)); }

    void InstallOldPlayer(const QByteArray& version)
    {
        ASSERT_TRUE(WriteFileAt(Prog(QStringLiteral("KT420Mini")), FakePlayerBytes()));
        QFile::setPermissions(Prog(QStringLiteral("KT420Mini")),
                              QFile::permissions(Prog(QStringLiteral("KT420Mini"))) | QFileDevice::ExeOwner);
        ASSERT_TRUE(WriteFileAt(Prog(QStringLiteral("VERSION")), version + "\n"));
    }

    // A release of three archives; the program archive carries the stand-in player and its version.
    void MakeRelease(const QByteArray& version, const QList<ZipEntry>& extraProgram = {},
                     const QList<ZipEntry>& personal = {}, const QList<ZipEntry>& media = {})
    {
        QList<ZipEntry> program = {File(QStringLiteral("KT420Mini"), FakePlayerBytes(), 0100755),
                                   File(QStringLiteral("VERSION"), version + "\n")};
        program += extraProgram;
        ASSERT_TRUE(MakeZip(Payload(kPayloadProgram), program));
        ASSERT_TRUE(MakeZip(Payload(kPayloadPersonal),
                            personal.isEmpty() ? QList<ZipEntry>{Folder(QStringLiteral("Utility/")),
                                                                 File(QStringLiteral("Utility/mixer.txt"), "mixer")}
                                               : personal));
        ASSERT_TRUE(MakeZip(Payload(kPayloadMedia),
                            media.isEmpty() ? QList<ZipEntry>{File(QStringLiteral("Lyriva/server.js"), "js")} : media));
        WriteManifest(m_options.strPayloadFolder);
    }

    // Starts a copy of the stand-in program at the path and waits until it is ready.
    QProcess* StartCopy(const QString& strPath, const QStringList& args)
    {
        if (!QFileInfo::exists(strPath)) {
            EXPECT_TRUE(WriteFileAt(strPath, FakePlayerBytes()));
            QFile::setPermissions(strPath, QFile::permissions(strPath) | QFileDevice::ExeOwner);
        }
        auto* p = new QProcess;
        m_arrProcesses.append(p);
        p->start(strPath, args);
        EXPECT_TRUE(p->waitForStarted(10000));
        const QString log = QDir(QFileInfo(strPath).absolutePath()).filePath(QStringLiteral("player-starts.log"));
        const QByteArray ready = "ready " + QByteArray::number(p->processId()) + "\n";
        for (int i = 0; i < 400 && !kttest::ReadAll(log).contains(ready); ++i)
            QThread::msleep(25);
        EXPECT_TRUE(kttest::ReadAll(log).contains(ready)) << qPrintable(strPath);
        return p;
    }

    QString m_strRoot;
    CUpgradeOptions m_options;
    CRecordingUi m_ui;
    QList<QProcess*> m_arrProcesses;
};

}  // namespace upgradetest
