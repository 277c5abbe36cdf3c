#pragma once
// What the preference pages need of the main frame and the rest of the program: device and address
// lists, the 4-digit password dialog, message boxes, the start-up shortcut, the web back end's mail
// request and a few files' existence. The defaults answer with empty lists and "not there", so a
// frame overrides what it holds and tests what they watch.
#include <QString>
#include <QStringList>

#include <optional>

class CPrefsFrameServices {
public:
    virtual ~CPrefsFrameServices() = default;

    virtual QStringList NetworkAddresses() { return {}; }
    // The gateway through which one of those addresses reaches its network; empty for none.
    virtual QString NetworkGateway(const QString& strAddress) { return {}; }
    virtual QStringList SoundOutputNames() { return {}; }
    virtual QStringList SoundCaptureNames() { return {}; }
    // CMainFrame::InitCameraDerive, then its camera names (each with a 3-character prefix).
    virtual QStringList CameraNames() { return {}; }
    // The MIDI sequencer's output names (each with a 2-character prefix).
    virtual QStringList MidiOutputNames() { return {}; }

    // The 4-digit password dialog: mode 4 new setting password, mode 3 current one; nullopt when
    // cancelled. Only four decimal digits are ever returned.
    virtual std::optional<QString> AskPassword(int nMode) { return std::nullopt; }
    virtual void MessageBox(const QString& strText) {}

    virtual void CreateStartupShortcut() {}
    virtual void DeleteStartupShortcut() {}

    // An HTTP GET of strUrl with the agent text; true on success.
    virtual bool HttpGet(const QString& strUrl, const QString& strAgent) { return false; }

    // The maker server's host name (the Home page's default).
    virtual QString UpdateServerName() { return QStringLiteral("www.kt420mini.com"); }
    // GetDocumentsAppPath("\Duration-none.txt") or its ".txt.txt" twin exists.
    virtual bool DurationNoneMarkerExists() { return false; }
    // GetSystemDriveAppPath("Lyriva\Trellis.exe") exists.
    virtual bool TrellisInstalled() { return false; }
    // Rotation was switched off by the touch page: CRotationView::UpdateRotationState.
    virtual void UpdateRotationState() {}
};
