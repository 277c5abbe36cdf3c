// The playback road of the main frame: the media-source queue, opening a song with the right
// engines, play, pause, stop, seek, next and previous.
#include <QElapsedTimer>
#include <QFileInfo>

#include <chrono>
#include <cmath>

#include "engines/audio/DecodeFile.h"
#include "engines/audio/DiscFile.h"
#include "engines/audio/DsDecodeFile.h"
#include "engines/audio/SoundManager.h"
#include "engines/midi/AudioManager.h"
#include "engines/midi/AudioSong.h"
#include "engines/video/VideoStream.h"
#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "library/contest/ContestView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "mainframe/playback/SongFiles.h"
#include "mainframe/remote/FrameRemote.h"
#include "remote/cloud/CloudWorker.h"
#include "score/ScoreCtrl.h"
#include "screen/cdg/TctDecode.h"
#include "shell/DvdRedirector.h"
#include "settings/panel/PanelView.h"
#include "shell/Log.h"
#include "shell/SongFileTags.h"

namespace {

// Reads the steady clock, so a change of the system time during an open cannot distort the logged
// duration. The result is cut to whole milliseconds: 1.9 ms gives 1.
int ElapsedMs(const std::chrono::steady_clock::time_point& t0)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
}

// Compares without regard to case, so "SONG.CDG" matches ".cdg". An empty path ends with none of
// the extensions passed in this file, so callers may test a name that was never filled in.
bool EndsWithAny(const QString& s, std::initializer_list<const char*> exts)
{
    for (const char* e : exts)
        if (s.endsWith(QLatin1String(e), Qt::CaseInsensitive))
            return true;
    return false;
}

}  // namespace

// ---- the media-source queue ---------------------------------------------------------------------------

int CMainFrame::GetMediaSourceCount() const
{
    return m_mediaQueue.Count();
}

CMediaSource* CMainFrame::GetHead() const
{
    return m_mediaQueue.Head();
}

// Takes over the source: OpenSoundFile releases its unique_ptr into this call, and PopMediaSource
// or the deferred free in PlaySoundFile disposes of it later. The pointer must therefore come from
// new and must not be kept as an owner by the caller.
void CMainFrame::AppendMediaSource(CMediaSource* pSource)
{
    m_mediaQueue.Append(pSource);
    // The sound timer rests while nothing is open.
    m_vedoradavaTimer.Wake();
}

// Removes and deletes the head and returns how many sources remain. The result 0 has two meanings:
// the queue was already empty, or its last source has just gone.
int CMainFrame::PopMediaSource()
{
    int nLeft = 0;
    CMediaSource* pSource = m_mediaQueue.TakeHead(&nLeft);
    if (!pSource)
        return 0;
    // Counterpart of AddSong in OpenSoundFile. The sequencer has to let go of the song before the
    // source that carries it is deleted.
    if (m_pAudioManager && pSource->m_pMidiSong)
        m_pAudioManager->RemoveSong(pSource->m_pMidiSong);
    delete pSource;
    return nLeft;
}

// ---- song files ------------------------------------------------------------------------------------------

