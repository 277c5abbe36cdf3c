/*
 * Turns song events into MIDI messages for one or two output ports and keeps the controller,
 * program and parameter values of 32 channels, indexed port * 16 + channel. ProcessEvent updates
 * the channel's state first and then sends, and each note it starts goes into the held list.
 * ReleaseDueNotes ends those notes, so it must be called as the tick advances. To jump to another
 * state, ChaseAll compares the current values with a target and sends the differences. The held
 * list has its own lock; the channel states are changed here without one.
 */
#include "engines/midi/AudioChannel.h"

#include <cmath>
#include <cstring>

#include "shell/Log.h"

// A failure leaves the object usable but closed: the reason stays in m_strLastError, and both send
// methods return false before they touch the port.
bool CMidiOutDevice::Open(platform::IMidiOutProvider& provider)
{
    QString strError;
    m_hMidiOut = provider.Open(m_nId, strError);
    if (!m_hMidiOut) {
        m_bOpen = 0;
        m_strLastError = strError;
        PrintMessage("MIDI out %d open failed: %s\n", m_nId, qUtf8Printable(strError));
        return false;
    }
    m_bOpen = 1;
    return true;
}

// m_strLastError is written on a failed send and is not cleared by a later good one, so it is
// meaningful just after a false result.
bool CMidiOutDevice::SendShort(DWORD dwMessage)
{
    if (!m_bOpen || !m_hMidiOut)
        return false;
    if (!m_hMidiOut->SendShort(dwMessage)) {
        m_strLastError = m_hMidiOut->LastError();
        return false;
    }
    return true;
}

bool CMidiOutDevice::SendRealtime(BYTE byStatus)
{
    if (!m_bOpen || !m_hMidiOut)
        return false;
    if (!m_hMidiOut->SendRealtime(byStatus)) {
        m_strLastError = m_hMidiOut->LastError();
        return false;
    }
    return true;
}

CAudioChannel::CAudioChannel()
{
    CreateChannelStates();
}

// Ports are shared through the array, and m_pPort holds plain pointers into it, so the array's
// devices must outlive their use here. The slot is the id plus one, which gives id -1 slot 0; ids
// outside the array are passed over.
void CAudioChannel::OpenPorts(CMidiOutDeviceArray& arr, int nFirstId, int nCount)
{
    // The lock covers both the test for an empty slot and the filling of it, so two callers cannot
    // each create the same device.
    std::lock_guard<std::mutex> guard(arr.lock);
    if (nCount > 2)
        nCount = 2;
    for (int i = 0; i < nCount; ++i) {
        const int nId = nFirstId + i;
        const int nSlot = nId + 1;
        if (nSlot < 0 || nSlot >= static_cast<int>(arr.devices.size()))
            continue;
        if (!arr.devices[nSlot]) {
            arr.devices[nSlot] = std::make_unique<CMidiOutDevice>(nId);
            // 0xFA is the MIDI Start message, sent once when the device is first opened. A device
            // that failed to open stays in its slot, closed, and a later call does not try it
            // again.
            if (arr.pProvider && arr.devices[nSlot]->Open(*arr.pProvider))
                arr.devices[nSlot]->SendRealtime(0xFA);
        }
        m_pPort[i] = arr.devices[nSlot].get();
    }
    m_nPortCount = (m_pPort[1] && nCount == 2) ? 2 : 1;
}

bool CAudioChannel::SendShortMessage(int nPort, BYTE byStatus, BYTE byData1, BYTE byData2)
{
    CMidiOutDevice* pDevice = Port(nPort);
    if (!pDevice || !pDevice->m_bOpen)
        return false;
    // The status goes in the low byte, with the data bytes above it: 0x90, 60, 100 becomes
    // 0x643C90.
    return pDevice->SendShort(byStatus | (DWORD(byData1) << 8) | (DWORD(byData2) << 16));
}

// The order of the tests decides when a channel has several roles: one marked both melody and bass
// takes the melody level.
int CAudioChannel::LevelFor(const CMidiChannel& state) const
{
    if (state.m_nFlags & MIDICH_MELODY)
        return m_nLevel[LEVEL_TRK1];
    if (state.m_nFlags & (MIDICH_SOLO | MIDICH_SOLO2))
        return m_nLevel[LEVEL_TRK2];
    if (state.m_nFlags & MIDICH_BASS)
        return m_nLevel[LEVEL_TRK3];
    if (state.m_nFlags & 0x6000)
        return m_nLevel[LEVEL_TRK4];
    return m_nLevel[LEVEL_TRKS];
}

