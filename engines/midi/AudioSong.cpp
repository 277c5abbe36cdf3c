/*
 * Takes a parsed song from event streams to playback. Prepare runs the song silently once and
 * stores stream positions and channel states at measure starts; BuildScore then reads the same
 * streams for notes, lyrics and chords. During playback OnTimer sends the events up to the clock's
 * tick and advances the clock. Seeks and steps just record a target, which ProcessEvents reaches
 * from a snapshot on later timer calls. These passes share one read position per stream, so
 * Prepare, BuildScore and Play rewind first, and they hold m_lock against the timer.
 */
#include "engines/midi/AudioSong.h"

#include <QFileInfo>

#include <algorithm>

#include "engines/midi/MidiSongInfo.h"
#include "score/MelodyScore.h"
#include "shell/Log.h"

namespace {

// A song of one-tick measures over a long end would make millions of snapshots; beyond this many
// measures seeks land on the last one.
constexpr int kMaxMeasures = 10000;

}  // namespace

CAudioSong::CAudioSong(std::unique_ptr<CAudioFile> pReader) : m_pReader(std::move(pReader)) {}

CAudioSong::~CAudioSong()
{
    if (m_pScore && m_bOwnsScore) {
        m_pScore->Free();
        delete m_pScore;
    }
    m_pScore = nullptr;
}

int CAudioSong::CurrentTick() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return Clock()->m_nCurrentTick;
}

void CAudioSong::RewindStreams()
{
    for (auto& t : m_pReader->m_tracks) {
        t->m_stream.Rewind();
        t->m_event.ClearEvent();
    }
}

// Sends the events up to and including nUpTo and leaves the stream at the next one, so successive
// calls continue without gaps or repeats. A chased event also carries the tick the seek lands on,
// which sets catching up apart from normal playing.
void CAudioSong::PlayTrack(CAudioTrack& track, int nUpTo, bool bChase, int nChaseTick)
{
    CMidiNote& ev = track.m_event;
    CTrackStream& s = track.m_stream;
    while (true) {
        const int t = s.PeekTick();
        if (t < 0 || t > nUpTo)
            break;
        if (!s.ReadEvent(ev))
            break;
        ev.m_bChase = bChase ? 1 : 0;
        ev.m_nChaseTick = bChase ? nChaseTick : 0;
        if ((ev.m_byStatus & 0xF0) == 0x90 && ev.m_byStatus < 0xA0 && track.m_nFirstNoteTick < 0)
            track.m_nFirstNoteTick = ev.m_nTick;
        Channel()->ProcessEvent(ev);
    }
}

// Sends the SysEx messages marked for sending, on port 0. One longer than MIDI_TEXT_SIZE - 1 bytes
// is cut to that length.
void CAudioSong::ApplySysEx()
{
    CMidiNote ev;
    for (const CAudioSysEx& sx : Clock()->m_sysex) {
        if (!sx.bySend)
            continue;
        ev.ClearEvent();
        ev.m_byStatus = 0xF0;
        ev.m_byPort = 0;
        ev.SetText(reinterpret_cast<const BYTE*>(sx.bytes.constData()), qMin<int>(sx.bytes.size(), MIDI_TEXT_SIZE - 1));
        Channel()->ProcessEvent(ev);
    }
}

// Sends a track's opening settings in the order reset, bank, program, volume, pan. The bank must
// precede the program, since a MIDI device applies a bank choice at the next program change; -1
// marks a value the track does not set.
void CAudioSong::SetupTrack(CAudioTrack& track)
{
    if (!track.m_info.IsPlayable())
        return;
    CMidiNote ev = track.m_event;
    // The cleared copy still carries the track's port and channel, which address the messages
    // below.
    ev.ClearEvent();
    if (ev.m_byChannel == 255)
        return;  // no channel to set up
    const BYTE ch = ev.m_byChannel & 0x0F;
    auto control = [&](int c, int v) {
        ev.m_byStatus = static_cast<BYTE>(0xB0 | ch);
        ev.m_byData1 = static_cast<BYTE>(c);
        ev.m_byData2 = static_cast<BYTE>(v & 0x7F);
        Channel()->ProcessEvent(ev);
    };
    const tagTrackInfo& info = track.m_info;
    if (info.nBank != -1) {
        control(121, 0);
        if (CMidiChannel* st = Channel()->State(ev.m_byPort * 16 + ch))
            st->m_bSkipNextReset = 1;
        // Bank 130 goes out as 1 on controller 0 and 2 on controller 32, as 130 = 1 x 128 + 2.
        control(0, (info.nBank >> 7) & 0x7F);
        control(32, info.nBank & 0x7F);
    }
    if (info.nProgram != -1) {
        ev.m_byStatus = static_cast<BYTE>(0xC0 | ch);
        ev.m_byData1 = static_cast<BYTE>(info.nProgram & 0x7F);
        ev.m_byData2 = 0;
        Channel()->ProcessEvent(ev);
    }
    if (info.nVolume != -1)
        control(7, info.nVolume);
    if (info.nPan != -1)
        control(10, info.nPan);
}

