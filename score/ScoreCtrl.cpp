/*
 * Draws staves and lyrics into an off-screen bitmap and moves a cursor and a lyric wipe along with
 * the song position. Initialize sets up a score page and a lyric page from the model, Start draws
 * the title and arms the first triggers, and repeated UpdatePosition calls do the rest. When a
 * page passes its trigger it draws more content and queues progress records in its ring, which the
 * tracking methods then take out one by one. Lyrics are drawn at the same place on two surfaces,
 * and the wipe copies the highlighted one over the displayed one. Setup, seeking, updates and
 * bitmap copies share one recursive lock, since they touch the same pages and surfaces.
 */
#include "score/ScoreCtrl.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

#include "platform/CodePage.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr COLORREF kWhite = RGB(0xFC, 0xFC, 0xFC);
constexpr COLORREF kGrey = RGB(0xA8, 0xA8, 0xA8);

}  // namespace

CScorePage::CScorePage()
{
    // Rows are used as a divisor when picking the next row, so the count must not be zero even
    // before Initialize sets it.
    m_nRows = 2;
}

// Forgets progress only. Mode, item count, rows, geometry and pending repaints stay, which lets
// SeekToTime reset a page without laying it out again. Equal read and write indices mean an empty
// ring, and -1 means no trigger or no cursor.
void CScorePage::Reset()
{
    std::fill(std::begin(m_ring), std::end(m_ring), ProgressRecord());
    m_nNextItem = 0;
    m_nBaseLine = 0;
    m_nCounter = 0;
    m_nRecordEnd = 0;
    m_nLinesDrawn = 0;
    std::fill(std::begin(m_nLineStarts), std::end(m_nLineStarts), 0);
    m_nClearAt = 0;
    m_nInstrumentalShown = m_nInstrumentalStart = m_nInstrumentalLength = 0;
    m_nCursorTop = 0;
    m_nRead = m_nWrite = 0;
    // The pointer refers to an entry of m_ring, so it must go when the ring is emptied.
    m_pCurrent = nullptr;
    m_nLastPos = -1;
    m_nNextTrigger = -1;
    m_nLastX = -1;
}

CScoreCtrl::CScoreCtrl() = default;

CScoreCtrl::~CScoreCtrl()
{
    // An owned model is freed before it is deleted. A borrowed one is left to its owner.
    if (m_pModel && m_bOwnsModel) {
        m_pModel->Free();
        delete m_pModel;
    }
    m_pModel = nullptr;
}

// Both surfaces have the same size and reference device, so a rectangle on one matches the same
// rectangle on the other. WipeLyric depends on this.
void CScoreCtrl::MakeSurfaces(const QPaintDevice* pReference)
{
    m_pDisplay = std::make_unique<CScoreDC>(kWidth, kHeight, pReference);
    m_pHighlight = std::make_unique<CScoreDC>(kWidth, kHeight, pReference);
    for (CScoreDC* dc : {m_pDisplay.get(), m_pHighlight.get()}) {
        dc->LoadBitmapFonts();
        dc->FillSolidRect(0, 0, kWidth, kHeight, kWhite);
        if (m_pModel)
            dc->m_nCodePage = m_pModel->m_nCodePage;
    }
}

