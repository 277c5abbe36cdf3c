#include "upgrader/UpgradeSignature.h"

#include <QFile>
#include <QFileInfo>

#include <nettle/eddsa.h>

#include <cctype>

namespace {
const uint8_t* Bytes(const QByteArray& a) { return reinterpret_cast<const uint8_t*>(a.constData()); }
}  // namespace

QByteArray DecodeKeyText(const QByteArray& text, int nBytes)
{
    const QByteArray line = text.left(text.indexOf('\n') < 0 ? text.size() : text.indexOf('\n')).trimmed();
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
    if (signature.size() != kReleaseSignatureBytes || publicKey.size() != kReleaseKeyBytes)
        return false;
    return ed25519_sha512_verify(Bytes(publicKey), static_cast<size_t>(message.size()), Bytes(message),
                                 Bytes(signature)) == 1;
}

QByteArray ReleasePublicKeyOf(const QByteArray& privateKey)
{
    if (privateKey.size() != kReleaseKeyBytes)
        return QByteArray();
    QByteArray pub(kReleaseKeyBytes, '\0');
    ed25519_sha512_public_key(reinterpret_cast<uint8_t*>(pub.data()), Bytes(privateKey));
    return pub;
}

QByteArray SignReleaseMessage(const QByteArray& message, const QByteArray& privateKey)
{
    const QByteArray pub = ReleasePublicKeyOf(privateKey);
    if (pub.isEmpty())
        return QByteArray();
    QByteArray sig(kReleaseSignatureBytes, '\0');
    ed25519_sha512_sign(Bytes(pub), Bytes(privateKey), static_cast<size_t>(message.size()), Bytes(message),
                        reinterpret_cast<uint8_t*>(sig.data()));
    return sig;
}

bool ReadKeyFile(const QString& strPath, int nBytes, QByteArray& key, QString& strError)
{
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
    if (!QFileInfo::exists(strKeyFile)) {
        strError = QStringLiteral("no release key is installed (%1 is missing), so nothing unsigned or signed by "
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
