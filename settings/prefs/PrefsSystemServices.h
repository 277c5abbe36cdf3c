#pragma once
// The preference pages' services as this computer answers them: the sound devices PortAudio lists,
// the video devices, the XDG start-up entry, the marker files, message boxes and a 4-digit password
// prompt, and the mail request over HTTP. The main frame derives from it to add what only it holds
// (its network addresses, its camera and MIDI lists, the rotation view).
#include "settings/prefs/PrefsServices.h"

class QWidget;

class CPrefsSystemServices : public CPrefsFrameServices {
public:
    explicit CPrefsSystemServices(QWidget* pParent = nullptr) : m_pParent(pParent) {}

    QStringList SoundOutputNames() override;
    QStringList SoundCaptureNames() override;
    // "NN " and the device path of every /dev/video* node, in number order.
    QStringList CameraNames() override;
    std::optional<QString> AskPassword(int nMode) override;
    void MessageBox(const QString& strText) override;
    void CreateStartupShortcut() override;
    void DeleteStartupShortcut() override;
    bool HttpGet(const QString& strUrl, const QString& strAgent) override;
    bool DurationNoneMarkerExists() override;
    bool TrellisInstalled() override;

    // The folder whose video* nodes CameraNames lists ("/dev" unless a test points elsewhere).
    QString m_strDeviceFolder = QStringLiteral("/dev");
    // The HTTP request's limit in seconds.
    long m_nHttpTimeout = 10;

private:
    QWidget* m_pParent;
};

// Four decimal digits, nothing else.
bool IsFourDigitCode(const QString& strCode);
