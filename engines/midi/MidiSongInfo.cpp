/*
 * Reads what a song file says about itself without playing it: texts, tracks, tempo map, length
 * and the code page of its texts. Load picks a parser by the file extension; ReadSmf and ReadWrk
 * fill the same raw strings, track list and tempo list, and Finish derives the rest. The order
 * inside Finish matters: TickToMs needs the tempos sorted and timed, and the title and author can
 * be decoded only after DetectKind has settled the code page. ClassifyTracks is a separate step
 * that takes a song kind and marks the tracks of a loaded reader with their roles.
 */
#include "engines/midi/MidiSongInfo.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engines/midi/SmfTrack.h"
#include "engines/midi/SrcCakewalkFile.h"
#include "platform/CodePage.h"
#include "shell/Log.h"
#include "shell/TextConvert.h"

namespace {

bool StartsNoCase(const QByteArray& text, const char* word)
{
    const int n = static_cast<int>(std::strlen(word));
    return text.size() >= n && qstrnicmp(text.constData(), word, n) == 0;
}

}  // namespace

// Code page 0 means that DetectKind found no hint, and the system's ANSI page is used instead.
UINT CMidiSongInfo::TextCodePage() const
{
    return m_nCodePage ? static_cast<UINT>(m_nCodePage) : CP_ACP;
}

// Returns 1 when the song was read, else 0. The name is needed even when the bytes come from
// memory, because its last four characters choose the parser and Finish may take title and author
// from it. An extension other than .wrk, .mid or .kar fails.
int CMidiSongInfo::Load(const QString& strName, const BYTE* pBytes, int nLength)
{
    QByteArray data;
    if (pBytes) {
        // Archive entries are read from memory; no file is written for them.
        if (nLength <= 0)
            return 0;
        data = QByteArray(reinterpret_cast<const char*>(pBytes), nLength);
    } else if (!ReadMidiFileBytes(strName, data)) {
        return 0;
    }
    const QString ext = strName.right(4).toLower();
    int ok = 0;
    if (ext == QLatin1String(".wrk"))
        ok = ReadWrk(data);
    else if (ext == QLatin1String(".mid") || ext == QLatin1String(".kar"))
        ok = ReadSmf(data, ext == QLatin1String(".kar"));
    // A parser can fail after it has stored some texts, so these are emptied and no half-read
    // title remains.
    if (!ok) {
        m_szTitle.clear();
        m_szSubtitle.clear();
        m_szCopyright.clear();
        m_szInstructions.clear();
        m_szAuthor.clear();
        return 0;
    }
    Finish(strName);
    return 1;
}