HRESULT CMainFrame::ResolveSongFiles(const QString& strPath, QString& strAudio, QString& strPicture)
{
    // Graphics that come as bytes rather than as a file travel through this array. The .scdg
    // branch gives its picture in no other way and leaves strPicture as the caller passed it; the
    // file-set branch may fill either one.
    QByteArray graphics;
    const HRESULT hr =
        strPath.endsWith(QLatin1String(".scdg"), Qt::CaseInsensitive)
            ? ResolveSongDiscSong(strPath, strAudio, graphics)
            : ResolveSongFileSet(strPath, strAudio, strPicture, &graphics, [this](const QString& strFile) {
                  // Runs when the resolver asks for a decoded copy of a cloud song. Without a
                  // remote part or a worker it answers with an empty name instead of failing here.
                  CCloudWorker* pWorker = m_pRemote ? m_pRemote->CloudWorker() : nullptr;
                  return pWorker ? cloud::DecodedFile(pWorker->DecodeCloudSong(itemlist::LocalPath(strFile)))
                                 : QString();
              });
    if (!graphics.isEmpty())
        SetPendingGraphics(reinterpret_cast<const BYTE*>(graphics.constData()), static_cast<DWORD>(graphics.size()));
    // From here on strAudio may name a stripped copy instead of the song itself. The copies are
    // noted in m_arrStrippedMp3, and PlaySoundFile sets a timer for them once a song is running.
    if (strAudio.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
        strAudio = StripId3Tags(strAudio, m_arrStrippedMp3);
    return hr;
}

// Copies the bytes into an array of its own, so the caller's buffer may go away after the call. A
// null pointer or a length of zero stores an empty array. The return value is the length passed
// in, whatever was stored.
DWORD CMainFrame::SetPendingGraphics(const BYTE* pBytes, DWORD nLength)
{
    m_song.SetPendingGraphics(nLength && pBytes
                                  ? QByteArray(reinterpret_cast<const char*>(pBytes), static_cast<qsizetype>(nLength))
                                  : QByteArray());
    return nLength;
}

// ---- opening ---------------------------------------------------------------------------------------------

void CMainFrame::ResetForOpen(CMediaSource* pSource)
{
    // The call has a fixed place in OpenSoundFile: after the players are attached, because the
    // MIDI flag is read from m_pMidiSong, and before title, item and duration are filled in,
    // because those are wiped here.
    const bool bMidi = pSource->m_pMidiSong != nullptr;
    m_song.SetLastOpenWasMidi(bMidi);
    pSource->m_nPosition = 0;
    // No real second or percentage equals -1, so even second 0 and 0 percent differ from what was
    // noted last.
    pSource->m_nLastSecond = -1;
    pSource->m_nLastLoadPercent = -1;
    pSource->m_dwLastService = Now();
    pSource->m_dwPausePosition = 0;
    pSource->m_strTitle.clear();
    pSource->m_Item = _ITEMINFO{};
    pSource->m_nDuration = 0;
    pSource->m_fFadeLevel = 1.0f;
    // What the first tick applies to the new song.
    m_panel.PrimeNewSong();
}

void CMainFrame::SetTempoSteps(int nSteps)
{
    m_panel.SetTempoSteps(nSteps);
}

// Lays a list item's own settings over the panel's values and returns what ApplyPlayWindow makes
// of the silence, on and off times. OpenSoundFile calls it for items that came from a list;
// fanfares, interludes and songs without a pending item keep the panel as it is.
int CMainFrame::ApplySongSettings(int nKind, int nDurationSeconds, const _ITEMINFO& item)
{
    using itemlist::GetSetting;
    // Kind 2 has a volume level of its own (index 1), and other kinds share index 0. The reference
    // reaches into the panel, so a value written through it changes the panel itself and then
    // needs MarkVolumePending to be taken up.
    int& nPanelVolume = m_panel.VolumeLevel(nKind == 2 ? 1 : 0);
    if (m_song.ApplyOwnValue(CFrameSongState::kOwnVolume, GetSetting(item, SET_VOLUME), 0, 100, nPanelVolume))
        m_panel.MarkVolumePending();
    // Key, and tempo below, are taken from the item while the panel still stands at 0. A shift
    // that is already set wins: with the panel at +2, an item that asks for -1 leaves it at +2.
    const int nKey = GetSetting(item, SET_PITCH);
    if (m_panel.GetPitchSteps() == 0 && nKey != 0)
        SetPitchSteps(nKey);
    const int nTempo = GetSetting(item, SET_TEMPO);
    if (m_panel.GetTempoSteps() == 0 && nTempo != 0)
        SetTempoSteps(nTempo);
    if (m_song.ApplyOwnValue(CFrameSongState::kOwnVocal, GetSetting(item, SET_VOCAL), 0, 2, m_panel.VocalLevel()))
        m_panel.SetVocalMode(m_panel.GetVocalPos(), 2);
    // Unlike the volume, the sync steps go through a local copy, so SetSyncSteps has to put the
    // result back. It runs even if the item brought no value, and then writes the old one again.
    int nSyncSteps = m_panel.GetSyncSteps();
    m_song.ApplyOwnValue(CFrameSongState::kOwnSync, GetSetting(item, SET_SYNC), -75, 75, nSyncSteps);
    m_panel.SetSyncSteps(nSyncSteps);
    int nIntro = GetSetting(item, SET_SILENCE);
    // The panel's silence, when switched on, stands for every song's own.
    if (const IPanelView* pPanel = PanelView(); pPanel && pPanel->IsSilenceEnabled())
        nIntro = pPanel->GetSilenceValue();
    return m_song.ApplyPlayWindow(nIntro, GetSetting(item, SET_ON_TIME), GetSetting(item, SET_OFF_TIME),
                                  nDurationSeconds);
}

// Opens a request and queues it without starting it; PlaySoundFile does that. The new source is
// held by a unique_ptr and joins the queue at the very end, so a failed return leaves the queue,
// and the song playing from it, as they were. Any new step that can fail belongs before
// AppendMediaSource.
HRESULT CMainFrame::OpenSoundFile(int nKind, const QString& strRequest, int nSpecial)
{
    const auto t0 = std::chrono::steady_clock::now();
    PrintMessage("********** OpenSoundFile(%d) %s **********\n", nKind, qUtf8Printable(strRequest));
    // A request reads "path|number", for example "D:/songs/a.mp3|4711". Without the bar, value(1)
    // gives an empty string, and the number is later taken from the list item or replaced by the
    // path.
    const QStringList fields = strRequest.split(u'|');
    const QString strPath = fields.value(0);
    const QString strNumber = fields.value(1);
    if (nKind == 0)
        m_song.SetRequesterId("localhost");

    QString strAudio, strPicture;
    const HRESULT hrResolve = ResolveSongFiles(strPath, strAudio, strPicture);
    std::unique_ptr<CMediaSource> pSource;
    int nDuration = 0;
    bool bDiscSong = false;

    // S_OK stands for sampled sound. Any other result, failures included, goes to the second
    // branch, where the names decide: both empty is an error, a picture alone is for the outside
    // player, and a sound name is loaded as a MIDI song.
    if (hrResolve == S_OK) {
        QString strCover;
        // The cover is read from the requested file, not from strAudio, because ResolveSongFiles
        // has already sent an .mp3 through the tag stripping.
        if (strAudio.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive) && strPicture.isEmpty())
            strCover = ReadId3CoverArt(itemlist::LocalPath(strPath));
        // An audio-CD track reads through the drive; a raw disc image without sound of its own
        // carries the sound in its sectors.
        const bool bTrack = strAudio.endsWith(QLatin1String(".cda"), Qt::CaseInsensitive);
        // The same .cdg extension has two roles. With a sound file beside it, it is plain graphics
        // and goes to LoadFile further down; without one it is treated as a disc image that has to
        // exist as a file.
        const bool bImage = strAudio.isEmpty() && EndsWithAny(strPicture, {".bin", ".cdg"}) &&
                            QFileInfo(itemlist::LocalPath(strPicture)).isFile();
        bDiscSong = bTrack || bImage;
        if (strAudio.isEmpty() && !bImage) {
            ReportSongErrorWith(QStringLiteral("No sound file for the song %1").arg(strPath),
                                "OpenSoundFile : no sound for %s\n", qUtf8Printable(strPath));
            return E_FAIL;
        }
        // The callback holds the frame and neither the file nor the source. That matters because
        // pFile may be replaced by the second decoder and is later moved into the streaming sound.
        auto fnDecodeEvent = [this] { m_mediaQueue.SetDecodeEvent(CFrameEvents::kDecode); };
        std::unique_ptr<CSoundFile> pFile;
        if (bDiscSong) {
            // Starts as a failure, and a null result with a success code is turned into E_FAIL as
            // well, so callers that test FAILED(hr) never take a missing file for an opened one.
            HRESULT hr = E_FAIL;
            pFile = OpenDiscSound(bTrack ? strAudio : strPicture, bTrack, hr);
            if (!pFile)
                return FAILED(hr) ? hr : E_FAIL;
        } else {
            const QString strLocal = itemlist::LocalPath(strAudio);
            if (!QFileInfo(strLocal).isFile()) {
                ReportSongErrorWith(QStringLiteral("File not found: %1").arg(strAudio),
                                    "OpenSoundFile : file not found %s\n", qUtf8Printable(strAudio));
                return E_FAIL;
            }
            // Two decoders are tried in turn, each on a fresh object, so nothing of the first
            // attempt carries over. The song is reported as unopenable after both have refused it,
            // with the second one's error code.
            pFile = std::make_unique<CDsDecodeFile>();
            HRESULT hr = pFile->Open(strLocal, nullptr, fnDecodeEvent);
            if (FAILED(hr)) {
                PrintMessage("OpenSoundFile : first decoder failed (%x), trying the second\n",
                             static_cast<unsigned>(hr));
                pFile = std::make_unique<CDecodeFile>();
                hr = pFile->Open(strLocal, nullptr, fnDecodeEvent);
                if (FAILED(hr)) {
                    ReportSongErrorWith(QStringLiteral("Cannot open the song %1").arg(strAudio),
                                        "OpenSoundFile : cannot open %s (%x)\n", qUtf8Printable(strAudio),
                                        static_cast<unsigned>(hr));
                    return hr;
                }
            }
        }
        // A zero byte rate must not pass: the duration below, PlaySoundFile and SeekSoundFile all
        // divide by it without a test of their own.
        if (pFile->GetSize() == 0 || !pFile->GetFormat() || pFile->GetFormat()->nAvgBytesPerSec == 0) {
            ReportSongErrorWith(QStringLiteral("Cannot open the song %1: it holds no sound").arg(strAudio),
                                "OpenSoundFile : %s holds no sound\n",
                                qUtf8Printable(bDiscSong && !bTrack ? strPicture : strAudio));
            return E_FAIL;
        }
        // Fanfares and interludes play as they are: no key, tempo, equaliser or gain.
        if (nKind != 0)
            pFile->SetDspEnabled(false);
        // Copied by value, because pFile is moved into SetupStreaming below and can no longer be
        // asked when the duration is worked out. The size is read ahead of the move for the same
        // reason.
        const WAVEFORMATEX wfx = *pFile->GetFormat();
        const DWORD dwNotify = StreamingNotifySize(wfx);
        if (!m_pSoundManager) {
            PrintMessage("OpenSoundFile : no sound device\n");
            return CO_E_NOTINITIALIZED;
        }
        pSource = std::make_unique<CMediaSource>();
        pSource->m_strAudioFile = strAudio;
        pSource->m_strPictureFile = strPicture;
        pSource->m_strCoverFile = strCover;
        // For kind 2 a picture counts only if it is an .avi or .mp4 video. Clearing the member is
        // enough, since the choice of picture below reads the member and not the local strPicture.
        if (nKind == 2 && !EndsWithAny(strPicture, {".avi", ".mp4"}))
            pSource->m_strPictureFile.clear();
        const DWORD dwSize = pFile->GetSize();
        std::unique_ptr<CStreamingSound> pSound;
        const HRESULT hr = m_pSoundManager->SetupStreaming(&pSound, std::move(pFile), nullptr, dwNotify);
        if (FAILED(hr) || !pSound) {
            PrintMessage("OpenSoundFile : SetupStreaming %x\n", static_cast<unsigned>(hr));
            return FAILED(hr) ? hr : E_FAIL;
        }
        // The tap ring is sized from the notification step, so it grows with the format: a step of
        // 8,820 gives a ring of 141,120.
        pSound->GetSource()->SetTapRing(std::make_unique<CPcmRing>(16 * dwNotify));
        // From here the media source holds the sound as a raw pointer, and the local pSound is
        // empty.
        pSource->m_pSound = pSound.release();

        const QString& P = pSource->m_strPictureFile;
        // This test has to come first. For a disc image the picture name is the .bin or .cdg image
        // itself, and the branches below would try to read it as an ordinary graphics file.
        if (bDiscSong) {
            // The graphics come with the sound: the source posts the subcode of each batch it reads.
            pSource->m_bDiscSong = true;
            auto pDecoder = std::make_unique<CTctDecode>();
            // Turns the sound's size into a count of whole sectors; a remainder shorter than
            // kAudioBytes is dropped.
            if (pDecoder->BeginStreaming(dwSize / CDiscFile::kAudioBytes)) {
                pSource->m_pCdgDecoder = pDecoder.release();
                SendToTapboard(1007, QStringLiteral("Open;"), 1);
            } else {
                PrintMessage("OpenSoundFile : no graphics decoder for the disc song, the sound plays alone\n");
            }
        } else if (IsVideoPicture(P)) {
            // A video song without its picture is not the song: the list goes on with the next one.
            if (FAILED(OpenVideoPicture(pSource.get())))
                return E_FAIL;
            SendToTapboard(1007, QStringLiteral("Open;") + P, 1);
        } else if (!P.isEmpty() && EndsWithAny(P, {".mid", ".wrk", ".lrc"})) {
            OpenLyricsPicture(pSource.get(), P);
        } else if (!P.isEmpty()) {
            // Graphics that do not read cost the song its picture and nothing more, while a video
            // that does not open ends the whole open above.
            auto pDecoder = std::make_unique<CTctDecode>();
            if (pDecoder->LoadFile(itemlist::LocalPath(P))) {
                pSource->m_pCdgDecoder = pDecoder.release();
                SendToTapboard(1007, QStringLiteral("Open;") + P, 1);
            } else {
                PrintMessage("OpenSoundFile : cannot read the graphics %s, the sound plays alone\n", qUtf8Printable(P));
            }
        } else if (m_song.HasPendingGraphics()) {
            auto pDecoder = std::make_unique<CTctDecode>();
            const QByteArray& graphics = m_song.GetPendingGraphics();
            if (pDecoder->LoadMemory(reinterpret_cast<const uint8_t*>(graphics.constData()),
                                     static_cast<size_t>(graphics.size()))) {
                pSource->m_pCdgDecoder = pDecoder.release();
                SendToTapboard(1007, QStringLiteral("Open;"), 1);
            } else {
                PrintMessage("OpenSoundFile : the archive's graphics do not read\n");
            }
            // Cleared whether or not the bytes could be read, so they cannot turn up under a later
            // song. It has to follow LoadMemory, because graphics may refer to the very array that
            // is emptied here.
            m_song.ClearPendingGraphics();
        } else if (nKind == 0) {
            // Reached by a song of kind 0 that has neither a picture file nor pending graphics.
            // StopSoundFile takes the mark back.
            m_song.SetSongIsMusic(true);
        }
        // Durations are kept in hundredths of a second. 52,920,000 bytes at 176,400 bytes per
        // second give 30,000, which is 300 seconds; the product on the way is 5,292,000,000, too
        // large for 32 bits, hence the LONGLONG.
        nDuration = static_cast<int>(static_cast<LONGLONG>(dwSize) * 100 / wfx.nAvgBytesPerSec);
    } else {
        if (strAudio.isEmpty() && strPicture.isEmpty()) {
            ReportSongErrorWith(QStringLiteral("File not found: %1").arg(strPath),
                                "OpenSoundFile : nothing to open in %s\n", qUtf8Printable(strPath));
            return E_FAIL;
        }
        if (strAudio.isEmpty()) {
            // A DVD-Video or Video CD title.
            pSource = std::make_unique<CMediaSource>();
            pSource->m_strPictureFile = strPicture;
            if (FAILED(OpenOutsidePlayer(pSource.get(), strPicture, nDuration)))
                return E_FAIL;
        } else {
            if (!m_pAudioManager) {
                PrintMessage("OpenSoundFile : no MIDI sequencer\n");
                return CO_E_NOTINITIALIZED;
            }
            CAudioSong* pSong = nullptr;
            // LoadSong reports success as 1, not as an HRESULT, so FAILED() would not work on it.
            // The pointer is tested too, since a success without a song is of no use.
            if (m_pAudioManager->LoadSong(&pSong, itemlist::LocalPath(strAudio)) != 1 || !pSong) {
                // An empty media source would only be refused by play; the caller goes on at once.
                delete pSong;
                ReportSongErrorWith(QStringLiteral("Cannot open the song %1").arg(strAudio),
                                    "OpenSoundFile : cannot load the MIDI song %s\n", qUtf8Printable(strAudio));
                return E_FAIL;
            }
            pSource = std::make_unique<CMediaSource>();
            pSource->m_strAudioFile = strAudio;
            pSource->m_pMidiSong = pSong;
            // Registers the song with the sequencer. Whoever takes the source off the queue has to
            // undo this with RemoveSong, as PopMediaSource and PlaySoundFile do.
            m_pAudioManager->AddSong(pSong);
            nDuration = pSong->GetDuration();
            if (CMelodyScore* pModel = pSong->Score(); pModel && pModel->HasContent()) {
                // The song keeps its melody score; the picture only reads it.
                auto pScore = std::make_unique<CScoreCtrl>();
                pScore->SetModel(pModel, false);
                pScore->Initialize(true);
                pSource->m_pScore = pScore.release();
            }
        }
    }
    ResetForOpen(pSource.get());

    QString strSongNumber = strNumber, strTitle, strArtist, strSinger;
    // A special request (fanfare or interlude) gets a title and nothing else: no settings, history
    // or current song. A pending list item is dropped so that a later open does not take it for
    // its own.
    if (nSpecial) {
        if (nKind == 1)
            pSource->m_strTitle = QString::asprintf("Fanfare %d", 0);
        else
            pSource->m_strTitle =
                QStringLiteral("Interlude : %1").arg(strSongNumber.isEmpty() ? strPath : strSongNumber);
        m_song.DropPendingPlayItem();
    } else {
        // NextSoundFile and PrevSoundFile leave the list row here just before they open. Taking it
        // also removes it, so one row serves one open. The local copy can then be given the
        // measured length.
        if (const std::optional<_ITEMINFO> pending = m_song.TakePendingPlayItem()) {
            _ITEMINFO item = *pending;
            using itemlist::Text;
            strTitle = itemlist::StripOrderTag(Text(item.szTitle));
            strArtist = itemlist::StripOrderTag(Text(item.szArtist));
            strSinger = Text(item.szCustomer).trimmed();
            // The item's own index takes precedence over the number that came with the request.
            if (itemlist::Length(item.szIndex))
                strSongNumber = itemlist::ShownIndex(item);
            // The item counts in whole seconds, so the hundredths are cut off: 30,059 becomes 300.
            item.nDuration = nDuration / 100;
            ApplySongSettings(nKind, nDuration / 100, item);
            // Builds "[a,b,...,300](text)": the settings in the order of their index with a comma
            // after each, then the length in seconds, then the item's settings text in round
            // brackets.
            QString strSettings = QStringLiteral("[");
            for (int i = 0; i < SET_COUNT; ++i)
                strSettings += QString::number(itemlist::GetSetting(item, i)) + u',';
            strSettings += QString::number(item.nDuration) + QStringLiteral("](") + Text(item.szSettings) + u')';
            // The history puts the album before the file name and folder (the song number is no field of it).
            QString strHistoryLine =
                QStringList{strSinger,
                            strTitle,
                            strArtist,
                            Text(item.szFileName),
                            Text(item.szFolder),
                            Text(item.szAlbum),
                            strSettings,
                            QString::asprintf("%d-%s-%d", item.nTrack, qUtf8Printable(Text(item.szGenre)), item.nYear)}
                    .join(u'|');
            // The language is a labelled extra at the end, present only if the item has one, so
            // the eight fields before it keep their places in either case.
            if (itemlist::Length(item.szLanguage))
                strHistoryLine += QStringLiteral("|lang=") + Text(item.szLanguage);
            m_song.SetHistory(strHistoryLine, itemlist::SongNumber(item), (item.dwFlags & ITEM_EXTRA) != 0);
            // The flags carry the id of the list the item came from, starting at bit 8. Songs from
            // other lists leave the Queue and the reserve numbers alone.
            if (((item.dwFlags & ITEM_LIST_ID) >> 8) == static_cast<DWORD>(LIST_ID_QUEUE) && m_pQueueList) {
                // The row is found through the play cursor, not through the item, so the cursor
                // must stand on this song before the open; NextSoundFile and PrevSoundFile see to
                // that. pRow points into the list and is used up before DeletePlayListCursor can
                // remove the row.
                const int nCursor = m_pQueueList->GetPlayCursor();
                if (_ITEMINFO* pRow = m_pQueueList->MutableItemAt(nCursor)) {
                    pRow->dwFlags |= 0x40;
                    // The screen's reserve list shows what is still to come.
                    const QString strIndex = GetEntryKindCode() == 1 ? Text(pRow->szFileName).section(u';', 0, 0)
                                                                     : Text(pRow->szIndex);
                    const auto nNumber = DecodeQueueNumber(strIndex);
                    m_numberEntry.RemoveQueueNumber(nNumber);
                }
                // In request mode a song leaves the Queue when it is opened.
                if (m_listServices.IsRequestEnabled() && m_pQueueList->DeletePlayListCursor())
                    PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_QUEUE, 3), 0);
            }
            pSource->m_strItemText = m_song.GetHistoryLine();
            pSource->m_Item = item;
        } else {
            // Nothing was pending, so the song was not opened from a list row. What is remembered
            // is the number at the start of the song number, if there is one.
            m_song.SetUnlistedSong(LeadingNumber(strSongNumber));
        }
        if (strSongNumber.isEmpty())
            strSongNumber = strPath;
        if (strTitle.isEmpty())
            strTitle = QStringLiteral("No Title");
        if (strArtist.isEmpty())
            strArtist = QStringLiteral("No Artist");
        // The three-argument arg() replaces all places in one pass, so a song title that itself
        // contains "%1" comes through unchanged.
        pSource->m_strTitle = QStringLiteral("%1 : %2 - %3").arg(strSongNumber, strTitle, strArtist);
        // The order is number, title, artist, singer. PlaySoundFile reads the first field back for
        // the remote's number display, so the number has to stay in front.
        m_song.SetCurrentSong(QStringList{strSongNumber, strTitle, strArtist, strSinger}.join(u'|'));
        PrepareRecording(pSource.get(), strTitle, strArtist, strSinger);
        m_listServices.m_strLastPlayedSinger = strSinger;
    }

    pSource->m_nDuration = nDuration;
    // Copied before the release: after it pSource is null, and the queue owns the object.
    const QString strShownTitle = pSource->m_strTitle;
    AppendMediaSource(pSource.release());
    PrintMessage("********** open::OpenSoundFile(%d) %s **********\n", ElapsedMs(t0),
                 m_recorder.IsRecording() ? "Recording" : "");
    PostPlayState(PLAYSTATE_DURATION, nDuration);
    PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_PLAY_STATE, PLAYSTATE_TITLE), 0,
                platform::MakePayload<QString>(strShownTitle));
    PostPlayStateText("Open");
    return S_OK;
}

