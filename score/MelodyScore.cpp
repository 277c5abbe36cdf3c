/*
 * Turns song events given in ticks into a notated score: measures, chords, ties and rests, with
 * lyrics, chord names and expression texts beside them. The Add and Select methods convert ticks
 * to units of 48 to the quarter note and append records to linked lists, notes and syllables going
 * to the track selected last. Build then makes the measure table and derives the entries and their
 * index from it, in an order where each step reads what earlier ones left. ComputeTempoTimes has
 * to run after the last AddTempo and before Build, because the measure start times come from the
 * values it fills in. Events must be added in time order, since the list walks compare neighbours
 * and do not sort first.
 */
#include "score/MelodyScore.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/CodePage.h"
#include "score/ScoreDC.h"
#include "shell/Log.h"

namespace {

// A damaged end tick must not make a measure table of millions of records; the song's own seek
// table stops at the same count.
constexpr int kMaxMeasures = 10000;

// Length of one beat in units, 192 divided by the denominator. The result 0 is how
// AddTimeSignature learns that a denominator cannot be used, so a new case here also widens what
// is accepted there.
int BeatLengthOf(int nDenominator)
{
    switch (nDenominator) {
    case 1: return 192;
    case 2: return 96;
    case 4: return 48;
    case 8: return 24;
    case 16: return 12;
    case 32: return 6;
    default: return 0;
    }
}

// Lengths that BuildMetricEntries leaves as they are: steps 4 and 7 neither round nor stretch
// them, although some, such as 5 or 7, are multiples of neither 3 nor 4.
bool IsTupletLength(int n)
{
    switch (n) {
    case 4:
    case 5:
    case 7:
    case 8:
    case 10:
    case 16:
    case 32:
    case 64: return true;
    default: return false;
    }
}

// Cuts a text to the record's 29 bytes without splitting a double-byte character of the page.
QByteArray CutText(const QByteArray& text, UINT nCodePage)
{
    // A zero byte ends the text, so that the stored length never counts bytes behind a terminator.
    QByteArray t = text;
    const int nul = t.indexOf('\0');
    if (nul >= 0)
        t.truncate(nul);
    if (t.size() <= USTEXT_MAX)
        return t;
    int n = USTEXT_MAX;
    // In UTF-8 the cut moves back while the first byte left out is a continuation byte. If a
    // three-byte character fills bytes 27 to 29, n goes from 29 to 27 and the whole character is
    // dropped. Reading t[n] is valid because the text is longer than USTEXT_MAX here.
    if (nCodePage == 65001) {
        while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80)
            --n;
    } else if (nCodePage == 932 || nCodePage == 936 || nCodePage == 949 || nCodePage == 950) {
        // In these pages a second byte can have the same value as a first byte, so the cut point
        // alone does not tell where a character begins. The walk therefore starts at the front and
        // stops before a pair that would cross the limit.
        int i = 0;
        while (i < n) {
            const unsigned char c = static_cast<unsigned char>(t[i]);
            const int w = c >= 0x81 ? 2 : 1;
            if (i + w > n)
                break;
            i += w;
        }
        n = i;
    }
    return t.left(n);
}

}  // namespace

// Cuts by bytes without regard to characters, so text that may be too long goes through CutText
// first. The buffer is cleared beforehand, which leaves no remains of a longer earlier text when
// the lyric clean-up stores a shorter one.
void tagUsText::SetText(const QByteArray& text)
{
    const int n = std::min<int>(int(text.size()), USTEXT_MAX);
    std::memset(szText, 0, sizeof(szText));
    std::memcpy(szText, text.constData(), size_t(n));
    byLength = BYTE(n);
}

// A resolution of zero or less becomes 480, which keeps the division in TickToPosition valid.
CMelodyScore::CMelodyScore(int nPpq) : m_nPpq(nPpq > 0 ? nPpq : 480) {}

CMelodyScore::~CMelodyScore()
{
    Free();
}

// Empties the input lists and what Build derived from them. The beat index is cleared together
// with the beat records, so BeatMeasure returns null for any number afterwards.
void CMelodyScore::Free()
{
    m_keySigs.Clear();
    m_timeSigs.Clear();
    m_tempos.Clear();
    for (auto& t : m_noteTracks)
        t.Clear();
    for (auto& t : m_lyricTracks)
        t.Clear();
    m_chords.Clear();
    m_expressions.Clear();
    m_pMeasures.clear();
    for (auto& v : m_pMeasureIndex)
        v.clear();
    for (auto& m : m_metric)
        m = tagMetricArray();
    m_beatMeasures.Clear();
    m_beatEntries.Clear();
    m_beatIndex.clear();
    m_beatMeasureIndex.clear();
    m_strTitle.clear();
    m_strAuthor.clear();
    m_nMeasureCount = 0;
    m_bBuilt = false;
}

// Converts ticks to units of 48 to the quarter and drops the fraction: at 480 ticks per quarter,
// tick 245 is 24.5 units and becomes 24.
int CMelodyScore::TickToPosition(int nTick) const
{
    return int(float(nTick) / float(m_nPpq) * 48.0f);
}

// ---------------------------------------------------------------- input

void CMelodyScore::AddKeySignature(int nTick, int nSharps, int nMinor)
{
    tagKeySignature k;
    k.nPos = TickToPosition(nTick);
    k.nSharps = std::clamp(nSharps, -7, 7);
    k.nMinor = nMinor ? 1 : 0;
    m_keySigs.Append(k);
}

