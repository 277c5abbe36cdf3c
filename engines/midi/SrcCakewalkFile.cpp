/*
 * Reads a work file in two steps: SplitWrkChunks cuts the bytes into a list of typed chunks, then
 * Load goes through the list in file order and fills the tracks and the clock. Open must have
 * filled m_data first, and Load empties it at the end. Event chunks find their track by number, so
 * a track record has to come before its streams. Numbers are little-endian, and chunks with
 * variable parts are read through Cursor.
 */
#include "engines/midi/SrcCakewalkFile.h"

#include <cstring>

#include "shell/Log.h"

namespace {

int Le16(const BYTE* p)
{
    return p[0] | (p[1] << 8);
}
int Le32(const BYTE* p)
{
    return static_cast<int>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                            (std::uint32_t(p[3]) << 24));
}

// A bounded reader over one chunk: every field is checked against the chunk's length.
struct Cursor {
    const BYTE* p;
    int n;
    int pos = 0;
    // Stays false after the first failed read; from then on reads give 0 or empty bytes and pos
    // stands still, so a caller can read a whole record and test ok once.
    bool ok = true;
    bool Need(int k)
    {
        if (k < 0 || pos + k > n)
            ok = false;
        return ok;
    }
    int U8() { return Need(1) ? p[pos++] : 0; }
    int I16()
    {
        if (!Need(2))
            return 0;
        const int v = static_cast<short>(Le16(p + pos));
        pos += 2;
        return v;
    }
    int U16()
    {
        if (!Need(2))
            return 0;
        const int v = Le16(p + pos);
        pos += 2;
        return v;
    }
    int I32()
    {
        if (!Need(4))
            return 0;
        const int v = Le32(p + pos);
        pos += 4;
        return v;
    }
    QByteArray Bytes(int k)
    {
        if (!Need(k))
            return {};
        QByteArray b(reinterpret_cast<const char*>(p + pos), k);
        pos += k;
        return b;
    }
    void Skip(int k)
    {
        if (Need(k))
            pos += k;
    }
};

}  // namespace

bool SplitWrkChunks(const QByteArray& data, std::vector<WrkChunk>& chunks, bool* pbCut)
{
    chunks.clear();
    if (pbCut)
        *pbCut = false;
    if (data.size() < 11 || qstrnicmp(data.constData(), "CAKEWALK", 8) != 0)
        return false;
    // With "9.00." after the first 11 bytes the chunks start at 26. The size test keeps the
    // compare inside the data (11 + 5 = 16).
    int pos = (data.size() >= 16 && std::memcmp(data.constData() + 11, "9.00.", 5) == 0) ? 26 : 11;
    const auto* p = reinterpret_cast<const BYTE*>(data.constData());
    const int size = data.size();
    while (pos < size) {
        const int type = p[pos];
        // Type 255 closes the list and needs no length field, so it is tested before the five
        // header bytes are required.
        if (type == 255)
            break;
        if (pos + 5 > size) {
            if (pbCut)
                *pbCut = true;
            break;
        }
        const std::uint32_t len = static_cast<std::uint32_t>(Le32(p + pos + 1));
        pos += 5;
        if (len > static_cast<std::uint32_t>(size - pos)) {
            if (pbCut)
                *pbCut = true;
            break;
        }
        // The chunk points into data without a copy, so data must stay alive and unchanged while
        // the list is in use.
        chunks.push_back({type, p + pos, static_cast<int>(len)});
        pos += static_cast<int>(len);
    }
    return true;
}

int CSrcCakewalkFile::Open(const QString& strPath)
{
    m_strPath = strPath;
    QByteArray bytes;
    if (!ReadMidiFileBytes(strPath, bytes))
        return 0;
    if (bytes.size() < 11 || qstrnicmp(bytes.constData(), "CAKEWALK", 8) != 0) {
        PrintMessage("MIDI: %s is not a Cakewalk file\n", qUtf8Printable(strPath));
        return 0;
    }
    m_data = bytes;
    m_nChunkPos = (bytes.size() >= 16 && std::memcmp(bytes.constData() + 11, "9.00.", 5) == 0) ? 26 : 11;
    return 1;
}

