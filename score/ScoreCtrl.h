#pragma once
// The score display of one MIDI song: two rows of staff notation with a play cursor and, below them
// (or alone for a song without melody), lyric lines coloured syllable by syllable as they are sung.
// The picture lives in two 800 x 600 surfaces; the decode-and-render thread drives it through
// UpdatePosition and CopyBits, the user-interface thread starts, seeks and copies it. One lock per
// control keeps a copy from catching a half-drawn update and a seek from resetting a page under
// the tracker.
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "score/MelodyScore.h"
#include "score/ScoreDC.h"

class QPainter;
class QPaintDevice;

struct ProgressRecord {
    int f[8] = {};
};

// The bitmap description the screen makes its lyrics texture from (a 40-byte header's fields).
struct tagScoreBitmapInfo {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 32;
    std::uint32_t biCompression = 0;  // BI_RGB
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

class CScorePage {
public:
    enum { RING = 1024 };
    CScorePage();
    void Reset();

    ProgressRecord m_ring[RING];
    int m_nMode = 0;
    int m_nItemCount = 0;
    int m_nNextItem = 0;
    int m_nBaseLine = 0;
    int m_nLastPos = -1;
    int m_nCounter = 0;
    int m_nSmallFont = 0;
    int m_nPendingRepaints = 0;
    int m_nRecordEnd = 0;
    int m_nLinesDrawn = 0;
    int m_nNextTrigger = -1;
    int m_nLineStarts[8] = {};
    int m_nClearAt = 0;
    int m_nInstrumentalShown = 0;
    int m_nInstrumentalStart = 0;
    int m_nInstrumentalLength = 0;
    int m_nTop = 0;
    int m_nRows = 2;
    int m_nRowHeight = 0;
    int m_nCursorTop = 0;
    int m_nLastX = -1;
    int m_nRead = 0;
    int m_nWrite = 0;
    ProgressRecord* m_pCurrent = nullptr;

    void Push(const ProgressRecord& r)
    {
        m_ring[m_nWrite] = r;
        m_nWrite = (m_nWrite + 1) % RING;
    }
};

// --- work area of the system layout ---
struct StaffState {
    int nKey = 0;  // sharps
    int nNumerator = 0;
    int nDenominator = 0;
    int nX = 0;
    int nTop = 0;
    signed char keyAcc[7] = {};  // accidental of the key signature by step of the octave
    BYTE shown[128] = {};        // accidental shown in this measure by staff step + 64 (kind | pc << 2)
};

struct BeatSegment {
    int nSpare = 0;
    int nPos = 0;
    int nStatus = 0;
    int nLength = 0;
    int nAccRoom = 0;
    int nX = 0;
    int nWidth = 0;
    int nStretched = 0;
};

struct LaidEntry {
    tagBeatEntry e;  // a copy; the model is never changed
    int nX = 0;
    int nAccRoom = 0;
    int nWidth = 0;
    int nStretched = 0;
    int nTie = 0;       // to the tied note on the right
    int nIncoming = 0;  // negative distance for a note tied from the previous system
    int nTextRow = 0;
    int nStemEndY = 0;  // offset of the stem end (for brackets)
};

struct MeasureSlot {
    int nMeasure = -1;
    int nRow = 0;
    int nLeft = 0;
    int nWidth = 0;
    int nHeaderAlign = 0;
    int nHeader = 0;
    int nNatural = 0;
    int nSpare = 0;
    int nContentX[8] = {};
    int nDense = 0;
    std::vector<BeatSegment> segments;
    std::vector<LaidEntry> entries[8];  // per staff
    int nStemShift[8] = {};
};

class CScoreCtrl {
public:
    CScoreCtrl();
    virtual ~CScoreCtrl();
    CScoreCtrl(const CScoreCtrl&) = delete;
    CScoreCtrl& operator=(const CScoreCtrl&) = delete;