// The denominator arrives as a power of two: 6 and 3 mean 6/8, with a beat of 24 units and a
// measure of 144.
void CMelodyScore::AddTimeSignature(int nTick, int /*nQuarter*/, int nNumerator, int nPower)
{
    tagTimeSignature t;
    t.nPos = TickToPosition(nTick);
    int num = nNumerator;
    // The range check keeps the shift defined; a power outside it gives 0, which BeatLengthOf
    // rejects like any other unusable denominator.
    int den = (nPower >= 0 && nPower < 16) ? (1 << nPower) : 0;
    // A denominator or numerator no measure can be made of would leave measures of length 0 and a
    // table without end: such a signature counts as quarters.
    if (BeatLengthOf(den) == 0) {
        PrintMessage("Score: time signature %d/2^%d at tick %d has an unusable denominator; taken as quarters\n",
                     nNumerator, nPower, nTick);
        den = 4;
    }
    if (num < 1 || num > 64) {
        PrintMessage("Score: time signature numerator %d at tick %d is unusable; taken as 4\n", nNumerator, nTick);
        num = 4;
    }
    t.nNumerator = num;
    t.nDenominator = den;
    t.nQuarter = 48;
    t.nBeatLength = BeatLengthOf(den);
    t.nMeasureLength = num * t.nBeatLength;
    m_timeSigs.Append(t);
}

// The tempo is in hundredths of a beat per minute, so 12000 is 120. Replacing zero and negative
// values here is what lets ComputeTempoTimes divide by nTempo without a check.
void CMelodyScore::AddTempo(int nTick, int nTempo100)
{
    tagScoreTempo t;
    t.nPos = TickToPosition(nTick);
    t.nTempo = nTempo100 > 0 ? nTempo100 : 12000;
    m_tempos.Append(t);
}

// Gives each tempo its start time, length and duration by running through the list once; a tempo
// lasts until the next one, the last until nEndTick. At 12000 a quarter takes 500000 microseconds,
// so 96 units last 500000 x 96 / 48000 = 1000 ms.
void CMelodyScore::ComputeTempoTimes(int nEndTick)
{
    const int endPos = TickToPosition(nEndTick);
    std::int64_t running = 0;
    for (tagScoreTempo* t = m_tempos.First(); t; t = t->pNext) {
        t->nStartTime = int(running);
        const int next = t->pNext ? t->pNext->nPos : endPos;
        t->nLength = std::max(0, next - t->nPos);
        const std::int64_t us = 6000000000LL / std::int64_t(t->nTempo);
        t->nUsPerQuarter = int(us);
        // A damaged end tick gives a length whose time does not fit: it is held at the largest.
        const double dMs = double(us) * t->nLength / 48000.0;
        t->nDuration = dMs < double(INT_MAX) ? int(dMs) : INT_MAX;
        running += t->nDuration;
    }
}

// Finds the tempo whose stretch holds the position and adds the time since its start. At 500000
// microseconds per quarter, 72 units after a tempo that starts at 0 give 750 ms. Without a tempo
// the result is 0.
int CMelodyScore::PositionToTime(int nPos) const
{
    const tagScoreTempo* t = m_tempos.First();
    if (!t)
        return 0;
    // The loop ends on the last tempo without testing its length, so positions past the end of the
    // song are still converted, at that tempo.
    for (; t->pNext; t = t->pNext) {
        const unsigned p = unsigned(nPos), s = unsigned(t->nPos);
        if (s <= p && p < s + unsigned(t->nLength))
            break;
    }
    const std::int64_t d = std::int64_t(nPos) - t->nPos;
    // A position far past a damaged length gives a time that does not fit: it is held at the limits.
    const double dMs = std::clamp(double(d) * t->nUsPerQuarter / 48000.0, -1e15, 1e15);
    return int(std::clamp<std::int64_t>(t->nStartTime + std::int64_t(dMs), INT_MIN, INT_MAX));
}

// The reverse of PositionToTime, with the tempo found by start time and duration. At 12000, 750 ms
// give 750 x 48 x 12000 / 6000000 = 72 units.
int CMelodyScore::TimeToPosition(int nMs) const
{
    const tagScoreTempo* t = m_tempos.First();
    if (!t)
        return 0;
    for (; t->pNext; t = t->pNext) {
        const unsigned m = unsigned(nMs), s = unsigned(t->nStartTime);
        if (s <= m && m < s + unsigned(t->nDuration))
            break;
    }
    // (ms - start) x 48 x bpm / 60000, rounded half up, in exact integer arithmetic
    const std::int64_t num = (std::int64_t(nMs) - t->nStartTime) * 48 * t->nTempo;
    const std::int64_t den = 100LL * 60 * 1000;
    // Integer division cuts toward zero, so negative values need their own form to round the same
    // way: half a unit becomes 1, minus half a unit becomes 0.
    const std::int64_t q = num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den - 1) / (2 * den));
    return t->nPos + int(q);
}

// -1 empties all eight tracks; other numbers outside 0 to 7 are ignored. The number of staves does
// not change.
void CMelodyScore::ClearNoteTrack(int n)
{
    if (n == -1) {
        for (auto& t : m_noteTracks)
            t.Clear();
    } else if (n >= 0 && n < 8) {
        m_noteTracks[n].Clear();
    }
}

// AddNote writes to the track chosen here and does not check the index itself, so a bad number
// must leave the old choice in place. Each accepted call raises the stave count by at least one,
// up to 8, even when the track was chosen before.
void CMelodyScore::SelectNoteTrack(int n)
{
    if (n < 0 || n >= 8)
        return;
    m_nCurNoteTrack = n;
    // The staves run from track 0 up; a song that feeds only a higher track still gets its staff.
    m_nNoteTracks = std::max(m_nNoteTracks + 1, n + 1);
    m_nNoteTracks = std::min(m_nNoteTracks, 8);
}

