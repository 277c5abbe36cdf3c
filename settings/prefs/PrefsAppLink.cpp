/*
 * Copies setting values field by field between the application object and the preferences record.
 * Two tables of member-pointer pairs, one for integers and one for strings, drive both directions,
 * so loading and storing cover the same fields. The server mode and the lock password fall outside
 * the tables: the first is only loaded, the second changes its form between a fixed character
 * buffer and a string. Record fields named in neither place keep the values they had.
 */
#include "settings/prefs/PrefsAppLink.h"

#include "settings/prefs/PrefsSettings.h"
#include "shell/TunedeckApp.h"

namespace {

// One integer setting seen from both sides. A member pointer holds no object, only which field to
// use, so the same row serves for reading and for writing once it is applied with .* to a real
// object.
struct IntPair {
    int CTunedeckApp::*pApp;
    int CPrefsSettings::*pPrefs;
};

// A new integer or flag setting held by both objects needs one row here and no change to the two
// functions. Flags are int on both sides, so they share the table with the numbers.
const IntPair kInts[] = {
    {&CTunedeckApp::m_bTapboard, &CPrefsSettings::m_bTapboard},
    {&CTunedeckApp::m_bStartMaximize, &CPrefsSettings::m_bStartMaximize},
    {&CTunedeckApp::m_bDisplayLyric, &CPrefsSettings::m_bDisplayLyric},
    {&CTunedeckApp::m_bControlPanel, &CPrefsSettings::m_bControlPanel},
    {&CTunedeckApp::m_bCancelButton, &CPrefsSettings::m_bCancelButton},
    {&CTunedeckApp::m_bEnableKeyboard, &CPrefsSettings::m_bEnableKeyboard},
    {&CTunedeckApp::m_bOSK, &CPrefsSettings::m_bOSK},
    {&CTunedeckApp::m_bQuitPassword, &CPrefsSettings::m_bQuitPassword},
    {&CTunedeckApp::m_bSecondaryScreen, &CPrefsSettings::m_bSecondaryScreen},
    {&CTunedeckApp::m_nIndexPosition, &CPrefsSettings::m_nIndexPosition},
    {&CTunedeckApp::m_bControlButton, &CPrefsSettings::m_bControlButton},
    {&CTunedeckApp::m_bNewControlPanel, &CPrefsSettings::m_bNewControlPanel},
    {&CTunedeckApp::m_bLaunchOnStartup, &CPrefsSettings::m_bLaunchOnStartup},
    {&CTunedeckApp::m_bRotation, &CPrefsSettings::m_bRotation},
    {&CTunedeckApp::m_bAutoContinuous, &CPrefsSettings::m_bAutoContinuous},
    {&CTunedeckApp::m_bAdvertisement, &CPrefsSettings::m_bAdvertisement},
    {&CTunedeckApp::m_nTreeItemHeight, &CPrefsSettings::m_nTreeItemHeight},
    {&CTunedeckApp::m_nTreeItemHeight2, &CPrefsSettings::m_nTreeItemHeight2},
    {&CTunedeckApp::m_nListItemHeight, &CPrefsSettings::m_nListItemHeight},
    {&CTunedeckApp::m_nListItemHeight2, &CPrefsSettings::m_nListItemHeight2},
    {&CTunedeckApp::m_bEnableUxTheme, &CPrefsSettings::m_bEnableUxTheme},
    {&CTunedeckApp::m_bEnableRecord, &CPrefsSettings::m_bEnableRecord},
    {&CTunedeckApp::m_bEnableLightAuto, &CPrefsSettings::m_bEnableLightAuto},
    {&CTunedeckApp::m_bEnableSecondary, &CPrefsSettings::m_bEnableSecondary},
    {&CTunedeckApp::m_bFullScreen, &CPrefsSettings::m_bFullScreen},
    {&CTunedeckApp::m_bDisplayFixed, &CPrefsSettings::m_bDisplayFixed},
    {&CTunedeckApp::m_bEnableMaximum, &CPrefsSettings::m_bEnableMaximum},
    {&CTunedeckApp::m_nUserMaximum, &CPrefsSettings::m_nUserMaximum},
    {&CTunedeckApp::m_bCreateFolder, &CPrefsSettings::m_bCreateFolder},
    {&CTunedeckApp::m_bWebBrowser, &CPrefsSettings::m_bWebBrowser},
    {&CTunedeckApp::m_bMediaControls, &CPrefsSettings::m_bMediaControls},
    {&CTunedeckApp::m_bHiddenReserve, &CPrefsSettings::m_bHiddenReserve},
    {&CTunedeckApp::m_bHiddenMixer, &CPrefsSettings::m_bHiddenMixer},
    {&CTunedeckApp::m_bPreviewUnlimited, &CPrefsSettings::m_bPreviewUnlimited},
    {&CTunedeckApp::m_bJoinCode, &CPrefsSettings::m_bJoinCode},
    {&CTunedeckApp::m_bServerStart, &CPrefsSettings::m_bServerStart},
    {&CTunedeckApp::m_bTrellis, &CPrefsSettings::m_bTrellis},
    {&CTunedeckApp::m_bEnableWebServer, &CPrefsSettings::m_bEnableWebServer},
    {&CTunedeckApp::m_bAudioStreaming, &CPrefsSettings::m_bAudioStreaming},
    {&CTunedeckApp::m_bAudioNetcast, &CPrefsSettings::m_bAudioNetcast},
    {&CTunedeckApp::m_bCameraStreaming, &CPrefsSettings::m_bCameraStreaming},
    {&CTunedeckApp::m_nStreamVolume, &CPrefsSettings::m_nStreamVolume},
    {&CTunedeckApp::m_bProgramMode, &CPrefsSettings::m_bProgramMode},
    {&CTunedeckApp::m_bSmallWindow, &CPrefsSettings::m_bSmallWindow},
};

// Strings need their own pair type, because the type of the field is part of a member pointer's
// type.
struct TextPair {
    QString CTunedeckApp::*pApp;
    QString CPrefsSettings::*pPrefs;
};

const TextPair kTexts[] = {
    {&CTunedeckApp::m_strSettingPassword, &CPrefsSettings::m_strSettingPassword},
    {&CTunedeckApp::m_strLocalHost, &CPrefsSettings::m_strLocalHost},
    {&CTunedeckApp::m_strLocalPort, &CPrefsSettings::m_strLocalPort},
    {&CTunedeckApp::m_strJoinCodes, &CPrefsSettings::m_strJoinCodes},
};

}  // namespace