// Passes the current volume of the playable tracks through ProcessEvent again, so a changed part
// level can take effect. The value comes from the channel state and not the track record, since
// events may have changed it during the song.
void CAudioSong::SendTrackVolumes()
{
    for (auto& t : m_pReader->m_tracks) {
        if (!t->m_info.IsPlayable())
            continue;
        CMidiNote ev = t->m_event;
        ev.ClearEvent();
        if (ev.m_byChannel == 255)
            continue;
        const BYTE ch = ev.m_byChannel & 0x0F;
        const CMidiChannel* st = Channel()->State(ev.m_byPort * 16 + ch);
        if (!st)
            continue;
        ev.m_byStatus = static_cast<BYTE>(0xB0 | ch);
        ev.m_byData1 = 7;
        ev.m_byData2 = st->m_byController[7];
        Channel()->ProcessEvent(ev);
    }
}

void CAudioSong::ClassifyTracks()
{
    std::vector<QByteArray> names;
    for (auto& t : m_pReader->m_tracks)
        names.emplace_back(t->m_info.szName);
    m_nKind = m_pSongInfo->DetectKind(names);
    CMidiSongInfo::ClassifyTracks(*m_pReader, m_nKind);
}

// Leaves the song with roles, measure snapshots and the first note's time, and the channels back
// in their initial states. m_pSongInfo must be filled before ClassifyTracks, which reads it to
// find the song kind.
void CAudioSong::Prepare()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CAudioClock* clock = Clock();
    CAudioChannel* channel = Channel();
    channel->MuteAll();
    RewindStreams();
    clock->Reset();
    clock->ComputeTempoTimes();

    m_pSongInfo = std::make_unique<CMidiSongInfo>();
    m_pSongInfo->m_szTitle = clock->Text(CLOCK_TITLE);
    m_pSongInfo->m_szSubtitle = clock->Text(CLOCK_SUBTITLE);
    m_pSongInfo->m_szCopyright = clock->Text(CLOCK_COPYRIGHT);
    m_pSongInfo->m_szInstructions = clock->Text(CLOCK_INSTRUCTIONS);
    m_pSongInfo->m_szAuthor = clock->Text(CLOCK_AUTHOR);
    m_pSongInfo->m_nPPQ = clock->PPQ();
    m_pSongInfo->m_nEndTick = m_pReader->m_nEndTick;
    ClassifyTracks();

    ApplySysEx();
    // A track named for its part ("Melody", "Bass", "Drums", "Trk1"...) gives its channel that role.
    for (auto& t : m_pReader->m_tracks) {
        if (!t->m_info.IsPlayable() || !t->m_info.szName[0])
            continue;
        CMidiNote ev = t->m_event;
        ev.ClearEvent();
        ev.m_byStatus = 0xFF;
        if (ev.m_byChannel == 255)
            continue;
        ev.SetText(reinterpret_cast<const BYTE*>(t->m_info.szName), static_cast<int>(qstrlen(t->m_info.szName)));
        channel->ProcessEvent(ev);
    }
    for (auto& t : m_pReader->m_tracks)
        SetupTrack(*t);

    m_pReader->m_measures.clear();
    const int nEnd = m_pReader->m_nEndTick;
    int tick = 0;
    while (tick < nEnd && static_cast<int>(m_pReader->m_measures.size()) < kMaxMeasures) {
        const CAudioPositionInfo info = clock->GetPositionInfo(tick);
        auto snap = std::make_unique<CAudioMeasure>();
        snap->m_nTrackCount = static_cast<int>(std::min<size_t>(m_pReader->m_tracks.size(), 256));
        // Taken before the measure's own events run, so a seek restored from this snapshot still
        // has them ahead.
        for (auto& t : m_pReader->m_tracks)
            snap->m_nTrackPos.push_back(t->m_stream.m_nPos);
        channel->SnapshotChannels(snap->m_channels);
        snap->m_nStartTick = tick;
        snap->m_nStartMs = static_cast<int>(clock->TickToMs(tick));
        snap->m_nMeasure = info.nMeasure;
        const int next = info.nMeasureStartTick + info.nTicksPerMeasure;
        // Stopping at next - 1 leaves events on the bar line for the next measure. With 480-tick
        // measures and an end at 1000, snapshots fall at 0, 480 and 960.
        for (auto& t : m_pReader->m_tracks)
            if (t->m_info.IsPlayable())
                PlayTrack(*t, next - 1);
        m_pReader->m_measures.push_back(std::move(snap));
        tick = next;
    }
    if (tick < nEnd)
        PrintMessage("MIDI: %s has more than %d measures; seeks stop at the last\n",
                     qUtf8Printable(m_pReader->m_strPath), kMaxMeasures);

    // Finds the earliest first note that PlayTrack recorded. Tracks without notes hold -1 and are
    // passed over; if none qualifies, or the earliest lies at tick 99999 or later, the time is -1.
    int first = 99999;
    bool bFound = false;
    for (auto& t : m_pReader->m_tracks) {
        if (t->m_nFirstNoteTick >= 0 && t->m_nFirstNoteTick < 99999 && t->m_nFirstNoteTick <= first) {
            first = t->m_nFirstNoteTick;
            bFound = true;
        }
    }
    m_nFirstNoteMs = bFound ? static_cast<int>(clock->TickToMs(first)) : -1;

    channel->UnmuteAll();
    channel->RestoreInitialStates();
}

