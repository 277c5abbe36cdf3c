#include "upgrader/UpgradeSignature.h"

#include <nettle/eddsa.h>

#include <cctype>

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
    return ed25519_sha512_verify(reinterpret_cast<const uint8_t*>(publicKey.constData()),
                                 static_cast<size_t>(message.size()),
                                 reinterpret_cast<const uint8_t*>(message.constData()),
                                 reinterpret_cast<const uint8_t*>(signature.constData())) == 1;
}
