/*
 * Moves the score settings between the INI section "Settings" and the fields of the struct.
 * Loading takes the numbers first and then the texts, whose fate depends on a marker key and on
 * how many of them are empty. Saving writes the numbers, the texts or both, as the flags ask,
 * under the same keys that loading reads.
 */
#include "shell/ScoreSettings.h"

#include "shell/IniFile.h"

namespace {
const QString kSection = QStringLiteral("Settings");
const char* const kDefaults[CScoreSettings::kTextCount] = {
    "OK! At least we heard something.",
    "Good! Or maybe we are drunk.",
    "Wow! That is singing!",
    "Great singing! Bravo!",
    "Fantastic! Where can I buy your records?",
    "OMG! I am yours!",
    "Send in your score now!",
    "Sorry, try another song?",
};
QString TextKey(int i)
{
    return QStringLiteral("Score.TableScore%1").arg(i);
}
}  // namespace

QString CScoreSettings::DefaultText(int nIndex)
{
    // An index outside 0 to 7 gives an empty string instead of a read past the table.
    if (nIndex < 0 || nIndex >= kTextCount)
        return QString();
    return QString::fromUtf8(kDefaults[nIndex]);
}

void CScoreSettings::LoadScoreSettings(CIniFile& iniFile)
{
    m_nEnableScore = iniFile.GetInt(kSection, QStringLiteral("Score.EnableScore"), 0);
    m_nStartScore = iniFile.GetInt(kSection, QStringLiteral("Score.StartScore"), 0);
    m_nWeightScore = iniFile.GetInt(kSection, QStringLiteral("Score.WeightScore"), 1);
    m_nWaitingScore = iniFile.GetInt(kSection, QStringLiteral("Score.WaitingScore"), 30);
    m_nMutipleScore = iniFile.GetInt(kSection, QStringLiteral("Score.MutipleScore"), 0);
    // Empty texts are counted so that the defaults return when none is left; one filled text is
    // enough to keep the other seven empty.
    int nEmpty = 0;
    for (int i = 0; i < kTextCount; ++i) {
        m_strTableScore[i] = iniFile.ReadString(kSection, TextKey(i), QString());
        if (m_strTableScore[i].isEmpty())
            ++nEmpty;
    }
    const QString reload = iniFile.ReadString(kSection, QStringLiteral("Score.TableReload"), QString());
    if (reload != QStringLiteral("v214")) {
        // Only the marker is written here; the default texts stay in memory until
        // SaveScoreSettings is called with kSaveTexts.
        iniFile.WriteString(kSection, QStringLiteral("Score.TableReload"), QStringLiteral("v214"));
        for (int i = 0; i < kTextCount; ++i)
            m_strTableScore[i] = DefaultText(i);
    } else if (nEmpty == kTextCount) {
        for (int i = 0; i < kTextCount; ++i)
            m_strTableScore[i] = DefaultText(i);
    }
}

void CScoreSettings::SaveScoreSettings(CIniFile& iniFile, int nFlags) const
{
    // The flags are bits, so 3 saves both groups and 0 writes nothing.
    if (nFlags & kSaveNumbers) {
        iniFile.WriteInt(kSection, QStringLiteral("Score.EnableScore"), m_nEnableScore);
        iniFile.WriteInt(kSection, QStringLiteral("Score.StartScore"), m_nStartScore);
        iniFile.WriteInt(kSection, QStringLiteral("Score.WeightScore"), m_nWeightScore);
        iniFile.WriteInt(kSection, QStringLiteral("Score.WaitingScore"), m_nWaitingScore);
        iniFile.WriteInt(kSection, QStringLiteral("Score.MutipleScore"), m_nMutipleScore);
    }
    if (nFlags & kSaveTexts) {
        for (int i = 0; i < kTextCount; ++i)
            iniFile.WriteString(kSection, TextKey(i), m_strTableScore[i]);
    }
}
