// A release as an attacker may make it: the manifest text, its signature file and the key file of
// any bytes. No signature may verify under a key that did not make it.
#include "FuzzSupport.h"

#include <cstdlib>

#include "upgrader/UpgradePayload.h"
#include "upgrader/UpgradeSignature.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<QByteArray> parts = fuzz::Parts(fuzz::Bytes(data, size), 3);
    QList<QPair<QString, QByteArray>> entries;
    QString err;
    ParsePayloadManifest(parts[0], entries, err);
    for (const auto& e : entries)
        (void)SafeArchiveEntryPath(e.first);

    const QByteArray sig = DecodeKeyText(parts[1], kReleaseSignatureBytes);
    const QByteArray key = DecodeKeyText(parts[2], kReleaseKeyBytes);
    // Raw bytes too, so the check itself sees every key and signature.
    (void)VerifyReleaseSignature(parts[0], parts[1].left(kReleaseSignatureBytes), parts[2].left(kReleaseKeyBytes));
    if (!sig.isEmpty() && !key.isEmpty())
        (void)VerifyReleaseSignature(parts[0], sig, key);
    // A key made from the input signs what it is given and nothing else.
    const QByteArray seed = (parts[2] + QByteArray(kReleaseKeyBytes, '\x5c')).left(kReleaseKeyBytes);
    const QByteArray own = SignReleaseMessage(parts[0], seed);
    const QByteArray pub = ReleasePublicKeyOf(seed);
    if (!VerifyReleaseSignature(parts[0], own, pub) || VerifyReleaseSignature(parts[0] + "x", own, pub))
        std::abort();

    fuzz::WriteFile(QStringLiteral("payload/manifest.sha256"), parts[0]);
    fuzz::WriteFile(QStringLiteral("payload/manifest.sha256.sig"), parts[1]);
    const QString keyFile = fuzz::WriteFile(QStringLiteral("upgrade-signing.pub"), parts[2]);
    CUpgradePayload payload;
    if (payload.Verify(fuzz::Root().path() + QStringLiteral("/payload"), err, keyFile) && !payload.IsSignatureChecked())
        std::abort();
    return 0;
}
