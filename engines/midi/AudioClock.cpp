/*
 * Keeps a song's timeline: lists of meters and tempos ordered by start tick, from which lookups
 * turn a tick into milliseconds or into measure, beat and tempo. The resolution has to be set
 * before meters are added, because their tick lengths are worked out from it and then stay as
 * stored. TickToMs relies on start times that ComputeTempoTimes fills in after the last AddTempo.
 * During play, Advance moves the current tick and UpdatePosition looks that tick up, handing its
 * tempo back to Advance as microseconds per quarter.
 */
#include "engines/midi/AudioClock.h"

#include <algorithm>
#include <cmath>

#include "shell/Log.h"

CAudioClock::CAudioClock()
{
    Reset();
}

// A beat is 4 / 2^power quarters, cut to whole ticks: 6/8 at 480 per quarter gives 240 per beat
// and 1440 per measure, while a power of 9 at 120 per quarter gives 0.9375, which becomes 0 and is
// refused.
int CAudioClock::TicksPerMeasure(int nPPQ, int nNumerator, int nDenominatorPower)
{
    if (nNumerator <= 0 || nDenominatorPower < 0 || nDenominatorPower > 30 || nPPQ <= 0)
        return 0;
    const int perBeat = static_cast<int>(std::trunc(4.0 / std::pow(2.0, nDenominatorPower) * nPPQ));
    if (perBeat <= 0)
        return 0;
    const std::int64_t n = static_cast<std::int64_t>(nNumerator) * perBeat;
    return n > MIDI_MAX_TICK ? 0 : static_cast<int>(n);
}

int CAudioClock::Bpm100FromUs(std::int64_t nUsPerQuarter)
{
    if (nUsPerQuarter <= 0)
        return 0;
    const std::int64_t bpm100 = 6000000000LL / nUsPerQuarter;
    // Below 1 BPM or above 100,000 BPM is no tempo a song means.
    if (bpm100 < 100 || bpm100 > 10000000)
        return 0;
    return static_cast<int>(bpm100);
}

void CAudioClock::SetResolution(int nPPQ)
{
    if (nPPQ <= 0 || nPPQ > 0x7FFF) {
        PrintMessage("MIDI: unusable resolution %d, using %d per quarter\n", nPPQ, MIDI_DEFAULT_PPQ);
        nPPQ = MIDI_DEFAULT_PPQ;
    }
    m_nPPQ = nPPQ;
    m_position.m_nPPQ = nPPQ;
    // Reset derives the step rate from m_nPPQ, so it has to follow the assignment above.
    Reset();
    m_position.m_nTicksPerMeasure = TicksPerMeasure(nPPQ, 4, 2);
    m_position.m_nTicksPerBeat = nPPQ;
}

// Only the running state goes back to tick 0 and 120 BPM; the meters, tempos, markers, texts and
// end tick stay.
void CAudioClock::Reset()
{
    m_nCurrentTick = 0;
    m_nLastStepTicks = 0;
    m_nRemainder = 0;
    // Ticks times microseconds gained per step, the dividend in Advance. It goes stale if
    // m_nMsPerStep changes without another Reset.
    m_nRate = static_cast<std::int64_t>(m_nPPQ) * m_nMsPerStep * 1000;
    m_nUsPerQuarter = 500000;
    m_nBeatCountdown = 0;
    m_bBusy = 0;
    m_nElapsedMs = 0;
    m_position.m_nLastTick = -1;
    m_position.m_nCurrentMs = 0;
    m_position.m_nBpm100 = 12000;
    m_position.m_nMeasure = 1;
    m_position.m_nTickInMeasure = 0;
    m_position.m_nBeat = 0;
    m_position.m_nTickInBeat = 0;
}

// Meters are expected in rising measure order, since each start tick is counted from the meter
// before it. The stored measure length must be above 0 because GetPositionInfo divides by it,
// hence the fall back to 4/4.
void CAudioClock::AddTimeSignature(int nMeasure, int nNumerator, int nDenominatorPower, int nSharps, int nMode)
{
    if (nNumerator == 0)
        return;
    int perMeasure = TicksPerMeasure(m_nPPQ, nNumerator, nDenominatorPower);
    if (perMeasure <= 0) {
        PrintMessage("MIDI: unusable time signature %d/2^%d at measure %d, using 4/4\n", nNumerator, nDenominatorPower,
                     nMeasure);
        nNumerator = 4;
        nDenominatorPower = 2;
        perMeasure = TicksPerMeasure(m_nPPQ, 4, 2);
    }
    for (CAudioMeter& m : m_meters) {
        // A second signature for the same measure replaces the first in place and keeps its start
        // tick.
        if (m.nFirstMeasure == nMeasure) {
            m.nNumerator = nNumerator;
            m.nDenominator = nDenominatorPower;
            m.nTicksPerMeasure = perMeasure;
            m.nTicksPerBeat = perMeasure / nNumerator;
            m.nSharps = nSharps;
            m.nMode = nMode;
            return;
        }
    }
    CAudioMeter meter;
    meter.nFirstMeasure = nMeasure;
    meter.nNumerator = nNumerator;
    meter.nDenominator = nDenominatorPower;
    meter.nTicksPerMeasure = perMeasure;
    meter.nTicksPerBeat = perMeasure / nNumerator;
    meter.nSharps = nSharps;
    meter.nMode = nMode;
    if (!m_meters.empty()) {
        CAudioMeter& prev = m_meters.back();
        if (nMeasure < prev.nFirstMeasure) {
            PrintMessage("MIDI: time signature at measure %d before measure %d ignored\n", nMeasure,
                         prev.nFirstMeasure);
            return;
        }
        // With 4/4 at measure 1 and 480 ticks per quarter, a meter at measure 5 starts at 4 x 1920
        // = tick 7680. The sum is 64-bit so that a huge measure number can be tested against the
        // limit before the cast.
        const std::int64_t start = prev.nStartTick +
                                   static_cast<std::int64_t>(nMeasure - prev.nFirstMeasure) * prev.nTicksPerMeasure;
        if (start > MIDI_MAX_TICK)
            return;
        meter.nStartTick = static_cast<int>(start);
        prev.nLengthTicks = meter.nStartTick - prev.nStartTick;
    }
    m_meters.push_back(meter);
}

