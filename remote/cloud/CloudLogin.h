#pragma once
// Where a cloud catalogue's login lives: the account name in the settings file ([CCloudView\<tag>]
// "strMail"), the password in a private file beside it (mode 0600), never in the settings file. A
// password that an older release left in the settings file is moved out the first time it is read.
#include <QString>

#include "remote/cloud/CloudCommand.h"

class CIniFile;

namespace cloud {

// The private file of a settings section's password ("CCloudView\kca" -> "CloudPassword_CCloudView_kca").
QString CloudPasswordFile(const CIniFile& ini, const QString& strSection);
// The section's password: from its private file, else moved there from the settings file.
QString ReadCloudPassword(CIniFile& ini, const QString& strSection);
// Replaces the private file (an empty password removes it) and drops any settings-file copy.
bool WriteCloudPassword(CIniFile& ini, const QString& strSection, const QString& strPassword);

// The cloud server the client script talks to: the setting when given, else the maker's server of
// the server settings ("<scheme>://<host>").
QString CloudServerAddress(const QString& strSetting);

}  // namespace cloud

// What the login dialog of a catalogue view needs of the frame (its cloud worker and catalogue passes).
class ICloudLoginHost {
public:
    virtual ~ICloudLoginHost() = default;
    virtual bool IsCloudOnline() const = 0;
    // Synchronous runs of the cloud script (the login dialog waits for them).
    virtual bool TestCloudLogin(const QString& strCompany, const CloudCredentials& cred, QString& strError) = 0;
    virtual void CloudLogout() = 0;
    virtual bool IsCloudLoggedIn() const = 0;
    virtual void SetCloudReconnectTimer(int nMinutes) = 0;
    // The dialog is open: the keep-alive waits.
    virtual void SetCloudDialogOpen(bool bOpen) = 0;
    // The catalogue is to be asked for again (its loaded bit cleared), then the missing ones are.
    virtual void ForgetCloudCatalogLoaded(const QString& strCompany) = 0;
    virtual void RequestMissingCloudCatalogs() = 0;
};