// ---- play controls ------------------------------------------------------------------------------------

void CMainFrame::StartFadeIn(CMediaSource* pSource, DWORD msLength, float fFrom)
{
    // Only sets the fade up; the timer carries out the steps. There is one set of fade fields per
    // source, so a new fade replaces one that is still running. m_bFading is set after the other
    // fields, so the description is complete when the flag goes up.
    pSource->m_fFadeLevel = fFrom;
    pSource->m_dwFadeStart = 0;
    pSource->m_dwFadeLength = msLength;
    pSource->m_nFadeDirection = 1;
    pSource->m_dwLastFadeStep = 0;
    pSource->m_bFading = 1;
    // A slow fade is good for one use. Callers must therefore read m_nSlowFade for the length
    // before they call this; afterwards it is 0 and they would get 1500 instead of 4500 ms.
    m_nSlowFade = 0;
}

// Starts at full level, whatever level an earlier fade had reached, and uses up the slow-fade
// request just as StartFadeIn does.
void CMainFrame::StartFadeOut(CMediaSource* pSource, DWORD msLength)
{
    pSource->m_fFadeLevel = 1.0f;
    pSource->m_dwFadeStart = 0;
    pSource->m_dwFadeLength = msLength;
    pSource->m_nFadeDirection = 0;
    pSource->m_dwLastFadeStep = 0;
    pSource->m_bFading = 1;
    m_nSlowFade = 0;
}