void CAudioClock::AddTempo(int nTick, int nBpm100)
{
    if (nBpm100 <= 0) {
        PrintMessage("MIDI: unusable tempo at tick %d, using 120 BPM\n", nTick);
        nBpm100 = MIDI_DEFAULT_BPM100;
    }
    if (nTick < 0)
        nTick = 0;
    CAudioTempo tempo;
    tempo.nStartTick = nTick;
    tempo.nBpm100 = nBpm100;
    tempo.nUsPerQuarter = 6000000000LL / nBpm100;
    // Tracks may bring their tempos out of order; keep the map sorted (a stable insert).
    auto it = std::upper_bound(m_tempos.begin(), m_tempos.end(), nTick,
                               [](int t, const CAudioTempo& e) { return t < e.nStartTick; });
    // An entry with an equal tick goes after the existing one, which then gets length 0 and is
    // passed over by the lookups, so the tempo added last wins.
    m_tempos.insert(it, tempo);
    // The last tempo keeps length 0: it has no end, and the lookups fall back to it when no range
    // holds the tick.
    for (size_t i = 0; i + 1 < m_tempos.size(); ++i)
        m_tempos[i].nLengthTicks = m_tempos[i + 1].nStartTick - m_tempos[i].nStartTick;
}

void CAudioClock::AddSysEx(BYTE byPort, BYTE bySend, const QByteArray& bytes)
{
    m_sysex.push_back({byPort, bySend, bytes});
}

void CAudioClock::AddMarker(WORD wNumber, int nTick, int nEndTick, const QByteArray& text)
{
    m_markers.push_back({wNumber, nTick, nEndTick, text});
}

void CAudioClock::ComputeTempoTimes()
{
    std::int64_t sum = 0;
    for (CAudioTempo& t : m_tempos) {
        t.nStartMs = sum;
        // 1920 ticks at 500000 microseconds and 480 per quarter last 2000 ms. Each length is cut
        // to whole milliseconds before it is summed.
        t.nLengthMs = static_cast<std::int64_t>(
            std::trunc(static_cast<double>(t.nLengthTicks * t.nUsPerQuarter / m_nPPQ) / 1000.0));
        sum += t.nLengthMs;
    }
}

std::int64_t CAudioClock::TickToMs(int nTick) const
{
    if (m_tempos.empty() || nTick < m_tempos.front().nStartTick) {
        // no tempo yet: 120 BPM from tick 0
        return static_cast<std::int64_t>(std::trunc(static_cast<double>(500000LL * nTick / m_nPPQ) / 1000.0));
    }
    const CAudioTempo* pTempo = &m_tempos.back();
    for (const CAudioTempo& t : m_tempos) {
        if (nTick >= t.nStartTick && nTick < t.nStartTick + t.nLengthTicks) {
            pTempo = &t;
            break;
        }
    }
    // If 60 BPM starts at tick 1920 and 2000 ms, tick 2400 is 480 ticks in, which adds 1000 ms and
    // gives 3000.
    const std::int64_t d = static_cast<std::int64_t>(nTick) - pTempo->nStartTick;
    return pTempo->nStartMs +
           static_cast<std::int64_t>(std::trunc(static_cast<double>(pTempo->nUsPerQuarter * d / m_nPPQ) / 1000.0));
}

