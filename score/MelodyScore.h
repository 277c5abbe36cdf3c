#pragma once
// The melody of a loaded MIDI song as notation data. The song feeds signatures, tempos, notes and
// texts while it loads and calls Build once; afterwards the model is read-only and the score control
// draws from it on two threads without a lock.
//
// Positions and lengths count 48 units a quarter note; times are milliseconds.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

class CAudioSong;
class CScoreDC;

// An owning singly linked list of heap records, appended at the end and never reordered.
template <class T>
class CScoreList {
public:
    CScoreList() = default;
    ~CScoreList() { Clear(); }
    CScoreList(const CScoreList&) = delete;
    CScoreList& operator=(const CScoreList&) = delete;

    T* Append(const T& value)
    {
        T* p = new T(value);
        p->pNext = nullptr;
        if (m_pLast)
            m_pLast->pNext = p;
        else
            m_pFirst = p;
        m_pLast = p;
        ++m_nCount;
        return p;
    }
    // Unlinks and frees p; prev is the record before it (null when p is first).
    void Remove(T* prev, T* p)
    {
        if (prev)
            prev->pNext = p->pNext;
        else
            m_pFirst = p->pNext;
        if (m_pLast == p)
            m_pLast = prev;
        --m_nCount;
        delete p;
    }
    void Clear()
    {
        for (T* p = m_pFirst; p;) {
            T* n = p->pNext;
            delete p;
            p = n;
        }
        m_pFirst = m_pLast = nullptr;
        m_nCount = 0;
    }
    int Count() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    T* First() const { return m_pFirst; }
    T* Last() const { return m_pLast; }
    T* At(int n) const
    {
        T* p = m_pFirst;
        while (p && n-- > 0)
            p = p->pNext;
        return p;
    }

    int m_nCount = 0;
    T* m_pFirst = nullptr;
    T* m_pLast = nullptr;
};

struct tagTimeSignature {
    int nPos = 0;
    int nNumerator = 4;
    int nDenominator = 4;
    int nQuarter = 48;
    int nBeatLength = 48;
    int nMeasureLength = 192;
    tagTimeSignature* pNext = nullptr;
};

struct tagKeySignature {
    int nPos = 0;
    int nSharps = 0;
    int nMinor = 0;
    tagKeySignature* pNext = nullptr;
};

struct tagScoreTempo {
    int nPos = 0;
    int nStartTime = 0;
    int nTempo = 12000;
    int nUsPerQuarter = 500000;
    int nLength = 0;
    int nDuration = 0;
    tagScoreTempo* pNext = nullptr;
};

struct tagScoreNote {
    int nPos = 0;
    BYTE byStatus = 0x90;
    BYTE byKey = 60;
    BYTE byVelocity = 100;
    int nLength = 0;
    tagScoreNote* pNext = nullptr;
};

enum { USTEXT_LINE_END = 0x80, USTEXT_CHORD = 7, USTEXT_EXPRESSION = 5, USTEXT_MAX = 29 };

struct tagUsText {
    int nMeasure = 0;  // 0-based
    int nPos = 0;      // in the measure
    BYTE byKind = 0;   // 0x80 ends a lyric line; low bits the text kind
    BYTE byLength = 0;
    char szText[30] = {};
    tagUsText* pNext = nullptr;

    QByteArray Text() const { return QByteArray(szText, byLength); }
    void SetText(const QByteArray& text);
    bool EndsLine() const { return (byKind & USTEXT_LINE_END) != 0; }
};

// Where a position stands in the measure grid (measure 1-based).
struct tagMeasurePos {
    int nMeasure = 1;
    int nOffset = 0;
    int nBeat = 0;
    int nBeatOffset = 0;
    int nBeatLength = 48;
    int nMeasureLength = 192;
};

struct tagMeasureInfo {
    int nStart = 0;
    int nStartTime = 0;
    int nIndex = 0;
    int nNumerator = 4;
    int nDenominator = 4;
    int nQuarter = 48;
    int nBeatLength = 48;
    int nMeasureLength = 192;
    int nKeySharps = 0;
    int nKeyMinor = 0;
    int nTempo = 12000;
};

