#pragma once
// The song's clock: resolution, tempo map, meters with keys, markers, system-exclusive messages,
// the five song texts and the running position that the timer advances with integer ticks.
#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

// Play states of the running position.
enum { MIDI_STOPPED = 0, MIDI_PLAYING = 1, MIDI_PAUSED = 2, MIDI_ATEND = 3 };

// The running position record. The UI thread reads the play state and the time while the timer
// thread writes them, so those two are atomic.
struct CAudioPosition {
    std::atomic<int> m_nPlayState{MIDI_STOPPED};
    int m_nLastTick = -1;  // last displayed tick
    int m_nPPQ = 120;
    int m_nEndTick = 0;
    std::atomic<int> m_nCurrentMs{0};
    int m_nBpm100 = 12000;
    int m_nTicksPerMeasure = 480;
    int m_nTicksPerBeat = 120;
    int m_nMeasure = 1;
    int m_nTickInMeasure = 0;
    int m_nBeat = 0;
    int m_nTickInBeat = 0;
    int m_nNumerator = 4;
    int m_nDenominator = 2;  // power of two
    int m_nKey = 0;
    int m_bShared = 0;
};

struct CAudioMeter {
    int nStartTick = 0;
    int nLengthTicks = 0;
    int nTicksPerBeat = 120;
    int nTicksPerMeasure = 480;
    int nFirstMeasure = 1;
    int nNumerator = 4;
    int nDenominator = 2;
    int nSharps = 0;
    int nMode = 0;
};

struct CAudioTempo {
    int nStartTick = 0;
    int nLengthTicks = 0;
    std::int64_t nStartMs = 0;
    std::int64_t nLengthMs = 0;
    int nBpm100 = 12000;
    std::int64_t nUsPerQuarter = 500000;
};

struct CAudioMarker {
    WORD wNumber = 0;
    int nTick = 0;
    int nEndTick = 0;
    QByteArray text;
};

struct CAudioSysEx {
    BYTE byPort = 0;
    BYTE bySend = 0;
    QByteArray bytes;
};

// Bar and beat of a tick.
struct CAudioPositionInfo {
    int nBpm100 = 12000;
    int nTicksPerMeasure = 480;
    int nTicksPerBeat = 120;
    int nNumerator = 4;
    int nDenominator = 2;
    int nKey = 0;
    int nMeasure = 1;
    int nTickInMeasure = 0;
    int nBeat = 0;
    int nTickInBeat = 0;
    int nMeasureStartTick = 0;  // in ticks, also in 48ths mode
};

enum { CLOCK_TITLE = 0, CLOCK_SUBTITLE, CLOCK_COPYRIGHT, CLOCK_INSTRUCTIONS, CLOCK_AUTHOR, CLOCK_TEXTS };

constexpr int MIDI_DEFAULT_PPQ = 480;
constexpr int MIDI_DEFAULT_BPM100 = 12000;
constexpr int MIDI_MAX_TICK = 0xFFFFFF;

class CAudioClock {
public:
    CAudioClock();
    virtual ~CAudioClock() = default;

    // Ticks per measure of a meter, or 0 when the meter cannot be used (numerator 0, or a
    // denominator that leaves no whole tick per beat).
    static int TicksPerMeasure(int nPPQ, int nNumerator, int nDenominatorPower);
    // BPM x 100 from microseconds per quarter, or 0 when the value is unusable.
    static int Bpm100FromUs(std::int64_t nUsPerQuarter);

    // A resolution of 0 or below (or an SMPTE form) falls back to 480 per quarter.
    void SetResolution(int nPPQ);
    int PPQ() const { return m_nPPQ; }
    void AddTimeSignature(int nMeasure, int nNumerator, int nDenominatorPower, int nSharps, int nMode);
    void AddTempo(int nTick, int nBpm100);
    void AddSysEx(BYTE byPort, BYTE bySend, const QByteArray& bytes);
    void AddMarker(WORD wNumber, int nTick, int nEndTick, const QByteArray& text);
    void ComputeTempoTimes();
    std::int64_t TickToMs(int nTick) const;
    CAudioPositionInfo GetPositionInfo(int nTick, bool b48ths = false) const;
    void UpdatePosition();
    void Reset();
    void SetText(int nIndex, const QByteArray& text);
    QByteArray Text(int nIndex) const { return (nIndex >= 0 && nIndex < CLOCK_TEXTS) ? m_text[nIndex] : QByteArray(); }
    void SetEndTick(int nEndTick) { m_position.m_nEndTick = nEndTick; }
    int EndTick() const { return m_position.m_nEndTick; }
    // One timer step of the advance; returns the ticks moved.
    int Advance();

    float m_fTempoOffset = 0.0f;  // BPM, set by the main frame
    CAudioPosition m_position;
    int m_nCurrentTick = 0;
    int m_nMsPerStep = 1;
    int m_nLastStepTicks = 0;
    std::int64_t m_nRemainder = 0;
    std::int64_t m_nRate = 120 * 1000;
    std::int64_t m_nUsPerQuarter = 500000;
    int m_nBeatCountdown = 0;
    int m_bBusy = 0;
    std::int64_t m_nElapsedMs = 0;

    std::vector<CAudioSysEx> m_sysex;
    std::vector<CAudioMeter> m_meters;
    std::vector<CAudioTempo> m_tempos;
    std::vector<CAudioMarker> m_markers;

private:
    int m_nPPQ = 120;
    QByteArray m_text[CLOCK_TEXTS];
};
