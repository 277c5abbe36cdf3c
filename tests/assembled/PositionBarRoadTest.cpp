// The control panel's position slider while a song plays: its bar grows with the second played and
// its second bar shows how far the song is decoded, as the slider's pixels show them.
#include <QImage>

#include "assembled/RemoteRoad.h"

using namespace assembled;

namespace {

class PositionBarRoad : public PlayerFixture {
protected:
    QWidget* PositionSlider() const
    {
        QWidget* pPanel = Frame()->findChild<QWidget*>(QStringLiteral("CPanelDialog"));
        return pPanel ? pPanel->findChild<QWidget*>(QStringLiteral("1007")) : nullptr;
    }
    // Pixels of the played bar (blue) and of the decoded bar (light grey) in the slider's picture.
    static std::pair<int, int> BarPixels(const QImage& image)
    {
        int nBlue = 0, nGrey = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.blue() > 80 && c.blue() > c.red() + 50 && c.blue() > c.green() + 50)
                    ++nBlue;
                else if (c.red() > 110 && std::abs(c.red() - c.green()) < 12 && std::abs(c.red() - c.blue()) < 12)
                    ++nGrey;
            }
        return {nBlue, nGrey};
    }
};

TEST_F(PositionBarRoad, TheBarFollowsThePlayedSecondAndTheSecondBarTheDecodedSong)
{
    ASSERT_TRUE(WriteSongbook(Root(), {{101, "Blue Harbour", "The Testers", 20.0}}));
    ASSERT_TRUE(StartPlayer());
    QWidget* pSlider = PositionSlider();
    ASSERT_NE(pSlider, nullptr);
    const auto [nBlueIdle, nGreyIdle] = BarPixels(pSlider->grab().toImage());
    Type("101");
    Press(Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 1; }, 20000));
    Pump(2500);
    const auto [nBlueEarly, nGreyEarly] = BarPixels(pSlider->grab().toImage());
    Pump(4000);
    const auto [nBlueLater, nGreyLater] = BarPixels(pSlider->grab().toImage());
    EXPECT_EQ(nBlueIdle, 0);
    EXPECT_GT(nBlueEarly, 0);
    EXPECT_GT(nBlueLater, nBlueEarly);
    // The whole song is decoded at once: its bar reaches past the played one.
    EXPECT_GT(nGreyEarly, nGreyIdle);
    EXPECT_GT(nGreyEarly, nBlueEarly);
    EXPECT_EQ(StopPlayer(), 0);
}

}  // namespace