void CScoreCtrl::Initialize(bool bSurfaces, const QPaintDevice* pReference)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Surfaces come first, because the lyric layout below is handed the display surface.
    if (bSurfaces)
        MakeSurfaces(pReference);
    for (StaffState& s : m_staff)
        s = StaffState();
    m_nStem[0] = -2;
    m_nStem[1] = -2;
    m_nStem[2] = 22;
    m_nStem[3] = 24;
    m_scorePage.Reset();
    m_lyricPage.Reset();
    if (m_pModel) {
        m_nMeasureCount = m_pModel->m_nMeasureCount;
        m_nNoteTracks = m_pModel->m_nNoteTracks;
        if (m_nMeasureCount)
            m_scorePage.m_nItemCount = m_nMeasureCount;
        // Staves are shown only if the model has both a note track and measures. Two rows of 184
        // match the areas that ClearStaffRow and MoveCursor use.
        if (m_nNoteTracks >= 1 && m_nMeasureCount) {
            m_scorePage.m_nTop = 20;
            m_scorePage.m_nRows = 2;
            m_scorePage.m_nRowHeight = 184;
            m_scorePage.m_nMode = 1;
        }
        m_lines.clear();
        m_nLyricPos = -1;
        m_lyricPage.m_nSmallFont = m_pModel->LayoutLyricLines(m_pDisplay.get(), m_lines);
        m_lyricPage.m_nItemCount = int(m_lines.size());
        if (!m_lines.empty()) {
            // Below the staves the lyrics get two rows, from 440 to 440 + 2 x 80 = 600, the bottom
            // edge. Without staves they get four rows from 100 to 500.
            if (m_scorePage.m_nMode) {
                m_lyricPage.m_nRows = 2;
                m_lyricPage.m_nTop = 440;
                m_lyricPage.m_nRowHeight = 80;
            } else {
                m_lyricPage.m_nRows = 4;
                m_lyricPage.m_nTop = 100;
                m_lyricPage.m_nRowHeight = 100;
            }
            m_lyricPage.m_nMode = 1;
        }
        // Surfaces kept from an earlier call may still carry another code page, so it is set here
        // as well as in MakeSurfaces.
        for (CScoreDC* dc : {m_pDisplay.get(), m_pHighlight.get()})
            if (dc)
                dc->m_nCodePage = m_pModel->m_nCodePage;
        if (WantsAlpha()) {
            // Lyrics alone go over the screen's background: everything but the text is clear.
            for (CScoreDC* dc : {m_pDisplay.get(), m_pHighlight.get()})
                if (dc && dc->m_pBits)
                    std::fill(dc->m_pBits, dc->m_pBits + size_t(dc->GetPitch() / 4) * size_t(dc->GetPixelHeight()), 0u);
        }
    }
    m_scorePage.Reset();
    m_lyricPage.Reset();
}

// Returns null until a display surface exists. The header is then filled in once and kept.
const tagScoreBitmapInfo* CScoreCtrl::GetBitmapInfo()
{
    if (!m_bBitmapInfo && m_pDisplay) {
        m_bitmapInfo = tagScoreBitmapInfo();
        m_bitmapInfo.biWidth = m_pDisplay->GetPixelWidth();
        m_bitmapInfo.biHeight = m_pDisplay->GetPixelHeight();
        m_bBitmapInfo = true;
    }
    return m_bBitmapInfo ? &m_bitmapInfo : nullptr;
}

// Works once, from run state 0, and only if at least one page is active.
void CScoreCtrl::Start()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if ((m_scorePage.m_nMode != 1 && m_lyricPage.m_nMode != 1) || m_nRunState != 0)
        return;
    if (m_scorePage.m_nMode == 1) {
        // A trigger at 0 makes the first update at position 0 or later draw the opening systems.
        m_scorePage.m_nNextTrigger = 0;
        m_lyricPage.m_nPendingRepaints++;
    }
    DrawTitleCard();
    m_nRunState = 1;
    Invalidate();
}

// Returns -1 without a model, for a negative index or for an unknown measure. Callers either pass
// that on or clamp it to 0.
int CScoreCtrl::MeasureStartPos(int n) const
{
    if (!m_pModel || n < 0)
        return -1;
    const tagBeatMeasure* m = m_pModel->BeatMeasure(n);
    return m ? m->nStart : -1;
}

// The absolute position is the measure's start plus the offset within it, or -1 if the measure
// can't be placed.
int CScoreCtrl::SyllablePos(const tagUsText* u) const
{
    if (!u)
        return -1;
    const int s = MeasureStartPos(u->nMeasure);
    return s < 0 ? -1 : s + u->nPos;
}

