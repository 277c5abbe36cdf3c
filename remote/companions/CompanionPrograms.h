#pragma once
// The companion steps that reach into the main frame or the web back end: the camera streamer, the
// back end's state poll and the reset of its data cache. The frame's part is a small seam.
#include <QString>

#include <functional>

class CTunedeckApp;

class ICompanionProgramFrame {
public:
    virtual ~ICompanionProgramFrame() = default;
    virtual void UpdateCaptureRegion() {}
    virtual void ConnectStreamerSocket() {}
    // Closes and deletes the streamer socket and frees its receive buffer.
    virtual void CloseStreamerSocket() {}
};

// The camera streamer's state: the process started for it (0: none).
struct CCameraStreamerState {
    qint64 m_nAvcProcess = 0;
};

// The streamer's arguments: port = strLocalPort + 2.
QStringList CameraStreamerArguments(const QString& strLocalPort);
void StartCameraStreamer(const CTunedeckApp& app, ICompanionProgramFrame& frame, CCameraStreamerState& state);
void StopCameraStreamer(ICompanionProgramFrame& frame, CCameraStreamerState& state);

// The frame's start stage 5: the camera streamer, then in web-server mode the customer browser,
// otherwise the touch list (the reservation server's window minimised first).
void StartCompanionsAtStage5(CTunedeckApp& app, ICompanionProgramFrame& frame, CCameraStreamerState& state);
// The frame's close: the touch lists and the camera streamer end.
void CloseCompanionsOfFrame(CTunedeckApp& app, ICompanionProgramFrame& frame, CCameraStreamerState& state);

// GET of an address with an agent text; true when the answer delivered at least one byte. The HTTP
// downloader fills it in.
using HttpProbe = std::function<bool(const QString& strUrl, const QString& strAgent)>;
QString WebBackendStateUrl(const CTunedeckApp& app);
bool IsWebBackendAlive(const CTunedeckApp& app, const HttpProbe& fnProbe);
// The same through the HTTP downloader (CHTTPClient::DownloadFile).
bool IsWebBackendAlive(const CTunedeckApp& app);

// Clears the uploaded web media (fnClearUploadedMedia), then empties "Lyriva/data/cache" keeping its
// config.json, and deletes "Lyriva/data/queue.json".
void ResetWebDataCache(const std::function<void()>& fnClearUploadedMedia);