namespace {

// Compares the start of the text without regard to case, so "Bass guitar" matches "BASS". The
// length is tested first because a text shorter than the word cannot match.
bool TextIs(const CMidiNote& ev, const char* word)
{
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(ev.m_nTextLength) < n)
        return false;
    return qstrnicmp(ev.m_szText, word, static_cast<uint>(n)) == 0;
}

}  // namespace

// The first matching word wins and one role is added per text. Flags are only added, so a channel
// with two role texts carries both roles and LevelFor picks between them.
void CAudioChannel::ApplyMetaText(CMidiChannel& state, const CMidiNote& ev)
{
    if (TextIs(ev, "MELODY") || TextIs(ev, "VOCALS"))
        state.m_nFlags |= MIDICH_MELODY;
    else if (TextIs(ev, "BASS"))
        state.m_nFlags |= MIDICH_BASS;
    else if (TextIs(ev, "SOLO"))
        state.m_nFlags |= MIDICH_SOLO;
    else if (TextIs(ev, "KEYOFF"))
        state.m_nFlags |= MIDICH_NOKEYSHIFT;
    else if (TextIs(ev, "DR ") || TextIs(ev, "DRUM") || TextIs(ev, "DRUMS"))
        state.m_nFlags |= MIDICH_DRUM;
    else if (TextIs(ev, "DRUM2") || TextIs(ev, "MAP2"))
        state.m_nFlags |= MIDICH_DRUM2;
    else if (TextIs(ev, "Trk1"))
        state.m_nFlags |= MIDICH_MELODY;
    else if (TextIs(ev, "Trk2"))
        state.m_nFlags |= MIDICH_SOLO;
    else if (TextIs(ev, "Trk3"))
        state.m_nFlags |= MIDICH_BASS;
    else if (TextIs(ev, "Trk4"))
        state.m_nFlags |= MIDICH_DRUM;
}

int CAudioChannel::ApplySysEx(CMidiNote& ev)
{
    // Only Roland GS data-set messages carry an address: F0 41 dev 42 12 a1 a2 a3 value sum F7.
    auto* t = reinterpret_cast<BYTE*>(ev.m_szText);
    // Ten bytes is the least that lets t[8] be read and t[9] be written below.
    if (ev.m_nTextLength < 10 || t[0] != 0xF0 || t[1] != 0x41 || t[3] != 0x42 || t[4] != 0x12)
        return 1;
    // The three address bytes are joined into one number, so 40 01 33 becomes 0x400133 and its
    // value lands in m_byReverb[3].
    const int a = (t[5] << 16) | (t[6] << 8) | t[7];
    const BYTE value = t[8];
    // The message is changed in place to address 40 00 7F. Its checksum for value 00 follows from
    // 40 + 00 + 7F = BF, whose low seven bits are 3F, and 80 - 3F = 41.
    if (a == 0x00007F) {
        t[5] = 0x40;
        t[9] = 0x41;
    } else if (a == 0x400004) {
        m_byMasterVolume = value;
    } else if ((a >= 0x400130 && a <= 0x400135) || a == 0x400137) {
        m_byReverb[a & 0xF] = value;
    } else if (a >= 0x400138 && a <= 0x400140) {
        // This range crosses a multiple of 16, so the base is subtracted instead of masking the
        // low digit: 38 gives index 0 and 40 gives 8, where a mask would give 8 and 0.
        m_byChorus[a - 0x400138] = value;
    } else if (a >= 0x400150 && a <= 0x40015A) {
        m_byDelay[a & 0xF] = value;
    } else if ((a & 0xFFF0FF) == 0x401015) {
        // The block digit is not the channel number: block 10 is channel index 9, blocks 11 to 19
        // are 0 to 8, and 1A to 1F are 10 to 15.
        const int block = 0x10 | (t[6] & 0x0F);
        int ch = 9;
        if (block >= 0x11 && block <= 0x19)
            ch = block - 0x11;
        else if (block >= 0x1A)
            ch = block - 0x1A + 10;
        m_current[ch].m_nFlags |= MIDICH_DRUM2;
    }
    return 1;
}