void CScoreCtrl::SeekToTime(int nSeconds)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_pModel || m_pModel->m_pMeasures.empty())
        return;
    // If no measure starts at or after the requested time, m stays at the measure count. The test
    // below then fails and the score is left as it was.
    int m = m_nMeasureCount;
    // Start times are in milliseconds, hence the factor of 1000.
    for (int i = 0; i < m_nMeasureCount; ++i)
        if (m_pModel->m_pMeasures[size_t(i)].nStartTime >= nSeconds * 1000) {
            m = m_pModel->m_pMeasures[size_t(i)].nIndex;
            break;
        }
    if (m_scorePage.m_nMode && m + 1 < m_scorePage.m_nItemCount) {
        m_scorePage.Reset();
        m_scorePage.m_nNextItem = std::max(0, m);
        ClearStaffRow(0);
        ClearStaffRow(1);
        m_scorePage.m_nNextTrigger = 0;
    }
    if (m_lyricPage.m_nMode) {
        int c = -1;
        // Finds the first line that starts after measure m and steps back one. With lines in
        // measures 2, 5 and 9 and m = 6, it stops at 9 and resumes from the line in 5.
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i]->nMeasure + 1 > m + 1) {
                c = std::max(0, int(i) - 1);
                break;
            }
        m_lyricPage.Reset();
        ClearLyricBand();
        // If no line starts after m, the band stays clear and no trigger is armed.
        if (c != -1 && c < int(m_lines.size())) {
            m_lyricPage.m_nBaseLine = c;
            m_lyricPage.m_nNextTrigger = 0;
        }
    }
}

// Returns how many kinds of change were made, and 0 when not running. A page is tracked only if
// the position differs from its last one, so repeated calls at one position cost little.
int CScoreCtrl::UpdatePosition(int pos, unsigned time)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_nRunState != 1)
        return 0;
    // Position 0 with a nonzero time means that the position must be worked out. Time counts in
    // units of 10 ms, so 500 becomes 5000 + 128 = 5128 ms.
    if (pos == 0 && time != 0 && m_pModel)
        pos = m_pModel->TimeToPosition(int(time) * 10 + 128);  // the picture runs 128 ms ahead
    int changes = 0;
    if (m_scorePage.m_nMode) {
        if (pos != m_scorePage.m_nLastPos) {
            m_scorePage.m_nLastPos = pos;
            if (TrackScore(pos))
                ++changes;
        }
        // Start counts its repaint on the lyric page even if only the score is active, so the
        // score branch has to collect it too.
        if (m_lyricPage.m_nPendingRepaints) {
            m_lyricPage.m_nPendingRepaints = 0;
            ++changes;
        }
    }
    if (m_lyricPage.m_nMode) {
        if (pos != m_lyricPage.m_nLastPos) {
            m_lyricPage.m_nLastPos = pos;
            if (TrackLyrics(pos))
                ++changes;
        }
        if (m_lyricPage.m_nPendingRepaints) {
            m_lyricPage.m_nPendingRepaints = 0;
            ++changes;
        }
    }
    if (changes)
        Invalidate();
    return changes;
}

int CScoreCtrl::CopyBits(void* pBuffer, int nBufferBytes)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_pDisplay || !pBuffer || !m_pDisplay->m_pBits)
        return 0;
    const int bytes = m_pDisplay->GetPitch() * m_pDisplay->GetPixelHeight();
    // A negative size skips the size check. A smaller buffer gets nothing, and the return value is
    // 0.
    if (nBufferBytes >= 0 && nBufferBytes < bytes)
        return 0;
    std::memcpy(pBuffer, m_pDisplay->m_pBits, size_t(bytes));
    return bytes;
}

int CScoreCtrl::CopyToTexture(void* pBits, int nPitch)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_pDisplay || !pBits || !m_pDisplay->m_pBits)
        return 0;
    const int row = m_pDisplay->GetPitch();
    if (nPitch < row)
        return 0;  // a texture of another size is not written
    auto* out = static_cast<unsigned char*>(pBits);
    const auto* in = reinterpret_cast<const unsigned char*>(m_pDisplay->m_pBits);
    // Rows are copied singly because the target's pitch may be larger. Its extra bytes at the end
    // of each row are not touched.
    for (int y = 0; y < m_pDisplay->GetPixelHeight(); ++y)
        std::memcpy(out + size_t(y) * size_t(nPitch), in + size_t(y) * size_t(row), size_t(row));
    return 1;
}

void CScoreCtrl::OnDraw(QPainter& painter)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Surfaces are made at the first paint if Initialize was told not to make them.
    if (!m_pDisplay)
        MakeSurfaces(painter.device());
    m_pDisplay->BitBlt(painter, 0, 0);
}