CAudioTrack* CSrcCakewalkFile::TrackOfNumber(int nNumber) const
{
    for (const auto& t : m_tracks)
        if (t->m_nTrackNumber == nNumber)
            return t.get();
    return nullptr;
}

void CSrcCakewalkFile::AppendStream(int nNumber, const BYTE* p, int n, bool bOldLayout)
{
    CAudioTrack* t = TrackOfNumber(nNumber);
    if (!t) {
        PrintMessage("MIDI: %s: events of unknown track %d dropped\n", qUtf8Printable(m_strPath), nNumber);
        return;
    }
    // The first chunk for a track fixes the layout flag; later ones only add bytes. An empty chunk
    // still marks the stream as existing.
    if (!t->m_stream.m_bExists) {
        t->m_stream.m_bExists = true;
        t->m_stream.m_bOldLayout = bOldLayout;
        t->m_stream.m_data.reserve(1024);
    }
    if (n > 0)
        t->m_stream.m_data.append(reinterpret_cast<const char*>(p), n);
}

// Each read moves the cursor, so the reads must keep the order of the file. Fields that a layout
// lacks keep the defaults of tagTrackInfo: type 1 sets no bank, program, volume or pan.
bool ReadWrkTrackRecord(const WrkChunk& c, int& nNumber, tagTrackInfo& i)
{
    Cursor r{c.p, c.nLength};
    i = tagTrackInfo();
    nNumber = r.I16();
    i.SetName(r.Bytes(r.U8()));
    if (c.nType == 1) {
        i.SetName2(r.Bytes(r.U8()));
        i.byChannel = static_cast<BYTE>(r.U8());
        i.cTranspose = static_cast<signed char>(r.U8());
        i.cVelocityOffset = static_cast<signed char>(r.U8());
        i.byPort = static_cast<BYTE>(r.U8());
        const int flags = r.U8();
        i.byNotPlayable = flags != 0 ? 1 : 0;
    } else {
        i.nBank = static_cast<short>(r.I16());
        i.nProgram = static_cast<short>(r.I16());
        i.nVolume = static_cast<short>(r.I16());
        i.nPan = static_cast<short>(r.I16());
        i.cTranspose = static_cast<signed char>(r.U8());
        i.cVelocityOffset = static_cast<signed char>(r.U8());
        i.nWord1 = r.I32();
        // Three bytes, lowest first: 01 02 00 gives 0x000201 = 513.
        const QByteArray rest = r.Bytes(3);
        if (rest.size() == 3)
            i.nWord2 = static_cast<BYTE>(rest[0]) | (static_cast<BYTE>(rest[1]) << 8) |
                       (static_cast<BYTE>(rest[2]) << 16);
        i.byPort = static_cast<BYTE>(r.U8());
        i.byChannel = static_cast<BYTE>(r.U8());
        const int muted = r.U8();
        r.Skip(1);
        i.byNotPlayable = muted != 0 ? 1 : 0;
    }
    if (!r.ok)
        return false;
    // Two ports of 16 channels: anything else would address channel states that do not exist.
    if (i.byPort > 1 && i.byPort != 255)
        i.byPort = 1;
    // 255, the mark for no channel, is kept; otherwise the low four bits count, so 17 becomes 1.
    if (i.byChannel > 15 && i.byChannel != 255)
        i.byChannel &= 0x0F;
    return true;
}

// A record cut short adds no track, so AppendStream later drops the streams of that number unless
// another record carries it.
void CSrcCakewalkFile::ReadTrack(const WrkChunk& c)
{
    auto t = std::make_unique<CAudioTrack>();
    if (!ReadWrkTrackRecord(c, t->m_nTrackNumber, t->m_info)) {
        PrintMessage("MIDI: %s: a track record is cut short, skipped\n", qUtf8Printable(m_strPath));
        return;
    }
    t->InitEventRecord();
    m_tracks.push_back(std::move(t));
}