// Works in two passes. The first switch records the event in the channel's state, the second
// builds the message to send. The result is 0 for an event that was refused or kept quiet and 1
// otherwise, so a note dropped for being out of range still returns 1.
int CAudioChannel::ProcessEvent(CMidiNote& ev)
{
    const BYTE status = ev.m_byStatus;
    // System exclusive and the global state need no channel.
    if (status == 0xF0)
        return ApplySysEx(ev);

    int nChannel = ev.m_byChannel;
    // 255 means the event has no channel of its own; it is then taken from the status byte, so
    // 0x93 gives 3.
    if (nChannel == 255) {
        if (status < 0x80 || status >= 0xF0) {
            if (status >= 0xF0)
                return 0;  // a meta text needs the track's channel
            return 1;
        }
        nChannel = status & 0x0F;
    }
    if (ev.m_byPort > 1 || nChannel > 15)
        return 0;
    CMidiChannel& state = m_current[ev.m_byPort * 16 + nChannel];
    if (state.m_nFlags & MIDICH_IGNORED)
        return 0;
    state.m_nFlags |= MIDICH_USED;

    if (status < 0x80)
        return 1;
    if (status >= 0xF0) {
        ApplyMetaText(state, ev);
        return 1;
    }

    bool bAccepted = true;
    const int type = status & 0xF0;
    const BYTE d1 = ev.m_byData1 & 0x7F;
    const BYTE d2 = ev.m_byData2 & 0x7F;
    switch (type) {
    case 0x80:
    case 0x90:
        // While chasing, a note that ended before the target tick is left out: start 100 with
        // duration 50 ends at 150 and is refused for target 200, but one lasting until 250 is let
        // through.
        if (state.m_nFlags & MIDICH_NOTESIGNORED)
            bAccepted = false;
        else if (ev.m_bChase && ev.m_nChaseTick && ev.m_nTick + ev.m_wDuration < ev.m_nChaseTick)
            bAccepted = false;
        break;
    case 0xB0: {
        const int c = d1;
        BYTE* ctl = state.m_byController;
        switch (c) {
        case 0:
        case 1:
        case 5:
        case 7:
        case 10:
        case 11:
        case 32:
        case 64:
        case 65:
        case 66:
        case 67:
        case 71:
        case 72:
        case 73:
        case 74:
        case 75:
        case 76:
        case 77:
        case 78:
        case 84:
        case 91:
        case 93:
        case 94: ctl[c] = d2; break;
        // Controllers 98 and 99 choose a non-registered parameter, 100 and 101 a registered one.
        // The mode remembers which kind came last, because the data entry controllers 6 and 38 are
        // the same for both.
        case 98:
        case 99:
            ctl[c] = d2;
            state.m_byParamMode = 1;
            break;
        case 100:
        case 101:
            ctl[c] = d2;
            state.m_byParamMode = 2;
            // Number 127/127 is MIDI's way of saying that no parameter is selected.
            if (ctl[100] == 127 && ctl[101] == 127)
                state.ResetRpn();
            break;
        case 6:
        case 38:
            ctl[c] = d2;
            if (state.m_byParamMode == 2) {
                int idx = 0;
                switch (ctl[100]) {
                case 1: idx = 1; break;
                case 2: idx = 2; break;
                case 5: idx = 3; break;
                default: idx = 0; break;
                }
                // Selection and value are packed into one word that ChaseChannel can compare and
                // take apart again: 101 in the low byte, then 100, 6 and 38. Parameter 0/0 set to
                // 12 with 38 at 0 gives 0x000C0000.
                state.m_nRpn[idx] = ctl[101] | (ctl[100] << 8) | (ctl[6] << 16) | (ctl[38] << 24);
            } else if (state.m_byParamMode == 1 && c == 6 && ctl[99] == 1) {
                static const int nrpn[8] = {8, 9, 10, 32, 33, 99, 100, 102};
                for (int i = 0; i < 8; ++i)
                    if (ctl[98] == nrpn[i])
                        state.m_nNrpn[i] = ctl[99] | (ctl[98] << 8) | (ctl[6] << 16);
            }
            break;
        case 121:
            if (state.m_bSkipNextReset == 1) {
                state.m_bSkipNextReset = 0;
                bAccepted = false;
            } else {
                ctl[1] = 0;
                ctl[11] = 127;
                for (int k = 64; k <= 67; ++k)
                    ctl[k] = 0;
                // The bend is kept as its two data bytes, the low one in bits 0 to 7 and the high
                // one from bit 8, not as a 14-bit value. The centre, bytes 00 and 40, is therefore
                // 0x4000.
                state.m_nPitchBend = 0x4000;
            }
            break;
        default: break;
        }
        break;
    }
    case 0xC0: state.m_byProgram = d1; break;
    case 0xE0: state.m_nPitchBend = d1 | (d2 << 8); break;
    default: break;
    }

    // The test comes after the state was updated, so a quiet channel still follows the song's
    // controllers and programs without sending them.
    if ((state.m_nFlags & MIDICH_QUIET) || !bAccepted)
        return 0;

    const BYTE outStatus = static_cast<BYTE>(type | (nChannel & 0x0F));
    switch (type) {
    case 0x80: {
        // Uses the key shift stored in the event, not the current m_fKeyShift.
        const int note = d1 + ev.m_cTranspose + ev.m_cKeyShift;
        if (note < 0 || note > 127)
            return 1;  // its note-on was never sent either
        SendShortMessage(ev.m_byPort, outStatus, static_cast<BYTE>(note), 0);
        return 1;
    }
    case 0x90: {
        // The shift is cut to whole semitones and stored in the event, so the release finds the
        // same key even if m_fKeyShift changes meanwhile. Note 60 started with shift 2 sounds as
        // 62 and is ended as 62. Channels with one of the masked flags are not shifted.
        ev.m_cKeyShift = (state.m_nFlags & 0xF000) ? 0 : static_cast<signed char>(std::trunc(m_fKeyShift));
        // A muted melody note is neither sent nor held, so nothing is left to release.
        if ((state.m_nFlags & MIDICH_MELODY) && m_fMelodyMute != 0.0f)
            return 1;
        const int note = d1 + ev.m_cTranspose + ev.m_cKeyShift;
        if (note < 0 || note > 127)
            return 1;  // shifted out of the keyboard: dropped rather than wrapped into a status byte
        int velocity = d2 + ev.m_cVelocityOffset;
        // The floor is 1 because MIDI reads a note-on with velocity 0 as a note-off.
        if (velocity < 1)
            velocity = 1;
        if (velocity > 127)
            velocity = 127;
        SendShortMessage(ev.m_byPort, outStatus, static_cast<BYTE>(note), static_cast<BYTE>(velocity));
        AddHeldNote(ev);
        return 1;
    }
    case 0xB0: {
        int value = state.m_byController[d1];
        if (d1 != 0 && d1 != 1 && d1 != 5 && d1 != 7 && d1 != 10 && d1 != 11 && d1 != 32 && !(d1 >= 64 && d1 <= 67) &&
            !(d1 >= 71 && d1 <= 78) && d1 != 84 && d1 != 91 && d1 != 93 && d1 != 94 && d1 != 98 && d1 != 99 &&
            d1 != 100 && d1 != 101 && d1 != 6 && d1 != 38)
            value = d2;  // not a stored controller: send what came
        if (d1 == 121)
            value = d2;
        // Volume and expression are scaled by the level of the channel's role as they go out,
        // while the state keeps the song's own value. At level 80, 127 is sent as 101; a level
        // above 100 is stopped at 127 below.
        if (d1 == 7 || d1 == 11)
            value = static_cast<int>(std::trunc(static_cast<float>(LevelFor(state) / 100.0) * value));
        if (value < 0)
            value = 0;
        if (value > 127)
            value = 127;
        SendShortMessage(ev.m_byPort, outStatus, d1, static_cast<BYTE>(value));
        return 1;
    }
    default: SendShortMessage(ev.m_byPort, outStatus, d1, d2); return 1;
    }
}

