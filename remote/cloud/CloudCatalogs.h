#pragma once
// The login report of a cloud catalogue to the update server.
#include <QString>

#include <string>

#include "remote/cloud/CloudCommand.h"

namespace cloud {

// The address of the login report: "<scheme>://<host>/patchwell/cloud/index.php" with model,
// method and data (the catalogue's shown name only). Empty unless the scheme is "https": the
// report never goes out in the clear, and it never carries the account's name or password.
QString LoginReportUrl(const QString& strScheme, const QString& strHost, const QString& strCompany);
// The reply's "result": true only when present and true.
bool ReadLoginReport(const std::string& strBody);

}  // namespace cloud
