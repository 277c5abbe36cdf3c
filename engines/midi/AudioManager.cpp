/*
 * Keeps the songs that a 1 ms timer steps, the table of MIDI outputs, and the path from a file
 * name to a playable song. LoadSong picks a reader by extension and prepares the song,
 * OpenSongPorts gives it outputs, and AddSong hands it to the timer. Initialize comes first, since
 * output choices are rows of the names list it fills. m_lock guards the song list between callers
 * and the timer.
 */
#include "engines/midi/AudioManager.h"

#include <QFileInfo>

#include <algorithm>

#include "engines/midi/AudioSong.h"
#include "engines/midi/SrcCakewalkFile.h"
#include "engines/midi/SrcMidiFile.h"
#include "shell/Log.h"

// A period of 0 becomes 1 ms. The wrapper tests m_bEnabled on each tick, so a started timer stays
// silent until the owner sets that flag.
bool CAudioTimer::Start(UINT msPeriod, std::function<void()> fnCallback)
{
    m_fnCallback = std::move(fnCallback);
    m_nPeriod = msPeriod ? msPeriod : 1;
    m_bStarted = 1;
    return m_timer.Start(m_nPeriod, [this] {
        if (m_bEnabled.load() && m_fnCallback)
            m_fnCallback();
    });
}

void CAudioTimer::Stop()
{
    m_bEnabled = 0;
    m_timer.Stop();
}

CAudioManager::CAudioManager(std::unique_ptr<platform::IMidiOutProvider> pProvider)
    : m_pProvider(pProvider ? std::move(pProvider) : platform::CreateSystemMidiOutProvider())
{
    m_defaultPosition.m_nBpm100 = 12000;
    m_defaultPosition.m_nTicksPerMeasure = 480;
    m_defaultPosition.m_nTicksPerBeat = 120;
    m_defaultPosition.m_nNumerator = 4;
    m_defaultPosition.m_nDenominator = 2;
    m_defaultPosition.m_nMeasure = 1;
    m_defaultPosition.m_bShared = 1;
    m_midiOut.pProvider = m_pProvider.get();
}

CAudioManager::~CAudioManager()
{
    m_timer.Stop();
    std::vector<CAudioMusic*> songs;
    {
        // The lock waits for a running OnTimer, and later ticks find an empty list, so no song is
        // deleted while it is being stepped.
        std::lock_guard<std::mutex> guard(m_lock);
        songs.swap(m_songs);
    }
    for (CAudioMusic* p : songs)
        delete p;
    // Members are destroyed in reverse order of declaration, m_pProvider before m_midiOut, so the
    // devices are dropped here while the provider still exists.
    m_midiOut.devices.clear();
}

int CAudioManager::Initialize(bool bStartTimer)
{
    // No MIDI input is taken; the list stays empty.
    m_arrMidiInNames.clear();
    m_nMidiInCount = 0;

    m_arrMidiOutNames.clear();
    const QString mapper = m_pProvider->MapperName();
    PrintMessage("Out Device ID #%d: %s\r\n", -1, qUtf8Printable(mapper));
    m_arrMidiOutNames << QStringLiteral("%1:%2").arg(-1).arg(mapper);
    const std::vector<platform::MidiOutInfo> devices = m_pProvider->ListDevices();
    for (const platform::MidiOutInfo& d : devices) {
        PrintMessage("Out Device ID #%d: %s\r\n", d.nId, qUtf8Printable(d.strName));
        m_arrMidiOutNames << QStringLiteral("%1:%2").arg(d.nId).arg(d.strName);
    }
    m_nMidiOutCount = static_cast<int>(devices.size());
    {
        std::lock_guard<std::mutex> guard(m_midiOut.lock);
        m_midiOut.devices.clear();
        m_midiOut.devices.resize(m_nMidiOutCount + 1);  // slot 0: the default device
    }

    if (bStartTimer) {
        if (!m_timer.Start(1, [this] { OnTimer(); }))
            PrintMessage("MIDI timer could not be started\n");
        else
            m_timer.m_bEnabled = 1;
    }
    return 1;
}