void LoadPrefsFromApp(CPrefsSettings& s, const CTunedeckApp& app)
{
    for (const IntPair& p : kInts)
        s.*p.pPrefs = app.*p.pApp;
    for (const TextPair& p : kTexts)
        s.*p.pPrefs = app.*p.pApp;
    // Goes one way: StorePrefsToApp does not write the mode back.
    s.m_nServerMode = app.m_nServerMode;
    const auto& sz = app.m_szPassword;
    // The length runs to the first zero or, if there is none, to the end of the buffer, so a
    // completely filled buffer is not read past its end.
    size_t n = 0;
    while (n < sz.size() && sz[n] != 0)
        ++n;
    s.m_szPassword = QString::fromUtf16(sz.data(), static_cast<qsizetype>(n));
}

void StorePrefsToApp(const CPrefsSettings& s, CTunedeckApp& app)
{
    for (const IntPair& p : kInts)
        app.*p.pApp = s.*p.pPrefs;
    for (const TextPair& p : kTexts)
        app.*p.pApp = s.*p.pPrefs;
    auto& sz = app.m_szPassword;
    // Clearing the whole buffer first removes the tail of a longer old password and supplies the
    // terminating zero.
    sz.fill(0);
    // One unit stays free for that zero: a buffer of 5 units takes at most 4 characters, so
    // "12345" would be stored as "1234".
    const QString strPassword = s.m_szPassword.left(static_cast<qsizetype>(sz.size()) - 1);
    for (qsizetype i = 0; i < strPassword.size(); ++i)
        sz[static_cast<size_t>(i)] = strPassword[i].unicode();
}
