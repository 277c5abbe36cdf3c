/*
 * Turns key and signature text into raw bytes and makes or checks Ed25519 signatures with
 * libsodium. Verification runs from VerifyWithInstalledKey through ReadKeyFile and DecodeKeyText
 * to VerifyReleaseSignature. Signing goes through SecretKeyOf, which expands the 32-byte seed that
 * serves here as the private key. Failures come back as an empty array or false, so callers must
 * test the result before using it.
 */
#include "upgrader/UpgradeSignature.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cctype>

namespace {
const unsigned char* Bytes(const QByteArray& a)
{
    return reinterpret_cast<const unsigned char*>(a.constData());
}

bool SodiumReady()
{
    // sodium_init returns 0 on first use, 1 when already initialised and -1 on failure. The static
    // keeps that one result for the life of the process.
    static const bool bReady = sodium_init() >= 0;
    return bReady;
}

// libsodium's secret key: the 32-byte seed followed by the public key.
QByteArray SecretKeyOf(const QByteArray& seed, QByteArray* pPublic)
{
    if (seed.size() != kReleaseKeyBytes || !SodiumReady())
        return QByteArray();
    QByteArray pub(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secret(crypto_sign_SECRETKEYBYTES, '\0');
    if (crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(pub.data()),
                                 reinterpret_cast<unsigned char*>(secret.data()), Bytes(seed)) != 0)
        return QByteArray();
    // The public key is handed out only on success; before this point the caller's array is
    // untouched.
    if (pPublic)
        *pPublic = pub;
    return secret;
}
}  // namespace

QByteArray DecodeKeyText(const QByteArray& text, int nBytes)
{
    // Only the first line counts, and trimming also drops the carriage return of a CRLF file.
    const QByteArray line = text.left(text.indexOf('\n') < 0 ? text.size() : text.indexOf('\n')).trimmed();
    // Length tells hex from base64: a 32-byte key is 64 hex digits but 44 base64 characters. A
    // 64-character line that is not all hex falls through to base64, where it gives 48 bytes at
    // most and is refused.
    if (line.size() == 2 * nBytes) {
        bool bHex = true;
        for (char c : line)
            bHex = bHex && std::isxdigit(static_cast<unsigned char>(c));
        if (bHex)
            return QByteArray::fromHex(line);
    }
    const auto decoded = QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != nBytes)
        return QByteArray();
    return decoded.decoded;
}

bool VerifyReleaseSignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey)
{
    // libsodium takes no lengths for the signature and key and reads 64 and 32 bytes regardless,
    // so shorter arrays must be stopped here.
    if (signature.size() != kReleaseSignatureBytes || publicKey.size() != kReleaseKeyBytes)
        return false;
    // Refuses small-order keys and R values and an S at or above the group order, any of which
    // lets a forged key "verify" messages it never signed.
    return SodiumReady() &&
           crypto_sign_verify_detached(Bytes(signature), Bytes(message),
                                       static_cast<unsigned long long>(message.size()), Bytes(publicKey)) == 0;
}

QByteArray ReleasePublicKeyOf(const QByteArray& privateKey)
{
    QByteArray pub;
    return SecretKeyOf(privateKey, &pub).isEmpty() ? QByteArray() : pub;
}

QByteArray SignReleaseMessage(const QByteArray& message, const QByteArray& privateKey)
{
    QByteArray secret = SecretKeyOf(privateKey, nullptr);
    if (secret.isEmpty())
        return QByteArray();
    QByteArray sig(kReleaseSignatureBytes, '\0');
    if (crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr, Bytes(message),
                             static_cast<unsigned long long>(message.size()), Bytes(secret)) != 0)
        sig.clear();
    // Runs whether or not signing succeeded, so the expanded secret does not stay behind in freed
    // memory.
    sodium_memzero(secret.data(), static_cast<size_t>(secret.size()));
    return sig;
}

bool ReadKeyFile(const QString& strPath, int nBytes, QByteArray& key, QString& strError)
{
    // Cleared first, so a caller that looks only at the key sees an empty one after any failure.
    key.clear();
    QFile f(strPath);
    if (strPath.isEmpty() || !QFileInfo(strPath).isFile()) {
        strError = QStringLiteral("%1 is missing").arg(strPath.isEmpty() ? QStringLiteral("the file") : strPath);
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        strError = QStringLiteral("%1 cannot be read").arg(strPath);
        return false;
    }
    // The longest text expected is a signature in hex, 128 characters, so 4096 bytes is ample and
    // a huge file is not loaded.
    key = DecodeKeyText(f.read(4096), nBytes);
    if (key.isEmpty()) {
        strError = QStringLiteral("%1 is damaged").arg(strPath);
        return false;
    }
    return true;
}

bool VerifyWithInstalledKey(const QByteArray& message, const QString& strSignatureFile, const QString& strKeyFile,
                            QString& strError)
{
    QByteArray publicKey, signature;
    QString strWhy;
    // The key is checked before the signature, so an installation without a key reports that
    // reason even when the release is unsigned too.
    if (!QFileInfo::exists(strKeyFile)) {
        strError = QStringLiteral(
                       "no release key is installed (%1 is missing), so nothing unsigned or signed by "
                       "an unknown key is trusted")
                       .arg(strKeyFile);
        return false;
    }
    if (!ReadKeyFile(strKeyFile, kReleaseKeyBytes, publicKey, strWhy)) {
        strError = QStringLiteral("the installed release key is unusable: %1").arg(strWhy);
        return false;
    }
    if (!QFileInfo::exists(strSignatureFile)) {
        strError = QStringLiteral("it is not signed (%1 is missing)").arg(strSignatureFile);
        return false;
    }
    if (!ReadKeyFile(strSignatureFile, kReleaseSignatureBytes, signature, strWhy)) {
        strError = QStringLiteral("its signature is unusable: %1").arg(strWhy);
        return false;
    }
    if (!VerifyReleaseSignature(message, signature, publicKey)) {
        strError = QStringLiteral("its signature does not match the installed release key");
        return false;
    }
    return true;
}
