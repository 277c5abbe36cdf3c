/*
 * Reads and writes the packed event stream of a track and holds small helpers for loading a song.
 * An event is a three-byte tick, a status byte and a payload whose layout depends on the status;
 * PeekTick looks at the next tick without moving, and ReadEvent consumes the event. The write
 * methods append events in the layout that ReadEvent expects when m_bOldLayout is off.
 */
#include "engines/midi/AudioFile.h"

#include <QFile>

#include <cstring>

#include "shell/Log.h"

namespace {

// dst must hold MAX_PATH bytes; a longer name is cut to leave room for the closing zero.
void CopyName(char* dst, const QByteArray& name)
{
    const int n = qMin<int>(name.size(), MAX_PATH - 1);
    std::memcpy(dst, name.constData(), n);
    dst[n] = 0;
}

}  // namespace

void tagTrackInfo::SetName(const QByteArray& name)
{
    CopyName(szName, name);
}
void tagTrackInfo::SetName2(const QByteArray& name)
{
    CopyName(szName2, name);
}

void tagTrackInfo::FinishBank()
{
    // 255 marks a missing high byte and a negative value a missing low one. High 1 and low 3 give
    // bank 131; with both missing, nBank keeps its value.
    if (byBankMsb != 255)
        nBank = static_cast<short>(byBankMsb * 128 + (nBankLsb >= 0 ? (nBankLsb & 0x7F) : 0));
    else if (nBankLsb >= 0)
        nBank = static_cast<short>(nBankLsb & 0x7F);
}