// Accepts formats 0 and 1 only. Returns 0 for a bad header or for a track in which data bytes come
// before any status byte.
int CMidiSongInfo::ReadSmf(const QByteArray& data, bool bKar)
{
    const auto* p = reinterpret_cast<const BYTE*>(data.constData());
    const int size = data.size();
    if (size < 14 || qstrnicmp(data.constData(), "MThd", 4) != 0)
        return 0;
    // The length field excludes the 8 bytes of chunk id and length, hence size - 8. A header
    // longer than 6 bytes is allowed, and the tracks are then looked for after its full length.
    const std::uint32_t headerLength = SmfRead32(p + 4);
    if (headerLength < 6 || headerLength > static_cast<std::uint32_t>(size - 8))
        return 0;
    const int format = SmfRead16(p + 8);
    if (format != 0 && format != 1)
        return 0;
    m_nFormat = bKar ? 2 : format;
    int division = SmfRead16(p + 12);
    // With the top bit set the division is SMPTE: the high byte is minus the frames per second,
    // the low byte the ticks per frame. Half a second of ticks is one quarter note at 120 BPM, so
    // 0xE728 gives 25 * 40 / 2 = 500.
    if (division & 0x8000)
        division = -static_cast<signed char>(division >> 8) * (division & 0xFF) / 2;
    m_nPPQ = division > 0 ? division : MIDI_DEFAULT_PPQ;

    int pos = 8 + static_cast<int>(headerLength);
    int chunk = 0;
    int textCount = 0, nameCount = 0;
    m_nEndTick = 0;
    // Stops at the first chunk that is not a track or when fewer than 8 bytes are left.
    while (pos + 8 <= size && std::memcmp(p + pos, "MTrk", 4) == 0) {
        std::uint32_t len = SmfRead32(p + pos + 4);
        pos += 8;
        // A track that claims more bytes than the file has is read as far as the data goes, so a
        // cut-off song still gives its information.
        if (len > static_cast<std::uint32_t>(size - pos))
            len = static_cast<std::uint32_t>(size - pos);
        const SmfTrackResult r = ParseSmfTrack(p + pos, static_cast<int>(len));
        pos += static_cast<int>(len);
        if (r.bDataWithoutStatus)
            return 0;
        tagTrackInfoEx rec;
        tagTrackInfo& info = rec.info;
        bool bWords = false;
        int tCount = 0;
        for (const SmfEvent& e : r.events) {
            if (e.byStatus < 0xF0) {
                const int type = e.byStatus & 0xF0;
                const BYTE d1 = e.byData1 & 0x7F, d2 = e.byData2 & 0x7F;
                // A note-on with velocity 0 is a note-off, so it neither sets the channel nor
                // makes the track playable. The channel is that of the first real note.
                if (type == 0x90 && d2 > 0) {
                    if (info.byChannel == 255)
                        info.byChannel = e.byStatus & 0x0F;
                    info.byNotPlayable = 0;
                } else if (type == 0xB0) {
                    // Only the first value of each controller counts, as the track's starting
                    // setting; 255 or a negative number means not set yet. Later changes within
                    // the song are passed over.
                    if (d1 == 0 && info.byBankMsb == 255)
                        info.byBankMsb = d2;
                    else if (d1 == 7 && info.nVolume < 0)
                        info.nVolume = d2;
                    else if (d1 == 10 && info.nPan < 0)
                        info.nPan = d2;
                    else if (d1 == 32 && info.nBankLsb < 0)
                        info.nBankLsb = d2;
                } else if (type == 0xC0 && info.nProgram < 0) {
                    info.nProgram = d1;
                }
                continue;
            }
            if (e.byStatus != 0xFF)
                continue;
            const QByteArray& d = e.data;
            switch (e.byMetaType) {
            case 1:
                // In the first chunk the text events count by position: the first is the
                // instructions, the second the author, later ones are dropped. In other chunks
                // only lines starting with @ are used, and only after a name event has marked the
                // track as the words track.
                if (chunk == 0) {
                    if (textCount == 0)
                        m_szInstructions = d.left(259);
                    else if (textCount == 1)
                        m_szAuthor = d.left(259);
                    ++textCount;
                } else if (bWords && d.startsWith('@')) {
                    const char letter = d.size() > 1 ? d[1] : 0;
                    if (letter == 'K') {
                        m_szInstructions = d.mid(2).left(259);
                    } else if (letter == 'L') {
                        m_szSubtitle = d.mid(2).left(259);
                    } else if (letter == 'T') {
                        if (d.mid(2).startsWith(">>> ")) {
                            // Drops the 6 bytes of "@T>>> " and 4 bytes at the end. "@T>>> Artist
                            // - Song <<<" has 23 bytes and leaves "Artist - Song"; the hyphen at
                            // index 7 then gives the author "Artist" (one byte less, for the
                            // space) and the title "Song".
                            const QByteArray t = d.size() > 10 ? d.mid(6, d.size() - 10) : QByteArray();
                            if (tCount == 0) {
                                const int dash = t.indexOf('-');
                                if (dash >= 0) {
                                    m_szAuthor = t.left(std::max(0, dash - 1));
                                    m_szTitle = t.mid(dash + 1).trimmed();
                                } else {
                                    m_szAuthor = t;
                                    m_szTitle.clear();
                                }
                            } else if (tCount == 1) {
                                // The second line is the title only when the first had no hyphen
                                // or nothing after it.
                                if (m_szTitle.isEmpty())
                                    m_szTitle = t;
                            } else if (tCount == 2) {
                                m_szCopyright = t;
                            }
                        } else {
                            const QByteArray t = d.mid(2).left(259);
                            if (tCount == 0)
                                m_szTitle = t;
                            else if (tCount == 1)
                                m_szAuthor = t;
                            else if (tCount == 2)
                                m_szCopyright = t;
                        }
                        // Both styles of @T line share this counter, so the meaning of a line
                        // depends on its place among all @T lines of the track.
                        ++tCount;
                    }
                }
                break;
            case 2:
                if (m_nFormat == 0 || m_nFormat == 1)
                    m_szCopyright = d.left(259);
                break;
            case 3:
                if (chunk == 0) {
                    if (nameCount == 0)
                        m_szTitle = d.left(259);
                    else if (nameCount == 1)
                        m_szSubtitle = d.left(259);
                    ++nameCount;
                } else {
                    info.SetName(d);
                    const QByteArray name = d.trimmed();
                    // The whole name must match here, while DetectKind takes any name that begins
                    // with "Words".
                    if (name.compare("Soft Karaoke", Qt::CaseInsensitive) == 0 ||
                        name.compare("Words", Qt::CaseInsensitive) == 0)
                        bWords = true;
                }
                break;
            case 0x21:
                if (!d.isEmpty())
                    info.byPort = static_cast<BYTE>(d[0]);
                break;
            case 0x51:
                if (d.size() >= 3) {
                    const auto* db = reinterpret_cast<const BYTE*>(d.constData());
                    // Three bytes, high byte first: 07 A1 20 is 500000 microseconds per quarter
                    // note, stored below as 12000, which is 120.00 BPM. A value for which
                    // Bpm100FromUs gives 0 is replaced by 500000, which also keeps the division
                    // below away from zero.
                    const int us = (db[0] << 16) | (db[1] << 8) | db[2];
                    tagTempoInfo t;
                    t.nTick = e.nTick;
                    t.nUsPerQuarter = CAudioClock::Bpm100FromUs(us) ? us : 500000;
                    t.nBpm100 = static_cast<int>(6000000000LL / t.nUsPerQuarter);
                    m_tempos.push_back(t);
                }
                break;
            default: break;  // end of track; other meta events are passed over by their length
            }
        }
        // Done after the whole track, when both bank bytes have had their chance to appear.
        info.FinishBank();
        rec.nEndTick = r.nEndTick;
        m_nEndTick = std::max(m_nEndTick, r.nEndTick);
        m_tracks.push_back(rec);
        ++chunk;
    }
    m_nTrackCount = static_cast<int>(m_tracks.size());
    return 1;
}