// Resets channel states and roles by the kind Prepare found; streams and clock are left to Play.
void CAudioSong::Rewind()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Channel()->RestoreInitialStates();
    Channel()->AssignDefaultRoles(m_nKind);
}

// Feeds the score from the tracks by role flag. A track serves one use, tested in the order notes,
// lyrics, chords, expression. A later track with the same note or lyric number replaces the
// earlier one, because that number is cleared first.
void CAudioSong::BuildScore()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CAudioClock* clock = Clock();
    Channel()->MuteAll();
    RewindStreams();
    clock->Reset();
    if (m_pScore && m_bOwnsScore)
        delete m_pScore;
    m_pScore = new CMelodyScore(clock->PPQ());
    m_bOwnsScore = 1;
    for (const CAudioMeter& m : clock->m_meters) {
        m_pScore->AddKeySignature(m.nStartTick, m.nSharps, m.nMode);
        m_pScore->AddTimeSignature(m.nStartTick, 48, m.nNumerator, m.nDenominator);
    }
    for (const CAudioTempo& t : clock->m_tempos)
        m_pScore->AddTempo(t.nStartTick, t.nBpm100);
    const int nEnd = m_pReader->m_nEndTick;
    m_pScore->ComputeTempoTimes(nEnd);

    const QString ext = m_pReader->m_strPath.right(4).toLower();
    bool bFed = false;
    CMidiNote ev;
    for (auto& t : m_pReader->m_tracks) {
        if (!t->m_stream.m_bExists)
            continue;
        const int role = t->m_nRoleFlags;
        CTrackStream& s = t->m_stream;
        s.Rewind();
        const bool bNotes = (role & 0xF0) == 0x80 || (role & 0xF0) == 0x90;
        const bool bLyric = (role & 0xF00) == 0x800 || (role & 0xF00) == 0x900 || (role & 0xF00) == 0xA00;
        if (bNotes) {
            const int n = (role & 0xF0) == 0x90 ? 1 : 0;
            m_pScore->ClearNoteTrack(n);
            m_pScore->SelectNoteTrack(n);
            // A note-on with velocity 0 is a note-off in MIDI, so it adds no note.
            while (s.PeekTick() >= 0 && s.PeekTick() <= nEnd && s.ReadEvent(ev))
                if ((ev.m_byStatus & 0xF0) == 0x90 && ev.m_byData2 > 0)
                    m_pScore->AddNote(ev.m_nTick, ev.m_byStatus, ev.m_byData1, ev.m_byData2, ev.m_wDuration);
            bFed = true;
        } else if (bLyric) {
            // Role 0xA00 gives lyric track 2: 0xA00 - 0x800 = 0x200, and shifted right by 8 that
            // is 2.
            const int n = ((role & 0xF00) - 0x800) >> 8;
            m_pScore->ClearLyricTrack(n);
            m_pScore->SelectLyricTrack(n);
            while (s.PeekTick() >= 0 && s.PeekTick() <= nEnd && s.ReadEvent(ev)) {
                if (ev.m_byStatus < 1 || ev.m_byStatus > 3)
                    continue;
                const CAudioPositionInfo info = clock->GetPositionInfo(ev.m_nTick, true);
                m_pScore->AddSyllable(info.nMeasure - 1, info.nTickInMeasure, ev.m_byStatus,
                                      QByteArray(ev.m_szText, ev.m_nTextLength));
            }
            if (ext == QLatin1String(".wrk"))
                m_pScore->SplitLyricLinesWrk();
            else if (ext == QLatin1String(".kar"))
                m_pScore->SplitLyricLinesKar();
            else
                m_pScore->SplitLyricLinesMid();
            bFed = true;
        } else if (role & TRACK_CHORD) {
            // Chord ticks are rescaled to 48 per quarter note: tick 240 at 120 PPQ becomes 96.
            while (s.PeekTick() >= 0 && s.PeekTick() <= nEnd && s.ReadEvent(ev)) {
                if (ev.m_byStatus == 7 || (ev.m_byStatus >= 1 && ev.m_byStatus <= 3))
                    m_pScore->AddLyricText(ev.m_nTick * 48 / clock->PPQ(), 7,
                                           QByteArray(ev.m_szText, ev.m_nTextLength));
            }
        } else if (role & TRACK_EXPRESSION) {
            while (s.PeekTick() >= 0 && s.PeekTick() <= nEnd && s.ReadEvent(ev)) {
                const QByteArray text(ev.m_szText, ev.m_nTextLength);
                if (ev.m_byStatus == 5) {
                    m_pScore->AddExpressionText(ev.m_nTick * 48 / clock->PPQ(), 5, text);
                } else if (ev.m_byStatus >= 1 && ev.m_byStatus <= 3) {
                    const CAudioPositionInfo info = clock->GetPositionInfo(ev.m_nTick, true);
                    m_pScore->AddExpressionSyllable(info.nMeasure - 1, info.nTickInMeasure, text);
                }
            }
        }
        s.Rewind();
    }
    // Chord or expression tracks alone do not set bFed, so they do not lead to a Build.
    if (bFed)
        m_pScore->Build(this, m_nKind);
    Channel()->UnmuteAll();
    Channel()->RestoreInitialStates();
}