void CMelodyScore::AddNote(int nTick, int nStatus, int nKey, int nVelocity, int nLengthTicks)
{
    tagScoreNote note;
    note.nPos = TickToPosition(nTick);
    // The status is rebuilt as a note-on that keeps just the channel from the argument; the rests
    // made in BuildMetricEntries carry 0x80 and so differ from it.
    note.byStatus = BYTE(0x90 | (nStatus & 0x0F));
    note.byKey = BYTE(nKey & 0x7F);
    note.byVelocity = BYTE(nVelocity & 0x7F);
    note.nLength = std::max(0, TickToPosition(nLengthTicks));
    m_noteTracks[m_nCurNoteTrack].Append(note);
}

void CMelodyScore::ClearLyricTrack(int n)
{
    if (n == -1) {
        for (auto& t : m_lyricTracks)
            t.Clear();
    } else if (n >= 0 && n < 4) {
        m_lyricTracks[n].Clear();
    }
}

void CMelodyScore::SelectLyricTrack(int n)
{
    if (n < 0 || n >= 4) {
        // There are four lyric lists; texts of a higher track number are not kept.
        PrintMessage("Score: lyric track %d has no list; its texts are not shown\n", n);
        // With -1 selected, AddSyllable drops its texts, so they do not end up in the track chosen
        // before.
        m_nCurLyricTrack = -1;
        return;
    }
    m_nCurLyricTrack = n;
    m_nLyricTracks = std::min(m_nLyricTracks + 1, 4);
}

// Takes a measure counted from 0 and an offset in units. Unlike AddLyricText it keeps empty texts
// and does not move the position to a beat.
void CMelodyScore::AddSyllable(int nMeasure, int nOffset, int nKind, const QByteArray& text)
{
    if (m_nCurLyricTrack < 0 || m_nCurLyricTrack >= 4)
        return;
    tagUsText u;
    u.nMeasure = std::max(0, nMeasure);
    u.nPos = std::max(0, nOffset);
    u.byKind = BYTE(nKind & 0x7F);
    u.SetText(CutText(text, m_nCodePage));
    m_lyricTracks[m_nCurLyricTrack].Append(u);
}

// Counts measures from the signature list alone, so it works before Build has made the measure
// table. The measure is counted from 1, the beat from 0. In 3/4, position 200 is measure 2, offset
// 56, beat 1, beat offset 8.
tagMeasurePos CMelodyScore::MeasurePosOf(int nPos) const
{
    tagMeasurePos r;
    int s = 0, measure = 0;
    for (const tagTimeSignature* t = m_timeSigs.First(); t; t = t->pNext) {
        const int len = std::max(1, t->nMeasureLength);
        const bool last = t->pNext == nullptr;
        // A signature takes over at the first measure start at or after its position; a measure
        // already begun keeps its length. The last signature has no end, so its loop runs until it
        // returns, and the limit on the count bounds that loop for a damaged position.
        while (last || s < t->pNext->nPos) {
            if (nPos < s + len || measure > 1000000) {
                r.nMeasure = measure + 1;
                r.nOffset = std::max(0, nPos - s);
                r.nBeatLength = std::max(1, t->nBeatLength);
                r.nMeasureLength = len;
                r.nBeat = r.nOffset / r.nBeatLength;
                r.nBeatOffset = r.nOffset % r.nBeatLength;
                return r;
            }
            s += len;
            ++measure;
        }
    }
    // No signature: quarters in 4/4.
    r.nMeasure = nPos / 192 + 1;
    r.nOffset = nPos % 192;
    r.nBeat = r.nOffset / 48;
    r.nBeatOffset = r.nOffset % 48;
    return r;
}

// Stores a text at its measure, now counted from 0, after pulling it onto a beat it narrowly
// misses. Without a list it goes to the chord names. Empty texts are dropped.
void CMelodyScore::AddLyricText(const tagMeasurePos& pos, BYTE byKind, const QByteArray& text,
                                CScoreList<tagUsText>* pList)
{
    const QByteArray t = CutText(text, m_nCodePage);
    if (t.isEmpty())
        return;
    tagUsText u;
    u.nMeasure = pos.nMeasure - 1;
    u.nPos = pos.nOffset;
    // One or two units late goes back to the beat; up to three units early goes on to the next. In
    // 4/4, offset 50 becomes 48 and offset 46 also becomes 48.
    if (pos.nBeatOffset == 1 || pos.nBeatOffset == 2) {
        u.nPos = pos.nBeat * pos.nBeatLength;
    } else if (pos.nBeatOffset != 0 && pos.nBeatOffset >= pos.nBeatLength - 3) {
        u.nPos = (pos.nBeat + 1) * pos.nBeatLength;
        // The beat after the last one is the start of the next measure. Offset 190 in 4/4 would
        // become 192, so the text goes to offset 0; pos.nMeasure counts from 1 and is therefore
        // already the next measure's number counted from 0.
        if (u.nPos >= pos.nMeasureLength) {
            u.nPos = 0;
            u.nMeasure = pos.nMeasure;
        }
    }
    u.byKind = byKind;
    u.SetText(t);
    (pList ? pList : &m_chords)->Append(u);
}

// Keeps the exact offset: expression texts are not pulled onto a beat as AddLyricText does.
void CMelodyScore::AddExpressionText(const tagMeasurePos& pos, BYTE byKind, const QByteArray& text)
{
    const QByteArray t = CutText(text, m_nCodePage);
    if (t.isEmpty())
        return;
    tagUsText u;
    u.nMeasure = pos.nMeasure - 1;
    u.nPos = pos.nOffset;
    u.byKind = byKind;
    u.SetText(t);
    m_expressions.Append(u);
}

