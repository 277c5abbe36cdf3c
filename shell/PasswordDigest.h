#pragma once
// Codes and passwords the settings file keeps (the power code, the setting password, the touch
// list's quit password) are stored as salted PBKDF2-SHA256 digests, "pbkdf2=<rounds>$<salt>$<digest>"
// in hex, never as the code itself. A plain value written by an older release is still accepted;
// whoever reads one replaces it by its digest.
#include <QString>

// A digest of the code with a fresh random salt.
QString MakePasswordDigest(const QString& strCode);
// True when the stored text has the digest form (the code itself is never stored so).
bool IsPasswordDigest(const QString& strStored);
// True when the code is the one stored (digest, or an older plain value); constant time in the
// digest. An empty stored text matches nothing.
bool PasswordMatches(const QString& strStored, const QString& strCode);
// The stored text in digest form: a plain value is digested, a digest or an empty text kept.
QString PasswordDigestOf(const QString& strStored);
// A stored four-character code (the setting and quit passwords): a digest, or an older plain value
// of exactly four characters; anything else counts as no code.
bool IsStoredFourCharacterCode(const QString& strStored);
