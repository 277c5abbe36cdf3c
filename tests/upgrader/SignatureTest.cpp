// Release signatures: an installation with the maker's key installs only releases signed with it.
#include "UpgradeTestUtil.h"

#include <nettle/eddsa.h>

#include "upgrader/UpgradeSignature.h"

using namespace upgradetest;

namespace {

struct KeyPair {
    QByteArray priv;
    QByteArray pub;
};

KeyPair MakeKey(char seed)
{
    KeyPair k;
    k.priv = QByteArray(kReleaseKeyBytes, seed);
    k.pub = QByteArray(kReleaseKeyBytes, '\0');
    ed25519_sha512_public_key(reinterpret_cast<uint8_t*>(k.pub.data()), reinterpret_cast<const uint8_t*>(k.priv.constData()));
    return k;
}

QByteArray Sign(const KeyPair& k, const QByteArray& message)
{
    QByteArray sig(kReleaseSignatureBytes, '\0');
    ed25519_sha512_sign(reinterpret_cast<const uint8_t*>(k.pub.constData()), reinterpret_cast<const uint8_t*>(k.priv.constData()),
                        static_cast<size_t>(message.size()), reinterpret_cast<const uint8_t*>(message.constData()),
                        reinterpret_cast<uint8_t*>(sig.data()));
    return sig;
}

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

class UpgradeSignatureTest : public UpgradeFixture {
protected:
    QString KeyFile() const { return Prog(QString::fromLatin1(kszReleaseKeyFile)); }
    QString SigFile() const { return QDir(m_options.strPayloadFolder).filePath(QString::fromLatin1(kszManifestSignature)); }
    QString ManifestFile() const { return QDir(m_options.strPayloadFolder).filePath(QString::fromLatin1(kszPayloadManifest)); }
    void SignRelease(const KeyPair& k) { ASSERT_TRUE(kttest::WriteAll(SigFile(), Sign(k, kttest::ReadAll(ManifestFile())).toBase64() + "\n")); }
};

TEST_F(UpgradeSignatureTest, InstalledKeyDecidesWhichReleasesAreTrusted)
{
    const KeyPair maker = MakeKey('\x11');
    const KeyPair other = MakeKey('\x22');
    struct Case {
        const char* pszWhat;
        std::function<void()> fnSetUp;
        bool bTrusted;
        bool bSigned;
    };
    const Case cases[] = {
        {"no key installed", [] {}, true, false},
        {"signed with the installed key", [&] { SignRelease(maker); }, true, true},
        {"unsigned release", [] {}, false, false},
        {"signed with another key", [&] { SignRelease(other); }, false, false},
        {"manifest changed after signing",
         [&] {
             SignRelease(maker);
             QByteArray m = kttest::ReadAll(ManifestFile());
             ASSERT_TRUE(kttest::WriteAll(ManifestFile(), m + "# added\n"));
         },
         false, false},
        {"garbage signature", [&] { ASSERT_TRUE(kttest::WriteAll(SigFile(), "garbage")); }, false, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        MakeRelease("1.2");
        QFile::remove(SigFile());
        if (i++ == 0)
            QFile::remove(KeyFile());
        else
            ASSERT_TRUE(WriteFileAt(KeyFile(), maker.pub.toBase64() + "\n"));
        c.fnSetUp();
        CUpgradePayload payload;
        QString err;
        EXPECT_EQ(payload.Verify(m_options.strPayloadFolder, err, KeyFile()), c.bTrusted) << c.pszWhat << ": " << qPrintable(err);
        EXPECT_EQ(payload.IsSignatureChecked(), c.bSigned) << c.pszWhat;
        EXPECT_EQ(payload.ArchivePath(kPayloadProgram).isEmpty(), !c.bTrusted) << c.pszWhat;
    }
    ASSERT_TRUE(WriteFileAt(KeyFile(), "broken key"));
    CUpgradePayload payload;
    QString err;
    EXPECT_FALSE(payload.Verify(m_options.strPayloadFolder, err, KeyFile()));
    EXPECT_TRUE(err.contains(QLatin1String("release key"))) << qPrintable(err);
}

TEST_F(UpgradeSignatureTest, RunChecksTheInstalledKeyAndInstallsTheNextOne)
{
    const KeyPair maker = MakeKey('\x33');
    const KeyPair next = MakeKey('\x44');
    InstallOldPlayer("1.0");
    ASSERT_TRUE(WriteFileAt(KeyFile(), maker.pub.toBase64() + "\n"));
    MakeRelease("1.2", {File(QString::fromLatin1(kszReleaseKeyFile), next.pub.toBase64() + "\n")});
    {
        CUpgradeRun unsignedRun(m_options, m_ui);
        unsignedRun.m_fnStartProgram = [](const QString&, const QString&) { return true; };
        EXPECT_FALSE(unsignedRun.Prepare());
        EXPECT_EQ(unsignedRun.OnUpgrade(), UpgradeOutcome::kFailed);
        EXPECT_EQ(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))), QStringLiteral("1.0.0.0"));
    }
    SignRelease(maker);
    CUpgradeRun run(m_options, m_ui);
    run.m_closer.fnPostClose = [](const QString&) { return false; };
    run.m_closer.fnExists = [](const QString&) { return false; };
    run.m_fnStartProgram = [](const QString&, const QString&) { return true; };
    ASSERT_TRUE(run.Prepare()) << qPrintable(run.m_strError);
    EXPECT_EQ(run.OnUpgrade(), UpgradeOutcome::kInstalled) << qPrintable(run.m_strError);
    EXPECT_EQ(DecodeKeyText(kttest::ReadAll(KeyFile()), kReleaseKeyBytes), next.pub);
}

}  // namespace
