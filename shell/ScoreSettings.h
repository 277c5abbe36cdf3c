#pragma once
// The after-song score settings of section "Settings": five numbers and the eight comment texts shown
// by score band. The application object holds one, loads it at start and saves the numbers at exit;
// the settings pages save the texts.
#include <QString>

#include <array>

class CIniFile;

struct CScoreSettings {
    // SaveScoreSettings flags.
    static constexpr int kSaveTexts = 1;
    static constexpr int kSaveNumbers = 2;
    static constexpr int kTextCount = 8;

    int m_nEnableScore = 0;
    int m_nStartScore = 0;
    int m_nWeightScore = 1;
    int m_nWaitingScore = 30;
    int m_nMutipleScore = 0;
    std::array<QString, kTextCount> m_strTableScore;

    static QString DefaultText(int nIndex);

    // Reads the numbers and texts. A file whose "Score.TableReload" is not "v214" gets "v214" written
    // and the default texts; with "v214" the stored texts stay unless all eight are empty.
    void LoadScoreSettings(CIniFile& iniFile);
    void SaveScoreSettings(CIniFile& iniFile, int nFlags) const;
};
