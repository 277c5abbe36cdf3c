// Release signatures: an installation installs only releases signed with the maker's key installed
// beside its programs, and nothing at all without that key.
#include "UpgradeTestUtil.h"

#include "platform/ProcessRunner.h"
#include "upgrader/UpgradeSignature.h"

using namespace upgradetest;

namespace {

TEST(UpgradeSignature, KnownAnswerAndKeyTexts)
{
    // The first test vector of RFC 8032 (empty message).
    const QByteArray pub = QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const QByteArray sig = QByteArray::fromHex(
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    EXPECT_TRUE(VerifyReleaseSignature(QByteArray(), sig, pub));
    EXPECT_FALSE(VerifyReleaseSignature(QByteArray("x"), sig, pub));
    QByteArray bent = sig;
    bent[10] = static_cast<char>(bent[10] ^ 1);
    EXPECT_FALSE(VerifyReleaseSignature(QByteArray(), bent, pub));
    EXPECT_FALSE(VerifyReleaseSignature(QByteArray(), sig.left(63), pub));
    EXPECT_FALSE(VerifyReleaseSignature(QByteArray(), sig, pub.left(31)));

    EXPECT_EQ(DecodeKeyText(pub.toHex() + "\n", kReleaseKeyBytes), pub);
    EXPECT_EQ(DecodeKeyText(pub.toBase64() + "\r\nsecond line", kReleaseKeyBytes), pub);
    EXPECT_TRUE(DecodeKeyText(pub.left(31).toBase64(), kReleaseKeyBytes).isEmpty());
    EXPECT_TRUE(DecodeKeyText("not a key at all!", kReleaseKeyBytes).isEmpty());
    EXPECT_TRUE(DecodeKeyText(QByteArray(), kReleaseKeyBytes).isEmpty());
}

// The eight points of small order; a key or an R among them makes the check hold for messages the
// key never signed.
const char* const kSmallOrderPoints[] = {
    "0100000000000000000000000000000000000000000000000000000000000000",
    "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
    "0000000000000000000000000000000000000000000000000000000000000000",
    "0000000000000000000000000000000000000000000000000000000000000080",
    "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
    "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
    "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
    "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
};

QList<QByteArray> SomeManifests()
{
    QList<QByteArray> out;
    for (int i = 0; i < 9; ++i)
        out << "# KT420Mini release\n" + QByteArray::number(i).repeated(64) + "  program.zip\n";
    return out;
}

TEST(UpgradeSignature, SmallOrderKeysAndRValuesAreRefused)
{
    const QByteArray zeroSig(kReleaseSignatureBytes, '\0');
    const QByteArray realPub = ReleasePublicKeyOf(TestReleaseKey());
    for (const char* pszPoint : kSmallOrderPoints) {
        const QByteArray point = QByteArray::fromHex(pszPoint);
        ASSERT_EQ(point.size(), kReleaseKeyBytes);
        for (const QByteArray& manifest : SomeManifests()) {
            const QByteArray realSig = SignReleaseMessage(manifest, TestReleaseKey());
            ASSERT_TRUE(VerifyReleaseSignature(manifest, realSig, realPub));
            // As the key: with R the same point or the identity and S zero, and with all zeros.
            EXPECT_FALSE(VerifyReleaseSignature(manifest, point + QByteArray(32, '\0'), point)) << pszPoint;
            EXPECT_FALSE(VerifyReleaseSignature(manifest,
                                                QByteArray::fromHex(kSmallOrderPoints[0]) + QByteArray(32, '\0'),
                                                point))
                << pszPoint;
            EXPECT_FALSE(VerifyReleaseSignature(manifest, zeroSig, point)) << pszPoint;
            EXPECT_FALSE(VerifyReleaseSignature(manifest, realSig, point)) << pszPoint;
            // As R of a signature under the real key.
            EXPECT_FALSE(VerifyReleaseSignature(manifest, point + realSig.mid(32), realPub)) << pszPoint;
            EXPECT_FALSE(VerifyReleaseSignature(manifest, point + QByteArray(32, '\0'), realPub)) << pszPoint;
        }
    }
}

TEST(UpgradeSignature, NonCanonicalSignaturesAreRefused)
{
    // S + L, the group order, is the same point arithmetic but another encoding of the signature.
    const QByteArray order = QByteArray::fromHex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    const QByteArray pub = ReleasePublicKeyOf(TestReleaseKey());
    for (const QByteArray& manifest : SomeManifests()) {
        const QByteArray sig = SignReleaseMessage(manifest, TestReleaseKey());
        QByteArray bent = sig;
        int nCarry = 0;
        for (int i = 0; i < 32; ++i) {
            const int n = static_cast<unsigned char>(sig[32 + i]) + static_cast<unsigned char>(order[i]) + nCarry;
            bent[32 + i] = static_cast<char>(n & 0xFF);
            nCarry = n >> 8;
        }
        ASSERT_EQ(nCarry, 0);
        EXPECT_TRUE(VerifyReleaseSignature(manifest, sig, pub));
        EXPECT_FALSE(VerifyReleaseSignature(manifest, bent, pub));
        // The top bits of S are never set in a canonical signature.
        QByteArray high = sig;
        high[63] = static_cast<char>(high[63] | 0xE0);
        EXPECT_FALSE(VerifyReleaseSignature(manifest, high, pub));
    }
}

class UpgradeSignatureTest : public UpgradeFixture {
protected:
    QString KeyFile() const { return Prog(QString::fromLatin1(kszReleaseKeyFile)); }
    QString SigFile() const
    {
        return QDir(m_options.strPayloadFolder).filePath(QString::fromLatin1(kszManifestSignature));
    }
    QString ManifestFile() const
    {
        return QDir(m_options.strPayloadFolder).filePath(QString::fromLatin1(kszPayloadManifest));
    }
    void SignRelease(const QByteArray& priv)
    {
        ASSERT_TRUE(
            kttest::WriteAll(SigFile(), SignReleaseMessage(kttest::ReadAll(ManifestFile()), priv).toBase64() + "\n"));
    }
};

TEST_F(UpgradeSignatureTest, OnlyReleasesSignedWithTheInstalledKeyAreTrusted)
{
    struct Case {
        const char* pszWhat;
        std::function<void()> fnSetUp;
        bool bTrusted;
        const char* pszReason;
    };
    const Case cases[] = {
        {"signed with the installed key", [&] { SignRelease(TestReleaseKey()); }, true, ""},
        {"attacker-built, unsigned", [] {}, false, "not signed"},
        {"signed with another key", [&] { SignRelease(OtherReleaseKey()); }, false, "does not match"},
        {"signed, no key installed",
         [&] {
             SignRelease(TestReleaseKey());
             QFile::remove(KeyFile());
         },
         false, "no release key is installed"},
        {"self-consistent with its own key beside it, none installed",
         [&] {
             SignRelease(OtherReleaseKey());
             QFile::remove(KeyFile());
             ASSERT_TRUE(
                 kttest::WriteAll(QDir(m_options.strPayloadFolder).filePath(QString::fromLatin1(kszReleaseKeyFile)),
                                  PublicKeyText(OtherReleaseKey())));
         },
         false, "no release key is installed"},
        {"manifest changed after signing",
         [&] {
             SignRelease(TestReleaseKey());
             ASSERT_TRUE(kttest::WriteAll(ManifestFile(), kttest::ReadAll(ManifestFile()) + "# added\n"));
         },
         false, "does not match"},
        {"garbage signature", [&] { ASSERT_TRUE(kttest::WriteAll(SigFile(), "garbage")); }, false,
         "signature is unusable"},
        {"a small-order key installed, a zero signature",
         [&] {
             ASSERT_TRUE(WriteFileAt(KeyFile(), QByteArray(kReleaseKeyBytes, '\0').toBase64() + "\n"));
             ASSERT_TRUE(kttest::WriteAll(SigFile(), QByteArray(kReleaseSignatureBytes, '\0').toBase64() + "\n"));
         },
         false, "does not match"},
        {"the identity as key, the identity as R",
         [&] {
             ASSERT_TRUE(WriteFileAt(KeyFile(), QByteArray::fromHex(kSmallOrderPoints[0]).toBase64() + "\n"));
             ASSERT_TRUE(kttest::WriteAll(
                 SigFile(), (QByteArray::fromHex(kSmallOrderPoints[0]) + QByteArray(32, '\0')).toBase64() + "\n"));
         },
         false, "does not match"},
        {"damaged installed key", [&] { ASSERT_TRUE(WriteFileAt(KeyFile(), "broken key")); }, false,
         "release key is unusable"},
    };
    for (const Case& c : cases) {
        MakeRelease("1.2");
        QFile::remove(SigFile());
        ASSERT_TRUE(WriteFileAt(KeyFile(), PublicKeyText(TestReleaseKey())));
        c.fnSetUp();
        CUpgradePayload payload;
        QString err;
        EXPECT_EQ(payload.Verify(m_options.strPayloadFolder, err, KeyFile()), c.bTrusted)
            << c.pszWhat << ": " << qPrintable(err);
        EXPECT_EQ(payload.IsSignatureChecked(), c.bTrusted) << c.pszWhat;
        EXPECT_EQ(payload.ArchivePath(kPayloadProgram).isEmpty(), !c.bTrusted) << c.pszWhat;
        EXPECT_TRUE(err.contains(QLatin1String(c.pszReason))) << c.pszWhat << ": " << qPrintable(err);
    }
}

TEST_F(UpgradeSignatureTest, RunRefusesWithoutTheKeyAndSaysWhy)
{
    InstallOldPlayer("1.0");
    MakeRelease("1.2");
    QFile::remove(KeyFile());
    CUpgradeRun run(m_options, m_ui);
    QStringList started;
    run.m_fnStartProgram = [&](const QString& p, const QString&) {
        started << p;
        return true;
    };
    EXPECT_FALSE(run.Prepare());
    EXPECT_EQ(run.OnUpgrade(), UpgradeOutcome::kFailed);
    ASSERT_EQ(m_ui.arrErrors.size(), 1);
    EXPECT_TRUE(m_ui.arrErrors[0].contains(QLatin1String("no release key is installed")))
        << qPrintable(m_ui.arrErrors[0]);
    EXPECT_TRUE(m_ui.arrErrors[0].contains(QString::fromLatin1(kszReleaseKeyFile)));
    EXPECT_EQ(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(started, QStringList{Prog(QStringLiteral("KT420Mini"))});  // the old player again
}

TEST_F(UpgradeSignatureTest, RunChecksTheInstalledKeyAndInstallsTheNextOne)
{
    const QByteArray next(kReleaseKeyBytes, '\x44');
    InstallOldPlayer("1.0");
    MakeRelease("1.2", {File(QString::fromLatin1(kszReleaseKeyFile), PublicKeyText(next))});
    for (const QByteArray& wrong : {QByteArray(), OtherReleaseKey()}) {
        WriteManifest(m_options.strPayloadFolder, wrong);
        CUpgradeRun badRun(m_options, m_ui);
        badRun.m_fnStartProgram = [](const QString&, const QString&) { return true; };
        EXPECT_FALSE(badRun.Prepare());
        EXPECT_EQ(badRun.OnUpgrade(), UpgradeOutcome::kFailed);
        EXPECT_EQ(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))), QStringLiteral("1.0.0.0"));
    }
    WriteManifest(m_options.strPayloadFolder, TestReleaseKey());
    CUpgradeRun run(m_options, m_ui);
    run.m_closer.fnPostClose = [](const QString&) { return false; };
    run.m_closer.fnExists = [](const QString&) { return false; };
    run.m_fnStartProgram = [](const QString&, const QString&) { return true; };
    ASSERT_TRUE(run.Prepare()) << qPrintable(run.m_strError);
    EXPECT_EQ(run.OnUpgrade(), UpgradeOutcome::kInstalled) << qPrintable(run.m_strError);
    EXPECT_EQ(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))), QStringLiteral("1.2.0.0"));
    EXPECT_EQ(DecodeKeyText(kttest::ReadAll(KeyFile()), kReleaseKeyBytes), ReleasePublicKeyOf(next));
}

