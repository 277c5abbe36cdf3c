// What phones, touch lists, a rip and a recording give on the assembled player: the phones see the
// linked mixer with its real values and move it, the touch list's words act on the player, a CD+G
// track ripped from the drive keeps its graphics beside its MP3, and a seek while recording starts
// the microphone afresh.
#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "assembled/AssembledPlayer.h"
#include "browser/list/DirListView.h"
#include "browser/list/DirListing.h"
#include "browser/views/DirectoryView.h"
#include "disc/cdg/SubcodeEncoder.h"
#include "disc/scsi/ScsiTestPort.h"
#include "disc/tools/RipDialog.h"
#include "engines/audio/PcmRing.h"
#include "engines/audio/SoundCapture.h"
#include "engines/audio/SoundManager.h"
#include "library/recording/RecordingView.h"
#include "lists/ItemInfo.h"
#include "mainframe/playback/MediaSource.h"
#include "peers/SimMixer.h"
#include "platform/LocalBridge.h"
#include "platform/Messages.h"
#include "platform/NullAudioDevice.h"
#include "remote/BackEndPeer.h"
#include "screen/CdgStreamBuilder.h"
#include "settings/mixer/MixerPort.h"
#include "settings/mixer/MixerView.h"
#include "settings/panel/NewPaneDialog.h"
#include "settings/panel/PanelDialog.h"
#include "shell/IniFile.h"
#include "shell/controls/ColorSlider.h"

using namespace assembled;

namespace {

class LinkAndDiscGaps : public PlayerFixture {
protected:
    // The messages the back end got with this operation, data first; newest last.
    std::vector<Json::Value> Received(const QString& strOperation) const
    {
        std::vector<Json::Value> out;
        for (const QByteArray& text : m_peer.m_arrTexts) {
            Json::Value root;
            Json::Reader reader;
            if (reader.parse(text.toStdString(), root) && root.isObject() &&
                root["operation"].asString() == strOperation.toStdString())
                out.push_back(root["data"]);
        }
        return out;
    }

    // WM_COPYDATA to the player's window, as the touch list sends it (UTF-16LE with its end mark).
    bool SendTouch(UINT_PTR nCode, const QString& strText)
    {
        const HWND hPlayer = platform::FindWindow(QString::fromLatin1(CMainFrame::kszWindowClass));
        QByteArray bytes(reinterpret_cast<const char*>(strText.utf16()), strText.size() * 2);
        bytes.append(2, '\0');
        platform::COPYDATASTRUCT cds;
        cds.dwData = nCode;
        cds.cbData = static_cast<DWORD>(bytes.size());
        cds.lpData = bytes.constData();
        LRESULT r = -1;
        const bool bSent = hPlayer && platform::SendMessageTimeout(hPlayer, WM_COPYDATA, 0,
                                                                   reinterpret_cast<LPARAM>(&cds), 10000, &r);
        Pump(30);
        return bSent && r == 0;
    }

    int MixerValue(int n) const { return MixerValueToDb(Frame()->GetMixerView()->GetPort(), n); }

