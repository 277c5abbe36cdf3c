/*
 * Turns a Standard MIDI File of format 0 or 1 into tracks and clock entries. Open checks the
 * header and keeps the bytes; Load sets the resolution, passes each track chunk through
 * ParseSmfTrack and its events to ReadChunk, then empties m_data. The mode steers ReadChunk:
 * format 0 is split into one track per channel whatever the file name, a format 1 ".kar" file
 * follows the karaoke rules, and other files get one track per chunk. In format 1 the first chunk
 * makes no track and only feeds the clock. Across chunks, m_nEndTick collects the latest end.
 */
#include "engines/midi/SrcMidiFile.h"

#include <algorithm>
#include <array>

#include "shell/Log.h"

int CSrcMidiFile::Open(const QString& strPath)
{
    m_strPath = strPath;
    // Cleared first, so a Load after a refused file finds no chunks.
    m_data.clear();
    QByteArray bytes;
    if (!ReadMidiFileBytes(strPath, bytes))
        return 0;
    const auto* p = reinterpret_cast<const BYTE*>(bytes.constData());
    if (bytes.size() < 8 || qstrnicmp(bytes.constData(), "MThd", 4) != 0) {
        PrintMessage("MIDI: %s is not a Standard MIDI File\n", qUtf8Printable(strPath));
        return 0;
    }
    const std::uint32_t headerLength = SmfRead32(p + 4);
    if (headerLength > static_cast<std::uint32_t>(bytes.size() - 8)) {
        PrintMessage("MIDI: %s has a cut header\n", qUtf8Printable(strPath));
        return 0;
    }
    if (headerLength >= 6) {
        m_nFormat = SmfRead16(p + 8);
        m_nTrackCount = SmfRead16(p + 10);
        m_nDivision = SmfRead16(p + 12);
    }
    if (m_nFormat != 0 && m_nFormat != 1) {
        PrintMessage("MIDI: %s has format %d, only 0 and 1 play\n", qUtf8Printable(strPath), m_nFormat);
        return 0;
    }
    // Headers longer than six bytes are allowed: the tracks start after the stated length, at 8 +
    // 6 = 14 in the usual case.
    m_nChunkStart = 8 + static_cast<int>(headerLength);
    m_data = bytes;
    return 1;
}

int CSrcMidiFile::Load()
{
    int ppq = m_nDivision;
    if (ppq & 0x8000) {
        // SMPTE time: frames per second x ticks per frame; at the default 120 BPM half a second is
        // one quarter, so that many ticks per quarter keeps the time right.
        const int fps = -static_cast<signed char>(ppq >> 8);
        // With 0xE728 the high byte is -25, so 25 frames of 40 ticks make 1000 per second and 500
        // per quarter.
        const int perFrame = ppq & 0xFF;
        ppq = fps * perFrame / 2;
        PrintMessage("MIDI: %s uses SMPTE time, taken as %d per quarter\n", qUtf8Printable(m_strPath), ppq);
    }
    // The resolution has to be set before any chunk is read, as ReadChunk counts measures with
    // m_nPPQ.
    m_pClock->SetResolution(ppq);
    m_nPPQ = m_pClock->PPQ();
    const bool bKar = m_strPath.right(4).compare(QLatin1String(".kar"), Qt::CaseInsensitive) == 0;
    const Mode mode = m_nFormat == 0 ? MODE_SPLIT : (bKar ? MODE_KAR : MODE_PLAIN);

    const auto* p = reinterpret_cast<const BYTE*>(m_data.constData());
    const int size = m_data.size();
    int pos = m_nChunkStart;
    int chunk = 0;
    m_nEndTick = 0;
    while (pos + 8 <= size) {
        if (std::memcmp(p + pos, "MTrk", 4) != 0)
            break;
        std::uint32_t len = SmfRead32(p + pos + 4);
        pos += 8;
        if (len > static_cast<std::uint32_t>(size - pos)) {
            PrintMessage("MIDI: %s: track %d is cut short\n", qUtf8Printable(m_strPath), chunk);
            len = static_cast<std::uint32_t>(size - pos);
        }
        const SmfTrackResult track = ParseSmfTrack(p + pos, static_cast<int>(len));
        if (track.bTickOverflow)
            PrintMessage("MIDI: %s: track %d runs past the longest song time, cut there\n", qUtf8Printable(m_strPath),
                         chunk);
        ReadChunk(track, chunk, mode);
        pos += static_cast<int>(len);
        ++chunk;
        if (mode == MODE_SPLIT)
            break;  // format 0 has one track chunk
    }
    // Only now is the end known, as a later chunk may run longer than the one that brought the
    // marker.
    for (CAudioMarker& m : m_pClock->m_markers)
        m.nEndTick = m_nEndTick;
    m_pClock->SetEndTick(m_nEndTick);
    m_data.clear();
    NotePartMarkers();
    return HoldsMusic() ? 1 : 0;
}

