// The words of a sound song from a MIDI, Cakewalk or LRC file beside it: a lyrics-only score picture
// that follows the sound's position. A MIDI file's own melody score is taken over; timed LRC lines
// are laid into a score of their own.
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include "engines/midi/AudioManager.h"
#include "engines/midi/AudioSong.h"
#include "lists/ListFrameServices.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "score/ScoreCtrl.h"
#include "shell/Log.h"

namespace {

// LRC scores count 48 steps to the quarter note at 120 beats a minute: 96 steps a second, 4/4 bars.
constexpr int kLrcStepsPerSecond = 96;
constexpr int kLrcStepsPerMeasure = 192;
// Lines longer than this (a file with a gap) are sung over this time; the rest stays on screen.
constexpr int kLrcMaxLineMs = 6000;

struct LrcLine {
    int nMs = 0;
    QString strText;
};

// "[mm:ss.xx]words" lines, a line may carry several times; tags ("[ar:...]") and untimed lines are left out.
std::vector<LrcLine> ReadLrcLines(const QString& strPath)
{
    std::vector<LrcLine> lines;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1 << 20)
        return lines;
    static const QRegularExpression kTime(QStringLiteral("^\\[(\\d{1,3}):(\\d{1,2})(?:[.:](\\d{1,3}))?\\]"));
    for (QString strLine : QString::fromUtf8(file.readAll()).split(u'\n')) {
        strLine = strLine.trimmed();
        std::vector<int> times;
        for (QRegularExpressionMatch m = kTime.match(strLine); m.hasMatch(); m = kTime.match(strLine)) {
            const QString strFraction = m.captured(3);
            int nFraction = strFraction.toInt();
            nFraction = strFraction.size() == 1   ? nFraction * 100
                        : strFraction.size() == 2 ? nFraction * 10
                                                  : nFraction;
            times.push_back((m.captured(1).toInt() * 60 + m.captured(2).toInt()) * 1000 + nFraction);
            strLine = strLine.mid(m.capturedLength());
        }
        strLine = strLine.trimmed();
        for (int nMs : times)
            lines.push_back({nMs, strLine});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const LrcLine& a, const LrcLine& b) { return a.nMs < b.nMs; });
    return lines;
}

// The lyric lines as one lyric track, each line's words spread over the time to the next line.
std::unique_ptr<CMelodyScore> BuildLrcScore(const std::vector<LrcLine>& lines)
{
    auto pScore = std::make_unique<CMelodyScore>(48);
    pScore->m_nCodePage = CP_UTF8;
    pScore->AddTimeSignature(0, 48, 4, 2);
    pScore->AddTempo(0, 12000);
    const int nEndMs = lines.back().nMs + kLrcMaxLineMs;
    const int nEndTick = nEndMs * kLrcStepsPerSecond / 1000;
    pScore->ComputeTempoTimes(nEndTick);
    pScore->ClearLyricTrack(0);
    pScore->SelectLyricTrack(0);
    bool bWords = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QStringList words = lines[i].strText.split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const int nStart = lines[i].nMs;
        const int nNext = i + 1 < lines.size() ? lines[i + 1].nMs : nStart + kLrcMaxLineMs;
        const int nSpan = std::clamp(nNext - nStart, 1, kLrcMaxLineMs) * 4 / 5;
        for (qsizetype w = 0; w < words.size(); ++w) {
            const int nTick = (nStart + static_cast<int>(nSpan * w / words.size())) * kLrcStepsPerSecond / 1000;
            const QString strText = words[w] + (w + 1 == words.size() ? QStringLiteral("\n") : QStringLiteral(" "));
            pScore->AddSyllable(nTick / kLrcStepsPerMeasure, nTick % kLrcStepsPerMeasure, 1, strText.toUtf8());
        }
        bWords = true;
    }
    if (!bWords)
        return nullptr;
    pScore->SplitLyricLinesMid(0);
    tagScoreSongInfo info;
    info.nEndTick = nEndTick;
    info.nEndTime = nEndMs;
    info.nStartMeasureTicks = kLrcStepsPerMeasure;
    info.nCodePage = CP_UTF8;
    pScore->Build(info);
    return pScore;
}

}  // namespace

bool CMainFrame::OpenLrcPicture(CMediaSource* pSource, const QString& strLyrics)
{
    const std::vector<LrcLine> lines = ReadLrcLines(itemlist::LocalPath(strLyrics));
    std::unique_ptr<CMelodyScore> pModel = lines.empty() ? nullptr : BuildLrcScore(lines);
    if (!pModel || !pModel->HasContent()) {
        PrintMessage("OpenSoundFile : %s holds no timed lyrics, the sound plays alone\n", qUtf8Printable(strLyrics));
        return false;
    }
    auto pScore = std::make_unique<CScoreCtrl>();
    pScore->SetModel(pModel.release(), true);
    pScore->Initialize(true);
    pSource->m_pScore = pScore.release();
    SendToTapboard(1007, QStringLiteral("Open;"), 1);
    return true;
}

bool CMainFrame::OpenLyricsPicture(CMediaSource* pSource, const QString& strLyrics)
{
    if (strLyrics.endsWith(QLatin1String(".lrc"), Qt::CaseInsensitive))
        return OpenLrcPicture(pSource, strLyrics);
    if (!m_pAudioManager)
        return false;
    CAudioSong* pLoaded = nullptr;
    if (m_pAudioManager->LoadSong(&pLoaded, itemlist::LocalPath(strLyrics)) != 1 || !pLoaded) {
        delete pLoaded;
        PrintMessage("OpenSoundFile : the lyrics %s do not read, the sound plays alone\n", qUtf8Printable(strLyrics));
        return false;
    }
    const std::unique_ptr<CAudioSong> pSong(pLoaded);
    CMelodyScore* pModel = pSong->Score();
    if (!pModel || !pModel->HasContent() || pModel->m_nLyricTracks == 0) {
        PrintMessage("OpenSoundFile : %s holds no lyrics, the sound plays alone\n", qUtf8Printable(strLyrics));
        return false;
    }
    // The picture keeps the model after the song is gone; its notes are not drawn over a sound song.
    pSong->m_bOwnsScore = 0;
    pModel->m_nNoteTracks = 0;
    auto pScore = std::make_unique<CScoreCtrl>();
    pScore->SetModel(pModel, true);
    pScore->Initialize(true);
    pSource->m_pScore = pScore.release();
    SendToTapboard(1007, QStringLiteral("Open;"), 1);
    return true;
}
