#pragma once
// Where the maker's server lives (update lists, cloud endpoint, help pages): four process-wide
// texts with built-in defaults that a value under the current user's
// "Software\ZEMO Vedoradava Inc.\Vantorg" key replaces. Filled on first use and kept until the
// process ends; the player never writes these values.
#include <QString>

inline constexpr const char kszServerSettingsKey[] = "Software\\ZEMO Vedoradava Inc.\\Vantorg";
// The built-in host of the maker's server; an installation names its own with "ServerName".
inline constexpr const char kszDefaultServerName[] = "update.kt420mini.net";

// "ServerPort" (the scheme text, despite its name), default "https".
QString GetUpdateServerScheme();
// "ServerName", default the built-in host.
QString GetUpdateServerName();
// "DebugRemotePath", default the text the first caller passes (later defaults are ignored).
QString GetUpdateRemotePath(const QString& strDefault);
// "DebugRemoteFile", default "update.ini".
QString GetUpdateRemoteFile();

// Forgets the cached values (tests only: the program reads them once).
void ResetServerSettingsCache();