// Turns a reduction into a level: 30 gives 70, 0 gives 100, and results are clamped to 0 to 100.
// The array must hold LEVEL_COUNT entries. A paused song gets the new levels on resuming, when the
// seek resends the volumes.
void CAudioSong::SetPartLevels(const int nLevels[6])
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (int i = 0; i < LEVEL_COUNT; ++i)
        Channel()->m_nLevel[i] = std::clamp(100 - nLevels[i], 0, 100);
    if (PlayState() == MIDI_PLAYING)
        SendTrackVolumes();
}

int CAudioSong::GetDuration() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Milliseconds over 10, so the result is in hundredths of a second: 125000 ms gives 12500.
    return static_cast<int>(Clock()->TickToMs(m_pReader->m_nEndTick) / 10);
}

void CAudioSong::SetKeyShift(float fSemitones)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Channel()->m_fKeyShift = fSemitones;
    // Held notes began at the old shift, so they are released rather than left sounding at that
    // pitch.
    Channel()->ReleaseHeldNotes();
}

void CAudioSong::SetMelodyMute(bool bMute)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Channel()->m_fMelodyMute = bMute ? 1.0f : 0.0f;
}

void CAudioSong::SetTempoOffset(float fBpm)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Clock()->m_fTempoOffset = fBpm;
}

