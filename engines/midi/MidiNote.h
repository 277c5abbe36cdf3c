#pragma once
// One event of a track as the stream holds it, and the copy of a sounding note.
#include <cstring>

#include "platform/WinTypes.h"

constexpr int MIDI_TEXT_SIZE = 260;

class CMidiNote {
public:
    CMidiNote() = default;
    virtual ~CMidiNote() = default;
    CMidiNote(const CMidiNote&) = default;
    CMidiNote& operator=(const CMidiNote&) = default;

    // Clears the event part and keeps the track's port, channel, transpose and velocity offset.
    void ClearEvent()
    {
        m_bChase = 0;
        m_nChaseTick = 0;
        m_nTick = 0;
        m_byStatus = m_byData1 = m_byData2 = 0;
        m_wDuration = m_wLength2 = 0;
        m_cKeyShift = 0;
        m_nSpecial[0] = m_nSpecial[1] = 0;
        m_bReleased = 0;
        m_nTextLength = 0;
        m_szText[0] = 0;
        m_szText2[0] = 0;
    }
    void SetText(const BYTE* p, int n)
    {
        if (n < 0)
            n = 0;
        if (n > MIDI_TEXT_SIZE - 1) {
            // too long for the record: not copied
            m_nTextLength = 0;
            m_szText[0] = 0;
            return;
        }
        if (n)
            std::memcpy(m_szText, p, n);
        m_szText[n] = 0;
        m_nTextLength = n;
    }

    int m_bChase = 0;
    int m_nSectionMode = 0;
    int m_nChaseTick = 0;
    int m_nTick = 0;
    BYTE m_byPort = 0;
    BYTE m_byChannel = 255;  // 255: from the status
    BYTE m_byStatus = 0;
    BYTE m_byData1 = 0;
    BYTE m_byData2 = 0;
    WORD m_wDuration = 0;
    WORD m_wLength2 = 0;
    int m_nLengthOffset = 0;
    signed char m_cTranspose = 0;
    signed char m_cVelocityOffset = 0;
    signed char m_cKeyShift = 0;
    int m_nSpecial[2] = {};
    BYTE m_bReleased = 0;
    int m_nTextLength = 0;  // bytes in m_szText (system-exclusive messages hold zero bytes)
    char m_szText[MIDI_TEXT_SIZE] = {};
    char m_szText2[MIDI_TEXT_SIZE] = {};
};