// For callers that already have a measure counted from 0, where AddExpressionText takes one
// counted from 1.
void CMelodyScore::AddExpressionSyllable(int nMeasure, int nOffset, const QByteArray& text)
{
    const QByteArray t = CutText(text, m_nCodePage);
    if (t.isEmpty())
        return;
    tagUsText u;
    u.nMeasure = std::max(0, nMeasure);
    u.nPos = std::max(0, nOffset);
    u.byKind = USTEXT_EXPRESSION;
    u.SetText(t);
    m_expressions.Append(u);
}

// ---------------------------------------------------------------- lyric clean-up

namespace {

// The .wrk rules on one text; returns whether the text held a line break.
bool CleanWrkText(QByteArray& t)
{
    // The order matters: one trailing space goes first, so that a comma before it is then last and
    // becomes the space between words. "la, " turns into "la,", then into "la ".
    if (t.endsWith(' '))
        t.chop(1);
    if (t.isEmpty())
        return false;
    if (t.endsWith(','))
        t[t.size() - 1] = ' ';
    // The text is kept up to the first line feed, or up to the first carriage return if it holds
    // no line feed.
    int cut = t.indexOf('\n');
    if (cut < 0)
        cut = t.indexOf('\r');
    if (cut < 0)
        return false;
    t.truncate(cut);
    return true;
}

}  // namespace

// A break inside a syllable ends the line at that same syllable. A record whose text becomes empty
// stays in the list, unlike in SplitLyricLinesMid.
void CMelodyScore::SplitLyricLinesWrk(int n)
{
    if (n < 0 || n >= 4)
        return;
    for (tagUsText* u = m_lyricTracks[n].First(); u; u = u->pNext) {
        QByteArray t = u->Text();
        if (CleanWrkText(t))
            u->byKind |= USTEXT_LINE_END;
        u->SetText(t);
    }
}

void CMelodyScore::SplitLyricLinesMid(int n)
{
    if (n < 0 || n >= 4)
        return;
    CScoreList<tagUsText>& list = m_lyricTracks[n];
    tagUsText* prev = nullptr;
    for (tagUsText* u = list.First(); u;) {
        QByteArray t = u->Text();
        const bool br = CleanWrkText(t);
        u->SetText(t);
        // A break with no syllable before it has nothing to mark, so it stays as an empty record
        // with the flag set on itself.
        if (br && t.isEmpty() && prev) {
            // A bare line break ends the syllable before it.
            prev->byKind |= USTEXT_LINE_END;
            // The successor is read before the record leaves the list. prev stays where it is, so
            // several bare breaks in a row all mark the same syllable.
            tagUsText* next = u->pNext;
            list.Remove(prev, u);
            u = next;
            continue;
        }
        if (br)
            u->byKind |= USTEXT_LINE_END;
        prev = u;
        u = u->pNext;
    }
}

// Here the marker stands at the start of a line, so it is the syllable before it that gets the
// line end. The first syllable loses its marker but marks nothing.
void CMelodyScore::SplitLyricLinesKar(int n)
{
    if (n < 0 || n >= 4)
        return;
    tagUsText* prev = nullptr;
    for (tagUsText* u = m_lyricTracks[n].First(); u; prev = u, u = u->pNext) {
        QByteArray t = u->Text();
        // Only a leading "/" or "\" is a line marker; one inside the text is part of it.
        if (!t.isEmpty() && (t[0] == '/' || t[0] == '\\')) {
            t.remove(0, 1);
            if (prev)
                prev->byKind |= USTEXT_LINE_END;
            u->SetText(t);
        }
    }
}

// Appends the first syllable of each line of lyric track 0 to lines and returns how many lines are
// wider than the device. Without a device the lines are still collected and the result is 0. The
// pointers lead into the track's own records, so they hold only as long as those records stay in
// the list.
int CMelodyScore::LayoutLyricLines(CScoreDC* pDC, std::vector<tagUsText*>& lines) const
{
    const CScoreList<tagUsText>& track = m_lyricTracks[0];
    if (track.IsEmpty())
        return 0;
    int wide = 0;
    QByteArray text;
    tagUsText* first = nullptr;
    auto close = [&]() {
        lines.push_back(first);
        if (pDC) {
            const QString w =
                platform::DecodeCodePage(text, m_nCodePage ? m_nCodePage : platform::SystemCodePage()).left(259);
            if (pDC->MeasureLyricLine(w, 0).width() > pDC->GetWidth())
                ++wide;
        }
        text.clear();
        first = nullptr;
    };
    for (tagUsText* u = track.First(); u; u = u->pNext) {
        text += u->Text();
        if (!first)
            first = u;
        if (u->EndsLine())
            close();
    }
    // Syllables after the last line end still make a line.
    if (first)
        close();
    return wide;
}

// ---------------------------------------------------------------- build

void CMelodyScore::Build(const tagScoreSongInfo& info)
{
    if (m_timeSigs.IsEmpty()) {
        // The measure grid needs one signature: a song without any is in 4/4.
        m_keySigs.Clear();
        AddKeySignature(0, 0, 0);
        AddTimeSignature(0, 48, 4, 2);
    }
    // The length is worked out in double and limited to 10000 measures of the greatest possible
    // size, 64 x 192 units. That is 122880000, so the conversion to int cannot overflow, whatever
    // the end tick.
    const double len = (double(info.nEndTick) + 2.0 * info.nStartMeasureTicks) / m_nPpq * 48.0;
    m_nSongLength = int(std::clamp(len, 0.0, double(kMaxMeasures) * 64 * 192));
    m_nEndTick = info.nEndTick;
    m_nEndTime = info.nEndTime;
    m_strTitle = info.strTitle;
    m_strAuthor = info.strAuthor;
    m_nCodePage = info.nCodePage;

    // The table comes first because the steps after it read measure starts. The time signatures
    // must be in place before the entries, whose step 7 uses the beat length, and the index needs
    // the finished entries.
    BuildMeasureTable();
    ApplyTimeSignatures();
    ApplyKeySignatures();
    ApplyTempos();
    BuildMetricEntries();
    IndexEntriesByMeasure();
    LayoutBeats();
    m_bBuilt = true;
}

