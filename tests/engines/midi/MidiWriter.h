/*
 * Builds song files in memory, so that a test can state exactly which bytes a reader gets.
 * SmfTrack collects the events of one track and Smf puts a header before the finished chunks. Wrk
 * appends Cakewalk chunks to one buffer in call order, and the Stream functions make the event
 * bytes that go into Wrk::StreamNew. SMF numbers are written high byte first, Cakewalk numbers low
 * byte first. The writers check almost nothing, which lets tests build bad files too.
 */
#pragma once
// A small writer of Standard MIDI Files and Cakewalk work files, byte by byte, for the tests.
#include <QByteArray>
#include <QString>

#include <array>
#include <initializer_list>
#include <vector>

namespace miditest {

// Writes a variable-length quantity: groups of 7 bits, highest first, with the top bit set on each
// byte but the last. 480 is 3 * 128 + 96, so it becomes 83 60. Zero still gives one byte.
inline void PutVlq(QByteArray& out, unsigned v)
{
    // Five groups of 7 bits hold 35 bits, enough for any 32-bit value.
    unsigned char buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7)
        buf[n++] = 0x80 | (v & 0x7F);
    while (n)
        out.append(static_cast<char>(buf[--n]));
}
inline void Put16(QByteArray& out, int v)
{
    out.append(static_cast<char>((v >> 8) & 0xFF));
    out.append(static_cast<char>(v & 0xFF));
}
inline void Put32(QByteArray& out, unsigned v)
{
    Put16(out, (v >> 16) & 0xFFFF);
    Put16(out, v & 0xFFFF);
}
// Negative values keep their two's complement bits, so -1 is written as FF FF.
inline void Le16(QByteArray& out, int v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}
inline void Le32(QByteArray& out, unsigned v)
{
    Le16(out, v & 0xFFFF);
    Le16(out, (v >> 16) & 0xFFFF);
}

// One track chunk's events; ticks are absolute and must not go backwards.
class SmfTrack {
public:
    // Writes the delta time and then the bytes as given. A list without a status byte makes a
    // running-status event, or a broken one when no status came before.
    SmfTrack& Raw(int tick, std::initializer_list<int> bytes)
    {
        Delta(tick);
        for (int b : bytes)
            m_data.append(static_cast<char>(b & 0xFF));
        return *this;
    }
    SmfTrack& NoteOn(int tick, int ch, int note, int vel) { return Raw(tick, {0x90 | ch, note, vel}); }
    SmfTrack& NoteOff(int tick, int ch, int note) { return Raw(tick, {0x80 | ch, note, 0}); }
    SmfTrack& Control(int tick, int ch, int c, int v) { return Raw(tick, {0xB0 | ch, c, v}); }
    SmfTrack& Program(int tick, int ch, int p) { return Raw(tick, {0xC0 | ch, p}); }
    SmfTrack& Meta(int tick, int type, const QByteArray& data)
    {
        Delta(tick);
        m_data.append(static_cast<char>(0xFF));
        m_data.append(static_cast<char>(type));
        PutVlq(m_data, data.size());
        m_data.append(data);
        return *this;
    }
    SmfTrack& Text(int tick, int type, const char* text) { return Meta(tick, type, QByteArray(text)); }
    // Microseconds per quarter note in three bytes: 500000 is 07 A1 20, or 120 BPM. Bits above the
    // 24th are dropped.
    SmfTrack& Tempo(int tick, unsigned us)
    {
        QByteArray d;
        d.append(static_cast<char>((us >> 16) & 0xFF));
        d.append(static_cast<char>((us >> 8) & 0xFF));
        d.append(static_cast<char>(us & 0xFF));
        return Meta(tick, 0x51, d);
    }
    // The denominator is a power of two: 3 and 2 mean 3/4. The fixed bytes are 24 MIDI clocks per
    // metronome click and 8 thirty-second notes per quarter.
    SmfTrack& TimeSig(int tick, int num, int denPower)
    {
        QByteArray d;
        d.append(static_cast<char>(num));
        d.append(static_cast<char>(denPower));
        d.append(static_cast<char>(24));
        d.append(static_cast<char>(8));
        return Meta(tick, 0x58, d);
    }
    // Negative sharps are flats: -2 is stored as FE. Mode 1 is minor.
    SmfTrack& KeySig(int tick, int sharps, int mode)
    {
        QByteArray d;
        d.append(static_cast<char>(sharps));
        d.append(static_cast<char>(mode));
        return Meta(tick, 0x59, d);
    }
    // The data must include the closing F7, which the length counts; the leading F0 is written
    // here and is not counted.
    SmfTrack& SysEx(int tick, const QByteArray& afterF0)
    {
        Delta(tick);
        m_data.append(static_cast<char>(0xF0));
        PutVlq(m_data, afterF0.size());
        m_data.append(afterF0);
        return *this;
    }
    // Has to be the last call for a valid track, since Chunk adds no end event of its own.
    SmfTrack& End(int tick) { return Meta(tick, 0x2F, QByteArray()); }
    QByteArray Chunk() const
    {
        QByteArray out("MTrk");
        Put32(out, m_data.size());
        out.append(m_data);
        return out;
    }
    const QByteArray& Data() const { return m_data; }

private:
    void Delta(int tick)
    {
        // A step back from tick 10 to 9 would become 4294967295 here and be written as a five-byte
        // delta.
        PutVlq(m_data, static_cast<unsigned>(tick - m_nLast));
        m_nLast = tick;
    }
    QByteArray m_data;
    int m_nLast = 0;
};

