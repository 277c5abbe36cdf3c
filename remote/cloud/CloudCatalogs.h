#pragma once
// Which cloud catalogue to fetch next, and the login report to the update server.
#include <QString>

#include <functional>

#include "remote/cloud/CloudCommand.h"

// Bit values of CTunedeckApp::m_nCloudCatalogEnable / m_nCloudCatalogLoaded.
inline constexpr int kCloudBitKca = 1;
inline constexpr int kCloudBitPtk = 2;

struct CloudCatalogState {
    int nEnable = 0;       // m_nCloudCatalogEnable
    int nLoaded = 0;       // m_nCloudCatalogLoaded
    bool bChanged = false; // m_bCloudCatalogChanged
};

namespace cloud {

// CMainFrame::RequestMissingCloudCatalogs: posts "catalog" for the first enabled catalogue not yet
// loaded ("kca" before "ptk"); when all are loaded, rebuilds "My Server" once if a catalogue
// changed. Returns whether the loaded set equals the enabled set after the call (false when
// nothing is enabled or everything was already loaded).
bool RequestMissingCloudCatalogs(CloudCatalogState& s, const std::function<void(const QString& strTag)>& postCatalog,
                                 const std::function<void()>& rebuildMasterList);

// The address of the login report: "<scheme>://<host>/patchwell/cloud/index.php" with model,
// method and data (the catalogue's shown name only). Empty unless the scheme is "https": the
// report never goes out in the clear, and it never carries the account's name or password.
QString LoginReportUrl(const QString& strScheme, const QString& strHost, const QString& strCompany);
// The reply's "result": true only when present and true.
bool ReadLoginReport(const std::string& strBody);

}  // namespace cloud