// The true width of a measure, taken from two neighbouring starts; the closing record supplies the
// end of the last one. nMeasureLength can differ from it where a signature falls inside a measure.
// Numbers outside the table give 0.
int CMelodyScore::Span(int j) const
{
    if (j < 0 || j >= m_nMeasureCount)
        return 0;
    return m_pMeasures[size_t(j) + 1].nStart - m_pMeasures[size_t(j)].nStart;
}

void CMelodyScore::BuildMeasureTable()
{
    m_pMeasures.clear();
    std::vector<int> starts;
    int s = 0;
    for (const tagTimeSignature* t = m_timeSigs.First(); t; t = t->pNext) {
        const int len = std::max(1, t->nMeasureLength);
        if (t->pNext) {
            // A measure begun before the next signature is completed at its old length. With 4/4
            // at 0 and 3/4 at 200, the starts are 0, 192 and then 384, from where measures are 144
            // long.
            while (s < t->pNext->nPos && int(starts.size()) < kMaxMeasures) {
                starts.push_back(s);
                s += len;
            }
        } else {
            // The comparison includes the song's end, so even a song of length 0 has one measure,
            // and a 4/4 song of 768 units has five, the last starting at 768.
            while (s <= m_nSongLength && int(starts.size()) < kMaxMeasures) {
                starts.push_back(s);
                s += len;
            }
        }
    }
    if (int(starts.size()) >= kMaxMeasures)
        PrintMessage("Score: more than %d measures; the notation stops there\n", kMaxMeasures);
    m_nMeasureCount = int(starts.size());
    m_pMeasures.resize(size_t(m_nMeasureCount) + 1);
    for (int j = 0; j < m_nMeasureCount; ++j) {
        m_pMeasures[size_t(j)].nStart = starts[size_t(j)];
        m_pMeasures[size_t(j)].nIndex = j;
    }
    // One record beyond the last measure holds the end position. Span and the loops that read the
    // start at j + 1 depend on it.
    tagMeasureInfo& close = m_pMeasures.back();
    close = tagMeasureInfo();
    close.nStart = s;
    close.nIndex = m_nMeasureCount;
    close.nNumerator = close.nDenominator = close.nBeatLength = close.nMeasureLength = 0;
    close.nQuarter = 0;
    close.nTempo = 0;
    for (int t = 0; t < 8; ++t)
        m_pMeasureIndex[t].assign(t < m_nNoteTracks ? size_t(m_nMeasureCount) + 1 : 0, tagMeasureIndex());
}

// Build makes sure that there is a signature, so t is not tested. A signature anywhere inside a
// measure is shown for that whole measure.
void CMelodyScore::ApplyTimeSignatures()
{
    const tagTimeSignature* t = m_timeSigs.First();
    for (int j = 0; j < m_nMeasureCount; ++j) {
        const int nextStart = m_pMeasures[size_t(j) + 1].nStart;
        while (t->pNext && t->pNext->nPos < nextStart)
            t = t->pNext;
        tagMeasureInfo& m = m_pMeasures[size_t(j)];
        m.nNumerator = t->nNumerator;
        m.nDenominator = t->nDenominator;
        m.nQuarter = 48;
        m.nBeatLength = t->nBeatLength;
        m.nMeasureLength = t->nMeasureLength;
    }
}

void CMelodyScore::ApplyKeySignatures()
{
    const tagKeySignature* k = m_keySigs.First();
    if (!k)
        return;
    for (int j = 0; j < m_nMeasureCount; ++j) {
        const int nextStart = m_pMeasures[size_t(j) + 1].nStart;
        while (k->pNext && k->pNext->nPos < nextStart)
            k = k->pNext;
        // Measures that end before the first key signature keep the values the record was made
        // with.
        if (k->nPos >= nextStart)
            continue;
        m_pMeasures[size_t(j)].nKeySharps = k->nSharps;
        m_pMeasures[size_t(j)].nKeyMinor = k->nMinor;
    }
}

void CMelodyScore::ApplyTempos()
{
    // The closing record gets a time as well, which is the end time of the last measure.
    for (int j = 0; j <= m_nMeasureCount; ++j)
        m_pMeasures[size_t(j)].nStartTime = PositionToTime(m_pMeasures[size_t(j)].nStart);
    const tagScoreTempo* first = m_tempos.First();
    if (!first)
        return;
    const tagScoreTempo* t = first;
    for (int j = 0; j < m_nMeasureCount; ++j) {
        const int start = m_pMeasures[size_t(j)].nStart;
        // A tempo counts from the first measure that starts at or after it, unlike the signatures,
        // which reach back to the start of their measure.
        while (t->pNext && t->pNext->nPos <= start)
            t = t->pNext;
        m_pMeasures[size_t(j)].nTempo = t->nTempo;
    }
    const tagScoreTempo* last = m_tempos.Last();
    // The last tempo is the exception: it also applies to the measure it falls in. In 4/4 a last
    // tempo at 200 already sets the measure that starts at 192.
    for (int j = std::max(0, MeasureOfPosition(last->nPos)); j < m_nMeasureCount; ++j)
        m_pMeasures[size_t(j)].nTempo = last->nTempo;
}