// Serves as play, resume and restart, depending on state. With a second source waiting, the old
// head goes and the new one starts; a paused song resumes; a running song of kind 0 goes back to
// its beginning after a fade. Otherwise the head is started with whichever player it has: sampled
// sound, outside player or MIDI.
HRESULT CMainFrame::PlaySoundFile(int nKind)
{
    const auto t0 = std::chrono::steady_clock::now();
    if (GetMediaSourceCount() == 0)
        return E_FAIL;
    // OpenSoundFile puts the new song behind the one still in the queue, so the old one is taken
    // off here. One call removes one source. The state must drop to 0 as well, or the tests below
    // would resume or restart instead of starting the new head.
    if (GetMediaSourceCount() > 1) {
        CMediaSource* pOld = m_mediaQueue.TakeHead();
        if (m_pAudioManager && pOld->m_pMidiSong)
            m_pAudioManager->RemoveSong(pOld->m_pMidiSong);
        // The new head starts from a stopped state whatever the old one was doing.
        m_nPlayState = 0;
        // Handed over for a later release instead of being deleted on the spot.
        m_mediaQueue.FreeLater(pOld);
    }
    PrintMessage("********** PlaySoundFile(%d) time=%d **********\n", nKind, ElapsedMs(t0));
    CMediaSource* pHead = GetHead();
    if (!pHead || !pHead->HasPlayer())
        return E_FAIL;
    if (m_nPlayState == 2)
        return PauseSoundFile(1);
    // GetPlayKind still tells the kind of the song that is running, because the new kind is stored
    // further down. For kinds other than 0 a second play command changes nothing and still reports
    // success.
    if (m_nPlayState == 1) {
        if (m_song.GetPlayKind() == 0)
            SeekSoundFile(1, 0);
        return S_OK;
    }

    m_song.SetPlayKind(nKind);
    m_bSourceDecoding = 0;
    m_recorder.SetRecording(false);
    HRESULT hr = S_OK;
    int nDuration = 0;
    if (pHead->m_pSound) {
        CStreamingSound* pSound = pHead->m_pSound;
        CSoundFile* pFile = pSound->GetSource();
        if (m_song.GetStartSecond() != 0)
            pFile->SetStartSecond(m_song.GetStartSecond());
        // The intro mode is passed on whole here, whereas the MIDI branch below takes the same
        // value apart into a flag and an offset.
        pFile->SeekToSecond(static_cast<DWORD>(m_song.GetIntroMode()));
        pFile->Processor().SetPitch(static_cast<float>(m_panel.GetPitchSteps()));
        pFile->Processor().SetTempo(m_panel.GetTempo());
        platform::AudioBuffer* pBuffer = pSound->GetBuffer(0);
        // The steps stop at the first failure and leave its code in hr. The buffer is filled
        // before it plays, and its volume is at the minimum, so the fade-in rises from silence
        // rather than breaking in at the old level.
        if (FAILED(hr = pSound->Reset()) || FAILED(hr = pSound->FillBufferWithSound(pBuffer)) ||
            FAILED(hr = pBuffer->SetVolume(platform::kAudioVolumeMin))) {
            PrintMessage("PlaySoundFile : buffer set-up %x\n", static_cast<unsigned>(hr));
            return hr;
        }
        StartFadeIn(pHead, m_nSlowFade ? 4500 : 1500, 0.0f);
        pHead->m_bEndReported = false;
        // The buffer loops because it is a ring that is refilled while it plays, so reaching its
        // end does not mean that the song has ended.
        if (FAILED(hr = pSound->Play(0, DSBPLAY_LOOPING))) {
            PrintMessage("PlaySoundFile : Play %x\n", static_cast<unsigned>(hr));
            return hr;
        }
        if (pHead->m_pCdgDecoder) {
            pHead->m_pCdgDecoder->Rewind();
            m_song.SetScreenKind(1);
        }
        if (pHead->HasScorePage()) {
            if (m_song.GetStartSecond() > 0)
                pHead->m_pScore->SeekToTime(m_song.GetStartSecond());
            m_song.SetScreenKind(1);
            pHead->m_pScore->Start();
        }
        // A song whose microphone does not open plays without its recording.
        if (pHead->m_pRecorder && FAILED(StartRecording(pHead)))
            PrintMessage("PlaySoundFile : the performance is not recorded\n");
        // Video comes after graphics and score on purpose: each sets the screen kind, the last one
        // stands, and so a song with a video shows kind 2.
        if (pHead->m_pVideo) {
            pHead->m_pVideo->Seek(std::max(0, m_song.GetStartSecond()));
            pHead->m_pVideo->Run();
            m_song.SetScreenKind(2);
        }
        const WAVEFORMATEX* pwfx = pFile->GetFormat();
        // The same sum as in OpenSoundFile, taken again from the file's present size, and it
        // replaces the value stored at the open.
        nDuration = static_cast<int>(static_cast<LONGLONG>(pFile->GetSize()) * 100 / pwfx->nAvgBytesPerSec);
        if (pFile->IsDecoding()) {
            m_bSourceDecoding = 1;
            pFile->PollCompletion();
        }
    } else if (pHead->m_pOutside) {
        pHead->m_bEndReported = false;
        if (FAILED(hr = StartOutsidePlayer(pHead)))
            return hr;
        // The outside player gives no size to calculate from, so the duration found at the open is
        // kept.
        nDuration = pHead->m_nDuration;
        m_song.SetScreenKind(2);
    } else if (CAudioSong* pSong = pHead->m_pMidiSong) {
        if (m_pAudioManager) {
            m_pAudioManager->OpenSongPorts(pSong, m_panel.GetMidiDriverIndex());
            // The song still runs (lyrics and score go on), but silently: say why.
            if (const QString strWhy = m_pAudioManager->PortFailure(pSong); !strWhy.isEmpty())
                ReportSongErrorWith(QStringLiteral("No MIDI output: %1").arg(strWhy),
                                    "PlaySoundFile : no MIDI output for %s (%s)\n",
                                    qUtf8Printable(pHead->m_strAudioFile), qUtf8Printable(strWhy));
        }
        const int nIntroMode = m_song.GetIntroMode();
        int nStart = m_song.GetStartSecond() != 0 ? m_song.GetStartSecond() : -1;
        // With flag 0x100 the start is counted from the first note, and the low byte is a signed
        // offset in seconds. For 0x1FE the offset is -2: a first note at 12,300 ms rounds to 12,
        // so the song starts at second 10. A first note at 1,200 ms would give -1, which is raised
        // to 0, and the song plays from the top. Without a known first note the plain start second
        // stays.
        if ((nIntroMode & 0x100) && pSong->m_nFirstNoteMs >= 0)
            nStart = std::max(0, (pSong->m_nFirstNoteMs + 500) / 1000 + static_cast<signed char>(nIntroMode & 0xFF));
        // The score follows only if the song really moved; otherwise the two would show different
        // places.
        if (nStart > 0 && pSong->SeekToSecond(nStart) && pHead->m_pScore)
            pHead->m_pScore->SeekToTime(nStart);
        nDuration = pSong->GetDuration();
        pHead->m_bEndReported = false;
        pSong->Play();
        if (pHead->m_pRecorder && FAILED(StartRecording(pHead)))
            PrintMessage("PlaySoundFile : the performance is not recorded\n");
        if (pHead->HasScorePage()) {
            m_song.SetScreenKind(1);
            pHead->m_pScore->Start();
        }
    }
    pHead->m_nDuration = nDuration;
    if (nKind == 0 || nKind == 2)
        ShowSongPanels(pHead->m_pMidiSong != nullptr);

    PostPlayState(PLAYSTATE_DURATION, nDuration);
    PostPlayStateText(m_recorder.IsRecording() ? "(R)Play" : "Play");
    if (nKind != 1 && nKind != 4) {
        // Ten seconds (40 steps of the 250 ms timer) make a song count as played; an advert video is
        // not a song.
        m_song.ArmHistory();
    }
    if (nKind != 1)
        if (CCompanionMessages* pRemote = EnabledRemoteControl()) {
            // The LCD shows the song's own number: a web entry's index reads "rank (number)".
            const QString strIndex = m_song.GetCurrentSong().section(u'|', 0, 0);
            // "12 (4711)" is cut after the bracket to "4711)", which gives 4711 and is shown as
            // "004711". An index without a bracket is read from its start. Numbers longer than six
            // digits lose their last ones: 1234567 shows as "123456".
            const qsizetype iOpen = strIndex.indexOf(u'(');
            const int nNumber = LeadingNumber(iOpen < 0 ? strIndex : strIndex.mid(iOpen + 1));
            pRemote->ShowRemoteSongNumber(QString::asprintf("%06d", nNumber).left(6));
            if (nKind == 0)
                pRemote->SendRemotePlayIndicator(QStringLiteral("play"));
        }
    SendToTapboard(1007, FormatDeviceState(1, nKind, QStringLiteral("Play")), 3);
    // Set after the player has started, so the failed returns above leave the state at 0, and a
    // stop then finds nothing running to tear down.
    m_nPlayState = 1;
    if (m_pContestView)
        m_pContestView->UpdateControls();
    // Copies made for the songs before this one are no longer needed once this one runs.
    if (!m_arrStrippedMp3.isEmpty())
        SetTimer(TIMER_TEMP_SONGS, 3000);
    // Path and duration, the latter in hundredths of a second. A song without a cover gets an
    // empty line, which replaces that of the song before.
    m_song.SetCoverLine(pHead->m_strCoverFile.isEmpty()
                            ? QString()
                            : QStringLiteral("%1|%2").arg(pHead->m_strCoverFile).arg(nDuration));
    SetRenderEvent();
    return hr;
}