// Starts from the beginning, and just from the stopped state: a paused song, or one at its end, is
// left as it is and needs Stop first.
int CAudioSong::Play()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CAudioClock* clock = Clock();
    if (clock->m_position.m_nPlayState != MIDI_STOPPED)
        return 1;
    RewindStreams();
    clock->Reset();
    // Differs from any real tick, so the first timer call sees a new tick and sends the events at
    // the start.
    m_nLastTick = -1;
    Channel()->RestoreInitialStates();
    ApplySysEx();
    for (auto& t : m_pReader->m_tracks)
        SetupTrack(*t);
    clock->m_position.m_nEndTick = m_pReader->m_nEndTick;
    clock->m_position.m_nPlayState = MIDI_PLAYING;
    m_bPlaying = 1;
    return 1;
}

int CAudioSong::Stop()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int state = PlayState();
    if (state == MIDI_PLAYING || state == MIDI_PAUSED || state == MIDI_ATEND) {
        m_bPlaying = 0;
        Clock()->m_position.m_nPlayState = MIDI_STOPPED;
        Channel()->AllNotesOff();
    }
    return 1;
}

// The binary search relies on Prepare adding snapshots in rising measure order. Null when the
// number has no snapshot.
const CAudioMeasure* CAudioSong::SnapshotOfMeasure(int nMeasure) const
{
    const auto& ms = m_pReader->m_measures;
    auto it = std::lower_bound(ms.begin(), ms.end(), nMeasure,
                               [](const std::unique_ptr<CAudioMeasure>& m, int n) { return m->m_nMeasure < n; });
    if (it != ms.end() && (*it)->m_nMeasure == nMeasure)
        return it->get();
    return nullptr;
}

// Records the target and leaves the move to ProcessEvents; the caller holds the lock.
int CAudioSong::RequestSeek(int nMeasure, int nOffset, bool bDeferToBeat)
{
    CAudioClock* clock = Clock();
    const CAudioMeasure* snap = SnapshotOfMeasure(nMeasure);
    if (!snap) {
        if (m_pReader->m_measures.empty())
            return 0;
        snap = m_pReader->m_measures.back().get();  // past the last snapshot: the last one
        nOffset = 0;
    }
    m_nTargetMeasure = snap->m_nMeasure;
    m_nRelativeOffset = nOffset;
    m_nAbsoluteTick = -1;
    m_nSeekSteps = 0;
    // A backward seek shows the target's time at once; a forward one keeps showing the clock until
    // it lands.
    m_nDisplayTick = snap->m_nStartTick < clock->m_nCurrentTick ? snap->m_nStartTick + nOffset : -1;
    m_bDeferred = 1;
    if (PlayState() == MIDI_PLAYING && bDeferToBeat) {
        const CAudioPosition& p = clock->m_position;
        // The start of the next beat: at tick 500, 20 ticks into a 120-tick beat, this is 500 +
        // 120 - 20 = 600.
        m_nDeferredTick = clock->m_nCurrentTick + p.m_nTicksPerBeat - p.m_nTickInBeat;
    } else {
        m_nDeferredTick = -1;
    }
    m_nSeekState = 1;
    return 1;
}

// Picks the first measure starting at or after the given second, else the last one: with starts at
// 0, 2000 and 4000 ms, second 3 goes to 4000. Refused while another seek is pending.
int CAudioSong::SeekToSecond(int nSecond)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_nSeekState != 0 || m_pReader->m_measures.empty())
        return 0;
    const std::int64_t ms = static_cast<std::int64_t>(nSecond) * 1000;
    const CAudioMeasure* target = m_pReader->m_measures.back().get();
    for (const auto& m : m_pReader->m_measures) {
        if (m->m_nStartMs >= ms) {
            target = m.get();
            break;
        }
    }
    // ProcessEvents reads a zero target as none, so measure 0 cannot be sought.
    if (target->m_nMeasure == 0)
        return 0;
    return RequestSeek(target->m_nMeasure, 0, true);
}

