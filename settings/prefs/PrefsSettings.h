#pragma once
// The values the preference pages edit, as one record. The main frame fills it from its own and the
// application's setting members before the preferences open and copies it back after OK; Read and
// Write move it through the settings file ([Settings], [Settings\Tapboard], [CToolsSetting],
// [PanelControl]) with the documented keys and defaults.
#include <QString>

class CIniFile;

struct CPrefsSettings {
    // General
    int m_bLaunchOnStartup = 0;
    QString m_strSettingPassword;
    int m_bCreateFolder = 0;
    // Control Panel Layout
    int m_nTreeItemHeight = 1;
    int m_nTreeItemHeight2 = 8;
    int m_nListItemHeight = 1;
    int m_nListItemHeight2 = 8;
    int m_bAdvertisement = 0;
    int m_bEnableRecord = 0;
    int m_bRemoconBasicButton = 0;
    int m_bRemoconButton = 1;
    int m_bEnableUxTheme = 0;
    int m_bEnableLightAuto = 1;
    int m_bRequest = 0;
    // CD+G Screen
    int m_bProgramMode = 1;
    int m_bReserveDisplay = 1;
    int m_bDisplayFixed = 0;
    int m_bFullScreen = 0;
    QString m_strStandbyTitle = QStringLiteral("WELCOME|To|ZEMO SING ALONG");
    QString m_strSelectTitle = QStringLiteral("Select Song Number");
    int m_nMessageDuration = 1;
    int m_nMessageSchedule = 1;
    int m_bZoomFilter = 1;
    int m_bEnableSecondary = 0;
    // Sound Device
    int m_nSoundDriverIndex = 0;
    int m_nCaptureDriverIndex = 0;
    int m_nWebcamDriverIndex = 0;
    int m_nMidiDriverIndex = 0;
    // Server & Browser / Server & Touch
    QString m_strModelName = QStringLiteral("KT420 Mini");
    int m_nServerMode = 0;
    int m_bServerStart = 0;
    int m_bTrellis = 0;
    // The player's own web back end for phones; "Start Trellis" switches it.
    int m_bEnableWebServer = 0;
    int m_bWebKaraokeMode = 1;
    int m_bAudioStreaming = 0;
    int m_bAudioNetcast = 0;
    int m_bCameraStreaming = 0;
    int m_nStreamVolume = 100;
    int m_bAutoContinuous = 0;
    QString m_strLocalHost = QStringLiteral("127.0.0.1");
    QString m_strLocalPort = QStringLiteral("5000");
    int m_bEnableMaximum = 0;
    int m_nUserMaximum = 8;
    int m_bWebBrowser = 0;
    int m_bMediaControls = 0;
    int m_bHiddenReserve = 0;
    int m_bHiddenMixer = 0;
    int m_bPreviewUnlimited = 0;
    int m_bJoinCode = 0;
    QString m_strJoinCodes;
    QString m_strMailCodes;
    QString m_strMailAddress;
    int m_bTapboard = 0;
    int m_bStartMaximize = 0;
    int m_bDisplayLyric = 0;
    int m_bControlPanel = 0;
    int m_bCancelButton = 0;
    int m_bEnableKeyboard = 0;
    int m_bOSK = 0;
    int m_bQuitPassword = 0;
    QString m_szPassword;
    int m_bSecondaryScreen = 0;
    int m_nIndexPosition = 0;
    int m_bControlButton = 0;
    int m_bNewControlPanel = 0;
    int m_bSmallWindow = 0;
    int m_bRotation = 0;

    // True for the models whose fifth page is "Server & Browser".
    bool IsWebModel() const;

    void Read(const CIniFile& ini);
    void Write(CIniFile& ini) const;
};
