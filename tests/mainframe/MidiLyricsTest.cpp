// A MIDI karaoke song on the karaoke screen: its score is made when the song opens, follows the
// song's clock on the decode-and-render thread and is copied into the screen's lyrics texture.
#include "PlaybackTestUtil.h"

#include <QCryptographicHash>
#include <QProcess>

#include "mainframe/FrameDrawScreen.h"
#include "score/ScoreCtrl.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/ScreenDevice.h"

using namespace frametest;

namespace {

QString MakeDemoKar(const QString& strFolder)
{
    QProcess p;
    p.start(QStringLiteral(KT_DEMO_SONGS_PROGRAM), {strFolder});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    for (const QString& s : QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        if (s.endsWith(".kar"))
            return s;
    return {};
}

int NonBlackPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            n += (qRed(line[x]) | qGreen(line[x]) | qBlue(line[x])) > 16;
    }
    return n;
}

QByteArray Digest(const QImage& img)
{
    return QCryptographicHash::hash(QByteArrayView(img.constBits(), img.sizeInBytes()), QCryptographicHash::Sha1);
}

class MidiLyrics : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        ASSERT_EQ(m_drawScreen.CreateScreen(), 1);
        m_drawScreen.resize(320, 240);
        QCoreApplication::processEvents();
        m_drawScreen.OnTimer(1);  // the screen's deferred device reset after the resize
        m_pFrame->SetScreen(&m_layers);
        m_pFrame->ScreenState().m_bProgramMode = FALSE;
    }
    void TearDown() override
    {
        if (m_pFrame)
            m_pFrame->SetScreen(nullptr);
        FrameFixture::TearDown();
    }
    // Draws one frame and returns the lyrics texture's picture (null without a texture).
    QImage RenderedLyrics()
    {
        m_pFrame->RenderFrame(0);
        CD3DTexture* pTexture = m_drawScreen.LyricTexture();
        return pTexture && pTexture->m_pTexture ? pTexture->m_pTexture->Image().copy() : QImage();
    }

    CDrawScreen m_drawScreen;
    CDrawScreenLayers m_layers{&m_drawScreen};
};

}  // namespace

TEST_F(MidiLyrics, TheKarSongsScoreFillsTheLyricsTextureAndMovesWithTheSong)
{
    const QString strKar = MakeDemoKar(kttest::MakeTempFolder("demo"));
    ASSERT_FALSE(strKar.isEmpty());
    ASSERT_EQ(m_pFrame->OpenSoundFile(0, strKar, 0), S_OK);
    CMediaSource* pHead = m_pFrame->GetHead();
    ASSERT_NE(pHead, nullptr);
    ASSERT_NE(pHead->m_pScore, nullptr);
    ASSERT_TRUE(pHead->HasScorePage());
    EXPECT_EQ(pHead->m_pScore->RunState(), 0);
    // Nothing is drawn for the song before it plays.
    EXPECT_EQ(NonBlackPixels(RenderedLyrics()), 0);

    ASSERT_EQ(m_pFrame->PlaySoundFile(0), S_OK);
    EXPECT_EQ(m_pFrame->GetScreenKind(), 1);
    EXPECT_EQ(pHead->m_pScore->RunState(), 1);
    const QImage first = RenderedLyrics();
    ASSERT_FALSE(first.isNull());
    const tagScoreBitmapInfo* pInfo = pHead->m_pScore->GetBitmapInfo();
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(first.width(), pInfo->biWidth);
    EXPECT_EQ(first.height(), pInfo->biHeight);
    EXPECT_EQ(first.hasAlphaChannel(), pHead->m_pScore->WantsAlpha());

    // The words start after a bar of 2.4 s; by 4 s the first line is on the screen and being sung.
    const int nUpdatesBefore = m_pFrame->Clock().GetScoreUpdates();
    QImage sung;
    ASSERT_TRUE(RunUntil([&] {
        if (pHead->m_nPosition < 400)
            return false;
        sung = RenderedLyrics();
        return NonBlackPixels(sung) > 200 && Digest(sung) != Digest(first);
    }));
    EXPECT_GT(m_pFrame->Clock().GetScoreUpdates(), nUpdatesBefore);
    // Later in the song the picture has moved on again.
    QImage later;
    ASSERT_TRUE(RunUntil([&] {
        if (pHead->m_nPosition < 900)
            return false;
        later = RenderedLyrics();
        return NonBlackPixels(later) > 200 && Digest(later) != Digest(sung);
    }));

    // A seek back to the start clears the words sung so far and the score follows on from there.
    ASSERT_EQ(m_pFrame->SeekSoundFile(FALSE, 0), S_OK);
    EXPECT_EQ(pHead->m_pScore->RunState(), 1);
    ASSERT_TRUE(RunUntil([&] { return Digest(RenderedLyrics()) != Digest(later); }, 300));
    // A stop ends the score's run.
    EXPECT_EQ(m_pFrame->StopSoundFile(0, 0), S_OK);
    EXPECT_EQ(pHead->m_pScore->RunState(), 0);
    EXPECT_EQ(m_pFrame->GetScreenKind(), 0);
    const int nUpdatesStopped = m_pFrame->Clock().GetScoreUpdates();
    for (int i = 0; i < 50; ++i)
        Step();
    EXPECT_EQ(m_pFrame->Clock().GetScoreUpdates(), nUpdatesStopped);
}

TEST_F(MidiLyrics, AMidiSongWithoutWordsOrNotesGetsNoScore)
{
    // Only a conductor track: no melody and no lyrics.
    miditest::SmfTrack conductor;
    conductor.Tempo(0, 500000).TimeSig(0, 4, 2).End(1920);
    ASSERT_TRUE(kttest::WriteAll(Song("empty.mid"), miditest::Smf(1, 480, {conductor})));
    ASSERT_EQ(m_pFrame->OpenSoundFile(0, Song("empty.mid"), 0), S_OK);
    CMediaSource* pHead = m_pFrame->GetHead();
    ASSERT_NE(pHead, nullptr);
    EXPECT_FALSE(pHead->HasScorePage());
    ASSERT_EQ(m_pFrame->PlaySoundFile(0), S_OK);
    RunUntil([&] { return pHead->m_nPosition >= 100; }, 300);
    EXPECT_EQ(NonBlackPixels(RenderedLyrics()), 0);
    EXPECT_EQ(m_pFrame->Clock().GetScoreUpdates(), 0);
}