    void SetModel(CMelodyScore* pModel, bool bOwns)
    {
        m_pModel = pModel;
        m_bOwnsModel = bOwns ? 1 : 0;
    }
    // With bSurfaces the two 800 x 600 surfaces are made (compatible with the reference device).
    void Initialize(bool bSurfaces, const QPaintDevice* pReference = nullptr);
    const tagScoreBitmapInfo* GetBitmapInfo();
    // True when the screen's texture needs an alpha channel (lyrics without notation).
    bool WantsAlpha() const { return m_scorePage.m_nMode == 0 && m_lyricPage.m_nMode == 1; }
    void Start();
    void Stop()
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_nRunState = 0;
    }
    void SeekToTime(int nSeconds);
    // pos in 1/48 quarter; time in 1/100 s, used only when pos is 0. Returns the reasons to repaint.
    int UpdatePosition(int pos, unsigned time);
    int CopyBits(void* pBuffer, int nBufferBytes = -1);
    // Copies the picture into locked texture memory of the given pitch; 0 without a surface.
    int CopyToTexture(void* pBits, int nPitch);
    // Paints the picture (making the surfaces first when there are none).
    void OnDraw(QPainter& painter);

    const CScoreDC* Display() const { return m_pDisplay.get(); }
    const CScoreDC* Highlight() const { return m_pHighlight.get(); }
    int RunState() const { return m_nRunState; }
    const CScorePage& ScorePage() const { return m_scorePage; }
    const CScorePage& LyricPage() const { return m_lyricPage; }
    const std::vector<tagUsText*>& LyricLines() const { return m_lines; }
    int MeasureStartPos(int n) const;
    int SyllablePos(const tagUsText* u) const;
    // The words of the lyric line being sung at the last tracked position; empty before the first.
    QString CurrentLyricLine() const;

protected:
    virtual void Invalidate() {}

    // progress
    int TrackScore(int pos);
    bool MoveCursor(int pos);
    int LayoutNextSystem();
    void QueueMeasureProgress(const MeasureSlot& slot);
    void ClearStaffRow(int row);
    void MakeSurfaces(const QPaintDevice* pReference);
    // lyrics
    void ClearLyricBand();
    void DrawTitleCard();
    void DrawInstrumentalCard();
    void DrawCard(const QString& text, int nMain, int nOutline);
    void DrawNextLyricLine();
    int TrackLyrics(int pos);
    bool WipeLyric(int pos);
    void FillBackground(CScoreDC* dc, const QRect& rc);
    void MakeOpaque(CScoreDC* dc, const QRect& rc);
    QString LineText(const tagUsText* first, int* pnSyllables = nullptr) const;
    // notation
    int DrawSystem();
    int LayoutSystem(int nFirst);

    // notation helpers (ScoreSystem.cpp)
    int EntryMinWidth(int nDense, int nStatus, int nLength) const;
    int KeySignatureWidth(StaffState& st, int nNewKey) const;
    int TimeSignatureWidth(StaffState& st, int a, int b) const;
    int HeaderWidth(const tagBeatMeasure& m, int row, int staff, int k);
    void BuildSegments(MeasureSlot& slot) const;
    void PlaceEntries(MeasureSlot& slot) const;
    void DrawStaffHeader(const tagBeatMeasure& m, int row, int staff, int i);
    void DrawMeasureEntries(MeasureSlot& slot, int staff);
    void DrawNoteEntry(LaidEntry& le, StaffState& st, int nDirection, int nBeamY);
    void DrawTextEntry(LaidEntry& le, StaffState& st);

    std::recursive_mutex m_lock;
    int m_nRunState = 0;
    CScorePage m_scorePage;
    CScorePage m_lyricPage;
    int m_nLyricPos = -1;  // the position the lyrics were last tracked to
    std::vector<tagUsText*> m_lines;
    int m_nStem[4] = {-4, -4, 20, 22};  // flag down, flag up, stem down, stem up
    int m_nNotationColor = 0;
    std::unique_ptr<CScoreDC> m_pDisplay;
    std::unique_ptr<CScoreDC> m_pHighlight;
    CMelodyScore* m_pModel = nullptr;
    int m_bOwnsModel = 0;
    int m_nMeasureCount = 0;
    int m_nNoteTracks = 0;
    tagScoreBitmapInfo m_bitmapInfo;
    bool m_bBitmapInfo = false;

    // the system being laid out and drawn
    StaffState m_staff[8];
    std::vector<MeasureSlot> m_slots;  // slot 0: the measure before the system
    int m_nTextRowMemory[8] = {};
};