// Toggles between playing and paused. With a fade, pausing takes two steps: this call starts the
// fade-out and the timer and returns with the song still playing, and a later call without the
// fade does the actual halt. Resuming happens at once, with the fade-in laid over it.
HRESULT CMainFrame::PauseSoundFile(int bFade)
{
    CMediaSource* pHead = GetHead();
    if (!pHead || !pHead->HasPlayer())
        return E_FAIL;
    const DWORD msFade = m_nSlowFade ? 4500 : 1500;
    if (bFade) {
        if (m_nPlayState != 1) {
            // A resume sets up the fade first and falls through to the resume below, so the sound
            // does not return at full level.
            StartFadeIn(pHead, msFade, 0.0f);
        } else if (m_song.GetSeekPending() == 0) {
            // Entered only if no seek or pause is waiting already. A second pause command during
            // the fade skips this block and halts the song immediately.
            m_song.SchedulePause();
            StartFadeOut(pHead, msFade);
            SetTimer(TIMER_DELAYED_SEEK, msFade);
            return S_OK;
        }
    }
    if (m_nPlayState == 1) {
        if (pHead->m_pSound) {
            platform::AudioBuffer* pBuffer = pHead->m_pSound->GetBuffer(0);
            // The position is noted before the buffer stops, and the resume below goes back to
            // exactly this place.
            pBuffer->GetCurrentPosition(&pHead->m_dwPausePosition, nullptr);
            pBuffer->Stop();
            // The recording holds still with the song.
            if (pHead->m_pRecorder)
                StopRecordingCapture();
        } else if (pHead->m_pMidiSong) {
            // PauseResume is a toggle, as is the outside player's key, and both serve in either
            // direction. They stay in step only while m_nPlayState tells the truth, so it must
            // change together with them.
            pHead->m_pMidiSong->PauseResume();
        } else if (pHead->m_pOutside) {
            pHead->m_pOutside->WriteText(QStringLiteral(" "));  // the player's pause key
        }
        m_nPlayState = 2;
        PostPlayStateText("Pause");
    } else if (m_nPlayState == 2) {
        if (pHead->m_pSound) {
            platform::AudioBuffer* pBuffer = pHead->m_pSound->GetBuffer(0);
            pBuffer->SetCurrentPosition(pHead->m_dwPausePosition);
            pBuffer->Play(DSBPLAY_LOOPING);
            if (pHead->m_pRecorder)
                ResumeRecordingCapture();
        } else if (pHead->m_pMidiSong) {
            pHead->m_pMidiSong->PauseResume();
        } else if (pHead->m_pOutside) {
            pHead->m_pOutside->WriteText(QStringLiteral(" "));
        }
        m_nPlayState = 1;
        PostPlayStateText("Play");
    }
    // Whatever was scheduled has now been carried out or overtaken. If it stayed pending, the next
    // fading pause or seek would take it for one still on its way.
    m_song.ClearSeek();
    return S_OK;
}