// Stores a copy, so the event's shifts are frozen as they were when the note was sent. Free slots
// are reused before the vectors grow; m_held and m_heldUsed must stay the same length.
void CAudioChannel::AddHeldNote(const CMidiNote& ev)
{
    std::lock_guard<std::recursive_mutex> guard(m_heldLock);
    for (size_t i = 0; i < m_held.size(); ++i) {
        if (!m_heldUsed[i]) {
            m_held[i] = ev;
            m_held[i].m_bReleased = 0;
            m_heldUsed[i] = 1;
            return;
        }
    }
    m_held.push_back(ev);
    m_held.back().m_bReleased = 0;
    m_heldUsed.push_back(1);
}

// A note is due at start + duration + length offset: 480 + 240 + 0 is released by the first call
// with a tick of 720 or more. The same sum of key and shifts as at the note-on is used, so the key
// that was started is the one that stops.
void CAudioChannel::ReleaseDueNotes(int nTick)
{
    std::lock_guard<std::recursive_mutex> guard(m_heldLock);
    for (size_t i = 0; i < m_held.size(); ++i) {
        if (!m_heldUsed[i])
            continue;
        CMidiNote& n = m_held[i];
        // Already silenced by ReleaseHeldNotes; only its slot is still to be freed, and no second
        // note-off is sent.
        if (n.m_bReleased) {
            m_heldUsed[i] = 0;
            continue;
        }
        if (n.m_nTick + n.m_wDuration + n.m_nLengthOffset <= nTick) {
            m_heldUsed[i] = 0;
            const int channel = n.m_byChannel == 255 ? (n.m_byStatus & 0x0F) : n.m_byChannel;
            const int note = (n.m_byData1 & 0x7F) + n.m_cTranspose + n.m_cKeyShift;
            if (note >= 0 && note <= 127)
                SendShortMessage(n.m_byPort, static_cast<BYTE>(0x80 | channel), static_cast<BYTE>(note), 0);
        }
    }
}