// A pause stores the number of the following measure, and a resume seeks to the start of the
// stored measure instead of the paused tick.
int CAudioSong::PauseResume()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_nSeekState != 0)
        return 0;
    CAudioClock* clock = Clock();
    const int state = PlayState();
    if (state == MIDI_PLAYING) {
        clock->m_position.m_nPlayState = MIDI_PAUSED;
        Channel()->AllNotesOff();
        const int cur = clock->m_nCurrentTick;
        const CAudioPositionInfo info = clock->GetPositionInfo(cur);
        int next = info.nMeasureStartTick + info.nTicksPerMeasure;
        // Too close to the bar line, the measure after is taken: at tick 470 with a line at 480
        // and 120 PPQ, 10 is below 15, so next becomes 960.
        if (next - cur < clock->PPQ() / 8)
            next += clock->GetPositionInfo(next).nTicksPerMeasure;
        m_nRelativeOffset = next - cur - 1;
        m_nTargetMeasure = clock->GetPositionInfo(next).nMeasure;
        return 1;
    }
    if (state == MIDI_PAUSED) {
        const int measure = m_nTargetMeasure;
        clock->m_position.m_nPlayState = MIDI_PLAYING;
        return RequestSeek(measure, 0, false);
    }
    return 0;
}

// Moves to the next bar line or beat, passing over one nearer than PPQ / 8 ticks. At 120 PPQ tick
// 590 is 10 before the beat at 600, so the step goes to 720.
int CAudioSong::StepForward(int bByMeasure)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_nSeekState != 0)
        return 0;
    CAudioClock* clock = Clock();
    const int cur = clock->m_nCurrentTick;
    const CAudioPositionInfo info = clock->GetPositionInfo(cur);
    const int guardTicks = clock->PPQ() / 8;
    if (bByMeasure) {
        int next = info.nMeasureStartTick + info.nTicksPerMeasure;
        if (next - cur < guardTicks)
            next += clock->GetPositionInfo(next).nTicksPerMeasure;
        return RequestSeek(clock->GetPositionInfo(next).nMeasure, 0, false);
    }
    int next = cur - info.nTickInBeat + info.nTicksPerBeat;
    if (next - cur < guardTicks)
        next += info.nTicksPerBeat;
    const CAudioPositionInfo at = clock->GetPositionInfo(next);
    return RequestSeek(at.nMeasure, next - at.nMeasureStartTick, false);
}

// Goes to the start of the current measure or beat, or to the one before when less than two thirds
// of a quarter note past it. At 120 PPQ that is 80 ticks: tick 500 is 20 past the beat at 480, so
// it steps to 360.
int CAudioSong::StepBack(int bByMeasure)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_nSeekState != 0)
        return 0;
    CAudioClock* clock = Clock();
    const int cur = clock->m_nCurrentTick;
    const CAudioPositionInfo info = clock->GetPositionInfo(cur);
    const int nearTicks = clock->PPQ() * 2 / 3;
    if (bByMeasure) {
        int measure = info.nMeasure;
        if (info.nTickInMeasure < nearTicks && measure > 1)
            --measure;
        return RequestSeek(measure, 0, false);
    }
    int target = cur - info.nTickInBeat;
    // The length comes from the beat before the target, which may lie in another meter.
    if (info.nTickInBeat < nearTicks && target > 0)
        target = std::max(0, target - clock->GetPositionInfo(target - 1).nTicksPerBeat);
    const CAudioPositionInfo at = clock->GetPositionInfo(target);
    return RequestSeek(at.nMeasure, target - at.nMeasureStartTick, false);
}