// Moves the head to a second of the song. A delayed seek on a playing song is only noted, and the
// fade-out and timer are started; the jump itself comes with a later call that is not delayed. On
// a paused or stopped song the delay flag has no effect and the seek is handled at once.
HRESULT CMainFrame::SeekSoundFile(int bDelayed, int nSecond)
{
    CMediaSource* pHead = GetHead();
    if (!pHead || !pHead->HasPlayer())
        return E_FAIL;
    if (bDelayed && m_nPlayState == 1) {
        // While one request waits for its fade, further ones are passed over and still answered
        // with S_OK; the first target stands.
        if (m_song.GetSeekPending() != 0)
            return S_OK;
        // Must come before StartFadeOut, which resets m_nSlowFade and would lose the value that is
        // stored with the seek.
        m_song.ScheduleSeek(nSecond, m_nSlowFade);
        const DWORD msFade = m_nSlowFade == 1 ? 4500 : 1500;
        StartFadeOut(pHead, msFade);
        SetTimer(TIMER_DELAYED_SEEK, msFade);
        return S_OK;
    }
    HRESULT hr = S_OK;
    if (pHead->m_pMidiSong) {
        if (pHead->m_pMidiSong->SeekToSecond(nSecond) && pHead->m_pScore)
            pHead->m_pScore->SeekToTime(nSecond);
    } else if (pHead->m_pSound) {
        CSoundFile* pFile = pHead->m_pSound->GetSource();
        const DWORD b = pFile->GetFormat()->nAvgBytesPerSec;
        if (m_nPlayState != 0) {
            // A seek can reach only what has been written so far. With 1,764,000 bytes at 176,400
            // per second the limit is 10, so seconds 0 to 9 are accepted and 10 gives E_FAIL. The
            // jump is not made here: the target is left in m_nPendingSeekSecond.
            if (nSecond >= 0 && static_cast<DWORD>(nSecond) < pFile->GetWritePosition() / b) {
                pHead->m_nPendingSeekSecond = nSecond;
                if (pHead->m_pScore)
                    pHead->m_pScore->SeekToTime(nSecond);
            } else
                hr = E_FAIL;
        } else {
            // A stopped song has no position to move, so the second becomes its starting point,
            // and a negative one counts as 0.
            pFile->SetStartSecond(std::max(0, nSecond));
        }
    }
    // Cleared after a refused seek too, so that it does not block the next one.
    m_song.ClearSeek();
    return hr;
}

