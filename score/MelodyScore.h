#pragma once
// The score builder as the song feeds it. This is the least form the song needs: it keeps what it is
// handed (notes, syllables, chords, expressions, keys, meters, tempos) for the notation display to
// lay out. The display's own layout work lives with the display.
#include <QByteArray>

#include <vector>

class CAudioSong;

class CMelodyScore {
public:
    struct Note {
        int nTick = 0;
        int nStatus = 0;
        int nNote = 0;
        int nVelocity = 0;
        int nDuration = 0;
    };
    // One syllable or text record: measure - 1, offset inside the measure in 48ths, type, text.
    struct Syllable {
        int nMeasure = 0;
        int nOffset48 = 0;
        int nType = 0;
        QByteArray text;
    };
    struct Text {
        int nPosition48 = 0;
        int nType = 0;
        QByteArray text;
    };
    struct KeySig {
        int nTick = 0;
        int nSharps = 0;
        int nMode = 0;
    };
    struct TimeSig {
        int nTick = 0;
        int nUnit = 48;
        int nNumerator = 4;
        int nDenominator = 2;
    };
    struct Tempo {
        int nTick = 0;
        int nBpm100 = 12000;
    };

    explicit CMelodyScore(int nPPQ) : m_nPPQ(nPPQ) {}
    virtual ~CMelodyScore() = default;

    void ClearNoteTrack(int n)
    {
        if (n >= 0 && n < 2)
            m_notes[n].clear();
    }
    void SelectNoteTrack(int n) { m_nNoteTrack = (n >= 0 && n < 2) ? n : 0; }
    void AddNote(int nTick, int nStatus, int nNote, int nVelocity, int nDuration)
    {
        m_notes[m_nNoteTrack].push_back({nTick, nStatus, nNote, nVelocity, nDuration});
    }
    void ClearLyricTrack(int n)
    {
        if (n >= 0 && n < 3)
            m_lyrics[n].clear();
    }
    void SelectLyricTrack(int n) { m_nLyricTrack = (n >= 0 && n < 3) ? n : 0; }
    void AddSyllable(int nMeasure, int nOffset48, int nType, const QByteArray& text)
    {
        m_lyrics[m_nLyricTrack].push_back({nMeasure, nOffset48, nType, text.left(29)});
    }
    void SplitLyricLinesWrk() { m_nSplitKind = 1; }
    void SplitLyricLinesMid() { m_nSplitKind = 2; }
    void SplitLyricLinesKar() { m_nSplitKind = 3; }
    void AddLyricText(int nPosition48, int nType, const QByteArray& text) { m_chords.push_back({nPosition48, nType, text}); }
    void AddExpressionText(int nPosition48, int nType, const QByteArray& text)
    {
        m_expressions.push_back({nPosition48, nType, text});
    }
    void AddExpressionSyllable(int nMeasure, int nOffset48, const QByteArray& text)
    {
        m_expressionItems.push_back({nMeasure, nOffset48, 5, text});
    }
    void AddKeySignature(int nTick, int nSharps, int nMode) { m_keys.push_back({nTick, nSharps, nMode}); }
    void AddTimeSignature(int nTick, int nUnit, int nNumerator, int nDenominator)
    {
        m_meters.push_back({nTick, nUnit, nNumerator, nDenominator});
    }
    void AddTempo(int nTick, int nBpm100) { m_tempos.push_back({nTick, nBpm100}); }
    void Build(CAudioSong*, int nKind)
    {
        m_bBuilt = true;
        m_nKind = nKind;
    }
    void ComputeTempoTimes(int nEndTick) { m_nEndTick = nEndTick; }
    void Free()
    {
        for (auto& v : m_notes)
            v.clear();
        for (auto& v : m_lyrics)
            v.clear();
        m_chords.clear();
        m_expressions.clear();
        m_expressionItems.clear();
    }
    // Whether the score has anything for the display.
    bool HasContent() const { return m_bBuilt; }

    int m_nPPQ = 0;
    int m_nNoteTrack = 0;
    int m_nLyricTrack = 0;
    int m_nSplitKind = 0;  // 1 .wrk, 2 .mid, 3 .kar
    int m_nKind = 0;
    int m_nEndTick = 0;
    bool m_bBuilt = false;
    std::vector<Note> m_notes[2];
    std::vector<Syllable> m_lyrics[3];
    std::vector<Text> m_chords;
    std::vector<Text> m_expressions;
    std::vector<Syllable> m_expressionItems;
    std::vector<KeySig> m_keys;
    std::vector<TimeSig> m_meters;
    std::vector<Tempo> m_tempos;
};