inline QByteArray Smf(int format, int division, const std::vector<SmfTrack>& tracks)
{
    QByteArray out("MThd");
    Put32(out, 6);
    Put16(out, format);
    // The count comes from the vector, so it always matches the chunks that follow; the format is
    // not checked against it.
    Put16(out, static_cast<int>(tracks.size()));
    Put16(out, division);
    for (const SmfTrack& t : tracks)
        out.append(t.Chunk());
    return out;
}

// Cakewalk work file: header, chunks, end.
class Wrk {
public:
    explicit Wrk(bool bVersion9 = false)
    {
        m_data = "CAKEWALK";
        if (bVersion9) {
            m_data.append(QByteArray(3, '\0'));
            m_data.append("9.00.");
            // 8 bytes of signature, 3 zeros and 5 of version make 16; ten more zeros bring the
            // first chunk to offset 26. In the short header it starts at 11.
            m_data.append(QByteArray(26 - 16, '\0'));
        } else {
            m_data.append(QByteArray(3, '\0'));
        }
    }
    // The length counts the body only, not the five bytes of type and length before it.
    Wrk& Chunk(int type, const QByteArray& body)
    {
        m_data.append(static_cast<char>(type));
        Le32(m_data, body.size());
        m_data.append(body);
        return *this;
    }
    Wrk& Timebase(int ppq)
    {
        QByteArray b;
        Le16(b, ppq);
        return Chunk(10, b);
    }
    Wrk& Tempos(std::initializer_list<std::pair<int, int>> entries)
    {
        QByteArray b;
        Le16(b, static_cast<int>(entries.size()));
        for (auto [tick, bpm100] : entries) {
            // Each entry is 18 bytes: the tick in bytes 0 to 3, the tempo in hundredths of a BPM
            // in 8 and 9, zeros elsewhere. 12000 is 120 BPM.
            QByteArray e(18, '\0');
            e[0] = static_cast<char>(tick & 0xFF);
            e[1] = static_cast<char>((tick >> 8) & 0xFF);
            e[2] = static_cast<char>((tick >> 16) & 0xFF);
            e[3] = static_cast<char>((tick >> 24) & 0xFF);
            e[8] = static_cast<char>(bpm100 & 0xFF);
            e[9] = static_cast<char>((bpm100 >> 8) & 0xFF);
            b.append(e);
        }
        return Chunk(15, b);
    }
    Wrk& Meters(std::initializer_list<std::array<int, 4>> entries)  // measure, num, den power, sharps
    {
        QByteArray b;
        Le16(b, static_cast<int>(entries.size()));
        for (const auto& e : entries) {
            Le16(b, e[0]);
            b.append(static_cast<char>(e[1]));
            b.append(static_cast<char>(e[2]));
            b.append(static_cast<char>(e[3]));
        }
        return Chunk(23, b);
    }
    Wrk& Variable(const char* name, const QByteArray& value)
    {
        QByteArray b(32, '\0');
        // At most 31 characters are copied, so the 32-byte name field always ends in a zero. The
        // value has no terminator and runs to the end of the chunk.
        for (int i = 0; name[i] && i < 31; ++i)
            b[i] = name[i];
        b.append(value);
        return Chunk(26, b);
    }
    Wrk& EndTick(int tick)
    {
        QByteArray b(77, '\0');
        b[73] = static_cast<char>(tick & 0xFF);
        b[74] = static_cast<char>((tick >> 8) & 0xFF);
        b[75] = static_cast<char>((tick >> 16) & 0xFF);
        b[76] = static_cast<char>((tick >> 24) & 0xFF);
        return Chunk(3, b);
    }
    // The fields have no tags, so their order is the format. The name length is one byte, which
    // limits names to 255 bytes.
    Wrk& TrackNew(int number, const QByteArray& name, int bank, int program, int volume, int pan, int port, int channel,
                  int muted = 0, int transpose = 0, int velocityOffset = 0)
    {
        QByteArray b;
        Le16(b, number);
        b.append(static_cast<char>(name.size()));
        b.append(name);
        Le16(b, bank);
        Le16(b, program);
        Le16(b, volume);
        Le16(b, pan);
        b.append(static_cast<char>(transpose));
        b.append(static_cast<char>(velocityOffset));
        b.append(QByteArray(7, '\0'));
        b.append(static_cast<char>(port));
        b.append(static_cast<char>(channel));
        b.append(static_cast<char>(muted));
        b.append('\0');
        return Chunk(36, b);
    }
    // Channel comes before port here, the reverse of TrackNew; both are ints, so the compiler does
    // not catch a swap.
    Wrk& TrackOld(int number, const QByteArray& name, int channel, int port, int flags = 0)
    {
        QByteArray b;
        Le16(b, number);
        b.append(static_cast<char>(name.size()));
        b.append(name);
        b.append('\0');
        b.append(static_cast<char>(channel));
        b.append('\0');
        b.append('\0');
        b.append(static_cast<char>(port));
        b.append(static_cast<char>(flags));
        return Chunk(1, b);
    }
    // The count is written as given and not compared with the events, so the caller must keep the
    // two equal.
    Wrk& StreamNew(int number, const QByteArray& events, int count)
    {
        QByteArray b;
        Le16(b, number);
        b.append('\0');  // no name
        Le32(b, count);
        b.append(events);
        return Chunk(45, b);
    }
    QByteArray Bytes(bool bEnd = true) const
    {
        QByteArray out = m_data;
        // The end mark stands where the next chunk's type would be. It goes into a copy, so more
        // chunks can still be added after this call.
        if (bEnd)
            out.append(static_cast<char>(0xFF));
        return out;
    }

private:
    QByteArray m_data;
};