// Lets the clock run until the fade ends, and returns false if it had to be cut off. Two clocks
// bound the wait: the frame's own, and a real one with a second more, in case the frame's clock
// stands still. On a timeout the fading flag is cleared here, so the source does not stay marked
// as fading.
bool CMainFrame::WaitForFade(CMediaSource* pSource, DWORD msLimit)
{
    // Only the timer ends a fade; without it running the wait must still end.
    const DWORD t0 = Now();
    QElapsedTimer real;
    real.start();
    while (pSource->m_bFading) {
        if (Now() - t0 > msLimit || real.elapsed() > static_cast<qint64>(msLimit) + 1000) {
            PrintMessage("StopSoundFile : the fade did not end in %u ms\n", static_cast<unsigned>(msLimit));
            pSource->m_bFading = 0;
            return false;
        }
        m_clock.Yield();
    }
    return true;
}

void CMainFrame::WaitForTick()
{
    m_clock.WaitForTick();
}

// Row 0 is the fallback for a negative row, a row past the end and a missing sequencer. With three
// output names, rows 1 and 2 are taken as they are and row 3 becomes 0.
void CMainFrame::SelectMidiDriver(int nRow)
{
    m_panel.SetMidiDriverIndex(nRow > 0 && m_pAudioManager && nRow < m_pAudioManager->m_arrMidiOutNames.size() ? nRow
                                                                                                               : 0);
}

// Resets what belonged to the song just ended: the panel's shifts and the play window. A stop with
// nothing playing resets the shifts alone.
void CMainFrame::ResetSongSettings()
{
    ResetPanelShifts();
    m_song.ClearPlayWindow();
}

void CMainFrame::ResetPanelShifts()
{
    m_panel.ResetShifts();
}

// Ends the head song but leaves its source in the queue; PopMediaSource, or PlaySoundFile once
// another song is opened, removes it. The order is the point: hold off commands and rendering,
// fade, wait for the clock to settle, and only then stop the players. nReason goes into the log
// and nowhere else.
HRESULT CMainFrame::StopSoundFile(int nReason, int nSlow)
{
    // A stop on a stopped frame still resets the shifts and tells the tapboard. The checks below
    // then return E_FAIL without a playable head, or S_OK with one.
    if (m_nPlayState == 0) {
        ResetPanelShifts();
        SendToTapboard(1007, FormatDeviceState(0, m_song.GetPlayKind(), QStringLiteral("Stop-stop")), 3);
    }
    PrintMessage("********** %d StopSoundFile(%d) %d **********\n", nReason, m_nPlayState.load(),
                 GetMediaSourceCount());
    CMediaSource* pHead = GetHead();
    if (!pHead || !pHead->HasPlayer())
        return E_FAIL;
    if (m_nPlayState == 0)
        return S_OK;
    // While the stop waits for its fade, commands that arrive are passed over like any command that
    // meets a busy dispatcher: one of them could free the head this stop is still tearing down.
    struct BusyGuard {
        // Refers to the flag and remembers its earlier value, so every return puts it back. The
        // old value is restored rather than false, because the stop may itself run inside a
        // command that had set the flag.
        bool& bBusy;
        bool bWas;
        ~BusyGuard() { bBusy = bWas; }
    } busy{m_bCommandBusy, m_bCommandBusy};
    m_bCommandBusy = true;
    {
        // The lock covers the switch alone and is released before the waits below. Rendering stays
        // off until the end of this method, so a return added in between would have to switch it
        // on again.
        std::lock_guard lock(m_mediaQueue.Lock());
        m_clock.SetRenderEnabled(0);
    }
    // Kept because the state is overwritten in the next line. Only a song that was playing gets a
    // fade-out; a paused one is already silent.
    const int nWas = m_nPlayState;
    m_nPlayState = 2;
    m_song.SetSongIsMusic(false);
    m_bSourceDecoding = 0;
    m_recorder.SetRecording(false);
    m_song.ForgetUnplayedSong();
    if (pHead->m_pSound) {
        const DWORD msFade = m_nSlowFade ? 4500 : 1500;
        if (nWas == 1)
            StartFadeOut(pHead, msFade);
        // The performance ends with the song, not with its fade.
        if (pHead->m_pRecorder)
            StopRecordingCapture();
        // The limit is the fade's own length plus two timer steps as slack: with a delay of 50 ms,
        // a fade of 1500 ms gets 1600 ms. The wait also covers a fade that was still running on a
        // paused song.
        if (pHead->m_bFading)
            WaitForFade(pHead, pHead->m_dwFadeLength + 2 * m_clock.GetTimerDelay());
        {
            // Detached under the queue's lock, so the sink does not change under anyone who holds
            // that lock.
            std::lock_guard lock(m_mediaQueue.Lock());
            pHead->m_pSound->GetSource()->SetLiveSink(nullptr);
        }
        if (pHead->m_pSound->GetSource()->IsDecoding())
            pHead->m_pSound->GetSource()->StopWhenReady();
    }
    // Both waits come before the state drops to 0 and the players are stopped, to let the clock
    // finish with the head first.
    WaitForTick();
    m_clock.SettleAfterStop();

    m_nPlayState = 0;
    m_song.SetScreenKind(0);
    if (m_pContestView)
        m_pContestView->UpdateControls();
    PrintMessage("StopSoundFile(%p, %p, %p)\n", static_cast<void*>(pHead->m_pSound),
                 static_cast<void*>(pHead->m_pScore), static_cast<void*>(pHead->m_pMidiSong));
    if (pHead->m_pScore)
        pHead->m_pScore->Stop();
    if (pHead->m_pSound)
        pHead->m_pSound->Stop();
    if (pHead->m_pVideo)
        pHead->m_pVideo->Stop();
    if (pHead->m_pOutside)
        pHead->m_pOutside->Close();
    // Comes after the sound has been stopped; the capture itself already ended before the fade.
    FinishRecording(pHead);
    if (pHead->m_pMidiSong)
        pHead->m_pMidiSong->Stop();
    PostPlayStateText("Stop");
    SendToTapboard(1007, FormatDeviceState(0, m_song.GetPlayKind(), QStringLiteral("Stop-init")), 3);
    ResetSongSettings();
    {
        // Pairs with the switch-off above and is made under the same lock. The render event that
        // follows has an effect only once rendering is on again.
        std::lock_guard lock(m_mediaQueue.Lock());
        m_clock.SetRenderEnabled(1);
    }
    SetRenderEvent();
    (void)nSlow;
    return S_OK;
}