// ---------------------------------------------------------------- score progress

int CScoreCtrl::TrackScore(int pos)
{
    CScorePage& p = m_scorePage;
    if (!p.m_nMode)
        return 0;
    int changed = 0;
    if (p.m_nNextTrigger != -1 && pos >= p.m_nNextTrigger) {
        // Before the first system is drawn, one extra call fills the first row, so both rows show
        // music from the start.
        if (p.m_nCounter == 0)
            LayoutNextSystem();
        if (LayoutNextSystem() < 0)
            p.m_nNextTrigger = -1;  // nothing left to lay out
        changed = 1;
    }
    if (pos >= p.m_nRecordEnd) {
        if (p.m_pCurrent) {
            const ProgressRecord& r = *p.m_pCurrent;
            // Updates can skip the last part of a segment, so the cursor is first brought to its
            // end. MoveCursor clamps the distance, which makes a late position harmless here.
            if (p.m_nLastX != -1 && p.m_nLastX != r.f[7] + r.f[5] + r.f[6] && MoveCursor(pos))
                changed = 1;
            p.m_pCurrent = nullptr;
        }
        // At most one record is taken per call, so after a jump the cursor catches up over several
        // updates.
        if (p.m_nRead != p.m_nWrite) {
            p.m_pCurrent = &p.m_ring[p.m_nRead];
            p.m_nRead = (p.m_nRead + 1) % CScorePage::RING;
            p.m_nRecordEnd = p.m_pCurrent->f[1] + p.m_pCurrent->f[2] + p.m_pCurrent->f[3];
        }
    }
    if (pos < p.m_nRecordEnd && MoveCursor(pos))
        changed = 1;
    return changed;
}

// Places the cursor in proportion to the time elapsed in the segment. With measure start 960,
// offset 48, length 48 and width 36, position 1024 is 16 in and gives 36 / 48 x 16 = 12. Added to
// left edge 60 and segment x 100, that is x = 172.
bool CScoreCtrl::MoveCursor(int pos)
{
    CScorePage& p = m_scorePage;
    if (!p.m_pCurrent || !m_pDisplay)
        return false;
    const ProgressRecord& r = *p.m_pCurrent;
    const int d = std::min(pos - r.f[2] - r.f[1], r.f[3]);
    if (d <= 0)
        return false;
    const int x = (r.f[3] > 0 ? int(float(r.f[6]) / float(r.f[3]) * float(d)) : r.f[6]) + r.f[7] + r.f[5];
    if (x == p.m_nLastX)
        return false;
    // Drawing the same line again in XOR mode removes it. It must happen before the stored x and
    // top change, or the old cursor would stay on the page.
    if (p.m_nLastX != -1)
        m_pDisplay->XorLine(p.m_nLastX, p.m_nCursorTop, p.m_nLastX, p.m_nCursorTop + 184);
    p.m_nLastX = x;
    p.m_nCursorTop = r.f[4] * 184 + 38;
    m_pDisplay->XorLine(x, p.m_nCursorTop, x, r.f[4] * 184 + 222);
    return true;
}

// Draws the next system and returns its row, or -1 when nothing is left or nothing was drawn. The
// counter taken modulo the row count makes the rows alternate, so new music replaces the older
// row.
int CScoreCtrl::LayoutNextSystem()
{
    CScorePage& p = m_scorePage;
    if (!p.m_nMode || p.m_nNextItem >= p.m_nItemCount)
        return -1;
    const int row = p.m_nCounter % p.m_nRows;
    const int n = DrawSystem();
    if (n <= 0)
        return -1;
    p.m_nNextItem += n;
    p.m_nCounter++;
    return row;
}

// Queues one record per segment for the cursor. Fields 1 to 3 are the offset in the measure, the
// measure's start and the length, and their sum is the segment's end. Fields 5 to 7 are x, width
// and left edge.
void CScoreCtrl::QueueMeasureProgress(const MeasureSlot& slot)
{
    const int start = MeasureStartPos(slot.nMeasure);
    for (const BeatSegment& s : slot.segments) {
        ProgressRecord r;
        r.f[0] = slot.nMeasure;
        r.f[1] = s.nPos;
        r.f[2] = start;
        r.f[3] = s.nLength;
        r.f[4] = slot.nRow;
        r.f[5] = s.nX;
        r.f[6] = s.nStretched ? s.nStretched : s.nWidth;
        r.f[7] = slot.nLeft;
        if (r.f[3] > 0)  // a segment of no length has nothing to sweep
            m_scorePage.Push(r);
    }
}

