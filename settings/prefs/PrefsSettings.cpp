/*
 * Moves the preferences record to and from the settings file. Tables tie each section and key to a
 * record member, and both Read and Write walk them, so a row added there is loaded and saved
 * alike. The row heights are handled apart, because two numbers share one key, and passwords are
 * turned into digests on the way out. The model name is not in the file, yet Read depends on it,
 * so the caller has to set it first.
 */
#include "settings/prefs/PrefsSettings.h"

#include "shell/IniFile.h"
#include "shell/PasswordDigest.h"

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kTapboard = QStringLiteral("Settings\\Tapboard");

// Ties one integer key to its record member; the default is not repeated here, since Read takes it
// from a fresh record.
struct IntKey {
    const char* pszSection;  // null: [Settings]
    const char* pszKey;
    int CPrefsSettings::*pMember;
};

// The key texts are the file format: after renaming one, the value stored under the old name is no
// longer found and the default applies. They do not always match the member's name, as with
// "ReserveDisplay" and m_bReserveDisplay. Members without a row, such as m_bRotation and
// m_bSmallWindow, are not kept in the file by this code.
const IntKey kIntKeys[] = {
    {nullptr, "bLaunchOnStartup", &CPrefsSettings::m_bLaunchOnStartup},
    {nullptr, "bCreateFolder", &CPrefsSettings::m_bCreateFolder},
    {nullptr, "bAdvertisement", &CPrefsSettings::m_bAdvertisement},
    {nullptr, "bEnableRecord", &CPrefsSettings::m_bEnableRecord},
    {nullptr, "RemoconBasicButton", &CPrefsSettings::m_bRemoconBasicButton},
    {nullptr, "RemoconButton", &CPrefsSettings::m_bRemoconButton},
    {nullptr, "bEnableUxTheme", &CPrefsSettings::m_bEnableUxTheme},
    {nullptr, "bEnableLightAuto", &CPrefsSettings::m_bEnableLightAuto},
    {nullptr, "bRequest", &CPrefsSettings::m_bRequest},
    {nullptr, "bProgramMode", &CPrefsSettings::m_bProgramMode},
    {nullptr, "ReserveDisplay", &CPrefsSettings::m_bReserveDisplay},
    {nullptr, "bDisplayFixed", &CPrefsSettings::m_bDisplayFixed},
    {nullptr, "bFullScreen", &CPrefsSettings::m_bFullScreen},
    {"CToolsSetting", "Duration", &CPrefsSettings::m_nMessageDuration},
    {"CToolsSetting", "Schedule", &CPrefsSettings::m_nMessageSchedule},
    {"PanelControl", "bZoomFilter", &CPrefsSettings::m_bZoomFilter},
    {nullptr, "bEnableSecondary", &CPrefsSettings::m_bEnableSecondary},
    {nullptr, "nSoundDriverIndex", &CPrefsSettings::m_nSoundDriverIndex},
    {nullptr, "nCaptureDriverIndex", &CPrefsSettings::m_nCaptureDriverIndex},
    {nullptr, "nWebcamDriverIndex", &CPrefsSettings::m_nWebcamDriverIndex},
    {nullptr, "nMidiDriverIndex", &CPrefsSettings::m_nMidiDriverIndex},
    {nullptr, "bServerStart", &CPrefsSettings::m_bServerStart},
    {nullptr, "bTrellis", &CPrefsSettings::m_bTrellis},
    {nullptr, "bEnableWebServer", &CPrefsSettings::m_bEnableWebServer},
    {nullptr, "bAudioStreaming", &CPrefsSettings::m_bAudioStreaming},
    {nullptr, "bAudioNetcast", &CPrefsSettings::m_bAudioNetcast},
    {nullptr, "bCameraStreaming", &CPrefsSettings::m_bCameraStreaming},
    {nullptr, "nStreamVolume", &CPrefsSettings::m_nStreamVolume},
    {nullptr, "bAutoContinuous", &CPrefsSettings::m_bAutoContinuous},
    {nullptr, "bEnableMaximum", &CPrefsSettings::m_bEnableMaximum},
    {nullptr, "nUserMaximum", &CPrefsSettings::m_nUserMaximum},
    {nullptr, "bWebBrowser", &CPrefsSettings::m_bWebBrowser},
    {nullptr, "bMediaControls", &CPrefsSettings::m_bMediaControls},
    {nullptr, "bHiddenReserve", &CPrefsSettings::m_bHiddenReserve},
    {nullptr, "bHiddenMixer", &CPrefsSettings::m_bHiddenMixer},
    {nullptr, "bPreviewUnlimited", &CPrefsSettings::m_bPreviewUnlimited},
    {nullptr, "bJoinCode", &CPrefsSettings::m_bJoinCode},
    {nullptr, "bTapboard", &CPrefsSettings::m_bTapboard},
    {"Settings\\Tapboard", "bStartMaximize", &CPrefsSettings::m_bStartMaximize},
    {"Settings\\Tapboard", "bDisplayLyric", &CPrefsSettings::m_bDisplayLyric},
    {"Settings\\Tapboard", "bControlPanel", &CPrefsSettings::m_bControlPanel},
    {"Settings\\Tapboard", "bCancelButton", &CPrefsSettings::m_bCancelButton},
    {"Settings\\Tapboard", "bEnableKeyboard", &CPrefsSettings::m_bEnableKeyboard},
    {"Settings\\Tapboard", "bOSK", &CPrefsSettings::m_bOSK},
    {"Settings\\Tapboard", "bQuitPassword", &CPrefsSettings::m_bQuitPassword},
    {"Settings\\Tapboard", "bSecondaryScreen", &CPrefsSettings::m_bSecondaryScreen},
    {"Settings\\Tapboard", "nIndexPosition", &CPrefsSettings::m_nIndexPosition},
    {"Settings\\Tapboard", "bControlButton", &CPrefsSettings::m_bControlButton},
    {"Settings\\Tapboard", "bNewControlPanel", &CPrefsSettings::m_bNewControlPanel},
};