int CAudioManager::AddSong(CAudioMusic* pSong)
{
    int n = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        n = static_cast<int>(m_songs.size());
        if (pSong)
            m_songs.push_back(pSong);
    }
    // Ends the rest that OnTimer takes while the list is empty.
    m_timer.Wake();
    return n;
}

// Takes the song out without deleting it. OnTimer holds the same lock for its whole pass, so after
// the return the timer no longer steps this song.
int CAudioManager::RemoveSong(CAudioMusic* pSong)
{
    if (!pSong)
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    m_songs.erase(std::remove(m_songs.begin(), m_songs.end(), pSong), m_songs.end());
    return 1;
}

int CAudioManager::SongCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_songs.size());
}

int CAudioManager::OnTimer()
{
    // The mutex is not recursive: a song calling AddSong or RemoveSong from its own OnTimer would
    // deadlock.
    std::lock_guard<std::mutex> guard(m_lock);
    for (CAudioMusic* p : m_songs)
        if (p->m_bPlaying.load())
            p->OnTimer();
    if (m_songs.empty())
        m_timer.Rest(1000);
    return 1;
}

// An unknown extension returns 1 with a null pointer, a failed Open or Load returns 0, so callers
// must test the pointer too.
int CAudioManager::LoadSong(CAudioSong** ppSong, const QString& strPath)
{
    if (!ppSong)
        return 0;
    *ppSong = nullptr;
    const QString ext = strPath.right(4).toLower();
    std::unique_ptr<CAudioFile> reader;
    if (ext == QLatin1String(".wrk"))
        reader = std::make_unique<CSrcCakewalkFile>();
    else if (ext == QLatin1String(".mid") || ext == QLatin1String(".kar"))
        reader = std::make_unique<CSrcMidiFile>();
    else {
        PrintMessage("MIDI: %s is not a MIDI song\n", qUtf8Printable(strPath));
        return 1;
    }
    if (!reader->Open(strPath))
        return 0;
    if (!reader->Load())
        return 0;
    auto* song = new CAudioSong(std::move(reader));
    // Prepare sets the roles and the song kind that the next two calls read.
    song->Prepare();
    song->Rewind();
    song->BuildScore();
    *ppSong = song;
    return 1;
}

int CAudioManager::DeviceIdOfIndex(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_arrMidiOutNames.size())
        return -2;
    const QString& name = m_arrMidiOutNames[nIndex];
    bool ok = false;
    // A row is the id, a colon and the name, so "-1:Default" gives -1; that is why failure is -2.
    const int id = name.section(QLatin1Char(':'), 0, 0).toInt(&ok);
    return ok ? id : -2;
}

int CAudioManager::OpenSongPorts(CAudioSong* pSong, int nDriverIndex)
{
    const int id = DeviceIdOfIndex(nDriverIndex);
    if (!pSong || id == -2)
        return 0;
    // Two ports when the next row names the same device (a synthesiser with two port halves).
    int count = 1;
    // Rows "1:Synth" and "2:Synth" give two ports, as the second contains the first one's name and
    // its id is one higher.
    const QString self = m_arrMidiOutNames[nDriverIndex].section(QLatin1Char(':'), 1);
    if (nDriverIndex + 1 < m_arrMidiOutNames.size() && !self.isEmpty() &&
        m_arrMidiOutNames[nDriverIndex + 1].contains(self) && DeviceIdOfIndex(nDriverIndex + 1) == id + 1)
        count = 2;
    pSong->Channel()->OpenPorts(m_midiOut, id, count);
    return count;
}

QString CAudioManager::PortFailure(CAudioSong* pSong) const
{
    const CMidiOutDevice* pPort = pSong ? pSong->Channel()->Port(0) : nullptr;
    if (!pPort)
        return QStringLiteral("no MIDI output is chosen");
    if (pPort->m_bOpen)
        return QString();
    return pPort->m_strLastError.isEmpty() ? QStringLiteral("the MIDI output did not open") : pPort->m_strLastError;
}