// Silences the held notes at once, whatever their length. The slots are marked released rather
// than freed; the next ReleaseDueNotes frees them.
void CAudioChannel::ReleaseHeldNotes()
{
    std::lock_guard<std::recursive_mutex> guard(m_heldLock);
    for (size_t i = 0; i < m_held.size(); ++i) {
        if (!m_heldUsed[i] || m_held[i].m_bReleased)
            continue;
        CMidiNote& n = m_held[i];
        const int channel = n.m_byChannel == 255 ? (n.m_byStatus & 0x0F) : n.m_byChannel;
        const int note = (n.m_byData1 & 0x7F) + n.m_cTranspose + n.m_cKeyShift;
        if (note >= 0 && note <= 127)
            SendShortMessage(n.m_byPort, static_cast<BYTE>(0x80 | channel), static_cast<BYTE>(note), 0);
        n.m_bReleased = 1;
    }
}

// Ends the known notes one by one first, then sends mode messages to each channel an event has
// used. These go straight to SendShortMessage, so they also reach quiet channels and leave the
// values in m_current as they were.
void CAudioChannel::AllNotesOff()
{
    ReleaseHeldNotes();
    for (int i = 0; i < 32; ++i) {
        if (!(m_current[i].m_nFlags & MIDICH_USED))
            continue;
        const BYTE status = static_cast<BYTE>(0xB0 | (i % 16));
        SendShortMessage(i / 16, status, 127, 0);
        SendShortMessage(i / 16, status, 123, 0);
        SendShortMessage(i / 16, status, 121, 0);
    }
}

// Leaves out notes already silenced whose slot has not been freed yet.
int CAudioChannel::HeldNoteCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_heldLock);
    int n = 0;
    for (size_t i = 0; i < m_held.size(); ++i)
        n += m_heldUsed[i] && !m_held[i].m_bReleased;
    return n;
}

// Stops new messages from ProcessEvent and ChaseChannel. Notes already sounding still get their
// note-off, because the release methods do not look at this flag.
void CAudioChannel::MuteAll()
{
    for (CMidiChannel& c : m_current)
        c.m_nFlags |= MIDICH_QUIET;
}

// Only clears the flag; values stored while the channel was quiet are not sent from here.
void CAudioChannel::UnmuteAll()
{
    for (CMidiChannel& c : m_current)
        c.m_nFlags &= ~MIDICH_QUIET;
}