// The same for strings; a null section again means [Settings].
struct TextKey {
    const char* pszSection;
    const char* pszKey;
    QString CPrefsSettings::*pMember;
};

const TextKey kTextKeys[] = {
    {nullptr, "strSettingPassword", &CPrefsSettings::m_strSettingPassword},
    {nullptr, "StandbyTitle", &CPrefsSettings::m_strStandbyTitle},
    {nullptr, "SelectTitle", &CPrefsSettings::m_strSelectTitle},
    {nullptr, "strLocalHost", &CPrefsSettings::m_strLocalHost},
    {nullptr, "strLocalPort", &CPrefsSettings::m_strLocalPort},
    {nullptr, "strJoinCodes", &CPrefsSettings::m_strJoinCodes},
    {"Settings\\Tapboard", "szPassword", &CPrefsSettings::m_szPassword},
};

QString SectionOf(const char* psz)
{
    return psz ? QString::fromLatin1(psz) : kSettings;
}

// Takes the number before the first comma, ignoring blanks around it. "3,9" gives 3; an empty or
// non-numeric part gives the default.
int FirstOf(const QString& s, int nDefault)
{
    bool bOk = false;
    const int n = s.section(QLatin1Char(','), 0, 0).trimmed().toInt(&bOk);
    return bOk ? n : nDefault;
}

// Takes the number after the first comma. A text with a single number, such as "3", has no second
// part, so the conversion fails and the default is returned.
int SecondOf(const QString& s, int nDefault)
{
    bool bOk = false;
    const int n = s.section(QLatin1Char(','), 1, 1).trimmed().toInt(&bOk);
    return bOk ? n : nDefault;
}

}  // namespace

// The comparison is exact, including case. It also decides which fifth page CPreferences adds, so
// a new web model has to be listed here to get the browser page.
bool CPrefsSettings::IsWebModel() const
{
    return m_strModelName == QLatin1String("KT-420IV Online") || m_strModelName == QLatin1String("KT420 Mini");
}

void CPrefsSettings::Read(const CIniFile& ini)
{
    // A fresh record supplies the defaults from the member initializers. A key absent from the
    // file therefore resets its member to the default instead of leaving the value this record
    // held before.
    const CPrefsSettings defaults;
    for (const IntKey& k : kIntKeys)
        this->*k.pMember = ini.GetInt(SectionOf(k.pszSection), QString::fromLatin1(k.pszKey), defaults.*k.pMember);
    for (const TextKey& k : kTextKeys)
        this->*k.pMember = ini.ReadString(SectionOf(k.pszSection), QString::fromLatin1(k.pszKey), defaults.*k.pMember);
    // One key holds both heights as "first,second". With the defaults 1 and 8, the text "3" yields
    // 3 and 8, and an empty text yields 1 and 8.
    const QString tree = ini.ReadString(kSettings, QStringLiteral("TreeItemHeight"));
    m_nTreeItemHeight = FirstOf(tree, defaults.m_nTreeItemHeight);
    m_nTreeItemHeight2 = SecondOf(tree, defaults.m_nTreeItemHeight2);
    const QString list = ini.ReadString(kSettings, QStringLiteral("ListItemHeight"));
    m_nListItemHeight = FirstOf(list, defaults.m_nListItemHeight);
    m_nListItemHeight2 = SecondOf(list, defaults.m_nListItemHeight2);
    // Runs after the table loop so that it overrides whatever the file said: other models never
    // come out of Read with this switch on.
    if (!IsWebModel())
        m_bTrellis = 0;
}

void CPrefsSettings::Write(CIniFile& ini) const
{
    // Lives until the function returns, so its scope spans all the writes below; keep it ahead of
    // the first one.
    CIniWriteBatch batch(ini.GetPath());
    for (const IntKey& k : kIntKeys)
        ini.WriteInt(SectionOf(k.pszSection), QString::fromLatin1(k.pszKey), this->*k.pMember);
    // Which rows are secret is decided by the member they point at. Another password member added
    // to the table must also be added to this test, or its text is written as it stands.
    for (const TextKey& k : kTextKeys) {
        // Passwords reach the file only as digests.
        const bool bSecret = k.pMember == &CPrefsSettings::m_strSettingPassword ||
                             k.pMember == &CPrefsSettings::m_szPassword;
        ini.WriteString(SectionOf(k.pszSection), QString::fromLatin1(k.pszKey),
                        bSecret ? PasswordDigestOf(this->*k.pMember) : this->*k.pMember);
    }
    // Joins the pair in the form FirstOf and SecondOf take apart, for example "1,8".
    ini.WriteString(kSettings, QStringLiteral("TreeItemHeight"),
                    QString::asprintf("%d,%d", m_nTreeItemHeight, m_nTreeItemHeight2));
    ini.WriteString(kSettings, QStringLiteral("ListItemHeight"),
                    QString::asprintf("%d,%d", m_nListItemHeight, m_nListItemHeight2));
    // Written after OK, never read at start (the web back end can change it meanwhile).
    ini.WriteInt(kSettings, QStringLiteral("bWebKaraokeMode"), m_bWebKaraokeMode);
}