// Index of the measure that holds x, by binary search over the starts. With starts 0 and 192 and
// the end at 384, 200 gives 1. A position at or past the end gives m_nMeasureCount, which is no
// real measure, so callers must limit or test the result. A negative position gives 0.
int CMelodyScore::MeasureOfPosition(int x) const
{
    if (m_nMeasureCount <= 0)
        return 0;
    auto it = std::lower_bound(m_pMeasures.begin(), m_pMeasures.end(), x,
                               [](const tagMeasureInfo& m, int v) { return m.nStart < v; });
    int idx = int(it - m_pMeasures.begin());
    if (idx > m_nMeasureCount)
        return m_nMeasureCount;
    if (m_pMeasures[size_t(idx)].nStart > x && idx > 0)
        --idx;
    if (idx < m_nMeasureCount && x - m_pMeasures[size_t(idx)].nStart == Span(idx))
        ++idx;
    return idx;
}

int CMelodyScore::SnapNoteValue(int x)
{
    // Each row is a limit and the value for lengths below it, and the first match wins, so the
    // limits must rise. 20 is below 22 and becomes 21; 50 is below 60 and becomes 48.
    static const int table[][2] = {{2, 0},     {4, 3},     {7, 6},     {10, 9},    {15, 12},   {19, 18},   {22, 21},
                                   {30, 24},   {39, 36},   {45, 42},   {60, 48},   {78, 72},   {90, 84},   {108, 96},
                                   {156, 144}, {180, 168}, {210, 192}, {264, 240}, {312, 288}, {360, 336}, {408, 384}};
    for (const auto& row : table)
        if (x < row[0])
            return row[1];
    return 0;
}

// Rounds the length b of a note at a, where c is the distance to the next entry. A note that
// reaches the next entry ends there, and rounding never takes the result past it.
int CMelodyScore::QuantizeLength(int a, int b, int c) const
{
    if (c != 0 && c <= b)
        return c;
    const int mi = std::min(MeasureOfPosition(a), std::max(0, m_nMeasureCount - 1));
    const int mlen = Span(mi);
    const int o = a - m_pMeasures[size_t(mi)].nStart;
    int result;
    if (o + b <= mlen) {
        result = SnapNoteValue(b);
    } else {
        // For a note across a bar line only the part after the bar is rounded. In 4/4, a = 180 and
        // b = 25 leave r = 13 behind the bar; that becomes 12, and with the 12 before the bar the
        // result is 24.
        int r = o + b - mlen;
        if (r > mlen) {
            for (int k = mi + 1; k < m_nMeasureCount && r > Span(k);) {
                r -= Span(k);
                if (!(r > Span(k)))
                    break;
                ++k;
            }
        }
        const int w = b - r;
        result = w + SnapNoteValue(r);
    }
    return std::min(result, c);
}

