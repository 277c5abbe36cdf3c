// The log of the assembled player stays readable and bounded with bad input: a corrupt song's
// decoder complaints are folded instead of filling the log.
#include "assembled/AssembledPlayer.h"

#include <QFile>

#include <random>

#include "common/TestUtil.h"
#include "shell/Log.h"

using namespace assembled;

namespace {

// 200 KB of noise with an MP3 frame header every 417 bytes, as a damaged download looks.
QString WriteCorruptMp3(const QString& strPath)
{
    std::mt19937 random(7);
    QByteArray bytes(200 * 1024, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    for (qsizetype i = 0; i + 2 < bytes.size(); i += 417) {
        bytes[i] = '\xFF';
        bytes[i + 1] = '\xFB';
        bytes[i + 2] = '\x90';
    }
    QFile f(strPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return strPath;
}

TEST_F(PlayerFixture, ACorruptMp3FoldsItsDecoderComplaintsInTheLog)
{
    const QString strBad = WriteCorruptMp3(Folder("songs") + "/damaged.mp3");
    ASSERT_FALSE(strBad.isEmpty());
    ASSERT_TRUE(StartPlayer({strBad}));
    // The song is tried (both decoders read it through) and given up.
    ASSERT_TRUE(RunUntil([&] { return kttest::ReadAll(GetLogFilePath()).count("FFmpeg : ") > 0; }, 20000));
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 0; }, 30000));
    Pump(2500);
    const QString strLog = GetLogFilePath();
    EXPECT_EQ(StopPlayer(), 0);
    const QByteArray log = kttest::ReadAll(strLog);
    const int nFfmpeg = static_cast<int>(log.count("FFmpeg : "));
    // Each kind of complaint a few times, then one line for the rest.
    EXPECT_LE(nFfmpeg, 40) << log.constData();
    EXPECT_TRUE(log.contains(" more like it (FFmpeg : ")) << log.constData();
}

}  // namespace
