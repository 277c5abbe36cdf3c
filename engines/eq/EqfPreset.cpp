/*
 * Turns eight band gains into a 32-byte preset file and back, and supplies the fixed built-in
 * curves. Load reads the bytes and leaves their checking and limiting to FromBytes; Save writes
 * what ToBytes returns. Both conversions build the byte order with shifts, so a file is the same
 * on a machine of either byte order.
 */
#include "engines/eq/EqfPreset.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cmath>
#include <cstring>

#include "platform/KeptFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"

namespace eqf {

QStringList PresetNames()
{
    return {QStringLiteral("Default"), QStringLiteral("PC Speakers"), QStringLiteral("Large Hall"),
            QStringLiteral("Club"),    QStringLiteral("Party"),       QStringLiteral("EQ Setting File")};
}

EqGains BuiltInGains(int nIndex)
{
    static const EqGains kPresets[kBuiltInCount] = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {7, 0, -1, 0, 1, 3, 6, 8}, {7, 4, 0, -3, -5, -3, -2, 0},
        {0, 4, 4, 4, 3, 1, 0, 0}, {4, 0, 0, 0, 0, 0, 0, 4},
    };
    if (nIndex < 0 || nIndex >= kBuiltInCount)
        return EqGains{};
    return kPresets[nIndex];
}

QByteArray ToBytes(const EqGains& gains)
{
    // The float's bits are copied to an integer and cut up from the low end: 1.0 has the bits
    // 3F800000 and is stored as 00 00 80 3F.
    QByteArray b(kFileBytes, 0);
    for (int i = 0; i < 8; ++i) {
        uint32_t u;
        std::memcpy(&u, &gains[i], 4);
        for (int k = 0; k < 4; ++k)
            b[i * 4 + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
    }
    return b;
}

bool FromBytes(const QByteArray& bytes, EqGains* pGains)
{
    if (bytes.size() < kFileBytes || !pGains)
        return false;
    // The values collect in g and reach the caller only after the last one has passed, so a NaN in
    // band 8 does not leave a half-changed set behind.
    EqGains g;
    for (int i = 0; i < 8; ++i) {
        uint32_t u = 0;
        for (int k = 0; k < 4; ++k)
            u |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i * 4 + k])) << (8 * k);
        std::memcpy(&g[i], &u, 4);
        if (!std::isfinite(g[i]))
            return false;
        // In range the value stays exactly as stored, so a file saved again is the same file.
        if (g[i] > kMaxGain)
            g[i] = kMaxGain;
        else if (g[i] < -kMaxGain)
            g[i] = -kMaxGain;
    }
    *pGains = g;
    return true;
}

bool Load(const QString& strPath, EqGains* pGains)
{
    QFile f(NativePath(strPath));
    if (strPath.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.read(kFileBytes);
    if (!FromBytes(bytes, pGains)) {
        PrintMessage("Equalizer preset %s is not a 32-byte gain file\n", qUtf8Printable(strPath));
        return false;
    }
    return true;
}

bool Save(const QString& strPath, const EqGains& gains)
{
    QSaveFile f(NativePath(strPath));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The result is not tested here because QSaveFile remembers a failed write and then refuses to
    // commit.
    f.write(ToBytes(gains));
    return platform::CommitKeptFile(f);
}

QString DefaultFolder()
{
    const QString strFolder = GetDocumentsAppPath(QStringLiteral("Equalizer"));
    QDir().mkpath(strFolder);
    return strFolder;
}

}  // namespace eqf