// Goes through the chunks in file order, so when a text or setting appears twice the later one
// stands. Chunk types not listed are skipped.
int CMidiSongInfo::ReadWrk(const QByteArray& data)
{
    std::vector<WrkChunk> chunks;
    if (!SplitWrkChunks(data, chunks))
        return 0;
    m_nFormat = 0;
    // Holds unless a type 10 chunk gives a resolution; one outside 1 to 32767 becomes the default
    // instead.
    m_nPPQ = 120;
    for (const WrkChunk& c : chunks) {
        switch (c.nType) {
        case 1:
        case 36: {
            tagTrackInfoEx rec;
            int number = 0;
            if (ReadWrkTrackRecord(c, number, rec.info))
                m_tracks.push_back(rec);
            break;
        }
        case 3:
            if (c.nLength >= 77) {
                // Built as unsigned so that a set top bit gives a huge number, which the limit
                // below catches, and not a negative end.
                const quint32 end = static_cast<quint32>(c.p[73]) | (static_cast<quint32>(c.p[74]) << 8) |
                                    (static_cast<quint32>(c.p[75]) << 16) | (static_cast<quint32>(c.p[76]) << 24);
                m_nEndTick = end > static_cast<quint32>(MIDI_MAX_TICK) ? MIDI_MAX_TICK : static_cast<int>(end);
            }
            break;
        case 10:
            if (c.nLength >= 2) {
                const int ppq = c.p[0] | (c.p[1] << 8);
                m_nPPQ = (ppq > 0 && ppq <= 0x7FFF) ? ppq : MIDI_DEFAULT_PPQ;
            }
            break;
        case 15: {
            if (c.nLength < 2)
                break;
            const int count = c.p[0] | (c.p[1] << 8);
            // Records of 18 bytes follow a 2-byte count. The count is not relied on alone: a chunk
            // of 38 bytes holds two records, as 2 + 2 * 18 = 38, so the loop ends after two even
            // if the count says five.
            for (int k = 0; k < count && 2 + (k + 1) * 18 <= c.nLength; ++k) {
                const BYTE* e = c.p + 2 + k * 18;
                const quint32 nTick = static_cast<quint32>(e[0]) | (static_cast<quint32>(e[1]) << 8) |
                                      (static_cast<quint32>(e[2]) << 16) | (static_cast<quint32>(e[3]) << 24);
                if (nTick > static_cast<quint32>(MIDI_MAX_TICK))
                    continue;  // past any tick a song can reach (a negative one read as signed)
                tagTempoInfo t;
                t.nTick = static_cast<int>(nTick);
                int bpm100 = e[8] | (e[9] << 8);
                if (bpm100 < 100)
                    bpm100 = MIDI_DEFAULT_BPM100;  // below 1 BPM: no tempo, and a division by zero
                t.nBpm100 = bpm100;
                t.nUsPerQuarter = 60000000 / (bpm100 / 100);
                m_tempos.push_back(t);
            }
            break;
        }
        case 26: {
            if (c.nLength < 32)
                break;
            // The name field is 32 bytes and may fill them without a terminating zero, so the
            // length search is bounded.
            const QByteArray name(reinterpret_cast<const char*>(c.p),
                                  static_cast<int>(qstrnlen(reinterpret_cast<const char*>(c.p), 32)));
            QByteArray value(reinterpret_cast<const char*>(c.p + 32), c.nLength - 32);
            const int nul = value.indexOf('\0');
            if (nul >= 0)
                value.truncate(nul);
            value = value.left(259);
            if (name == "Title")
                m_szTitle = value;
            else if (name == "Subtitle")
                m_szSubtitle = value;
            else if (name == "Copyright")
                m_szCopyright = value;
            else if (name == "Instructions")
                m_szInstructions = value;
            else if (name == "Author")
                m_szAuthor = value;
            break;
        }
        default: break;
        }
    }
    m_nTrackCount = static_cast<int>(m_tracks.size());
    return 1;
}