// The tick is stored low byte first, so 80 07 00 in hex is 1920. Fewer than three bytes left gives
// -1, which no stored tick can equal.
int CTrackStream::PeekTick() const
{
    if (m_nPos + 3 > m_data.size())
        return -1;
    const auto* p = reinterpret_cast<const BYTE*>(m_data.constData()) + m_nPos;
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

// Works on a local position that is stored only once the whole event has been read. A cut-off
// event moves the stream to its end, so that later reads fail too, and may leave ev partly filled.
// A status outside both ranges below has no payload and takes just its four header bytes.
bool CTrackStream::ReadEvent(CMidiNote& ev)
{
    const auto* base = reinterpret_cast<const BYTE*>(m_data.constData());
    const int size = m_data.size();
    int pos = m_nPos;
    auto need = [&](int n) { return pos + n <= size; };
    auto byte = [&]() { return base[pos++]; };
    auto word = [&]() {
        const int w = base[pos] | (base[pos + 1] << 8);
        pos += 2;
        return w;
    };
    if (!need(4)) {
        m_nPos = size;
        return false;
    }
    ev.m_nTick = base[pos] | (base[pos + 1] << 8) | (base[pos + 2] << 16);
    pos += 3;
    const BYTE status = byte();
    ev.m_byStatus = status;
    // Clears what an earlier event may have left in a reused record, since many events fill only
    // some of these fields.
    ev.m_byData1 = ev.m_byData2 = 0;
    ev.m_wDuration = ev.m_wLength2 = 0;
    ev.m_nTextLength = 0;
    ev.m_szText[0] = 0;
    bool ok = true;
    if (status >= 0x80 && status <= 0xEF) {
        const int type = status & 0xF0;
        if (type == 0x80 || type == 0x90) {
            if ((ok = need(4))) {
                ev.m_byData1 = byte();
                ev.m_byData2 = byte();
                ev.m_wDuration = static_cast<WORD>(word());
            }
        } else if (type == 0xA0 || type == 0xB0 || type == 0xE0) {
            // In the old layout every channel event has two data bytes and a word, as notes do in
            // both layouts; otherwise only the data bytes its type needs are present.
            if ((ok = need(m_bOldLayout ? 4 : 2))) {
                ev.m_byData1 = byte();
                ev.m_byData2 = byte();
                if (m_bOldLayout)
                    ev.m_wDuration = static_cast<WORD>(word());
            }
        } else {
            if ((ok = need(m_bOldLayout ? 4 : 1))) {
                ev.m_byData1 = byte();
                if (m_bOldLayout) {
                    ev.m_byData2 = byte();
                    ev.m_wDuration = static_cast<WORD>(word());
                }
            }
        }
    } else if (status >= 1 && status <= 8) {
        switch (status) {
        case 4: {
            if (!(ok = need(12)))
                break;
            ev.m_byData1 = byte();
            ev.m_byData2 = byte();
            pos += 6;
            const int len = word();
            ev.m_wLength2 = static_cast<WORD>(word());
            // The check covers the text and the two four-byte values behind it. Those are copied
            // with memcpy because they can start at an unaligned address.
            if (!(ok = need(len + 8)))
                break;
            ev.SetText(base + pos, len);
            pos += len;
            std::memcpy(&ev.m_nSpecial[0], base + pos, 4);
            std::memcpy(&ev.m_nSpecial[1], base + pos + 4, 4);
            pos += 8;
            break;
        }
        case 5: {
            if (!(ok = need(6)))
                break;
            ev.m_byData1 = byte();
            ev.m_byData2 = byte();
            const int len = word();
            ev.m_wLength2 = static_cast<WORD>(word());
            if (!(ok = need(len)))
                break;
            ev.SetText(base + pos, len);
            pos += len;
            break;
        }
        case 6:
            if ((ok = need(8))) {
                ev.m_byData1 = byte();
                ev.m_byData2 = byte();
                ev.m_wDuration = static_cast<WORD>(word());
                ev.m_wLength2 = static_cast<WORD>(word());
                pos += 2;
            }
            break;
        case 7: {
            if (!(ok = need(4)))
                break;
            const int len = ev.m_byData1 = byte();
            ev.m_byData2 = byte();
            ev.m_wDuration = static_cast<WORD>(word());
            // The extra byte is the flag after the text; when it is not 0, twelve more bytes
            // follow and are skipped.
            if (!(ok = need(len + 1)))
                break;
            ev.SetText(base + pos, len);
            pos += len;
            const BYTE flag = byte();
            if (flag) {
                if (!(ok = need(12)))
                    break;
                pos += 12;
            }
            break;
        }
        case 8: {
            if (!(ok = need(2)))
                break;
            const int len = ev.m_byData1 = byte();
            ev.m_byData2 = byte();
            if (!(ok = need(len)))
                break;
            ev.SetText(base + pos, len);
            pos += len;
            break;
        }
        // This is the layout that WriteText produces.
        default: {  // 1, 2, 3: texts
            if (!(ok = need(4)))
                break;
            const int len = ev.m_byData1 = byte();
            ev.m_byData2 = byte();
            ev.m_wDuration = static_cast<WORD>(word());
            if (!(ok = need(len)))
                break;
            ev.SetText(base + pos, len);
            pos += len;
            break;
        }
        }
    }
    if (!ok) {
        m_nPos = size;
        return false;
    }
    m_nPos = pos;
    return true;
}

void CTrackStream::WriteTick(int nTick)
{
    WriteByte(nTick);
    WriteByte(nTick >> 8);
    WriteByte(nTick >> 16);
}

void CTrackStream::WriteNote(int nTick, BYTE byStatus, BYTE byNote, BYTE byVelocity, int nDuration)
{
    WriteTick(nTick);
    WriteByte(byStatus);
    WriteByte(byNote & 0x7F);
    WriteByte(byVelocity & 0x7F);
    // The field has 16 bits, so a duration of 70000 is stored as 65535 and a negative one as 0.
    WriteWord(nDuration > 0xFFFF ? 0xFFFF : (nDuration < 0 ? 0 : nDuration));
}

// For events with two data bytes; those with one go through WriteShort2. A wrong pick would make
// ReadEvent lose its place for the rest of the track.
void CTrackStream::WriteShort(int nTick, BYTE byStatus, BYTE byData1, BYTE byData2)
{
    WriteTick(nTick);
    WriteByte(byStatus);
    WriteByte(byData1 & 0x7F);
    WriteByte(byData2 & 0x7F);
}

void CTrackStream::WriteShort2(int nTick, BYTE byStatus, BYTE byData1)
{
    WriteTick(nTick);
    WriteByte(byStatus);
    WriteByte(byData1 & 0x7F);
}

void CTrackStream::WriteText(int nTick, int nType, const QByteArray& text)
{
    // The length is stored in a single byte, which limits the text to 255.
    const QByteArray t = text.left(255);
    WriteTick(nTick);
    WriteByte(nType);
    WriteByte(t.size());
    WriteByte(0);
    WriteWord(0);
    m_data.append(t);
}

void CAudioTrack::InitEventRecord()
{
    const tagTrackInfo& i = m_info;
    // 255 means not set. The channel test below must ask the track info and not m_event, where an
    // unset port has already become 0: port 1 without a channel gives channel 0, but with neither
    // set the channel stays 255.
    m_event.m_byPort = i.byPort == 255 ? 0 : i.byPort;
    if (i.byChannel != 255)
        m_event.m_byChannel = i.byChannel;
    else
        m_event.m_byChannel = i.byPort == 255 ? 255 : 0;
    m_event.m_cTranspose = i.cTranspose;
    m_event.m_cVelocityOffset = i.cVelocityOffset;
    m_event.m_nLengthOffset = i.nWord1;
}

CAudioFile::CAudioFile() : m_pClock(std::make_unique<CAudioClock>()), m_pChannel(std::make_unique<CAudioChannel>()) {}

void CAudioFile::NotePartMarkers()
{
    m_bPartMarkers = 0;
    for (const CAudioMarker& m : m_pClock->m_markers) {
        const QByteArray& t = m.text;
        // Only the first two characters count: "P3 solo" matches, "P9" and "Part 1" do not.
        if (t.size() >= 2 && t[0] == 'P' && t[1] >= '1' && t[1] <= '8') {
            m_bPartMarkers = 1;
            return;
        }
    }
}

bool ReadMidiFileBytes(const QString& strPath, QByteArray& bytes)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        PrintMessage("MIDI: cannot open %s\n", qUtf8Printable(strPath));
        return false;
    }
    // The size is checked before readAll, so a file of 64 MB or more is refused without being
    // loaded, and bytes keeps its old content.
    if (file.size() <= 0 || file.size() >= 0x4000000) {
        PrintMessage("MIDI: %s is empty or too large\n", qUtf8Printable(strPath));
        return false;
    }
    bytes = file.readAll();
    return !bytes.isEmpty();
}

bool CAudioFile::HoldsMusic() const
{
    if (m_nEndTick > 0)
        return true;
    PrintMessage("MIDI: %s holds nothing to play\n", qUtf8Printable(m_strPath));
    return false;
}