// Sends just what differs and copies it into cur, so a second call with the same target sends
// nothing. A quiet channel is brought up to date in the same way but without output.
void CAudioChannel::ChaseChannel(int nIndex, CMidiChannel& cur, const CMidiChannel& target)
{
    const int port = nIndex / 16;
    const BYTE ch = static_cast<BYTE>(nIndex % 16);
    const bool bSend = !(cur.m_nFlags & MIDICH_QUIET);
    auto send = [&](BYTE status, BYTE d1, BYTE d2) {
        if (bSend)
            SendShortMessage(port, static_cast<BYTE>(status | ch), d1 & 0x7F, d2 & 0x7F);
    };
    if (cur.m_byProgram != target.m_byProgram || cur.m_byController[32] != target.m_byController[32] ||
        cur.m_byController[0] != target.m_byController[0]) {
        cur.m_byProgram = target.m_byProgram;
        cur.m_byController[32] = target.m_byController[32];
        cur.m_byController[0] = target.m_byController[0];
        // Bank select takes effect with the next program change, so the three go together with the
        // program last, even when only the bank differs.
        send(0xB0, 32, cur.m_byController[32]);
        send(0xB0, 0, cur.m_byController[0]);
        send(0xC0, cur.m_byProgram, 0);
    }
    static const int ctls[] = {1,  5,  7,  10, 11, 64, 65, 66, 67, 71,  72, 73,
                               74, 75, 76, 77, 78, 84, 91, 93, 94, 126, 127};
    for (int c : ctls) {
        if (cur.m_byController[c] != target.m_byController[c]) {
            cur.m_byController[c] = target.m_byController[c];
            send(0xB0, static_cast<BYTE>(c), cur.m_byController[c]);
        }
    }
    for (int i = 0; i < 4; ++i) {
        // One changed byte resends the whole group: the parameter has to be selected with 101 and
        // 100 before 6 can set its value. 0x000C0000 goes out as 101 = 0, 100 = 0, 6 = 12.
        if (cur.m_nRpn[i] != target.m_nRpn[i]) {
            cur.m_nRpn[i] = target.m_nRpn[i];
            const int w = cur.m_nRpn[i];
            send(0xB0, 101, w & 0xFF);
            send(0xB0, 100, (w >> 8) & 0xFF);
            send(0xB0, 6, (w >> 16) & 0xFF);
            if (i == 0 || i == 2)
                send(0xB0, 38, (w >> 24) & 0xFF);
        }
    }
    for (int i = 0; i < 8; ++i) {
        // The same unpacking for the non-registered parameters, with 99 in the low byte, then 98
        // and 6. For 0x00402101 that is 99 = 1, 98 = 33, 6 = 64.
        if (cur.m_nNrpn[i] != target.m_nNrpn[i]) {
            cur.m_nNrpn[i] = target.m_nNrpn[i];
            const int w = cur.m_nNrpn[i];
            send(0xB0, 99, w & 0xFF);
            send(0xB0, 98, (w >> 8) & 0xFF);
            send(0xB0, 6, (w >> 16) & 0xFF);
        }
    }
    if (cur.m_nPitchBend != target.m_nPitchBend) {
        cur.m_nPitchBend = target.m_nPitchBend;
        send(0xE0, cur.m_nPitchBend & 0xFF, (cur.m_nPitchBend >> 8) & 0xFF);
    }
}

// Both arrays must hold 32 states in the order port * 16 + channel, since the index alone tells
// ChaseChannel where to send.
void CAudioChannel::ChaseAll(CMidiChannel* pCurrent, const CMidiChannel* pTarget)
{
    for (int i = 0; i < 32; ++i)
        ChaseChannel(i, pCurrent[i], pTarget[i]);
}

void CAudioChannel::CreateChannelStates()
{
    for (int i = 0; i < 32; ++i) {
        m_current[i].Reset(i);
        m_initial[i].Reset(i);
    }
}

// pOut must have room for 32 states. The quiet flag is dropped from the copies, so a snapshot
// taken during a mute does not carry the mute along.
void CAudioChannel::SnapshotChannels(CMidiChannel* pOut) const
{
    for (int i = 0; i < 32; ++i) {
        pOut[i] = m_current[i];
        pOut[i].m_nFlags &= ~MIDICH_QUIET;
    }
}

// The flags are carried over, so roles found in the song and any mute survive the return to the
// initial values. Nothing is sent to the ports.
void CAudioChannel::RestoreInitialStates()
{
    for (int i = 0; i < 32; ++i) {
        const int flags = m_current[i].m_nFlags;
        m_current[i] = m_initial[i];
        m_current[i].m_nFlags = flags;
    }
}

// Looks through all 32 states and fills in only the roles that no channel has. Indexes count from
// 0, so the drum default at 9 is MIDI channel 10, the usual percussion channel. The melody goes to
// index 0, or to 3 when nKind is 4.
void CAudioChannel::AssignDefaultRoles(int nKind)
{
    bool bMelody = false, bBass = false, bDrum = false;
    for (const CMidiChannel& c : m_current) {
        bMelody |= (c.m_nFlags & MIDICH_MELODY) != 0;
        bBass |= (c.m_nFlags & MIDICH_BASS) != 0;
        bDrum |= (c.m_nFlags & MIDICH_DRUMBIT) != 0;
    }
    if (!bMelody)
        m_current[nKind == 4 ? 3 : 0].m_nFlags |= MIDICH_MELODY;
    if (!bBass)
        m_current[1].m_nFlags |= MIDICH_BASS;
    if (!bDrum)
        m_current[9].m_nFlags |= MIDICH_DRUM;
}