// Events in the track stream layout (new layout).
inline void StreamNote(QByteArray& out, int tick, int status, int note, int vel, int duration)
{
    // Ticks here are absolute and have three bytes, so 16777215 is the largest.
    out.append(static_cast<char>(tick & 0xFF));
    out.append(static_cast<char>((tick >> 8) & 0xFF));
    out.append(static_cast<char>((tick >> 16) & 0xFF));
    out.append(static_cast<char>(status));
    out.append(static_cast<char>(note));
    out.append(static_cast<char>(vel));
    Le16(out, duration);
}
inline void StreamControl(QByteArray& out, int tick, int status, int c, int v)
{
    // Without a duration the event is 6 bytes against the note's 8, and only the status byte tells
    // them apart.
    out.append(static_cast<char>(tick & 0xFF));
    out.append(static_cast<char>((tick >> 8) & 0xFF));
    out.append(static_cast<char>((tick >> 16) & 0xFF));
    out.append(static_cast<char>(status));
    out.append(static_cast<char>(c));
    out.append(static_cast<char>(v));
}
inline void StreamText(QByteArray& out, int tick, int type, const QByteArray& text)
{
    out.append(static_cast<char>(tick & 0xFF));
    out.append(static_cast<char>((tick >> 8) & 0xFF));
    out.append(static_cast<char>((tick >> 16) & 0xFF));
    // The type takes the place of the status byte. Tick 100, type 2 and "lyr" give 64 00 00 02 03
    // 00 00 00 and then the three letters.
    out.append(static_cast<char>(type));
    out.append(static_cast<char>(text.size()));
    out.append('\0');
    Le16(out, 0);
    out.append(text);
}

}  // namespace miditest