// Rebuilds each track's entries from its notes in numbered steps, each working on what the one
// before left. A track without notes ends with no entries at all, not even rests.
void CMelodyScore::BuildMetricEntries()
{
    for (int t = 0; t < m_nNoteTracks; ++t) {
        tagMetricArray& out = m_metric[t];
        out = tagMetricArray();
        const CScoreList<tagScoreNote>& notes = m_noteTracks[t];
        if (notes.IsEmpty() || m_nMeasureCount == 0)
            continue;

        // 1-2: group notes at one measure and position into chord entries.
        std::vector<tagMetricEntry> buf;
        int nEntries = 0;
        {
            int lastM = -1, lastP = -1;
            for (const tagScoreNote* n = notes.First(); n; n = n->pNext) {
                const int m = MeasureOfPosition(n->nPos);
                const int p = n->nPos - m_pMeasures[size_t(m)].nStart;
                if (m != lastM || p != lastP)
                    ++nEntries;
                lastM = m;
                lastP = p;
            }
        }
        // This is a fixed limit for the working lists and the result, not just a reservation: once
        // it is reached, further entries are left out.
        const int capacity = 2 * (nEntries + m_nMeasureCount);
        out.nCapacity = capacity;
        buf.reserve(size_t(capacity));
        // The code in the message tells where the limit was hit: 1 while grouping, 2 for an uncut
        // entry or a first part without a tie, 3 for a tied first part, 4 for a continued part.
        auto append = [&](std::vector<tagMetricEntry>& v, const tagMetricEntry& e, int code) {
            if (int(v.size()) >= capacity) {
                PrintMessage("Score: Metric entry buffer full #%04d !!!\n", code);
                return false;
            }
            v.push_back(e);
            return true;
        };
        tagMetricEntry cur;
        bool open = false;
        for (const tagScoreNote* n = notes.First(); n; n = n->pNext) {
            const int m = MeasureOfPosition(n->nPos);
            if (m >= m_nMeasureCount)
                continue;  // past the song's last measure
            const int p = n->nPos - m_pMeasures[size_t(m)].nStart;
            // A note is compared with the open entry alone, so notes of one chord must stand next
            // to each other in the list.
            if (open && cur.wMeasure == m && cur.nPos == p) {
                tagMetricSlot s{n->byKey, n->byVelocity, 0, n->nLength};
                if (cur.wCount < METRIC_SLOTS) {
                    cur.aSlots[cur.wCount++] = s;
                } else {
                    // Six heads at most: keep the highest keys.
                    int low = 0;
                    for (int i = 1; i < METRIC_SLOTS; ++i)
                        if (cur.aSlots[i].byKey < cur.aSlots[low].byKey)
                            low = i;
                    if (s.byKey > cur.aSlots[low].byKey)
                        cur.aSlots[low] = s;
                }
                continue;
            }
            if (open)
                append(buf, cur, 1);
            cur = tagMetricEntry();
            cur.wMeasure = WORD(m);
            cur.nPos = p;
            cur.nAbs = n->nPos;
            cur.wStatus = n->byStatus;
            cur.wFlags = MF_USED;
            // The first note sets the length for now; step 3 settles it where the chord's notes
            // differ.
            cur.nLength = n->nLength;
            cur.nLayer = 0;
            cur.wCount = 1;
            cur.aSlots[0] = {n->byKey, n->byVelocity, 0, n->nLength};
            open = true;
        }
        if (open)
            append(buf, cur, 1);

        // 3: one length for a chord of several lengths.
        for (size_t i = 0; i < buf.size(); ++i) {
            tagMetricEntry& e = buf[i];
            if (e.wCount < 2)
                continue;
            int lo = e.aSlots[0].nLength, hi = lo;
            for (int k = 1; k < e.wCount; ++k) {
                lo = std::min(lo, e.aSlots[k].nLength);
                hi = std::max(hi, e.aSlots[k].nLength);
            }
            if (lo == hi)
                continue;
            // The shortest length is taken unless it is 0 or a neighbouring entry has the longest
            // one. With 24 and 48 in the chord the entry gets 48 beside a neighbour of 48,
            // otherwise 24.
            const bool eqPrev = i > 0 && buf[i - 1].nLength == hi;
            const bool eqNext = i + 1 < buf.size() && buf[i + 1].nLength == hi;
            e.nLength = (lo != 0 && !eqPrev && !eqNext) ? lo : hi;
        }

        // 4: positions and lengths onto writable values.
        for (size_t i = 0; i < buf.size(); ++i) {
            tagMetricEntry& e = buf[i];
            // Taken before the length may change below, so the position is judged by the length
            // the entry came in with.
            const bool tuplet = IsTupletLength(e.nLength);
            const int mi = std::min(MeasureOfPosition(e.nAbs), m_nMeasureCount - 1);
            const int mStart = m_pMeasures[size_t(mi)].nStart, mLen = Span(mi);
            const bool last = i + 1 == buf.size();
            // A length under 3 units is too short to write, so the note reaches to the next entry,
            // or to the bar line if it is the last or the next is more than a measure away. A
            // length of 1 at 0 with the next entry at 48 becomes 48.
            if (e.nLength < 3) {
                int gap = last ? mStart + mLen - e.nAbs : buf[i + 1].nAbs - e.nAbs;
                if (gap > mLen)
                    gap = mStart + mLen - e.nAbs;
                e.nLength = std::max(0, gap);
            }
            // Multiples of 3 or 4 stay; others go down to a multiple of 3, so 25 and 26 become 24.
            // Both positions move by the same amount, which keeps their difference equal to the
            // measure start.
            if (e.nPos % 3 != 0 && e.nPos % 4 != 0 && !tuplet) {
                const int d = e.nPos % 3;
                e.nPos -= d;
                e.nAbs -= d;
            }
            if (e.nLength % 3 != 0 && e.nLength % 4 != 0 && !IsTupletLength(e.nLength)) {
                const int gap = last ? mLen : buf[i + 1].nAbs - e.nAbs;
                e.nLength = QuantizeLength(e.nAbs, e.nLength, gap);
            }
        }

        // Moving positions down can put an entry before the one ahead of it (notes 1 and 2 units
        // after another land on it): keep the entries in time order so that they merge.
        std::stable_sort(buf.begin(), buf.end(),
                         [](const tagMetricEntry& a, const tagMetricEntry& b) { return a.nAbs < b.nAbs; });

        // 5: entries moved onto one position become one chord.
        {
            std::vector<tagMetricEntry> merged;
            merged.reserve(buf.size());
            for (const tagMetricEntry& e : buf) {
                if (!merged.empty() && merged.back().nAbs == e.nAbs) {
                    tagMetricEntry& m = merged.back();
                    // The entry that came first keeps its length and takes over the other's notes
                    // while there are free slots; notes beyond that are dropped.
                    for (int k = 0; k < e.wCount && m.wCount < METRIC_SLOTS; ++k)
                        m.aSlots[m.wCount++] = e.aSlots[k];
                    continue;
                }
                merged.push_back(e);
            }
            buf.swap(merged);
        }

        // 6: an entry ends where the next begins.
        for (size_t i = 0; i + 1 < buf.size(); ++i) {
            tagMetricEntry& e = buf[i];
            const int d = buf[i + 1].nAbs - e.nAbs;
            if (e.nLength > d) {
                // nLayer remembers the length before the cut. A note of 96 followed by another 48
                // units later gets nLength 48 and nLayer 96.
                e.nLayer = e.nLength;
                e.nLength = d;
            }
        }

        // 7: a wait of a few units after a note belongs to the note.
        for (size_t i = 0; i < buf.size(); ++i) {
            tagMetricEntry& e = buf[i];
            const int mi = std::min(MeasureOfPosition(e.nAbs), m_nMeasureCount - 1);
            const int beat = std::max(1, m_pMeasures[size_t(mi)].nBeatLength);
            const int c = i + 1 < buf.size() ? buf[i + 1].nAbs - e.nAbs : Span(mi);
            const int end = e.nAbs + e.nLength;
            // The last unit that sounds decides the measure, so a note ending exactly on a bar
            // line belongs to the measure before it.
            const int em = std::min(MeasureOfPosition(std::max(e.nAbs, end - 1)), m_nMeasureCount - 1);
            const int emEnd = m_pMeasures[size_t(em)].nStart + Span(em);
            int wait = c - e.nLength;
            // The wait counts at most to the end of the measure in which the note ends, so the
            // lengthening does not cross a bar line.
            if (e.nAbs + c > emEnd)
                wait = emEnd - end;
            if (wait > 0) {
                // Whole beats of waiting remain for rests and just the small remainder goes to the
                // note. Length 45 with the next entry 96 later waits 51, and 51 % 48 = 3, so it
                // becomes 48 and one beat is left.
                const int w = wait % beat;
                if (w >= 1 && w <= 3 && !IsTupletLength(e.nLength))
                    e.nLength += w;
            }
        }

        // 8: cut at bar lines into tied parts.
        std::vector<tagMetricEntry> split;
        split.reserve(size_t(capacity));
        for (const tagMetricEntry& src : buf) {
            if (src.nLength <= 0)
                continue;
            const int mi = MeasureOfPosition(src.nAbs);
            if (mi >= m_nMeasureCount)
                continue;
            tagMetricEntry e = src;
            e.wMeasure = WORD(mi);
            e.nPos = e.nAbs - m_pMeasures[size_t(mi)].nStart;
            const int barEnd = m_pMeasures[size_t(mi)].nStart + Span(mi);
            if (e.nAbs + e.nLength <= barEnd) {
                append(split, e, 2);
                continue;
            }
            // In 4/4 a note at 144 of length 96 passes the bar at 192 by 48: it becomes a tied
            // part of 48 and a continued part of 48 at the start of the next measure.
            const int over = e.nAbs + e.nLength - barEnd;
            tagMetricEntry first = e;
            first.nLength = barEnd - e.nAbs;
            first.nLayer = 0;
            // An excess under 3 units is dropped, and the first part is then stored without a tie.
            if (over < 3) {
                append(split, first, 2);
                continue;
            }
            first.wFlags |= MF_TIED;
            if (!append(split, first, 3))
                continue;
            int remain = over;
            // What the parts already placed have used is taken off nLayer, and the part that ends
            // the note carries the remainder.
            int layerLeft = e.nLayer ? e.nLayer - first.nLength : 0;
            for (int k = mi + 1; remain > 0 && k < m_nMeasureCount; ++k) {
                tagMetricEntry part = e;
                part.wMeasure = WORD(k);
                part.nPos = 0;
                part.nAbs = m_pMeasures[size_t(k)].nStart;
                part.wFlags = WORD(e.wFlags | MF_CONTINUED);
                const int span = Span(k);
                // A remainder exactly as long as the measure takes the other branch, so it ends
                // the note there and gets no tie.
                if (remain > span) {
                    part.nLength = span;
                    part.wFlags |= MF_TIED;
                    part.nLayer = 0;
                    remain -= span;
                    if (layerLeft)
                        layerLeft -= span;
                } else {
                    part.nLength = remain;
                    part.nLayer = layerLeft > 0 ? layerLeft : 0;
                    remain = 0;
                }
                if (part.nLength < 3)
                    continue;
                if (!append(split, part, 4))
                    break;
            }
        }

        // 9: rests fill every measure from start to end.
        out.entries.reserve(size_t(capacity));
        auto rest = [&](int m, int pos, int len) {
            tagMetricEntry r;
            r.wMeasure = WORD(m);
            r.nPos = pos;
            r.nAbs = m_pMeasures[size_t(m)].nStart + pos;
            r.wStatus = 0x80;
            r.wFlags = MF_USED;
            r.nLength = len;
            r.wCount = 1;
            r.aSlots[0] = {60, 100, 0, len};
            if (int(out.entries.size()) < capacity)
                out.entries.push_back(r);
        };
        // i runs once through the parts while m runs through the measures, which works because the
        // parts are in measure order.
        size_t i = 0;
        for (int m = 0; m < m_nMeasureCount; ++m) {
            const int mLen = Span(m);
            if (i >= split.size() || split[i].wMeasure != m) {
                rest(m, 0, mLen);
                continue;
            }
            // v is the position up to which the measure is filled. A note at 48 of length 48 in
            // 4/4 gives a rest of 48, the note, and a rest of 96.
            int v = 0;
            for (; i < split.size() && split[i].wMeasure == m; ++i) {
                const tagMetricEntry& e = split[i];
                if (e.nPos > v) {
                    rest(m, v, e.nPos - v);
                    v = e.nPos;
                }
                if (int(out.entries.size()) < capacity)
                    out.entries.push_back(e);
                v += e.nLength;
            }
            if (v < mLen)
                rest(m, v, mLen - v);
        }
    }
}

// Records for each measure the first entry and the count of its unbroken run. Entries must be in
// measure order, because a second run for the same measure would overwrite the first. They are all
// put into one voice.
void CMelodyScore::IndexEntriesByMeasure()
{
    for (int t = 0; t < m_nNoteTracks; ++t) {
        auto& index = m_pMeasureIndex[t];
        const auto& entries = m_metric[t].entries;
        for (size_t i = 0; i < entries.size();) {
            const int m = entries[i].wMeasure;
            size_t j = i;
            while (j < entries.size() && entries[j].wMeasure == m)
                ++j;
            if (m >= 0 && m < int(index.size())) {
                index[size_t(m)].nVoices = 1;
                index[size_t(m)].voices[0].nCount = int(j - i);
                index[size_t(m)].voices[0].nFirst = int(i);
            }
            i = j;
        }
    }
}

// Returns null for a number outside the index, which includes every number while the index is
// empty, so callers have to test the result.
const tagBeatMeasure* CMelodyScore::BeatMeasure(int n) const
{
    if (n < 0 || n >= int(m_beatMeasureIndex.size()))
        return nullptr;
    return m_beatMeasureIndex[size_t(n)];
}
