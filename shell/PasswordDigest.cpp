#include "shell/PasswordDigest.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

constexpr const char* kszPrefix = "pbkdf2=";
constexpr int kRounds = 100000;
constexpr int kMaxRounds = 10000000;

QByteArray Digest(const QString& strCode, const QByteArray& salt, int nRounds)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, strCode.toUtf8(), salt, nRounds, 32);
}

bool ConstantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char d = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

}  // namespace

QString MakePasswordDigest(const QString& strCode)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return QStringLiteral("%1%2$%3$%4")
        .arg(QLatin1String(kszPrefix))
        .arg(kRounds)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(Digest(strCode, salt, kRounds).toHex()));
}

bool IsPasswordDigest(const QString& strStored)
{
    return strStored.startsWith(QLatin1String(kszPrefix));
}

bool PasswordMatches(const QString& strStored, const QString& strCode)
{
    if (strStored.isEmpty())
        return false;
    if (!IsPasswordDigest(strStored))
        return ConstantTimeEqual(strStored.toUtf8(), strCode.toUtf8());
    const QStringList parts = strStored.mid(static_cast<qsizetype>(qstrlen(kszPrefix))).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool bOk = false;
    const int nRounds = parts[0].toInt(&bOk);
    if (!bOk || nRounds < 1 || nRounds > kMaxRounds)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[1].toLatin1());
    const QByteArray want = QByteArray::fromHex(parts[2].toLatin1());
    if (salt.isEmpty() || want.size() != 32)
        return false;
    return ConstantTimeEqual(Digest(strCode, salt, nRounds), want);
}

QString PasswordDigestOf(const QString& strStored)
{
    if (strStored.isEmpty() || IsPasswordDigest(strStored))
        return strStored;
    return MakePasswordDigest(strStored);
}

bool IsStoredFourCharacterCode(const QString& strStored)
{
    return IsPasswordDigest(strStored) || strStored.size() == 4;
}
