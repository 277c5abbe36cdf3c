#pragma once
// ".EQF" equaliser presets: exactly 32 bytes, the eight band gains in dB as little-endian 32-bit
// floats, lowest band first, no header; and the built-in presets of the equaliser dialog.
#include <QString>
#include <QStringList>

#include <array>

using EqGains = std::array<float, 8>;

namespace eqf {

constexpr int kFileBytes = 32;
constexpr int kBuiltInCount = 5;  // "Default" .. "Party"; entry 5 is "EQ Setting File"
constexpr float kMaxGain = 20.0f;

// The list entries in order (six).
QStringList PresetNames();
// The gains of built-in preset nIndex (0 .. 4); zeros for any other index.
EqGains BuiltInGains(int nIndex);

// Reads the first 32 bytes. False (pGains untouched) for a missing or shorter file, or one whose values
// are not numbers; gains beyond +-20 dB are brought back to the limit.
bool Load(const QString& strPath, EqGains* pGains);
// Writes the 32 bytes through a temporary file renamed over the old one; false on failure.
bool Save(const QString& strPath, const EqGains& gains);

QByteArray ToBytes(const EqGains& gains);
bool FromBytes(const QByteArray& bytes, EqGains* pGains);

// The "Equalizer" folder of the program's data (made when missing).
QString DefaultFolder();

}  // namespace eqf
