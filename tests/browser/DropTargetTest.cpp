// The dialog drop target: which drags it takes and the rows it inserts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>

#include "browser/views/MyDropTarget.h"
#include "common/TestUtil.h"
#include "shell/StaticTables.h"

namespace {
// The caller owns the returned object. With bOwnFormat set, the payload holds the file URLs as
// well as the program's own format, so a refusal can't be put down to missing URLs; it has to come
// from that extra format.
QMimeData* Files(const QStringList& paths, bool bOwnFormat)
{
    auto* d = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    d->setUrls(urls);
    if (bOwnFormat)
        d->setData(tables::MultiFilerMimeType(), QByteArray(1, '\0'));
    return d;
}
}  // namespace

TEST(MyDropTarget, TakesOutsideFilesOnceAndRefusesTheProgramsOwnRows)
{
    const QString dir = kttest::MakeTempFolder("drop");
    ASSERT_TRUE(kttest::WriteAll(dir + "/a.mp3", QByteArray(3000, 'x')));
    ASSERT_TRUE(kttest::WriteAll(dir + "/b.txt", QByteArray(10, 'x')));
    ASSERT_TRUE(QFile::link(dir + "/a.mp3", dir + "/link.mp3"));
    QTreeWidget list;
    list.setColumnCount(3);
    list.resize(300, 200);
    list.show();
    CMyDropTarget target(&list);

    std::unique_ptr<QMimeData> own(Files({dir + "/a.mp3"}, true));
    EXPECT_FALSE(CMyDropTarget::Accepts(own.get())) << "own rows also carry files, yet are refused";
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    // Drag events are sent to the viewport, since an item view receives them there and not on its
    // frame.
    QApplication::sendEvent(list.viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());

    std::unique_ptr<QMimeData> outside(Files({dir + "/a.mp3", dir + "/b.txt", dir + "/link.mp3"}, false));
    ASSERT_TRUE(CMyDropTarget::Accepts(outside.get()));
    // Acceptance is stored in the event object, so the second drag gets its own event and can't
    // inherit the first one's refusal.
    QDragEnterEvent enter2(QPoint(5, 5), Qt::CopyAction, outside.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &enter2);
    EXPECT_TRUE(enter2.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, outside.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(list.topLevelItem(0)->text(0), dir + "/a.mp3");
    // 3000 / 1024 is 2.9297, so the size is cut to three digits and not rounded, which would give
    // 2.93 KB.
    EXPECT_EQ(list.topLevelItem(0)->text(2), "2.92 KB");
    EXPECT_EQ(list.topLevelItem(1)->text(2), "10 bytes");
    EXPECT_TRUE(list.topLevelItem(2)->data(0, Qt::UserRole).toBool()) << "a link is drawn dimmed";
    EXPECT_FALSE(list.topLevelItem(0)->data(0, Qt::UserRole).toBool());

    // The same path again, in another case: nothing new.
    target.InsertPaths({dir + "/a.mp3", (dir + "/B.TXT")});
    EXPECT_EQ(list.topLevelItemCount(), 3);
    // A path with no file behind it still gets a row, so the count goes from 3 to 4.
    target.InsertPaths({dir + "/gone.wav"});
    ASSERT_EQ(list.topLevelItemCount(), 4);
    EXPECT_TRUE(list.topLevelItem(3)->text(2).isEmpty()) << "a missing file has no size";
    QMimeData text;
    text.setText("no files");
    EXPECT_FALSE(target.InsertDroppedFiles(&text));
}

TEST(MyDropTarget, ByteSizesLikeTheDesktop)
{
    // The cases sit on the edges: 1023 is the last value shown in bytes, and from 1024 up the text
    // keeps three digits, so the decimals shrink as the number grows: 1.00, 10.0, 999.
    const struct {
        qint64 n;
        const char* text;
    } cases[] = {{0, "0 bytes"}, {1023, "1023 bytes"}, {1024, "1.00 KB"}, {1536, "1.50 KB"}, {10 * 1024, "10.0 KB"},
                 {999 * 1024, "999 KB"}, {5 * 1024 * 1024, "5.00 MB"}};
    for (const auto& c : cases)
        EXPECT_EQ(CMyDropTarget::FormatByteSize(c.n), QString::fromLatin1(c.text)) << c.n;
}