// Finds the tempo segment that holds the tick and adds the time inside it to the segment's start.
// Before the first tempo, or without any, 120 BPM applies. At 480 ticks per quarter, with 500000
// from tick 0 and 250000 from tick 960, tick 1440 gives 1000 + 250 = 1250 ms. Needs m_nPPQ above
// zero and the segment values that Finish sets.
std::int64_t CMidiSongInfo::TickToMs(int nTick) const
{
    // 64-bit throughout: ticks of outside files may be anywhere in the int range.
    if (m_tempos.empty() || nTick < m_tempos.front().nTick)
        return static_cast<std::int64_t>(std::trunc(static_cast<double>(500000LL * nTick / m_nPPQ) / 1000.0));
    // Used when no segment holds the tick, which is so from the end of the last one onward: the
    // last tempo simply goes on.
    const tagTempoInfo* t = &m_tempos.back();
    for (const tagTempoInfo& e : m_tempos) {
        if (nTick >= e.nTick &&
            static_cast<std::int64_t>(nTick) < static_cast<std::int64_t>(e.nTick) + e.nLengthTicks) {
            t = &e;
            break;
        }
    }
    const std::int64_t d = static_cast<std::int64_t>(nTick) - t->nTick;
    return t->nStartMs +
           static_cast<std::int64_t>(std::trunc(static_cast<double>(t->nUsPerQuarter * d / m_nPPQ) / 1000.0));
}