// The rows mirror each other: row 0 has its grey strip above the staff area (20 to 38), any other
// row has it below (406 to 424).
void CScoreCtrl::ClearStaffRow(int row)
{
    if (!m_pDisplay)
        return;
    if (row == 0) {
        m_pDisplay->FillSolidRect(0, 20, kWidth, 18, kGrey);
        m_pDisplay->FillSolidRect(0, 38, kWidth, 184, kWhite);
    } else {
        m_pDisplay->FillSolidRect(0, 406, kWidth, 18, kGrey);
        m_pDisplay->FillSolidRect(0, 222, kWidth, 184, kWhite);
    }
}

// ---------------------------------------------------------------- lyrics

void CScoreCtrl::FillBackground(CScoreDC* dc, const QRect& rc)
{
    if (!dc)
        return;
    if (WantsAlpha()) {
        // black and fully clear, as the text background of lyrics alone
        const QRect r = rc.intersected(QRect(0, 0, dc->GetPixelWidth(), dc->GetPixelHeight()));
        const int stride = dc->GetPitch() / 4;
        // The clipping above keeps writes inside the surface, and an empty result runs no loop.
        // The right edge of a QRect is inclusive, hence the + 1.
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill(dc->m_pBits + size_t(y) * size_t(stride) + size_t(r.left()),
                      dc->m_pBits + size_t(y) * size_t(stride) + size_t(r.right()) + 1, 0u);
    } else {
        dc->FillSolidRect(rc, ScorePaletteColorRef(15));
    }
}

// Must run after the text is drawn. Any pixel with colour becomes fully opaque, and a black one
// becomes fully clear, so 0x00120000 turns into 0xFF120000 and 0xFF000000 into 0.
void CScoreCtrl::MakeOpaque(CScoreDC* dc, const QRect& rc)
{
    if (!dc || !WantsAlpha())
        return;
    const QRect r = rc.intersected(QRect(0, 0, dc->GetPixelWidth(), dc->GetPixelHeight()));
    const int stride = dc->GetPitch() / 4;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            std::uint32_t& px = dc->m_pBits[size_t(y) * size_t(stride) + size_t(x)];
            px = (px & 0x00FFFFFFu) ? (px | 0xFF000000u) : 0u;
        }
}

void CScoreCtrl::ClearLyricBand()
{
    const CScorePage& p = m_lyricPage;
    const QRect rc(0, p.m_nTop, kWidth, p.m_nRows * p.m_nRowHeight);
    // Both surfaces are cleared, or a later wipe could bring back old highlighted text.
    for (CScoreDC* dc : {m_pDisplay.get(), m_pHighlight.get()}) {
        if (!dc)
            continue;
        if (WantsAlpha())
            FillBackground(dc, rc);
        else
            dc->FillSolidRect(rc, kWhite);
    }
}

void CScoreCtrl::DrawCard(const QString& text, int nMain, int nOutline)
{
    CScorePage& p = m_lyricPage;
    if (!p.m_nMode || !m_pDisplay)
        return;
    CScoreDC* dc = m_pDisplay.get();
    // Outline and font are set before measuring, so that the size belongs to the text as it will
    // be drawn.
    dc->m_nOutline = 2;
    dc->m_nFontIndex = 0;
    const QSize size = dc->GetLineTextSize(text);
    const int y = p.m_nTop + p.m_nRowHeight / 2;
    const int x = (dc->GetWidth() - size.width()) / 2;
    const QRect rc(0, y, dc->GetWidth(), size.height());
    FillBackground(dc, rc);
    dc->PutLineText(x, y, text, nMain, nOutline);
    MakeOpaque(dc, rc);
    dc->m_nOutline = -1;
    dc->m_nFontIndex = 0;
    // A card is never wiped, so its strip on the highlight surface is only cleared.
    FillBackground(m_pHighlight.get(), rc);
}