// Opens the next song without playing it. The result tells the caller how to go on: E_ABORT means
// there is nothing to try, while another failure means that this row was passed over and a further
// call can try the one after it. The credit is not looked at unless there is a next song.
HRESULT CMainFrame::NextSoundFile()
{
    if (!m_pPlayList)
        return E_FAIL;
    PrintMessage("********** NextSoundFile() **********\n");
    // E_ABORT: nothing to try (no next song, or the credit does not pay for it).
    if (!m_pPlayList->HasNextSong() || !m_listServices.CheckCoinCredit())
        return E_ABORT;
    PostPlayStateText("Next");
    QString strPath;
    if (FAILED(m_pPlayList->GetNextSongFile(strPath))) {
        // The row gives no path (no file name, an archive or disc that does not resolve): the list keeps
        // its cursor, so the frame moves it on rather than asking for the same row again.
        const int nRow = m_pPlayList->ChooseNextIndex(m_pPlayList->GetPlayCursor(), m_pPlayList->GetItemCount());
        PassOverSong(nRow, QStringLiteral("no song file"), true);
        return E_FAIL;
    }
    // GetNextSongFile has moved the cursor by now, so it stands on the row that is about to be
    // opened.
    const int nRow = m_pPlayList->GetPlayCursor();
    // Has to happen before the open, which takes the item for titles, settings and history.
    if (const _ITEMINFO* pItem = m_pPlayList->ItemAt(nRow))
        m_song.SetPendingPlayItem(*pItem);
    const HRESULT hr = OpenSoundFile(0, strPath, 0);
    // The open has put its own words for the failure into the status bar.
    if (FAILED(hr))
        PassOverSong(nRow,
                     QFileInfo::exists(strPath.section(u'|', 0, 0)) ? QStringLiteral("the song does not open")
                                                                    : QStringLiteral("file not found"),
                     false);
    return hr;
}

// Logs a skipped row and makes sure the cursor stands on it, so that the next call goes on behind
// it. bStatusBar is false when the failed open has already put its own message there. A row that
// no longer exists is logged without a name, and the cursor stays.
void CMainFrame::PassOverSong(int nRow, const QString& strWhy, bool bStatusBar)
{
    const _ITEMINFO* pItem = m_pPlayList ? m_pPlayList->ItemAt(nRow) : nullptr;
    QString strName = pItem ? itemlist::Text(pItem->szTitle) : QString();
    // A row without a title goes by the first of its file names: "a.mp3;a.cdg" gives "a.mp3".
    if (pItem && strName.isEmpty())
        strName = itemlist::Text(pItem->szFileName).section(u';', 0, 0);
    PrintMessage("NextSoundFile : row %d \"%s\" skipped, %s\n", nRow, qUtf8Printable(strName), qUtf8Printable(strWhy));
    if (bStatusBar) {
        ShowStatusMessage(QStringLiteral("Skipped \"%1\": %2").arg(strName, strWhy));
        m_nSongsSinceSongError = 0;
    }
    if (m_pPlayList && pItem && m_pPlayList->GetPlayCursor() != nRow)
        m_pPlayList->SetPlayCursor(nRow);
}

// For the Queue this reopens a chosen row; for other lists it steps back and needs at least two
// items. Like NextSoundFile it only opens, but a failure is returned directly and no row is passed
// over.
HRESULT CMainFrame::PrevSoundFile()
{
    PrintMessage("********** PrevSoundFile(%s) **********\n", qUtf8Printable(m_song.GetHistoryLine()));
    if (!m_pPlayList)
        return E_FAIL;
    QString strPath;
    if (m_pPlayList->IsQueue() && m_pPlayList->GetItemCount() > 0) {
        // The Queue view's current row: the one selected, else the one played last. Play goes on
        // after it.
        int nRow = std::max(0, m_pPlayList->GetPlayCursor());
        if (CRevListView* pView = m_pPlaylistView ? m_pPlaylistView->GetList(CPlaylistView::kQueueTab) : nullptr;
            pView && &pView->List() == m_pPlayList && !pView->SelectedRows().empty())
            nRow = m_pPlayList->MapRowToItem(pView->SelectedRows().front());
        strPath = m_pPlayList->ResolveItemPath(nRow);
        if (strPath.isEmpty())
            return E_FAIL;
        // Set before the open, because OpenSoundFile finds a Queue song's row through this cursor.
        m_pPlayList->SetPlayCursor(nRow);
        if (const _ITEMINFO* pItem = m_pPlayList->ItemAt(nRow))
            m_song.SetPendingPlayItem(*pItem);
    } else if (m_pPlayList->GetItemCount() > 1) {
        if (FAILED(m_pPlayList->GetPrevSongFile(strPath)))
            return E_FAIL;
        // GetPrevSongFile has already set the cursor, so the item is read from there.
        if (const _ITEMINFO* pItem = m_pPlayList->ItemAt(m_pPlayList->GetPlayCursor()))
            m_song.SetPendingPlayItem(*pItem);
    } else {
        return E_FAIL;
    }
    PostPlayStateText("Prev");
    const HRESULT hr = OpenSoundFile(0, strPath, 0);
    // The open has just stored a history line. Dropping it means that WritePlayedSong finds
    // nothing to write for a song brought back this way.
    m_song.ClearHistory();
    return hr;
}

// Writes the stored line once: it is cleared at the end, so a second call for the same song
// returns E_FAIL. The append callback is optional, and the favourites history is written with or
// without it.
HRESULT CMainFrame::WritePlayedSong()
{
    const QString strLine = m_song.GetHistoryLine();
    if (strLine.isEmpty())
        return E_FAIL;
    PrintMessage("WritePlayedSong : %s\n", qUtf8Printable(strLine));
    if (m_fnAppendPlayedSong)
        m_fnAppendPlayedSong(strLine);
    WriteFavoriteHistory(strLine);
    m_song.ClearHistory();
    return S_OK;
}
