// The Interlude view's "Picture": the Interlude Picture dialog chooses the picture that the karaoke
// screen shows between songs, and the choice is kept for the next start.
#include <QAbstractButton>

#include "assembled/AssembledPlayer.h"
#include "assembled/ScreenExtras.h"
#include "disc/tools/FileDialogs.h"
#include "library/hosts/BackgroundView.h"
#include "shell/controls/ColorEdit.h"
#include "shell/IniFile.h"

using namespace assembled;

namespace {

// Paints a picture in one flat colour, so that the share of that colour in a grab of the karaoke
// screen tells whether the picture is up: under a tenth before the dialog is driven, over half
// after it. The path kept in the ini file is read back while the player still runs.
class InterludePicture : public PlayerFixture {};

}  // namespace

TEST_F(InterludePicture, TheChosenPictureShowsBetweenSongs)
{
    const QString strPicture = Folder("Pictures") + "/Stage.png";
    ASSERT_TRUE(WriteSolidPicture(strPicture, 320, 240, kAdvertColour));
    ASSERT_TRUE(StartPlayer());
    ASSERT_NE(Frame()->GetBackgroundView(), nullptr);
    QAbstractButton* pPicture = nullptr;
    for (QAbstractButton* p : Frame()->GetBackgroundView()->findChildren<QAbstractButton*>())
        if (p->text() == "Picture")
            pPicture = p;
    ASSERT_NE(pPicture, nullptr);
    // An image must exist first, so that the low share expected next is measured on a real screen.
    ASSERT_TRUE(RunUntil([&] { return !ScreenImage(Frame()).isNull(); }, 30000));
    EXPECT_LT(ShareOfColour(ScreenImage(Frame()), kAdvertColour), 0.1);
    DriveModal([&] { pPicture->click(); },
               [&](QWidget* pModal) {
                   // The cast gives null for any other dialog, and the message then names the
                   // class that came up.
                   auto* pDialog = qobject_cast<CFilePicture*>(pModal);
                   ASSERT_NE(pDialog, nullptr) << pModal->metaObject()->className();
                   pDialog->PathEdit()->setText(strPicture);
                   pDialog->accept();
               });
    EXPECT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(Frame()), kAdvertColour) > 0.5; }, 20000));
    EXPECT_EQ(CIniFile(IniPath()).ReadString("FilePicture", "strInterludePicture"), strPicture);
    EXPECT_EQ(StopPlayer(), 0);
}
