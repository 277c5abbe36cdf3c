// The score model and control under AddressSanitizer: random melodies, texts and damaged values
// built and played through.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <memory>

#include "score/ScoreCtrl.h"

namespace {

// The start value is fixed, so a failing song comes back on the next run of the same build. All
// draws share it: one extra Rnd call changes everything after it.
std::uint32_t g_seed = 987654321;
// Gives 0 to n - 1, so n must be above 0. The low 8 bits are dropped because they repeat with
// short periods in this kind of generator.
int Rnd(int n)
{
    g_seed = g_seed * 1103515245u + 12345u;
    return int((g_seed >> 8) % std::uint32_t(n));
}

}  // namespace

TEST(ScoreAsan, RandomSongsBuildAndPlay)
{
    for (int song = 0; song < 40; ++song) {
        auto s = std::make_unique<CMelodyScore>(song % 5 == 0 ? 0 : 96 * (1 + Rnd(10)));
        const int metas = 1 + Rnd(3);
        for (int k = 0; k < metas; ++k) {
            s->AddKeySignature(k * 2000, Rnd(30) - 15, Rnd(2));
            s->AddTimeSignature(k * 2000, 48, Rnd(14), Rnd(8));  // bad numerators and denominators too
        }
        s->AddTempo(0, Rnd(30000) - 100);
        s->ComputeTempoTimes(20000);
        // The limit is drawn again at every check, so there are one to three passes.
        for (int t = 0; t < 1 + Rnd(3); ++t) {
            s->SelectNoteTrack(Rnd(10) - 1);
            // The step can be 0, which piles further notes on the same tick.
            for (int tick = 0; tick < 20000; tick += Rnd(400))
                for (int c = 0; c < 1 + Rnd(9); ++c)
                    s->AddNote(tick, 0x90 | Rnd(16), Rnd(128), 1 + Rnd(127), Rnd(3000) - 10);
        }
        for (int t = 0; t < 1 + Rnd(3); ++t) {
            s->SelectLyricTrack(Rnd(8) - 1);
            for (int k = 0; k < 100; ++k) {
                QByteArray text(Rnd(50), 'a');
                for (char& ch : text)
                    ch = char(Rnd(256));
                s->AddSyllable(Rnd(40) - 2, Rnd(400) - 5, 1 + Rnd(3), text);
            }
            s->SplitLyricLinesKar(Rnd(5));
            s->SplitLyricLinesMid(Rnd(5));
            s->SplitLyricLinesWrk(Rnd(5));
        }
        for (int k = 0; k < 20; ++k)
            s->AddLyricText(Rnd(20000), USTEXT_CHORD, QByteArray(Rnd(40), char('A' + Rnd(8))));
        tagScoreSongInfo info;
        info.nEndTick = Rnd(30000);
        info.nEndTime = s->PositionToTime(info.nEndTick / 10);
        info.nStartMeasureTicks = Rnd(5000);
        info.nCodePage = song % 3 == 0 ? 936 : 1252;
        s->Build(info);
        // Declared after s and so destroyed first: the model outlives the control that was given
        // its raw pointer.
        CScoreCtrl c;
        c.SetModel(s.get(), false);
        c.Initialize(true);
        c.Start();
        for (int pos = -5; pos < s->m_nSongLength + 50; pos += 1 + Rnd(9))
            c.UpdatePosition(pos, unsigned(Rnd(100)));
        c.SeekToTime(Rnd(30));
        for (int pos = 0; pos < s->m_nSongLength; pos += 3 + Rnd(20))
            c.UpdatePosition(pos, 0);
    }
    // No value is compared; the test fails through a crash or a sanitizer report.
    SUCCEED();
}

int main(int argc, char** argv)
{
    // Must come before QGuiApplication, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
