// Songs that come from outside the player's lists (named on the command line, dropped from a file
// manager) are named by their own tags in the Queue and on the control panel, whatever their
// container: RIFF INFO, Vorbis comments, MP4 atoms or ID3.
#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include "assembled/RemoteRoad.h"
#include "shell/MediaFileFixtures.h"

using namespace assembled;

namespace {

struct TaggedSong {
    const char* pszName;
    QStringList codec;
    const char* pszTitle;
    const char* pszArtist;
};

const TaggedSong kSongs[] = {
    {"riff.wav", {"-c:a", "pcm_s16le"}, "Panel Shows Me", "Riff Singer"},
    {"vorbis.ogg", {"-c:a", "libvorbis"}, "Ogg Title", "Vorbis Voice"},
    {"atoms.m4a", {"-c:a", "aac"}, "Apple Style", "Atom Band"},
    {"frames.mp3", {"-c:a", "libmp3lame", "-id3v2_version", "3"}, "Frame Song", "Id Three"},
};

class SongTagsRoad : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        if (!mediafixture::HaveFfmpeg())
            GTEST_SKIP() << "ffmpeg is not installed";
    }
    QStringList MakeSongs(double dSeconds)
    {
        QStringList paths;
        for (const TaggedSong& s : kSongs) {
            const QString path = Folder("Outside") + "/" + s.pszName;
            EXPECT_TRUE(mediafixture::MakeTone(path, dSeconds, 44100, s.codec,
                                               {QStringLiteral("title=%1").arg(s.pszTitle),
                                                QStringLiteral("artist=%1").arg(s.pszArtist)}))
                << s.pszName;
            paths << path;
        }
        return paths;
    }
    CRevListView* QueueView() const { return Frame()->GetPlaylistView()->GetList(CPlaylistView::kQueueTab); }
    // The control panel's title line as assistive technology reads it.
    QString PanelTitle() const
    {
        QWidget* pPanel = Frame()->findChild<QWidget*>(QStringLiteral("CPanelDialog"));
        QWidget* pStatus = pPanel ? pPanel->findChild<QWidget*>(QStringLiteral("1005")) : nullptr;
        QAccessibleInterface* p = pStatus ? QAccessible::queryAccessibleInterface(pStatus) : nullptr;
        return p ? p->text(QAccessible::Name) : QString();
    }
    // Every song's row shows its title and artist.
    void ExpectTaggedRows()
    {
        const QStringList rows = ShownRows(QueueView());
        for (const TaggedSong& s : kSongs) {
            bool bShown = false;
            for (const QString& r : rows)
                bShown |= r.contains(QString::fromUtf8(s.pszTitle)) && r.contains(QString::fromUtf8(s.pszArtist));
            EXPECT_TRUE(bShown) << s.pszName << ":\n" << rows.join("\n").toStdString();
        }
    }
};

TEST_F(SongTagsRoad, SongsNamedOnTheCommandLineShowTheirTagsInTheQueueAndOnThePanel)
{
    const QStringList paths = MakeSongs(20.0);
    ASSERT_TRUE(StartPlayer(paths));
    // The first plays at once, named by its RIFF INFO title and artist.
    EXPECT_TRUE(RunUntil([&] { return PanelTitle().contains(QLatin1String("Panel Shows Me - Riff Singer")); }, 20000))
        << PanelTitle().toStdString();
    ASSERT_TRUE(RunUntil([&] { return ShownRows(QueueView()).size() >= 3; }, 10000));
    ExpectTaggedRows();
}

TEST_F(SongTagsRoad, SongsDroppedFromAFileManagerShowTheirTagsInTheQueue)
{
    const QStringList paths = MakeSongs(2.0);
    ASSERT_TRUE(StartPlayer());
    Frame()->GetPlaylistView()->SelectList(CPlaylistView::kQueueTab);
    Pump(200);
    CRevListView* pView = QueueView();
    ASSERT_NE(pView, nullptr);
    QMimeData files;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    files.setUrls(urls);
    // A file manager's drop, delivered to the list as the desktop delivers it.
    const QPoint at = pView->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pView->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pView->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pView->viewport(), &drop);
    ASSERT_TRUE(RunUntil([&] { return ShownRows(pView).size() >= 4; }, 10000))
        << ShownRows(pView).join("\n").toStdString();
    ExpectTaggedRows();
}

}  // namespace