void CScoreCtrl::DrawTitleCard()
{
    ClearLyricBand();
    CScorePage& p = m_lyricPage;
    if (!p.m_nMode)
        return;
    DrawCard(m_pModel ? m_pModel->m_strTitle : QString(), 1, 3);
    if (!m_lines.empty() && m_lines[0]) {
        // The first lines appear four measures ahead of the singing: a line in measure 10 is
        // triggered at the start of measure 6, and one in measure 2 at measure 0.
        p.m_nNextTrigger = std::max(0, MeasureStartPos(std::max(0, m_lines[0]->nMeasure - 4)));
        p.m_nPendingRepaints++;
    }
}

void CScoreCtrl::DrawInstrumentalCard()
{
    DrawCard(QStringLiteral("Instrumental"), 15, 1);
}

// Joins the raw bytes of the syllables up to the end of the line and decodes them in one go, so a
// multi-byte character split between two syllables survives. Code page 0 falls back to the
// system's.
QString CScoreCtrl::LineText(const tagUsText* first, int* pnSyllables) const
{
    QByteArray bytes;
    int n = 0;
    for (const tagUsText* u = first; u; u = u->pNext) {
        bytes += u->Text();
        ++n;
        if (u->EndsLine())
            break;
    }
    if (pnSyllables)
        *pnSyllables = n;
    const UINT cp = m_pModel && m_pModel->m_nCodePage ? m_pModel->m_nCodePage : platform::SystemCodePage();
    return platform::DecodeCodePage(bytes, cp);
}