// The build's release step: a key pair made as a development build makes it, the payload packed and
// signed by the script, and the upgrader program installing it; another installation's key refuses it.
TEST_F(UpgradeSignatureTest, ReleaseStepPacksWhatTheUpgraderInstalls)
{
    const QString keyDir = m_strRoot + QStringLiteral("/keys");
    platform::ProcessOptions po;
    po.msTimeout = 60000;
    platform::ProcessResult r = platform::RunProcess(QStringLiteral(KT_MAKE_RELEASE),
                                                     {QStringLiteral("--new-key=") + keyDir + "/release.key"}, po);
    ASSERT_TRUE(r.bExited && r.nExitCode == 0) << r.output.constData();
    EXPECT_EQ(QFileInfo(keyDir + "/release.key").permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    r = platform::RunProcess(QStringLiteral(KT_MAKE_RELEASE), {QStringLiteral("--new-key=") + keyDir + "/release.key"},
                             po);
    EXPECT_NE(r.nExitCode, 0);  // an existing key is never replaced

    // A built program folder: the stand-in player as the player, the real upgrader, the public key.
    const QString built = m_strRoot + QStringLiteral("/built");
    ASSERT_TRUE(WriteFileAt(built + "/KT420Mini", FakePlayerBytes()));
    QFile::setPermissions(built + "/KT420Mini", QFile::permissions(built + "/KT420Mini") | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::copy(QStringLiteral(KT_UPGRADER_PROGRAM), built + "/KT420MiniUpgrade"));
    ASSERT_TRUE(WriteFileAt(built + "/VERSION", "1.3\n"));
    r = platform::RunProcess(QStringLiteral(KT_MAKE_RELEASE),
                             {QStringLiteral("--public-of=") + keyDir + "/release.key",
                              built + "/" + kszReleaseKeyFile},
                             po);
    ASSERT_TRUE(r.bExited && r.nExitCode == 0) << r.output.constData();
    const QString out = m_strRoot + QStringLiteral("/release");
    r = platform::RunProcess(QStringLiteral("bash"),
                             {QStringLiteral(KT_MAKE_RELEASE_SCRIPT), "--tool", QStringLiteral(KT_MAKE_RELEASE),
                              "--key", keyDir + "/release.key", "--programs", built, "--out", out},
                             po);
    ASSERT_TRUE(r.bExited && r.nExitCode == 0) << r.output.constData();
    const QString zemo = out + QStringLiteral("/zemoupdate");
    EXPECT_EQ(kttest::ReadAll(zemo + "/update.txt"), QByteArray("kt420mini: 1.3\n"));
    QString err;
    EXPECT_TRUE(VerifyWithInstalledKey(kttest::ReadAll(zemo + "/KT420MiniUpgrade"), zemo + "/KT420MiniUpgrade.sig",
                                       built + "/" + kszReleaseKeyFile, err))
        << qPrintable(err);
    EXPECT_FALSE(kttest::ReadAll(zemo + "/payload/program.zip").contains("PRIVATE"));

    // The installation trusts the fixture's key: the release is refused and nothing changes.
    InstallOldPlayer("1.0");
    const QStringList args = {QStringLiteral("-yes"),
                              QStringLiteral("-timeout=3000"),
                              QStringLiteral("-program=") + m_options.folders.strProgram,
                              QStringLiteral("-personal=") + m_options.folders.strPersonal,
                              QStringLiteral("-media=") + m_options.folders.strMedia,
                              QStringLiteral("-payload=") + zemo + "/payload"};
    po.msTimeout = 120000;
    r = platform::RunProcess(QStringLiteral(KT_UPGRADER_PROGRAM), args, po);
    EXPECT_NE(r.nExitCode, 0) << r.output.constData();
    EXPECT_EQ(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))), QStringLiteral("1.0.0.0"));
    // With the release's key installed it is installed, the key file with it.
    ASSERT_TRUE(QFile::remove(KeyFile()));
    ASSERT_TRUE(QFile::copy(built + "/" + kszReleaseKeyFile, KeyFile()));
    r = platform::RunProcess(QStringLiteral(KT_UPGRADER_PROGRAM), args, po);
    EXPECT_EQ(r.nExitCode, 0) << r.output.constData();
    EXPECT_EQ(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))), QStringLiteral("1.3.0.0"));
    EXPECT_TRUE(QFileInfo::exists(Prog(QStringLiteral("KT420MiniUpgrade"))));
}

}  // namespace
