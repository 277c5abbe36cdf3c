#pragma once
// The command lines of the cloud client script (backend/cloud.js run by node in the Lyriva folder),
// and the reading of its replies. Every exchange with the two catalogue services is one run of the
// script.
//
// The script gets its options as an argument list (no shell, no quoting to break) and its secrets
// (account name, password, developer key, session token) as one JSON line on its standard input,
// so no other user of the computer sees them in the process list.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <json/json.h>

inline constexpr const char kszCloudKca[] = "kca";
inline constexpr const char kszCloudPtk[] = "ptk";
// The defaults of the installation's [Cloud] "strDeveloperKey" and "strDecodeUuid".
inline constexpr const char kszDefaultDeveloperKey[] = "5f3a9c21-7be4-4d08-a6c3-19e2b7d40f58";
inline constexpr const char kszDefaultDecodeUuid[] = "{8d24e6b1-3c7f-4a95-b0e2-6f18c9a3d57e}";

struct CloudConfig {
    QString strLyrivaFolder;  // working folder of every run; holds backend/cloud.js
    QString strNodePath;      // node; empty: "node" found on PATH
    QString strCloudFolder;   // Lyriva/cloud, passed as --path
    QString strDeviceId;      // CTunedeckApp::m_strDeviceId
    QString strServerUrl;     // the cloud server, https only (the script refuses anything else)
    // The catalogue service's developer key and the decipher id come from the installation's
    // settings (with the service's published values as defaults).
    QString strDeveloperKey;
    QString strDecodeUuid;
};

struct CloudCredentials {
    QString strName;  // e-mail ("kca") or user name ("ptk")
    QString strPassword;
};

struct CloudCommand {
    QStringList arrArgs;  // after node: the script first
    QByteArray secrets;   // the JSON line for standard input
};

namespace cloud {

// The request's command: request name, number (0 for none), the account, and the session token
// and request id for "ptk" (empty token: none sent).
CloudCommand BuildRequest(const CloudConfig& cfg, const QString& strCompany, const QString& strRequest, int nNumber,
                          const CloudCredentials& cred, const QString& strToken = QString(), int nRequestId = 0);
// "ptk" login with the device options.
CloudCommand BuildPtkLogin(const CloudConfig& cfg, const CloudCredentials& cred);
// "kca" login test with the given account.
CloudCommand BuildKcaLogin(const CloudConfig& cfg, const CloudCredentials& cred);
// Logout of the "ptk" session.
CloudCommand BuildLogout(const CloudConfig& cfg, const QString& strToken, int nRequestId);
// Decipher of a downloaded file (tag from the first three characters of its name).
CloudCommand BuildDecode(const CloudConfig& cfg, const QString& strFileName, const CloudCredentials& cred);

// The login as JSON for the login dialog: {"company": shown name, "mail"|"username", "password"}.
std::string LoginJson(const QString& strCompany, const CloudCredentials& cred);

// The output from the first "company:" on (all of it when there is none).
QString CutAtCompany(const QString& strOutput);
// The first of the request markers of the company present in the text, in the order they are
// looked for; empty when none.
QString FirstMarker(const QString& strText, const QString& strCompany);

struct CloudReply {
    bool bFound = false;           // the marker is in the text
    bool bError = false;           // "<marker> err" is in the text
    bool bParsed = false;          // success: the JSON after the marker parsed as an object
    Json::Value json;              // that object
    QByteArray errorJson;          // failure: the braced text, when there is one
    bool bSessionExpired = false;  // failure: "error: Session expired: Timed out"
};
CloudReply ReadReply(const QString& strOutput, const QString& strMarker);

// The output with every session token, password and key value replaced by "***", for the log.
QString MaskSecrets(const QString& strText);

// Runs the script with node in the Lyriva folder, its secrets on standard input, and returns all it
// printed (CRLF made LF); empty when node did not start. A run past msLimit is ended.
QString RunScript(const CloudConfig& cfg, const CloudCommand& cmd, int msLimit = 60000);
// The decipher run of a downloaded song ("kca_N.zip.enc", "ptk_N.mp4.enc" in the cloud database
// folder) with the login of the catalogue its name begins with: all the script printed.
QString RunDecode(const CloudConfig& cfg, const QString& strFile, const CloudCredentials& cred);
// The deciphered file that a decipher run's output names: the JSON after "Decode " (from "company:"
// on, up to the last "}") when its "Success" is true or not 0; else empty.
QString DecodedFile(const QString& strOutput);

}  // namespace cloud