// Draws the next line on both surfaces, queues one record per syllable and sets the next trigger.
// When no line is left it returns without touching the trigger, which TrackLyrics uses to detect
// the end.
void CScoreCtrl::DrawNextLyricLine()
{
    CScorePage& p = m_lyricPage;
    if (!p.m_nMode || !m_pDisplay || !m_pModel)
        return;
    const int n = p.m_nBaseLine + p.m_nLinesDrawn;
    if (n < 0 || n >= int(m_lines.size()))
        return;
    const tagUsText* first = m_lines[size_t(n)];
    const QString line = LineText(first);
    CScoreDC* dc = m_pDisplay.get();
    const int fontIndex = p.m_nSmallFont ? 1 : 0;
    dc->m_nOutline = 2;
    dc->m_nFontIndex = fontIndex;
    const QSize size = dc->GetLineTextSize(line);
    // Lines reuse the rows in turn, so a new line overwrites the oldest one.
    const int y = (p.m_nLinesDrawn % p.m_nRows) * p.m_nRowHeight + p.m_nTop;
    const int x = (dc->GetWidth() - size.width()) / 2;
    const int lineStart = SyllablePos(first);
    const int lastMeasurePos = MeasureStartPos(m_pModel->m_beatMeasures.Count() - 1);
    const UINT cp = m_pModel->m_nCodePage ? m_pModel->m_nCodePage : platform::SystemCodePage();

    bool gap = false;
    QByteArray soFar;
    int prevWidth = 0;
    for (const tagUsText* u = first; u; u = u->pNext) {
        soFar += u->Text();
        // Measures the text from the line's start each time and takes the difference, so that
        // rounding and spacing errors do not build up across syllables.
        const int c = dc->GetLineTextSize(platform::DecodeCodePage(soFar, cp)).width();
        const bool lastOfLine = u->EndsLine() || !u->pNext;
        const int here = SyllablePos(u);
        // A syllable lasts until the next one starts. The very last one is measured against the
        // start of the last measure.
        const int end = u->pNext ? SyllablePos(u->pNext) : lastMeasurePos;
        int duration = std::max(0, end - here);
        const tagBeatMeasure* bm = m_pModel->BeatMeasure(u->nMeasure);
        const int beat = bm ? bm->wBeatLength : 48;
        const int mlen = bm ? bm->wMeasureLength : 192;
        // A syllable is wiped over two beats at most. With beat 48 and measure 192, a last
        // syllable of 1000 is cut to 96, and the excess of 904 is above 4 x 192 = 768, so it
        // counts as a gap.
        if (duration > 2 * beat) {
            const int excess = duration - 2 * beat;
            duration = 2 * beat;
            if (lastOfLine && excess > 4 * mlen) {
                p.m_nClearAt = MeasureStartPos(u->nMeasure + 1);
                if (p.m_nClearAt < 0)
                    p.m_nClearAt = 0;
                if (!u->pNext) {
                    p.m_nNextTrigger = -1;
                } else {
                    // After a gap the next line waits until four measures before its own measure.
                    p.m_nNextTrigger = std::max(0, MeasureStartPos(std::max(0, u->pNext->nMeasure - 4)));
                    // A long enough gap shows the instrumental card, from one beat after the
                    // clearing to one beat before the next trigger. Clearing at 1920 with a
                    // trigger at 3840 and beat 48 gives start 1968 and length 1824, which ends at
                    // 3792.
                    if (p.m_nClearAt && p.m_nNextTrigger > p.m_nClearAt + 2 * mlen) {
                        p.m_nInstrumentalStart = p.m_nClearAt + beat;
                        p.m_nInstrumentalLength = (p.m_nNextTrigger - p.m_nClearAt) - 2 * beat;
                    }
                }
                gap = true;
            }
        }
        // Except at the end of a line, the wipe stops two pixels short of the next syllable.
        const int width = c - prevWidth - (lastOfLine ? 0 : 2);
        ProgressRecord r;
        r.f[0] = u->nMeasure;
        r.f[1] = u->nPos;
        r.f[2] = MeasureStartPos(u->nMeasure);
        r.f[3] = duration;
        // Unlike in the score page, this field holds a y coordinate in pixels, not a row number.
        r.f[4] = y;
        r.f[5] = prevWidth;
        r.f[6] = std::max(0, width);
        r.f[7] = x;
        p.Push(r);
        prevWidth = c;
        if (lastOfLine)
            break;
    }
    dc->m_nOutline = -1;
    dc->m_nFontIndex = 0;
    // A gap has already set the trigger, so it must not be overwritten here.
    if (!gap) {
        for (int i = 7; i > 0; --i)
            p.m_nLineStarts[i] = p.m_nLineStarts[i - 1];
        p.m_nLineStarts[0] = lineStart + 12;
        // With two rows, the next line is drawn 12 units after this one starts, when the other row
        // has been sung. With more rows the previous line's start is used, which keeps the display
        // one line further ahead.
        p.m_nNextTrigger = p.m_nRows < 3 ? p.m_nLineStarts[0] : p.m_nLineStarts[1];
    }
    const QRect rc(0, y, kWidth, size.height());
    struct Pass {
        CScoreDC* dc;
        int main, outline;
    } passes[] = {{m_pDisplay.get(), 1, 3}, {m_pHighlight.get(), 14, 5}};
    // Position, font and outline width are the same in both passes and only the colours differ, so
    // the wipe changes colour without shifting the letters.
    for (const Pass& pass : passes) {
        if (!pass.dc)
            continue;
        pass.dc->m_nOutline = 2;
        pass.dc->m_nFontIndex = fontIndex;
        FillBackground(pass.dc, rc);
        pass.dc->PutLineText(x, y, line, pass.main, pass.outline);
        MakeOpaque(pass.dc, rc);
        pass.dc->m_nOutline = -1;
        pass.dc->m_nFontIndex = 0;
    }
    p.m_nLinesDrawn++;
}

QString CScoreCtrl::CurrentLyricLine() const
{
    const tagUsText* pCurrent = nullptr;
    for (const tagUsText* pFirst : m_lines) {
        const int nStart = SyllablePos(pFirst);
        // The search stops at the first line that is still to come or can't be placed, so it
        // relies on the lines being in song order.
        if (nStart < 0 || nStart > m_nLyricPos)
            break;
        pCurrent = pFirst;
    }
    return pCurrent && m_nLyricPos >= 0 ? LineText(pCurrent).trimmed() : QString();
}