int CSrcCakewalkFile::Load()
{
    std::vector<WrkChunk> chunks;
    bool bCut = false;
    SplitWrkChunks(m_data, chunks, &bCut);
    if (bCut)
        PrintMessage("MIDI: %s: a chunk runs past the end of the file; read up to it\n", qUtf8Printable(m_strPath));
    bool bHaveEnd = false;
    for (const WrkChunk& c : chunks) {
        Cursor r{c.p, c.nLength};
        switch (c.nType) {
        case 1:
        case 36: ReadTrack(c); break;
        case 2: {
            const int number = r.I16();
            r.Skip(2);
            // Everything after the chunk's leading fields is event data, here in the old layout;
            // types 45 and 49 differ in those fields and bring the new one.
            if (r.ok)
                AppendStream(number, c.p + r.pos, c.nLength - r.pos, true);
            break;
        }
        case 45: {
            const int number = r.I16();
            r.Skip(r.U8());
            r.Skip(4);
            if (r.ok)
                AppendStream(number, c.p + r.pos, c.nLength - r.pos, false);
            break;
        }
        case 49: {
            const int number = r.I16();
            r.Skip(8);
            const int third = r.I32();
            // The counted field and 24 further bytes are present only when this value is not zero.
            if (third != 0) {
                r.Skip(r.U8());
                r.Skip(4 + 16 + 4);
            }
            if (r.ok)
                AppendStream(number, c.p + r.pos, c.nLength - r.pos, false);
            break;
        }
        case 3:
            // The end tick sits at offset 73 and takes four bytes, hence the 77. Out-of-range
            // values, negative ones included, become the largest tick.
            if (c.nLength >= 77) {
                m_nFileEndTick = Le32(c.p + 73);
                if (m_nFileEndTick < 0 || m_nFileEndTick > MIDI_MAX_TICK)
                    m_nFileEndTick = MIDI_MAX_TICK;
                bHaveEnd = true;
            } else {
                PrintMessage("MIDI: %s: variables chunk too short\n", qUtf8Printable(m_strPath));
            }
            break;
        case 10:
            if (c.nLength >= 2) {
                m_nFilePPQ = Le16(c.p);
                m_pClock->SetResolution(m_nFilePPQ);
            }
            break;
        case 15: {
            const int count = r.U16();
            // Entries of 18 bytes, with the tick at 0 and the tempo in hundredths of BPM at 8:
            // 14000 means 140 BPM, and anything under 100 (1 BPM) is replaced. Need ends the loop
            // when count promises more than the chunk holds.
            for (int k = 0; k < count && r.Need(18); ++k) {
                const int tick = Le32(c.p + r.pos);
                int bpm100 = Le16(c.p + r.pos + 8);
                if (bpm100 < 100) {
                    PrintMessage("MIDI: %s: tempo %d at tick %d is no tempo, using 120 BPM\n",
                                 qUtf8Printable(m_strPath), bpm100, tick);
                    bpm100 = MIDI_DEFAULT_BPM100;
                }
                m_pClock->AddTempo(tick, bpm100);
                r.pos += 18;
            }
            break;
        }
        case 21: {
            const int count = r.I32();
            // Testing ok ends the loop at the first entry that does not fit, however large count
            // is; a negative count reads nothing.
            for (int k = 0; k < count && r.ok; ++k) {
                const int number = r.U16();
                const int tick = r.I32();
                r.Skip(4);
                const QByteArray text = r.Bytes(r.U8());
                if (r.ok)
                    m_pClock->AddMarker(static_cast<WORD>(number), tick, 0, text);
            }
            break;
        }
        case 23: {
            const int count = r.U16();
            // Five bytes per entry. Meters are placed by measure here, not by tick as tempos and
            // markers are.
            for (int k = 0; k < count && r.Need(5); ++k) {
                const int measure = r.U16();
                const int num = r.U8();
                const int den = r.U8();
                const int sharps = static_cast<signed char>(r.U8());
                m_pClock->AddTimeSignature(measure, num, den, sharps, 0);
            }
            break;
        }
        case 26: {
            if (c.nLength < 32)
                break;
            // A 32-byte name field comes first, then the value up to its first zero byte or the
            // chunk's end. The limit on qstrnlen keeps a name that fills all 32 bytes within its
            // field.
            const QByteArray name(reinterpret_cast<const char*>(c.p),
                                  static_cast<int>(qstrnlen(reinterpret_cast<const char*>(c.p), 32)));
            QByteArray value(reinterpret_cast<const char*>(c.p + 32), c.nLength - 32);
            const int nul = value.indexOf('\0');
            if (nul >= 0)
                value.truncate(nul);
            if (name == "Title")
                m_pClock->SetText(CLOCK_TITLE, value);
            else if (name == "Subtitle")
                m_pClock->SetText(CLOCK_SUBTITLE, value);
            else if (name == "Copyright")
                m_pClock->SetText(CLOCK_COPYRIGHT, value);
            else if (name == "Instructions")
                m_pClock->SetText(CLOCK_INSTRUCTIONS, value);
            else if (name == "Author")
                m_pClock->SetText(CLOCK_AUTHOR, value);
            break;
        }
        case 44: {
            if (c.nLength < 10)
                break;
            int dataLen = Le32(c.p + 2);
            const BYTE port = c.p[6];
            const BYTE autoSend = c.p[8];
            const int nameLen = c.p[9];
            const int start = 10 + nameLen;
            if (start > c.nLength)
                break;
            if (dataLen < 0 || dataLen > c.nLength - start)
                dataLen = c.nLength - start;
            const BYTE* d = c.p + start;
            int from = 0;
            // One chunk can hold several messages: F0 41 F7 F0 43 F7 is cut at k = 2 and k = 5
            // into two of three bytes. The last byte also closes a message, so a tail without F7
            // is kept. All go to the clock with the same port and send flag.
            for (int k = 0; k < dataLen; ++k) {
                if (d[k] == 0xF7 || k == dataLen - 1) {
                    const int n = std::min(k - from + 1, 255);  // counted in one byte
                    m_pClock->AddSysEx(port, autoSend, QByteArray(reinterpret_cast<const char*>(d + from), n));
                    from = k + 1;
                }
            }
            break;
        }
        default: break;
        }
    }
    // Read back from the clock rather than from m_nFilePPQ, which stays 0 when the file has no
    // resolution chunk.
    m_nPPQ = m_pClock->PPQ();
    m_nEndTick = m_nFileEndTick;
    if (!bHaveEnd || m_nEndTick == 0) {
        // Without the variables chunk the song would end at once; take the last event's end.
        int last = 0;
        CMidiNote ev;
        for (auto& t : m_tracks) {
            CTrackStream& s = t->m_stream;
            // ReadEvent moves the stream's own position, so it is rewound before the scan and
            // again afterwards for the next reader.
            s.Rewind();
            // The mask 0xE0 matches 0x80 and 0x90, so only note events add a duration: a note at
            // 960 lasting 480 puts the end at 1440 or later.
            while (s.ReadEvent(ev))
                last = std::max(last, ev.m_nTick + (((ev.m_byStatus & 0xE0) == 0x80) ? ev.m_wDuration : 0));
            s.Rewind();
        }
        m_nEndTick = last;
    }
    // Tracks, markers and clock share the song's end, so this waits until the fallback above has
    // settled it.
    for (auto& t : m_tracks)
        t->m_nEndTick = m_nEndTick;
    for (CAudioMarker& m : m_pClock->m_markers)
        m.nEndTick = m_nEndTick;
    m_pClock->SetEndTick(m_nEndTick);
    // The chunk list points into these bytes and must not be used from here on.
    m_data.clear();
    NotePartMarkers();
    return HoldsMusic() ? 1 : 0;
}