enum { METRIC_SLOTS = 6 };
enum { MF_USED = 0x01, MF_TIED = 0x02, MF_CONTINUED = 0x40 };

struct tagMetricSlot {
    BYTE byKey = 60;
    BYTE byVelocity = 100;
    WORD wSpare = 0;
    int nLength = 0;
};

struct tagMetricEntry {
    WORD wMeasure = 0;
    WORD wSpare1 = 0;
    int nPos = 0;
    WORD wStatus = 0x80;
    WORD wFlags = MF_USED;
    WORD wSpare2 = 0;
    int nLength = 0;
    int nLayer = 0;
    int nAbs = 0;
    WORD wCount = 0;
    tagMetricSlot aSlots[METRIC_SLOTS];
};

struct tagMeasureIndex {
    int nVoices = 0;
    struct Voice {
        int nCount = 0;
        int nFirst = 0;  // index into the track's metric array
    } voices[4];
};

struct tagMetricArray {
    int nCount() const { return int(entries.size()); }
    int nCapacity = 0;
    std::vector<tagMetricEntry> entries;
};

struct tagBeatMeasure {
    WORD wIndex = 0;
    int nStart = 0;
    WORD wQuarter = 48;
    WORD wTempo = 12000;
    WORD wBeatLength = 48;
    WORD wMeasureLength = 192;
    WORD wGrouping = 2;
    BYTE byNumerator = 4;
    BYTE byDenominator = 4;
    signed char chKey = 0;
    BYTE byStaves = 1;
    int nFirstEntry = 0;
    BYTE byEntries[8] = {};
    tagBeatMeasure* pNext = nullptr;
};

// Entry kinds and statuses.
enum { BEK_NOTE = 0, BEK_CHORD = 6, BEK_LYRIC0 = 7, BEK_LYRIC1 = 8, BEK_LYRIC2 = 9 };
enum { BEF_TIED = 0x0001, BEF_CONTINUED = 0x0010, BEF_MOVED = 0x2000, BEF_NO_NOTE = 0x1000 };

struct tagBeatEntry {
    int nCtl[4] = {};
    BYTE byStaff = 0;
    BYTE byKind = 0;
    BYTE byGroup = 0;
    BYTE byStatus = 0;
    BYTE byCount = 0;
    int nPos = 0;
    int nLength = 0;
    WORD wFlags = 0;
    int nLayer = 0;
    char data[32] = {};  // keys highest first, or NUL-terminated text
    int nCtl2[7] = {};
    int nGroupCount = 0;
    int nGroups[7] = {};
    tagBeatEntry* pNext = nullptr;

    bool IsNoteOrRest() const { return byKind < BEK_CHORD; }
    bool IsRest() const { return IsNoteOrRest() && (byStatus >> 4) == 8; }
    BYTE Key(int i) const { return BYTE(data[i]); }
    QByteArray Text() const { return QByteArray(data, int(qstrnlen(data, 30))); }
};

struct tagBeamRecord {
    int nFrom = 0;
    int nTo = 0;
    int nLevel = 0;
    int nSpare[3] = {};
};

enum { BEAT_GROUP_MAX = 31, BEAM_RECORDS = 64, GROUP_DESCRIPTORS = 7 };

struct tagBeatGroup {
    int nFlag = 1;
    int nCount = 0;
    int nSpare = 0;
    int nDeepest = 0;
    char rests[32] = {};     // 's' note, 'w' rest
    char triplets[32] = {};  // 1 for a triplet-family length
    int lengths[32] = {};
    int positions[32] = {};
    int drawLengths[32] = {};
    int drawPositions[32] = {};
    int nDescriptors = 0;
    int descriptors[GROUP_DESCRIPTORS] = {};
    int nBeams = 0;
    tagBeamRecord beams[BEAM_RECORDS];
};

// What Build takes from the song, gathered by the song-facing overload.
struct tagScoreSongInfo {
    int nEndTick = 0;
    int nEndTime = 0;
    int nStartMeasureTicks = 0;  // measure length in ticks at the song start
    QString strTitle;
    QString strAuthor;
    UINT nCodePage = 0;
};

