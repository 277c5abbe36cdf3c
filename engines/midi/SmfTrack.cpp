/*
 * Walks the track bytes once from front to back, adding each delta time to a running tick and
 * appending one SmfEvent per complete event. On cut, overlong or unresolvable input the walk stops
 * and sets one flag in the result; the events read before that point stay in the list.
 */
#include "engines/midi/SmfTrack.h"

#include "engines/midi/AudioClock.h"

SmfTrackResult ParseSmfTrack(const BYTE* p, int nLength)
{
    SmfTrackResult r;
    int pos = 0;
    std::int64_t tick = 0;
    BYTE running = 0;
    // Seven bits per byte, with the high bit set while more follow: 81 48 gives 1 * 128 + 72 =
    // 200. False means the data ran out inside the number.
    auto readVlq = [&](std::uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            if (pos >= nLength)
                return false;
            const BYTE b = p[pos++];
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return true;  // a fifth continuation byte is malformed; take what the four gave
    };
    while (pos < nLength) {
        std::uint32_t delta = 0;
        if (!readVlq(delta)) {
            r.bTruncated = true;
            break;
        }
        tick += delta;
        // The sum is 64-bit and checked before the cast to int below, so a huge delta cannot wrap
        // into a negative tick.
        if (tick > MIDI_MAX_TICK) {
            r.bTickOverflow = true;
            break;
        }
        if (pos >= nLength) {
            r.bTruncated = true;
            break;
        }
        SmfEvent ev;
        ev.nTick = static_cast<int>(tick);
        BYTE status = p[pos];
        // A byte below 0x80 is already data: the last channel status applies again and pos stays,
        // so the byte is read below as byData1.
        if (status < 0x80) {
            if (!running) {
                r.bDataWithoutStatus = true;
                break;
            }
            status = running;
        } else {
            ++pos;
        }
        ev.byStatus = status;
        if (status < 0xF0) {
            running = status;
            const int n = (status >= 0xC0 && status < 0xE0) ? 1 : 2;
            if (pos + n > nLength) {
                r.bTruncated = true;
                break;
            }
            ev.byData1 = p[pos++];
            if (n == 2)
                ev.byData2 = p[pos++];
        } else if (status == 0xF0 || status == 0xF7) {
            std::uint32_t len = 0;
            // Compared with the bytes left rather than added to pos, so a large length cannot
            // overflow.
            if (!readVlq(len) || len > static_cast<std::uint32_t>(nLength - pos)) {
                r.bTruncated = true;
                break;
            }
            ev.data = QByteArray(reinterpret_cast<const char*>(p + pos), static_cast<int>(len));
            pos += static_cast<int>(len);
        } else if (status == 0xFF) {
            if (pos >= nLength) {
                r.bTruncated = true;
                break;
            }
            ev.byMetaType = p[pos++];
            std::uint32_t len = 0;
            if (!readVlq(len) || len > static_cast<std::uint32_t>(nLength - pos)) {
                r.bTruncated = true;
                break;
            }
            ev.data = QByteArray(reinterpret_cast<const char*>(p + pos), static_cast<int>(len));
            pos += static_cast<int>(len);
        } else {
            const int n = status == 0xF2 ? 2 : status == 0xF3 ? 1 : 0;
            if (pos + n > nLength) {
                r.bTruncated = true;
                break;
            }
            if (n >= 1)
                ev.byData1 = p[pos++];
            if (n == 2)
                ev.byData2 = p[pos++];
        }
        // Set for complete events only; end of track counts too, so silence after the last note
        // lengthens the track.
        r.nEndTick = ev.nTick;
        const bool bEnd = ev.byStatus == 0xFF && ev.byMetaType == 0x2F;
        r.events.push_back(std::move(ev));
        if (bEnd)
            break;
    }
    return r;
}
