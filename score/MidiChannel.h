#pragma once
// The state of one MIDI channel as the song has set it: controllers, program, pitch bend, RPN/NRPN
// words and the role bits that decide key shift, melody mute and part levels. It sits with the score,
// below the engines, because the score's measure snapshots keep copies of it.
#include "platform/WinTypes.h"

// Channel flags.
constexpr int MIDICH_BASS = 0x2;
constexpr int MIDICH_MELODY = 0x4;
constexpr int MIDICH_SOLO = 0x8;
constexpr int MIDICH_SOLO2 = 0x10;
constexpr int MIDICH_NOKEYSHIFT = 0x1000;
constexpr int MIDICH_DRUM = 0x3000;
constexpr int MIDICH_DRUMBIT = 0x2000;
constexpr int MIDICH_DRUM2 = 0x5000;
constexpr int MIDICH_USED = 0x10000;
constexpr int MIDICH_NOTESIGNORED = 0x20000;
constexpr int MIDICH_QUIET = 0x40000;
constexpr int MIDICH_IGNORED = 0x80000;

class CMidiChannel {
public:
    explicit CMidiChannel(int nIndex = 0) { Reset(nIndex); }
    virtual ~CMidiChannel() = default;
    CMidiChannel(const CMidiChannel&) = default;
    CMidiChannel& operator=(const CMidiChannel&) = default;

    // The state a channel has before any event reached it.
    void Reset(int nIndex)
    {
        m_nIndex = nIndex;
        m_nFlags = 1;
        m_bSkipNextReset = 0;
        for (BYTE& c : m_byController)
            c = 0;
        m_byController[7] = 100;
        m_byController[10] = 64;
        m_byController[11] = 127;
        for (int c = 71; c <= 78; ++c)
            m_byController[c] = 64;
        m_byController[91] = 40;
        m_byProgram = 0;
        m_nPitchBend = 0x4000;
        m_byParamMode = 0;
        ResetRpn();
        static const int nrpn[8] = {0x400801, 0x400901, 0x400A01, 0x402001, 0x402101, 0x406301, 0x406401, 0x406601};
        for (int i = 0; i < 8; ++i)
            m_nNrpn[i] = nrpn[i];
        static const int drum[6] = {24, 26, 28, 29, 30, 31};
        for (int i = 0; i < 6; ++i)
            m_nDrumParam[i] = drum[i];
    }
    void ResetRpn()
    {
        m_nRpn[0] = 0;
        m_nRpn[1] = 0x400100;
        m_nRpn[2] = 0x400200;
        m_nRpn[3] = 0x500;
    }

    int m_nIndex = 0;  // port x 16 + MIDI channel
    int m_nFlags = 1;
    int m_bSkipNextReset = 0;
    BYTE m_byController[128] = {};
    BYTE m_byProgram = 0;
    int m_nPitchBend = 0x4000;  // first data byte in bits 0-7, second in 8-15
    BYTE m_byParamMode = 0;     // 1 NRPN, 2 RPN
    int m_nRpn[4] = {};
    int m_nNrpn[8] = {};
    int m_nDrumParam[6] = {};
};