void CMidiSongInfo::Finish(const QString& strName)
{
    if (m_nPPQ <= 0)
        m_nPPQ = MIDI_DEFAULT_PPQ;
    // Tempo events of several tracks may be out of order. The stable sort keeps those on the same
    // tick in reading order, so the earlier gets length 0, adds no time and is never matched, and
    // the last one read applies.
    std::stable_sort(m_tempos.begin(), m_tempos.end(),
                     [](const tagTempoInfo& a, const tagTempoInfo& b) { return a.nTick < b.nTick; });
    std::int64_t sum = 0;
    for (size_t i = 0; i < m_tempos.size(); ++i) {
        tagTempoInfo& t = m_tempos[i];
        // A segment lasts until the next tempo, the last one until the end of the song. The
        // maximum keeps its length from going negative when a tempo lies after the final event.
        const int next = i + 1 < m_tempos.size() ? m_tempos[i + 1].nTick : std::max(m_nEndTick, t.nTick);
        t.nLengthTicks = static_cast<int>(
            std::min<std::int64_t>(static_cast<std::int64_t>(next) - t.nTick, std::numeric_limits<int>::max()));
        t.nStartMs = sum;
        sum += static_cast<std::int64_t>(
            std::trunc(static_cast<double>(t.nUsPerQuarter * t.nLengthTicks / m_nPPQ) / 1000.0));
    }
    std::vector<QByteArray> names;
    for (const tagTrackInfoEx& t : m_tracks)
        names.emplace_back(t.info.szName);
    // Must run before GetTitle and GetAuthor: it chooses their code page and, for an INFO track,
    // may replace both raw texts.
    DetectKind(names);
    m_nLengthMs = static_cast<int>(std::clamp<std::int64_t>(TickToMs(m_nEndTick), 0, std::numeric_limits<int>::max()));
    m_nLengthSeconds = m_nLengthMs / 1000;
    if (m_nKind != SONGKIND_NONE) {
        m_strTitle = GetTitle();
        m_strAuthor = GetAuthor();
    } else {
        m_strTitle = GetTitle();
        m_strAuthor = GetAuthor();
        const QString file = QFileInfo(strName).fileName();
        // A .kar song of no known kind takes title and author from its file name, split at the
        // first hyphen: "My Song-Some_Artist.kar" gives "My Song" and "Some Artist". Underscores
        // become spaces in the author only.
        if (strName.right(4).compare(QLatin1String(".kar"), Qt::CaseInsensitive) == 0 &&
            file.contains(QLatin1Char('-'))) {
            const QString base = file.left(file.size() - 4);
            const int dash = base.indexOf(QLatin1Char('-'));
            m_strTitle = base.left(dash);
            m_strAuthor = base.mid(dash + 1).replace(QLatin1Char('_'), QLatin1Char(' '));
        }
    }
}

// Decides the kind from the track names, in track order; the first name that matches ends the
// search. No match leaves the kind at none and the code page at 0.
int CMidiSongInfo::DetectKind(const std::vector<QByteArray>& names)
{
    m_nKind = SONGKIND_NONE;
    m_nCodePage = 0;
    for (const QByteArray& raw : names) {
        const QByteArray name = raw.trimmed();
        if (StartsNoCase(name, "INFO(") || StartsNoCase(name, "INFO-")) {
            m_nKind = SONGKIND_INFO;
            m_nCodePage = 1252;
            if (StartsNoCase(name, "INFO-")) {
                const int dash = name.indexOf('-');
                const int paren = name.indexOf('(');
                // "INFO-KOR(x|Title|Author)" has its hyphen at 4 and its parenthesis at 8, so the
                // code is the 3 bytes "KOR" and the page 949. Without a parenthesis the rest of
                // the name is the code. Codes must match exactly in upper case; an unknown one
                // keeps 1252.
                const QByteArray code = paren > dash ? name.mid(dash + 1, paren - dash - 1) : name.mid(dash + 1);
                static const struct {
                    const char* code;
                    int page;
                } table[] = {{"UTF8", 65001}, {"KOR", 949}, {"RUS", 1251}, {"JPN", 932}, {"CHI", 936}, {"CNH", 936},
                             {"ENG", 1252},   {"KO", 949},  {"RU", 1251},  {"JA", 932},  {"ZH", 936},  {"EN", 1252}};
                for (const auto& e : table)
                    if (code == e.code)
                        m_nCodePage = e.page;
            }
            const int open = name.indexOf('(');
            // The last closing parenthesis is taken, so a title may contain parentheses itself.
            const int close = name.lastIndexOf(')');
            if (open >= 0 && close > open) {
                const QList<QByteArray> fields = name.mid(open + 1, close - open - 1).split('|');
                // The first field is not used; the second is the title and the third the author. A
                // missing field empties the text that the file gave elsewhere.
                m_szTitle = fields.size() > 1 ? fields[1].left(259) : QByteArray();
                m_szAuthor = fields.size() > 2 ? fields[2].left(259) : QByteArray();
            }
            break;
        }
        if (StartsNoCase(name, "Set up")) {
            m_nKind = SONGKIND_SETUP;
            m_nCodePage = 932;
            break;
        }
        if (StartsNoCase(name, "VC-1")) {
            m_nKind = SONGKIND_VC1;
            // A colon as fifth byte fits the two five-byte prefixes that GetAuthor looks for, and
            // one such text is enough to choose Korean. Otherwise the page is guessed from the
            // bytes of the title.
            auto colonFifth = [](const QByteArray& t) { return t.size() > 4 && t[4] == ':'; };
            if (colonFifth(m_szCopyright) || colonFifth(m_szInstructions) || colonFifth(m_szAuthor))
                m_nCodePage = 949;
            else
                m_nCodePage = static_cast<int>(GuessCodePage(m_szTitle));
            break;
        }
        if (StartsNoCase(name, "Words")) {
            m_nKind = SONGKIND_WORDS;
            m_nCodePage = 1252;
            break;
        }
    }
    return m_nKind;
}