// Once the karaoke end marker has been looked for, the events are walked backwards to pair note
// ends, forwards to see whether there are notes, and forwards again to write streams and clock
// entries. New tracks belong to owned and move to m_tracks only at the end; the raw pointers in
// tracks serve just this call.
void CSrcMidiFile::ReadChunk(const SmfTrackResult& result, int nChunk, Mode mode)
{
    const bool bConductor = mode != MODE_SPLIT && nChunk == 0;
    // The end of the whole chunk, even when the marker below stops the reading earlier.
    const int chunkEnd = result.nEndTick;
    const std::vector<SmfEvent>& events = result.events;
    const int n = static_cast<int>(events.size());

    // The karaoke reader's odd end marker: a channel event whose data bytes are 3D FF.
    int nLast = n;
    if (mode == MODE_KAR) {
        for (int i = 0; i < n; ++i) {
            if (events[i].byStatus >= 0x80 && events[i].byStatus < 0xF0 && events[i].byData1 == 0x3D &&
                events[i].byData2 == 0xFF) {
                nLast = i;
                break;
            }
        }
    }

    // Each note-on's end: the first later velocity-0 note-on of the same status and note, or a
    // note-off of the same note (any channel in format 1; the note's channel in format 0). A note
    // that never ends lasts to the end of its track.
    std::vector<int> endTick(n, -1);
    {
        std::array<int, 16 * 128> nextVel0;
        std::array<int, 16 * 128> nextOffCh;
        std::array<int, 128> nextOffAny;
        nextVel0.fill(-1);
        nextOffCh.fill(-1);
        nextOffAny.fill(-1);
        // Walking backwards, each slot holds the nearest later end, since an earlier one
        // overwrites it. With note-ons at 0 and 200 and their offs at 96 and 290, the scan meets
        // 290, gives it to the note at 200, then meets 96 and gives that to the note at 0.
        for (int i = nLast - 1; i >= 0; --i) {
            const SmfEvent& e = events[i];
            const int type = e.byStatus & 0xF0;
            const int ch = e.byStatus & 0x0F;
            const int note = e.byData1 & 0x7F;
            if (e.byStatus >= 0xF0)
                continue;
            if (type == 0x90 && (e.byData2 & 0x7F) == 0) {
                nextVel0[ch * 128 + note] = e.nTick;
            } else if (type == 0x80) {
                nextOffCh[ch * 128 + note] = e.nTick;
                nextOffAny[note] = e.nTick;
            } else if (type == 0x90) {
                // The earlier of the two kinds of end wins; -1 means none was found, and the
                // chunk's end is used when the note is written.
                int end = nextVel0[ch * 128 + note];
                const int off = mode == MODE_SPLIT ? nextOffCh[ch * 128 + note] : nextOffAny[note];
                if (off >= 0 && (end < 0 || off < end))
                    end = off;
                endTick[i] = end;
            }
        }
    }

    // A track without notes has no channel for header values; its set-up events are kept as events.
    bool bHasNotes = mode == MODE_SPLIT;
    // Stops at the first real note; a note-on with velocity 0 does not count. Format 0 skips the
    // search, since its channels without notes are left out at the end.
    for (int i = 0; i < nLast && !bHasNotes; ++i)
        bHasNotes = (events[i].byStatus & 0xF0) == 0x90 && events[i].byStatus < 0xF0 && (events[i].byData2 & 0x7F) != 0;

    std::vector<CAudioTrack*> tracks;  // by channel for format 0, else the one track
    std::vector<std::unique_ptr<CAudioTrack>> owned;
    std::vector<bool> hasNote(16, false);
    // All 16 tracks are made up front so that a channel number can index tracks directly.
    if (mode == MODE_SPLIT) {
        for (int c = 0; c < 16; ++c) {
            owned.push_back(std::make_unique<CAudioTrack>());
            owned.back()->m_nTrackNumber = c;
            owned.back()->m_info.byPort = 0;
            owned.back()->m_info.byNotPlayable = 0;
        }
    } else if (!bConductor) {
        owned.push_back(std::make_unique<CAudioTrack>());
        owned.back()->m_nTrackNumber = nChunk;
        // Karaoke tracks begin as not playable and without a port; the first note makes one
        // playable, and a port meta sets the port.
        owned.back()->m_info.byPort = mode == MODE_KAR ? 255 : 0;
        owned.back()->m_info.byNotPlayable = mode == MODE_KAR ? 1 : 0;
    }
    for (auto& t : owned)
        tracks.push_back(t.get());

    bool bWords = false;
    int nTextCount = 0, nNameCount = 0, nAtTitleCount = 0;
    int lastChannel = 0;
    BYTE byPort = 255;  // the chunk's port meta, for the karaoke reader's send flag
    // Meter counting of this chunk.
    bool bHaveMeter = false;
    // These describe the last meter or key change: its tick, its measure (counted from 1) and the
    // ticks per measure from there on.
    int meterTick = 0, meterMeasure = 1, meterPerMeasure = 0, meterNum = 4, meterDen = 2, keySharps = 0, keyMode = 0;

    for (int i = 0; i < nLast; ++i) {
        const SmfEvent& e = events[i];
        const BYTE status = e.byStatus;
        if (status < 0xF0) {
            const int ch = status & 0x0F;
            const int type = status & 0xF0;
            // Remembered for format 0, where a lyric names no channel and goes to the track of the
            // last channel event before it.
            lastChannel = ch;
            CAudioTrack* t = mode == MODE_SPLIT ? tracks[ch] : (tracks.empty() ? nullptr : tracks[0]);
            if (!t)
                continue;  // the conductor's channel events are dropped
            tagTrackInfo& info = t->m_info;
            const BYTE d1 = e.byData1 & 0x7F;
            const BYTE d2 = e.byData2 & 0x7F;
            CTrackStream& s = t->m_stream;
            s.m_bExists = true;
            switch (type) {
            case 0x90:
                if (d2 == 0)
                    break;  // an end read outside a pairing
                {
                    // The stream takes a length, not an end: a note on at 480 that ends at 720 is
                    // written with 240.
                    const int end = endTick[i] >= 0 ? endTick[i] : chunkEnd;
                    s.WriteNote(e.nTick, status, d1, d2, end - e.nTick);
                    // The first note sets the track's channel; later notes are still written with
                    // their own status.
                    if (info.byChannel == 255)
                        info.byChannel = static_cast<BYTE>(ch);
                    info.byNotPlayable = 0;
                    if (mode == MODE_SPLIT)
                        hasNote[ch] = true;
                }
                break;
            // Already counted in the note lengths by the pairing above.
            case 0x80: break;
            case 0xB0:
                // When the chunk has notes, the first bank, volume and pan values become header
                // fields and leave the event stream; a further value for the same controller is
                // written as an event. Volume 100 at tick 0 and 80 at tick 960 give nVolume 100
                // and one event at 960. The first program is treated alike.
                if (!bHasNotes)
                    s.WriteShort(e.nTick, status, d1, d2);
                else if (d1 == 0 && info.byBankMsb == 255)
                    info.byBankMsb = d2;
                else if (d1 == 32 && info.nBankLsb < 0)
                    info.nBankLsb = d2;
                else if (d1 == 7 && info.nVolume < 0)
                    info.nVolume = d2;
                else if (d1 == 10 && info.nPan < 0)
                    info.nPan = d2;
                else
                    s.WriteShort(e.nTick, status, d1, d2);
                break;
            case 0xC0:
                if (bHasNotes && info.nProgram < 0)
                    info.nProgram = d1;
                else
                    s.WriteShort2(e.nTick, status, d1);
                break;
            case 0xD0: s.WriteShort2(e.nTick, status, d1); break;
            default:  // key pressure, pitch bend
                s.WriteShort(e.nTick, status, d1, d2);
                break;
            }
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            QByteArray bytes = e.data;
            // The parser leaves the status byte out of the data, so 0xF0 is put back; a 0xF7 event
            // passes on its bare bytes.
            if (status == 0xF0)
                bytes.prepend(static_cast<char>(0xF0));
            const BYTE send = mode == MODE_KAR ? byPort : 0;
            m_pClock->AddSysEx(1, send, bytes);
            continue;
        }
        if (status != 0xFF)
            continue;
        const QByteArray& d = e.data;
        const auto* db = reinterpret_cast<const BYTE*>(d.constData());
        CAudioTrack* own = (mode != MODE_SPLIT && !tracks.empty()) ? tracks[0] : nullptr;
        switch (e.byMetaType) {
        case 1:
            if (mode == MODE_KAR) {
                if (bConductor || !own)
                    break;
                if (bWords && d.startsWith('@')) {
                    const char letter = d.size() > 1 ? d[1] : 0;
                    const QByteArray text = d.mid(2);
                    if (letter == 'K')
                        m_pClock->SetText(CLOCK_INSTRUCTIONS, text);
                    else if (letter == 'L')
                        m_pClock->SetText(CLOCK_SUBTITLE, text);
                    else if (letter == 'T') {
                        static const int order[3] = {CLOCK_TITLE, CLOCK_AUTHOR, CLOCK_COPYRIGHT};
                        if (nAtTitleCount < 3)
                            m_pClock->SetText(order[nAtTitleCount], text);
                        ++nAtTitleCount;
                    }
                } else {
                    own->m_stream.m_bExists = true;
                    // Texts of a words track are written with 2, as lyric events are below, and
                    // those of other tracks with 1.
                    own->m_stream.WriteText(e.nTick, bWords ? 2 : 1, d);
                }
            } else if (mode == MODE_PLAIN && !bConductor) {
                if (own) {
                    own->m_stream.m_bExists = true;
                    own->m_stream.WriteText(e.nTick, 1, d);
                }
            } else {
                if (nTextCount == 0)
                    m_pClock->SetText(CLOCK_INSTRUCTIONS, d);
                else if (nTextCount == 1)
                    m_pClock->SetText(CLOCK_AUTHOR, d);
                ++nTextCount;
            }
            break;
        case 2:
            if (mode != MODE_KAR)
                m_pClock->SetText(CLOCK_COPYRIGHT, d);
            break;
        case 3:
            if (mode == MODE_KAR) {
                if (own) {
                    own->m_info.SetName(d);
                    const QByteArray name = d.trimmed();
                    // The name has to come before the texts it governs, as bWords affects only the
                    // events after this one.
                    if (name.compare("Soft Karaoke", Qt::CaseInsensitive) == 0 ||
                        name.compare("Words", Qt::CaseInsensitive) == 0)
                        bWords = true;
                }
            } else if (mode == MODE_PLAIN && own) {
                own->m_info.SetName(d);
            } else {
                if (nNameCount == 0)
                    m_pClock->SetText(CLOCK_TITLE, d);
                else if (nNameCount == 1)
                    m_pClock->SetText(CLOCK_SUBTITLE, d);
                ++nNameCount;
            }
            break;
        case 5:
            if (mode == MODE_SPLIT) {
                tracks[lastChannel]->m_stream.m_bExists = true;
                tracks[lastChannel]->m_stream.WriteText(e.nTick, 2, d);
            } else if (own) {
                own->m_stream.m_bExists = true;
                own->m_stream.WriteText(e.nTick, 2, d);
            }
            break;
        case 6: m_pClock->AddMarker(0, e.nTick, 0, d.left(259)); break;
        case 0x21:
            if (mode != MODE_SPLIT && d.size() >= 1) {
                byPort = db[0];
                if (own)
                    own->m_info.byPort = db[0] > 1 ? 1 : db[0];  // two ports of 16 channels
            }
            break;
        case 0x51:
            if (d.size() >= 3) {
                // Three bytes, highest first: 07 A1 20 is 500000 us per quarter, which is 120 BPM.
                const int us = (db[0] << 16) | (db[1] << 8) | db[2];
                int bpm100 = CAudioClock::Bpm100FromUs(us);
                if (bpm100 == 0)
                    PrintMessage("MIDI: %s: tempo %d us per quarter at tick %d is no tempo, using 120 BPM\n",
                                 qUtf8Printable(m_strPath), us, e.nTick);
                m_pClock->AddTempo(e.nTick, bpm100 ? bpm100 : MIDI_DEFAULT_BPM100);
            }
            break;
        case 0x58:
            if (d.size() >= 2) {
                int num = db[0], den = db[1];
                int per = CAudioClock::TicksPerMeasure(m_nPPQ, num, den);
                // A meter without a positive measure length becomes 4/4, because later meter and
                // key changes divide by meterPerMeasure.
                if (per <= 0) {
                    num = 4;
                    den = 2;
                    per = CAudioClock::TicksPerMeasure(m_nPPQ, 4, 2);
                }
                // With 1920 ticks per measure from tick 0, a change at 4000 lies in measure 1 +
                // 4000 / 1920 = 3, and meterTick moves to the start of that measure, 3840. The
                // first meter gets measure 1 whatever its tick.
                const int measure = bHaveMeter ? meterMeasure + (e.nTick - meterTick) / meterPerMeasure : 1;
                if (bHaveMeter)
                    meterTick += (measure - meterMeasure) * meterPerMeasure;
                else
                    meterTick = e.nTick;
                meterMeasure = measure;
                meterPerMeasure = per;
                meterNum = num;
                meterDen = den;
                bHaveMeter = true;
                m_pClock->AddTimeSignature(measure, num, den, keySharps, keyMode);
            }
            break;
        case 0x59:
            if (d.size() >= 2) {
                keySharps = static_cast<signed char>(db[0]);
                keyMode = db[1];
                // A key that comes before the first meter is only remembered and goes out with
                // that meter.
                if (!bHaveMeter)
                    break;
                // At the tick of the last change the entry is sent again for the same measure with
                // the new key; a later key counts measures forward as a meter does.
                if (e.nTick == meterTick) {
                    m_pClock->AddTimeSignature(meterMeasure, meterNum, meterDen, keySharps, keyMode);
                } else {
                    const int measure = meterMeasure + (e.nTick - meterTick) / meterPerMeasure;
                    meterTick += (measure - meterMeasure) * meterPerMeasure;
                    meterMeasure = measure;
                    m_pClock->AddTimeSignature(measure, meterNum, meterDen, keySharps, keyMode);
                }
            }
            break;
        default: break;  // end of track and all other meta events
        }
    }

    if (chunkEnd > m_nEndTick)
        m_nEndTick = chunkEnd;
    for (size_t i = 0; i < owned.size(); ++i) {
        // Only notes earn a format 0 channel its track; set-up events alone do not.
        if (mode == MODE_SPLIT && !hasNote[i])
            continue;
        CAudioTrack* t = owned[i].get();
        t->m_nEndTick = chunkEnd;
        t->m_info.FinishBank();
        t->InitEventRecord();
        // A track without notes has no channel of its own: its events keep the channel of their
        // status rather than all landing on channel 0.
        if (t->m_info.byChannel == 255)
            t->m_event.m_byChannel = 255;
        m_tracks.push_back(std::move(owned[i]));
    }
}