int CScoreCtrl::TrackLyrics(int pos)
{
    CScorePage& p = m_lyricPage;
    // Stored even if the lyric page is inactive, because CurrentLyricLine works from it.
    m_nLyricPos = pos;
    if (!p.m_nMode)
        return 0;
    int changed = 0;
    // Zero means that no clearing is due. The base line moves past the lines already shown and the
    // count restarts, so the next trigger fills the band from its top row.
    if (p.m_nClearAt != 0 && pos >= p.m_nClearAt) {
        ClearLyricBand();
        p.m_nClearAt = 0;
        p.m_nBaseLine += p.m_nLinesDrawn;
        p.m_nLinesDrawn = 0;
        changed = 1;
    }
    if (p.m_nInstrumentalStart != 0 && pos >= p.m_nInstrumentalStart) {
        // The card is drawn in one update and removed in a later one, when its length has passed.
        if (!p.m_nInstrumentalShown) {
            DrawInstrumentalCard();
            p.m_nInstrumentalShown = 1;
            changed = 1;
        } else if (pos >= p.m_nInstrumentalStart + p.m_nInstrumentalLength) {
            ClearLyricBand();
            p.m_nInstrumentalStart = p.m_nInstrumentalLength = p.m_nInstrumentalShown = 0;
            changed = 1;
        }
    }
    if (p.m_nNextTrigger != -1 && pos >= p.m_nNextTrigger) {
        const int trigger = p.m_nNextTrigger;
        // An empty band is filled completely: the loop draws all rows but one, and the call after
        // it draws the last.
        if (p.m_nLinesDrawn == 0) {
            ClearLyricBand();
            while (p.m_nLinesDrawn < p.m_nRows - 1 && p.m_nBaseLine + p.m_nLinesDrawn < int(m_lines.size()))
                DrawNextLyricLine();
        }
        DrawNextLyricLine();
        // An unchanged trigger would fire again at every update, so it is switched off.
        if (p.m_nNextTrigger == trigger)
            p.m_nNextTrigger = -1;  // the lines have run out
        changed = 1;
    }
    if (pos >= p.m_nRecordEnd) {
        if (p.m_pCurrent) {
            const ProgressRecord& r = *p.m_pCurrent;
            // Completes the syllable if updates skipped its end, before the next record replaces
            // it.
            if (p.m_nLastX < r.f[7] + r.f[5] + r.f[6] && WipeLyric(pos))
                changed = 1;
            p.m_pCurrent = nullptr;
        }
        if (p.m_nRead != p.m_nWrite) {
            p.m_pCurrent = &p.m_ring[p.m_nRead];
            p.m_nRead = (p.m_nRead + 1) % CScorePage::RING;
            p.m_nRecordEnd = p.m_pCurrent->f[1] + p.m_pCurrent->f[2] + p.m_pCurrent->f[3];
            // The next wipe starts at the left edge of its own syllable, which also keeps the
            // comparison with the end valid.
            p.m_nLastX = p.m_pCurrent->f[7] + p.m_pCurrent->f[5];
        }
    }
    if (pos < p.m_nRecordEnd && WipeLyric(pos))
        changed = 1;
    return changed;
}

// Copies the highlighted line from its left edge up to the sung point. With left edge 200,
// syllable offset 100, width 40 and length 32, a distance of 8 gives 10 pixels, so 200 to 310 is
// copied.
bool CScoreCtrl::WipeLyric(int pos)
{
    CScorePage& p = m_lyricPage;
    if (!p.m_pCurrent || !m_pDisplay || !m_pHighlight)
        return false;
    const ProgressRecord& r = *p.m_pCurrent;
    if (pos < r.f[1] + r.f[2])
        return false;
    const int d = pos - r.f[1] - r.f[2];
    if (d == 0 && r.f[3] > 0)
        return false;
    // Never past the syllable's own end, and a syllable of no length is coloured whole.
    const int part = r.f[3] > 0 ? int(float(r.f[6]) / float(r.f[3]) * float(std::min(d, r.f[3]))) : r.f[6];
    const int w = part + r.f[5];
    if (r.f[7] + w == p.m_nLastX)
        return false;
    QPainter& painter = m_pDisplay->GetPainter();
    const QRect rc(r.f[7], r.f[4], w, 80);
    painter.save();
    // Source mode replaces the pixels, alpha included, instead of blending them. Restoring the
    // painter afterwards keeps that mode from affecting later drawing on this surface.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(rc.topLeft(), m_pHighlight->GetImage(), rc);
    painter.restore();
    p.m_nLastX = r.f[7] + w;
    return true;
}
