#pragma once
// The registry values of the program, kept in one INI file under the data root ("registry.ini"),
// keyed by the Windows key paths the program uses ("Software\\ZEMO Vedoradava Inc.\\KT420Mini").
// Key and value names compare without regard to case, as in the registry; an empty value name is
// the key's default value. Safe to call from any thread; other processes see each write at once.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/WinTypes.h"

namespace platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

QString RegistryFilePath();

bool RegReadString(RegistryRoot eRoot, const QString& strKey, const QString& strValue, QString& strOut);
bool RegReadDword(RegistryRoot eRoot, const QString& strKey, const QString& strValue, DWORD& dwOut);
bool RegReadBinary(RegistryRoot eRoot, const QString& strKey, const QString& strValue, QByteArray& out);
bool RegWriteString(RegistryRoot eRoot, const QString& strKey, const QString& strValue, const QString& strData);
bool RegWriteDword(RegistryRoot eRoot, const QString& strKey, const QString& strValue, DWORD dwData);
bool RegWriteBinary(RegistryRoot eRoot, const QString& strKey, const QString& strValue, const QByteArray& data);
// True when the value is gone afterwards (also when it never existed).
bool RegDeleteValue(RegistryRoot eRoot, const QString& strKey, const QString& strValue);
// Deletes the key with all its values and sub-keys; true when it is gone afterwards.
bool RegDeleteKey(RegistryRoot eRoot, const QString& strKey);
bool RegKeyExists(RegistryRoot eRoot, const QString& strKey);
QStringList RegSubKeys(RegistryRoot eRoot, const QString& strKey);
QStringList RegValueNames(RegistryRoot eRoot, const QString& strKey);

}  // namespace platform