class CMelodyScore {
public:
    explicit CMelodyScore(int nPpq);
    virtual ~CMelodyScore();
    CMelodyScore(const CMelodyScore&) = delete;
    CMelodyScore& operator=(const CMelodyScore&) = delete;

    // --- Input, in the order the song calls ---
    void AddKeySignature(int nTick, int nSharps, int nMinor);
    // nQuarter is always 48; nPower is the denominator's power of two.
    void AddTimeSignature(int nTick, int nQuarter, int nNumerator, int nPower);
    void AddTimeSignature(int nTick, int nNumerator, int nPower) { AddTimeSignature(nTick, 48, nNumerator, nPower); }
    void AddTempo(int nTick, int nTempo100);
    void ComputeTempoTimes(int nEndTick);

    void ClearNoteTrack(int n);
    // Makes n the track that AddNote fills and counts it as fed.
    void SelectNoteTrack(int n);
    void AddNote(int nTick, int nStatus, int nKey, int nVelocity, int nLengthTicks);

    void ClearLyricTrack(int n);
    void SelectLyricTrack(int n);
    // One text event of a lyric track: measure 0-based, offset in the measure in 1/48.
    void AddSyllable(int nMeasure, int nOffset, int nKind, const QByteArray& text);
    void SplitLyricLinesWrk(int n);
    void SplitLyricLinesMid(int n);
    void SplitLyricLinesKar(int n);
    void SplitLyricLinesWrk() { SplitLyricLinesWrk(m_nCurLyricTrack); }
    void SplitLyricLinesMid() { SplitLyricLinesMid(m_nCurLyricTrack); }
    void SplitLyricLinesKar() { SplitLyricLinesKar(m_nCurLyricTrack); }

    // A chord symbol, snapped to the nearest beat; pList null means the chord list.
    void AddLyricText(const tagMeasurePos& pos, BYTE byKind, const QByteArray& text,
                      CScoreList<tagUsText>* pList = nullptr);
    // The same from an absolute position in 1/48 (located through the time signatures).
    void AddLyricText(int nPos, BYTE byKind, const QByteArray& text) { AddLyricText(MeasurePosOf(nPos), byKind, text); }
    void AddExpressionText(const tagMeasurePos& pos, BYTE byKind, const QByteArray& text);
    void AddExpressionText(int nPos, BYTE byKind, const QByteArray& text)
    {
        AddExpressionText(MeasurePosOf(nPos), byKind, text);
    }
    // Another text of the expression track, kept as kind 5 unchanged.
    void AddExpressionSyllable(int nMeasure, int nOffset, const QByteArray& text);

    // Builds the measures and the beat layout from what the song fed. The song-facing form reads
    // the song's clock and information; the other is the whole build with those values given.
    template <class Song>
    void Build(Song* pSong, int /*nKind*/)
    {
        tagScoreSongInfo info;
        if (pSong && pSong->Reader()) {
            auto* clock = pSong->Clock();
            info.nEndTick = pSong->Reader()->m_nEndTick;
            if (clock) {
                info.nEndTime = int(clock->TickToMs(info.nEndTick));
                info.nStartMeasureTicks = clock->GetPositionInfo(0).nTicksPerMeasure;
            }
            if (auto* si = pSong->SongInfo()) {
                info.strTitle = si->m_strTitle.isEmpty() ? si->GetTitle() : si->m_strTitle;
                info.strAuthor = si->m_strAuthor.isEmpty() ? si->GetAuthor() : si->m_strAuthor;
                info.nCodePage = si->TextCodePage();
            }
        }
        Build(info);
    }
    void Build(const tagScoreSongInfo& info);