// Gives each track a role from its name, by rules that depend on the kind. Tests run from top to
// bottom and the first match wins, so a name holding both MELODY and SCORE is a melody. A kind
// without rules sets the roles to 0 and leaves the playable marks alone.
void CMidiSongInfo::ClassifyTracks(CAudioFile& file, int nKind)
{
    bool bStopped = false;
    for (auto& t : file.m_tracks) {
        const QByteArray name = QByteArray(t->m_info.szName).trimmed().toUpper();
        int role = 0;
        bool bSeparator = false;
        bool bNotPlayable = false;
        // The last letter of the name tells the lyric tracks apart: 2 selects the second role, H
        // the third, anything else the first.
        auto lyricRole = [&name] {
            if (name.endsWith('2'))
                return TRACK_LYRIC1;
            if (name.endsWith('H'))
                return TRACK_LYRIC2;
            return TRACK_LYRIC0;
        };
        if (nKind == SONGKIND_INFO) {
            if (name.contains("MELODY"))
                role = TRACK_MELODY;
            else if (name.contains("SCORE"))
                role = name == "SCORE" ? TRACK_SCORE0 : TRACK_SCORE1;
            else if (name.contains("LYRIC"))
                role = lyricRole();
            else if (name.contains("CHORD"))
                role = TRACK_CHORD;
            else if (name.contains("EXPRESSION"))
                role = TRACK_EXPRESSION;
            else if (name.contains("TRK1"))
                role = TRACK_MELODY;
            else if (name.contains("INFO(") || name.contains("INFO-"))
                bSeparator = true;
        } else if (nKind == SONGKIND_SETUP || nKind == SONGKIND_VC1) {
            if (name.contains("MELODY"))
                role = TRACK_MELODY;
            else if (name.contains("M-SF") || name.contains("O-SF"))
                role = name == "M-SF" ? TRACK_SCORE0 : TRACK_SCORE1;
            else if (name.contains("TOTAL"))
                role = lyricRole();
            else if (name.contains("CHORD"))
                role = TRACK_CHORD;
            else if (name.contains("EXPRESSION"))
                role = TRACK_EXPRESSION;
            else if (name.contains("VC-1"))
                bSeparator = true;
        } else if (nKind == SONGKIND_WORDS) {
            if (name.contains("MELODY") || name.contains("VOCALS")) {
                role = TRACK_MELODY;
            } else if (name.contains("WORDS")) {
                role = TRACK_LYRIC0;
                bNotPlayable = true;
            } else if (name.contains("SOFT KARAOKE")) {
                bNotPlayable = true;
            }
        }
        t->m_nRoleFlags = role;
        // Stays set for the rest of the loop: the separator track and those after it are not
        // played, yet they still get their roles. Track order therefore matters.
        if (bSeparator)
            bStopped = true;
        if (bStopped || bNotPlayable)
            t->m_info.byNotPlayable = 1;
    }
}

QString CMidiSongInfo::GetTitle() const
{
    if (m_szTitle.isEmpty())
        return QString();
    return MultiByteToWideCP(TextCodePage(), m_szTitle);
}

QString CMidiSongInfo::GetAuthor() const
{
    QByteArray text = m_szAuthor;
    if (m_nKind == SONGKIND_VC1) {
        static const char korean[5] = {'\xB3', '\xEB', '\xB7', '\xA1', ':'};
        for (const QByteArray* t : {&m_szAuthor, &m_szInstructions, &m_szCopyright}) {
            if (t->startsWith("SONG:") || t->startsWith(QByteArray(korean, 5))) {
                text = t->mid(5);
                break;
            }
        }
    }
    if (text.isEmpty())
        return QString();
    return MultiByteToWideCP(TextCodePage(), text);
}

// Compares in the system's ANSI page, so the wide text is encoded rather than the narrow one
// decoded. The match is byte for byte and case counts.
bool CMidiSongInfo::AnsiStringEquals(const QByteArray& narrow, const QString& wide)
{
    return narrow == platform::EncodeCodePage(wide, CP_ACP);
}