CAudioPositionInfo CAudioClock::GetPositionInfo(int nTick, bool b48ths) const
{
    CAudioPositionInfo info;
    info.nTicksPerMeasure = TicksPerMeasure(m_nPPQ, 4, 2);
    info.nTicksPerBeat = m_nPPQ;
    int meterStart = 0;
    int firstMeasure = 1;
    if (!m_meters.empty()) {
        const CAudioMeter* pMeter = &m_meters.back();
        for (size_t i = 0; i < m_meters.size(); ++i) {
            const bool last = i + 1 == m_meters.size();
            if (nTick >= m_meters[i].nStartTick && (last || nTick < m_meters[i + 1].nStartTick)) {
                pMeter = &m_meters[i];
                break;
            }
        }
        if (nTick < m_meters.front().nStartTick)
            pMeter = &m_meters.front();
        info.nTicksPerMeasure = pMeter->nTicksPerMeasure;
        info.nTicksPerBeat = pMeter->nTicksPerBeat;
        info.nNumerator = pMeter->nNumerator;
        info.nDenominator = pMeter->nDenominator;
        info.nKey = pMeter->nSharps;
        meterStart = pMeter->nStartTick;
        firstMeasure = pMeter->nFirstMeasure;
    }
    if (!m_tempos.empty()) {
        const CAudioTempo* pTempo = &m_tempos.back();
        for (const CAudioTempo& t : m_tempos) {
            if (nTick >= t.nStartTick && nTick < t.nStartTick + t.nLengthTicks) {
                pTempo = &t;
                break;
            }
        }
        if (nTick < m_tempos.front().nStartTick)
            pTempo = &m_tempos.front();
        info.nBpm100 = pTempo->nBpm100;
    }
    // The offset also changes the playing speed, by way of UpdatePosition: 120 BPM with an offset
    // of -2.5 gives 11750.
    if (m_fTempoOffset != 0.0f)
        info.nBpm100 += static_cast<int>(std::trunc(m_fTempoOffset * 100.0f));
    if (info.nBpm100 < 100)
        info.nBpm100 = 100;  // an offset cannot stop or reverse the song
    int rel = nTick - meterStart;
    if (rel < 0)
        rel = 0;
    const int perMeasure = info.nTicksPerMeasure;
    // With 3/4 from measure 5 at tick 7680, tick 9600 lies 1920 ticks in: one full measure of
    // 1440, so this is measure 6, starting at tick 9120. The 480 ticks left over make it beat 1,
    // as beats count from 0.
    info.nMeasure = rel / perMeasure + firstMeasure;
    info.nMeasureStartTick = meterStart + (rel / perMeasure) * perMeasure;
    info.nTickInMeasure = rel % perMeasure;
    if (b48ths) {
        // A quarter has 48 units whatever the resolution. Very short beats would become 0 here, so
        // the lengths are held at 1 or more for the divisions below.
        auto to48 = [this](std::int64_t v) { return static_cast<int>(v * 48 / m_nPPQ); };
        info.nTickInMeasure = to48(info.nTickInMeasure);
        info.nTicksPerMeasure = std::max(1, to48(info.nTicksPerMeasure));
        info.nTicksPerBeat = std::max(1, to48(info.nTicksPerBeat));
    }
    info.nBeat = info.nTickInMeasure / info.nTicksPerBeat;
    info.nTickInBeat = info.nTickInMeasure % info.nTicksPerBeat;
    return info;
}

void CAudioClock::UpdatePosition()
{
    const CAudioPositionInfo info = GetPositionInfo(m_nCurrentTick);
    m_position.m_nTicksPerMeasure = info.nTicksPerMeasure;
    m_position.m_nTicksPerBeat = info.nTicksPerBeat;
    m_position.m_nNumerator = info.nNumerator;
    m_position.m_nDenominator = info.nDenominator;
    m_position.m_nKey = info.nKey;
    m_position.m_nMeasure = info.nMeasure;
    m_position.m_nTickInMeasure = info.nTickInMeasure;
    m_position.m_nBeat = info.nBeat;
    m_position.m_nTickInBeat = info.nTickInBeat;
    // The lookup keeps nBpm100 at 100 or more, so this division cannot be by zero.
    if (info.nBpm100 != m_position.m_nBpm100 || m_nUsPerQuarter <= 0) {
        m_position.m_nBpm100 = info.nBpm100;
        m_nUsPerQuarter = 6000000000LL / info.nBpm100;
    }
}

int CAudioClock::Advance()
{
    if (m_nUsPerQuarter <= 0)
        m_nUsPerQuarter = 500000;
    // The rest is carried over so that rounding does not add up. At 120 per quarter, 120 BPM and 1
    // ms steps, each step gains 120000 of 500000: four steps give no tick, the fifth gives one
    // with 100000 left, and 25 steps give exactly 6.
    const std::int64_t sum = m_nRemainder + m_nRate;
    const int ticks = static_cast<int>(sum / m_nUsPerQuarter);
    m_nRemainder = sum % m_nUsPerQuarter;
    m_nCurrentTick += ticks;
    m_nLastStepTicks = ticks;
    // Counts quarters, not the meter's beats. The refill waits for the next step, so the counter
    // reads 0 or below after the step that ends a quarter.
    if (m_nBeatCountdown <= 0)
        m_nBeatCountdown = m_nPPQ;
    m_nBeatCountdown -= ticks;
    m_nElapsedMs += m_nMsPerStep;
    return ticks;
}

void CAudioClock::SetText(int nIndex, const QByteArray& text)
{
    if (nIndex >= 0 && nIndex < CLOCK_TEXTS)
        m_text[nIndex] = text.left(259);
}