    remotetest::CBackEndPeer m_peer;
};

// A song as a 16-bit stereo 44.1 kHz WAV of a steady tone.
QString WriteSong(const QString& strFolder, const QString& strName, int nSeconds)
{
    constexpr uint32_t kRate = 44100;
    QByteArray pcm(static_cast<qsizetype>(nSeconds) * kRate * 4, '\0');
    auto* p = reinterpret_cast<int16_t*>(pcm.data());
    for (uint32_t i = 0; i < static_cast<uint32_t>(nSeconds) * kRate; ++i)
        p[2 * i] = p[2 * i + 1] = static_cast<int16_t>(6000 * std::sin(2 * M_PI * 523.0 * i / kRate));
    auto u32 = [](uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    const QByteArray wav = "RIFF" + u32(36 + static_cast<uint32_t>(pcm.size())) + "WAVEfmt " + u32(16) + u16(1) +
                           u16(2) + u32(kRate) + u32(kRate * 4) + u16(4) + u16(16) + "data" +
                           u32(static_cast<uint32_t>(pcm.size())) + pcm;
    const QString strPath = QDir(strFolder).filePath(strName);
    QFile f(strPath);
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size() ? strPath : QString();
}

}  // namespace

TEST_F(LinkAndDiscGaps, PhonesSeeTheLinkedMixerWithItsValuesAndTheirClicksMoveIt)
{
    CSimSerialMixer mixer;
    ASSERT_TRUE(mixer.IsOpen());
    mixer.m_anRaw = CSimSerialMixer::kMasterAtMinus20;
    ASSERT_TRUE(m_peer.Listen());
    SetIni("Settings", "strLocalHost", "127.0.0.1");
    SetIni("Settings", "strLocalPort", QString::number(m_peer.Port()));
    SetIni("Mixer-Settings", "SerialPort", mixer.SettingsLine());
    // Input 2; every control shown but the key (bit 18).
    SetIni("Mixer-Settings", "SerialValue", "2,0x3ffff");
    ASSERT_TRUE(StartPlayer());

    // Once the mixer answered, the phones get its state: linked, serial, its input and its levels.
    auto Linked = [&] {
        const std::vector<Json::Value> states = Received("mixer");
        return !states.empty() && states.back()["enable"].asBool() ? states.back() : Json::Value();
    };
    ASSERT_TRUE(RunUntil([&] { return !Linked().isNull(); }, 30000)) << m_peer.m_arrTexts.size() << " messages";
    const Json::Value state = Linked();
    EXPECT_EQ(state["type"].asInt(), 0);
    EXPECT_EQ(state["source"].asInt(), 2);
    EXPECT_EQ(state["text"].asString(), "active");
    const Json::Value& list = state["list"];
    ASSERT_EQ(list.size(), 19u);
    const struct {
        int n;
        const char* pszId;
        int nValue;
    } kLevels[] = {{0, "master", -20}, {2, "music", -30}, {3, "mic", -18}, {7, "mic1", -20}, {18, "pitch", 7}};
    for (const auto& c : kLevels) {
        EXPECT_EQ(list[c.n]["id"].asString(), c.pszId);
        EXPECT_EQ(list[c.n]["value"].asInt(), c.nValue) << c.pszId;
    }
    for (Json::ArrayIndex n = 0; n < 18; ++n)
        EXPECT_FALSE(list[n]["hidden"].asBool()) << n;
    EXPECT_TRUE(list[18u]["hidden"].asBool());

    // A phone turns the master up two steps: the mixer gets the keys and every phone hears the level.
    const size_t nFrames = static_cast<size_t>(mixer.m_arrFrames.size());
    ASSERT_NE(m_peer.Client(), nullptr);
    m_peer.Client()->sendTextMessage(
        R"({"clientId":"phone-7","key":"command","operation":"code","data":{"type":"mixer","click":"master-plus","value":2}})");
    auto Clicked = [&](int nValue) {
        for (const Json::Value& d : Received("text"))
            if (d["type"].asString() == "mixer" && d["click"].asString() == "master" && d["value"].asInt() == nValue)
                return true;
        return false;
    };
    ASSERT_TRUE(RunUntil([&] { return Clicked(-18); }, 10000));
    EXPECT_EQ(MixerValue(0), -18);
    EXPECT_TRUE(RunUntil([&] { return static_cast<size_t>(mixer.m_arrFrames.size()) >= nFrames + 2; }, 5000));

    // The touch list's mixer word moves it the same way (master up, two steps).
    ASSERT_TRUE(SendTouch(1004, QStringLiteral("Mixer(529-2)")));
    ASSERT_TRUE(RunUntil([&] { return Clicked(-16); }, 10000));
    EXPECT_EQ(MixerValue(0), -16);
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(LinkAndDiscGaps, WithoutALinkedMixerThePhonesHideItAndTheirClicksChangeNothing)
{
    ASSERT_TRUE(m_peer.Listen());
    SetIni("Settings", "strLocalHost", "127.0.0.1");
    SetIni("Settings", "strLocalPort", QString::number(m_peer.Port()));
    ASSERT_TRUE(StartPlayer());
    ASSERT_TRUE(RunUntil([&] { return !Received("mixer").empty(); }, 30000));
    const Json::Value state = Received("mixer").back();
    EXPECT_FALSE(state["enable"].asBool());
    ASSERT_EQ(state["list"].size(), 19u);
    EXPECT_EQ(state["list"][2u]["value"].asInt(), -30);  // the control's default
    EXPECT_TRUE(state["list"][2u]["hidden"].asBool());
    const int nBefore = MixerValue(0);
    m_peer.Client()->sendTextMessage(
        R"({"clientId":"phone-7","key":"command","operation":"code","data":{"type":"mixer","click":"master-plus","value":2}})");
    ASSERT_TRUE(SendTouch(1004, QStringLiteral("Mixer(529-2)")));
    Pump(500);
    EXPECT_EQ(MixerValue(0), nBefore);
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(LinkAndDiscGaps, TheTouchListsWordsActOnThePlayer)
{
    ASSERT_TRUE(StartPlayer());
    CRecordingView* pRecording = Frame()->GetRecordingView();
    ASSERT_NE(pRecording, nullptr);

    // "Capture(n)": the recordings view's mode, kept for the next run.
    ASSERT_TRUE(SendTouch(1004, QStringLiteral("Capture(1)")));
    ASSERT_TRUE(RunUntil([&] { return Frame()->RecordMode() == 1; }, 5000));
    EXPECT_EQ(GetAppIniFile()->ReadString("Recording", "Mixer"), "1");
    ASSERT_TRUE(SendTouch(1004, QStringLiteral("Capture(0)")));
    ASSERT_TRUE(RunUntil([&] { return Frame()->RecordMode() == 0; }, 5000));

    // "EditFocus(n)": the keys are editing keys while the touch list's editor has the focus.
    ASSERT_TRUE(SendTouch(1004, QStringLiteral("EditFocus(1)")));
    ASSERT_TRUE(RunUntil([&] { return Frame()->IsEditFocus(); }, 5000));
    ASSERT_TRUE(SendTouch(1004, QStringLiteral("EditFocus(0)")));
    ASSERT_TRUE(RunUntil([&] { return !Frame()->IsEditFocus(); }, 5000));

    // "Seek(n)" with no song: the panel's position slider is put there for the next start.
    CNewPaneDialog* pPane = Frame()->GetControlPane();
    ASSERT_NE(pPane, nullptr);
    CColorSlider* pSlider = pPane->GetPanel()->GetSlider(1007);
    ASSERT_NE(pSlider, nullptr);
    ASSERT_TRUE(SendTouch(1004, QStringLiteral("Seek(42)")));
    EXPECT_TRUE(RunUntil([&] { return pSlider->value() == 42; }, 5000)) << pSlider->value();
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(LinkAndDiscGaps, ACdgTrackRippedFromTheDriveKeepsItsGraphicsBesideTheMp3)
{
    constexpr int kSeconds = 3;
    // The disc: one track whose subcode carries a karaoke picture stream.
    const std::vector<uint8_t> graphics = cdgtest::LongSong(kSeconds);
    std::vector<subcodetest::Pack> packs(graphics.size() / 24);
    for (size_t i = 0; i < packs.size(); ++i) {
        std::memcpy(packs[i].data(), graphics.data() + i * 24, 24);
        packs[i] = subcodetest::Encode(packs[i]);
    }
    const std::vector<uint8_t> subcode = subcodetest::Interleave(packs);
    const auto nSectors = static_cast<int32_t>(subcode.size() / 96);
    CFileDriveDescription desc;
    desc.tracks = {{0, nSectors}};
    SetIni("Settings", "DiscDriveFiles", scsitest::MakeDiscImage(Folder("drive"), "cdgdisc", desc, nSectors, &subcode));
    SetIni("FileCapture", "strBrowsePath", Folder("rips"));
    SetIni("CDDB", "strServerUrl", "http://127.0.0.1:9/");  // no disc titles server here
    ASSERT_TRUE(StartPlayer());

    CDirListView& list = Frame()->GetDirectoryView()->List();
    CDirListing& listing = list.Listing();
    listing.StopMediaInfoAndClear();
    ASSERT_EQ(listing.ListAudioCd("D:\\"), 1);
    list.OnSelectAll();
    // The operator takes the capture dialog as it stands: its "CD+G" box is ticked by default.
    QTimer accept;
    QObject::connect(&accept, &QTimer::timeout, [] {
        if (auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            pDialog->accept();
    });
    accept.start(100);
    list.StartEncodeJob();
    accept.stop();
    ASSERT_TRUE(RunUntil([&] { return listing.Row(0)->strResult == "100%"; }, 60000))
        << qPrintable(listing.Row(0)->strResult);
    listing.WaitJob();

    QString strMp3;
    for (QDirIterator it(Folder("rips"), {"*.mp3"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        strMp3 = it.next();
    ASSERT_FALSE(strMp3.isEmpty());
    QFile cdg(strMp3.left(strMp3.size() - 4) + ".cdg");
    ASSERT_TRUE(cdg.open(QIODevice::ReadOnly)) << qPrintable(cdg.fileName());
    const QByteArray kept = cdg.readAll();
    // Four packs for every sector of the track: the picture as it was put on the disc (command,
    // instruction and data of every pack; the correction symbols are the disc's own).
    ASSERT_EQ(kept.size(), static_cast<qsizetype>(nSectors) * 96);
    ASSERT_LE(graphics.size(), static_cast<size_t>(kept.size()));
    int nDiffering = 0;
    for (size_t i = 0; i < graphics.size(); i += 24)
        for (size_t b : {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})
            nDiffering += static_cast<uint8_t>(kept[static_cast<qsizetype>(i + b)]) != graphics[i + b];
    EXPECT_EQ(nDiffering, 0);
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(LinkAndDiscGaps, TheCaptureDialogsArtistFolderComesFromTheFirstSelectedTrackThatNamesOne)
{
    CFileDriveDescription desc;
    desc.tracks = {{0, 150}, {150, 150}};
    SetIni("Settings", "DiscDriveFiles", scsitest::MakeDiscImage(Folder("drive"), "twotracks", desc, 300));
    SetIni("FileCapture", "strBrowsePath", Folder("rips"));
    SetIni("FileCapture", "bSubDir", "2");  // artist as the sub-folder
    SetIni("CDDB", "strServerUrl", "http://127.0.0.1:9/");
    ASSERT_TRUE(StartPlayer());

    CDirListView& list = Frame()->GetDirectoryView()->List();
    CDirListing& listing = list.Listing();
    listing.StopMediaInfoAndClear();
    ASSERT_EQ(listing.ListAudioCd("D:\\"), 1);
    ASSERT_EQ(listing.RowCount(), 2);
    // The disc's titles name the artist on the second track only.
    itemlist::SetText(listing.Row(1)->item.szArtist, QStringLiteral("Second Artist"));
    list.OnSelectAll();
    QString strShown;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* pDialog = qobject_cast<CRipDialog*>(QApplication::activeModalWidget());
        if (!pDialog)
            return;
        if (auto* pEdit = qobject_cast<QLineEdit*>(pDialog->Control(CRipDialog::IDC_SUBFOLDER)))
            strShown = pEdit->text();
        pDialog->reject();
    });
    look.start(100);
    list.StartEncodeJob();
    look.stop();
    EXPECT_EQ(strShown, QStringLiteral("Second Artist"));
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(LinkAndDiscGaps, ASeekWhileRecordingStartsTheMicrophoneAfreshAndTheRecordingIsKept)
{
    const QString strSong = WriteSong(Folder("songs"), "seek song.wav", 8);
    ASSERT_FALSE(strSong.isEmpty());
    ASSERT_TRUE(StartPlayer());
    auto* pDevice = dynamic_cast<platform::NullAudioDevice*>(Frame()->GetSoundManager()->GetDevice());
    ASSERT_NE(pDevice, nullptr);
    ASSERT_TRUE(pDevice->HasCapture());
    // The singer: a steady tone whose lowest bit marks what was sung before the seek (odd samples)
    // and after it (even), so the check below asks where the samples come from, not how many came.
    auto pAfterSeek = std::make_shared<std::atomic<bool>>(false);
    pDevice->SetCaptureSource([pAfterSeek](const WAVEFORMATEX& wfx, BYTE* pBytes, DWORD nBytes) {
        auto* p = reinterpret_cast<int16_t*>(pBytes);
        const bool bAfter = pAfterSeek->load();
        for (DWORD i = 0; i < nBytes / 2; ++i) {
            const auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 330 * (i / 2) / wfx.nSamplesPerSec));
            p[i] = static_cast<int16_t>(bAfter ? (v & ~1) : (v | 1));
        }
    });
    CRecordingView* pView = Frame()->GetRecordingView();
    ASSERT_NE(pView, nullptr);
    const int nBefore = pView->GetListView()->List().GetItemCount();
    pView->OnRecord();
    ASSERT_TRUE(Frame()->RecordSwitch());
    ASSERT_EQ(Frame()->QueueSongFiles({strSong}), 1);
    Frame()->DispatchPanelCommand(3, 0);
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 1 && Frame()->Recorder().IsRecording(); }, 20000));

    {
        // Nothing encodes while the frame's media lock is held: the microphone's last half second
        // waits in its capture buffer when the seek is carried out.
        std::lock_guard lock(Frame()->MediaSourceLock());
        CMediaSource* pHead = Frame()->GetHead();
        ASSERT_NE(pHead, nullptr);
        QThread::msleep(500);
        pAfterSeek->store(true);
        ASSERT_EQ(Frame()->SeekSoundFile(0, 5), S_OK);
        Frame()->ApplyPendingSettings(pHead);
        // What was sung before the seek is gone; the microphone runs again for the new position, so
        // every sample waiting now was sung after it, however much the capture thread took since.
        CSoundCapture* pCapture = Frame()->Recorder().Capture();
        ASSERT_NE(pCapture, nullptr);
        pCapture->ReadCaptured();
        std::vector<int16_t> waiting(pCapture->GetRing()->GetSize() / 2);
        DWORD nRead = 0;
        if (SUCCEEDED(pCapture->GetRing()->Read(reinterpret_cast<BYTE*>(waiting.data()),
                                                static_cast<DWORD>(waiting.size() * 2), &nRead)))
            waiting.resize(nRead / 2);
        else
            waiting.clear();
        const auto nSungBefore = std::count_if(waiting.begin(), waiting.end(), [](int16_t v) { return (v & 1) != 0; });
        EXPECT_EQ(nSungBefore, 0) << "of " << waiting.size() << " samples waiting after the seek";
        EXPECT_EQ(Frame()->Recorder().IsRecording(), true);
    }
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 0; }, 30000));

    // The performance is listed and kept in the Record folder.
    CRecordList& list = pView->GetListView()->List();
    ASSERT_EQ(list.GetItemCount(), nBefore + 1);
    const QStringList files = list.RowFiles(list.GetItemCount() - 1);
    ASSERT_EQ(files.size(), 1);
    const QString strMp3 = QString(files[0]).replace(u'\\', u'/');
    ASSERT_TRUE(QFileInfo(strMp3).isFile()) << qPrintable(strMp3);
    EXPECT_GT(QFileInfo(strMp3).size(), 8000);
    EXPECT_EQ(StopPlayer(), 0);
}