// Carries a seek through its states: 1 waits for the beat, then restores the snapshot; 2 lands on
// the target tick. A song that is not playing does both in one call; a playing one returns after
// the restore and twice more, then lands on the following call.
int CAudioSong::ProcessEvents(int nTick)
{
    if (m_nSeekState == 0)
        return 0;
    CAudioClock* clock = Clock();
    CAudioChannel* channel = Channel();
    const bool bPlaying = PlayState() == MIDI_PLAYING;
    if (m_nSeekState == 1) {
        // Starts 3 ticks ahead of the beat, at 597 for a beat at 600; without a deferred tick it
        // starts at once.
        if (m_bDeferred && m_nDeferredTick >= 0 && nTick < m_nDeferredTick - 3)
            return 0;
        channel->AllNotesOff();
        m_nSeekState = 2;
        m_nSeekSteps = 0;
        if (const CAudioMeasure* snap = SnapshotOfMeasure(m_nTargetMeasure)) {
            auto& tracks = m_pReader->m_tracks;
            for (size_t i = 0; i < tracks.size() && i < snap->m_nTrackPos.size(); ++i) {
                tracks[i]->m_stream.m_nPos = snap->m_nTrackPos[i];
                tracks[i]->m_event.ClearEvent();
            }
            m_nAbsoluteTick = snap->m_nStartTick - 1;
            CMidiChannel target[32];
            for (int i = 0; i < 32; ++i) {
                target[i] = snap->m_channels[i];
                target[i].m_nFlags = channel->m_current[i].m_nFlags;  // roles and quiet bits stay the song's
            }
            channel->ChaseAll(channel->m_current, target);
            SendTrackVolumes();
        }
        if (bPlaying)
            return 1;
    }
    if (bPlaying && ++m_nSeekSteps <= 2)
        return 1;
    // The base is one tick before the measure. For a start at 480, offset 0 lands on 479 and
    // leaves tick 480 to normal playing, while offset 120 lands on 599 and chases the events from
    // 480 on. A start at 0 would give -1 and is raised to 0.
    int t = m_nAbsoluteTick >= -1 && m_nTargetMeasure ? m_nAbsoluteTick : clock->m_nCurrentTick;
    t += m_nRelativeOffset;
    if (t < 0)
        t = 0;
    clock->m_nCurrentTick = t;
    clock->UpdatePosition();
    for (auto& tr : m_pReader->m_tracks)
        if (tr->m_info.IsPlayable())
            PlayTrack(*tr, t, true, t);
    channel->ReleaseDueNotes(t);
    m_nSeekState = 0;
    m_nTargetMeasure = 0;
    m_nRelativeOffset = 0;
    m_nAbsoluteTick = -1;
    m_bDeferred = 0;
    m_nDeferredTick = -1;
    m_nDisplayTick = -1;
    m_nLastTick = t;
    return 1;
}

// During a backward seek the target tick stands in for the clock's. The time is recomputed just
// when the shown tick changes.
int CAudioSong::UpdateTime(int nTick)
{
    CAudioPosition& p = Clock()->m_position;
    const int shown = m_nDisplayTick >= 0 ? m_nDisplayTick : nTick;
    if (shown != p.m_nLastTick) {
        p.m_nLastTick = shown;
        p.m_nCurrentMs = static_cast<int>(Clock()->TickToMs(shown));
    }
    return 1;
}

// Handles a pending seek first, then the events of the current tick, then the clock's advance, so
// a tick is played before the clock leaves it.
int CAudioSong::OnTimer()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CAudioClock* clock = Clock();
    if (clock->m_nCurrentTick != m_nLastTick || m_nSeekState != 0) {
        ProcessEvents(clock->m_nCurrentTick);
        // While a seek is pending the last tick follows the clock, so the block below sends
        // nothing.
        if (m_nSeekState != 0)
            m_nLastTick = clock->m_nCurrentTick;
    }
    const int tick = clock->m_nCurrentTick;
    if (PlayState() == MIDI_PLAYING && tick != m_nLastTick) {
        clock->UpdatePosition();
        if (m_nSeekState == 0) {
            // Due notes are released before new events, so a key repeated at this tick is not cut
            // off by the end of its earlier note. If the clock moved several ticks, PlayTrack
            // sends those between as well.
            Channel()->ReleaseDueNotes(tick);
            for (auto& t : m_pReader->m_tracks)
                if (t->m_info.IsPlayable())
                    PlayTrack(*t, tick);
        }
        m_nLastTick = tick;
    }
    if (PlayState() == MIDI_PLAYING) {
        // The events of the end tick itself are sent before the song counts as ended.
        if (m_nSeekState == 0 && m_nLastTick >= m_pReader->m_nEndTick)
            clock->m_position.m_nPlayState = MIDI_ATEND;
        else
            clock->Advance();
    }
    UpdateTime(clock->m_nCurrentTick);
    return 1;
}