    // --- Reading ---
    int PositionToTime(int nPos) const;
    int TimeToPosition(int nMs) const;
    int TickToPosition(int nTick) const;
    // The measure record of a position (0..m_nMeasureCount, the last being the closing record).
    int MeasureOfPosition(int nPos) const;
    tagMeasurePos MeasurePosOf(int nPos) const;
    // Fills lines with the first syllable of every line of lyric track 0; with a surface, returns
    // how many lines are wider than it in the wide lyric font.
    int LayoutLyricLines(CScoreDC* pDC, std::vector<tagUsText*>& lines) const;
    bool HasContent() const { return m_bBuilt && (m_nNoteTracks > 0 || m_nLyricTracks > 0); }
    const tagBeatMeasure* BeatMeasure(int n) const;
    // The beat entries as an array, for drawing: m_beatIndex[n] is entry n of m_beatEntries.
    const std::vector<tagBeatEntry*>& BeatEntryArray() const { return m_beatIndex; }
    void Free();

    // --- Notation rules shared with the drawing ---
    static int NearestNoteValue(int nType, int nHint, int nLength);
    static int NoteValueClass(int nTupletCode);
    static int SnapNoteValue(int x);
    static void BuildGroupDescriptors(tagBeatGroup& g);
    static void ComputeBeams(int nMode, tagBeatGroup& g);
    static int TupletCode(const tagBeatGroup& g, int nFirst, int nCount);
    static int EighthTupletCode(const tagBeatGroup& g);

    // --- Members ---
    CScoreList<tagKeySignature> m_keySigs;
    CScoreList<tagTimeSignature> m_timeSigs;
    CScoreList<tagScoreTempo> m_tempos;
    CScoreList<tagScoreNote> m_noteTracks[8];
    CScoreList<tagUsText> m_lyricTracks[4];
    CScoreList<tagUsText> m_chords;
    CScoreList<tagUsText> m_expressions;
    int m_nCurNoteTrack = 0;
    int m_nCurLyricTrack = 0;
    int m_nPpq = 480;
    int m_nSongLength = 0;
    int m_nNoteTracks = 0;
    int m_nLyricTracks = 0;
    UINT m_nCodePage = 0;
    int m_nEndTick = 0;
    int m_nEndTime = 0;
    QString m_strTitle;
    QString m_strAuthor;
    QString m_strName;
    int m_nMeasureCount = 0;
    std::vector<tagMeasureInfo> m_pMeasures;
    std::vector<tagMeasureIndex> m_pMeasureIndex[8];
    tagMetricArray m_metric[8];
    CScoreList<tagBeatMeasure> m_beatMeasures;
    CScoreList<tagBeatEntry> m_beatEntries;

private:
    // Measure steps
    void BuildMeasureTable();
    void ApplyTimeSignatures();
    void ApplyKeySignatures();
    void ApplyTempos();
    void BuildMetricEntries();
    void IndexEntriesByMeasure();
    // Bar-line spacing of measure j (the distance to the next measure's start).
    int Span(int j) const;
    int QuantizeLength(int a, int b, int c) const;
    // Beat layout
    void LayoutBeats();
    void LayoutStaff(int nMeasure, int nTrack, std::vector<tagBeatEntry>& out) const;
    void AddChordEntries(int nMeasure, std::vector<tagBeatEntry>& out) const;
    void AddLyricEntries(int nMeasure, std::vector<tagBeatEntry>& out) const;
    static void CheckLyricPositions(std::vector<tagBeatEntry>& list);
    static void GroupBeats(std::vector<tagBeatEntry>& staff, const tagBeatMeasure& h);
    static void BeatSplit(std::vector<tagBeatEntry>& staff, const tagBeatMeasure& h);
    static void BeatDuration(std::vector<tagBeatEntry>& staff, const tagBeatMeasure& h);
    static void BeatDrawCheck(std::vector<tagBeatEntry>& staff);
    static void BeatGateSplit(std::vector<tagBeatEntry>& staff);
    static void BeatDrawWrite(std::vector<tagBeatEntry>& staff);

    bool m_bBuilt = false;
    // while the beat layout runs: the texts of lyric tracks 0-2 and the chords by measure, and the
    // chord in force at each measure's start
    std::vector<std::vector<const tagUsText*>> m_textsByMeasure[4];
    std::vector<const tagUsText*> m_chordInForce;
    std::vector<tagBeatEntry*> m_beatIndex;
    std::vector<const tagBeatMeasure*> m_beatMeasureIndex;
};
