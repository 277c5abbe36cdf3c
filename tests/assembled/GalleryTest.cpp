// Every view, pane tab, menu and dialog of the player as a person sees it, at the window sizes people
// use (and under a 1.5 scale, see CMakeLists): each shown text is measured on the rendered pixels
// against what lies under it, the key texts (list titles, tree names, choices) show whole where their
// column could hold them, no view is an empty area and no two views look the same.
#include "assembled/AssembledPlayer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QAbstractScrollArea>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cmath>
#include <functional>

#include "announce/AdvertiseDialog.h"
#include "browser/tree/DirTreeView.h"
#include "controls/MiniCalendarCtrl.h"
#include "disc/tools/FileDialogs.h"
#include "lists/ItemInfo.h"
#include "lists/SongList.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorStatic.h"
#include "shell/controls/PanelStatic.h"

using namespace assembled;

namespace {

double Luminance(QRgb c)
{
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

double Ratio(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of what is drawn in the rectangle: the most frequent colour is the ground, the ink is the
// colour furthest from it in luminance that covers a few pixels (a glyph's stems, not a stray
// anti-aliased pixel). 1 when nothing is drawn there.
double InkContrast(const QImage& img, const QRect& r)
{
    const QRect area = r.intersected(img.rect());
    if (area.width() < 2 || area.height() < 2)
        return 0;  // nothing to measure: not counted
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[row[x] | 0xFF000000u];
    }
    QRgb ground = 0;
    int nMost = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > nMost) {
            nMost = it.value();
            ground = it.key();
        }
    // The second strongest pixel, so that a stray pixel does not make a text readable.
    double dBest[2] = {1, 1};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double d = Ratio(ground, it.key());
        for (int n = 0; n < std::min(it.value(), 2); ++n) {
            if (d <= dBest[1])
                break;
            dBest[1] = d;
            std::sort(std::begin(dBest), std::end(dBest), std::greater<double>());
        }
    }
    return dBest[1];
}

// WCAG's large text: 18 points, or 14 points bold.
bool IsLarge(const QFont& f, double dScale)
{
    const double px = (f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0) * dScale;
    return px >= 24 || (f.weight() >= QFont::Bold && px >= 18.66);
}

QString ShownText(QString s)
{
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(u'&');
    s.replace(u'\x01', u'&');
    return s;
}

QString Name(const QWidget* w)
{
    QString s = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        s += u'#' + w->objectName();
    return s;
}

// A picture of a window as it is painted, and how its pixels map to its widgets.
struct Shot {
    QImage img;
    QWidget* pTop = nullptr;
    double dScale = 1;
    QRect Map(const QWidget* w, const QRect& r) const
    {
        const QPoint at = w->mapTo(pTop, r.topLeft());
        return QRect(int(std::floor(at.x() * dScale)), int(std::floor(at.y() * dScale)),
                     int(std::floor(r.width() * dScale)), int(std::floor(r.height() * dScale)));
    }
};

Shot Grab(QWidget* pTop)
{
    Shot s;
    s.pTop = pTop;
    const QPixmap pix = pTop->grab();
    s.dScale = pix.devicePixelRatio();
    s.img = pix.toImage().convertToFormat(QImage::Format_RGB32);
    return s;
}

struct Findings {
    QStringList lines;
    QStringList texts;
    int nTexts = 0;
    void Check(const Shot& shot, const QWidget* w, const QRect& r, const QString& strWhat, bool bLarge)
    {
        texts << strWhat;
        const double d = InkContrast(shot.img, shot.Map(w, r));
        if (d == 0)
            return;
        ++nTexts;
        const double dNeed = bLarge ? 3.0 : 4.5;
        if (d < dNeed) {
            const QRect at = shot.Map(w, r);
            lines << QStringLiteral("%1 \"%2\" at %5,%6 %7x%8: %3:1 (needs %4:1)")
                         .arg(Name(w), strWhat)
                         .arg(d, 0, 'f', 2)
                         .arg(dNeed)
                         .arg(at.x())
                         .arg(at.y())
                         .arg(at.width())
                         .arg(at.height());
        }
    }
};

// On screen (a greyed control is still read whole, though its contrast is not measured).
bool OnScreen(const QWidget* w, const QWidget* pTop)
{
    return w->isVisibleTo(pTop) && w->isVisible() && !w->visibleRegion().isEmpty();
}

bool Shown(const QWidget* w, const QWidget* pTop)
{
    return OnScreen(w, pTop) && w->isEnabled();
}

// Every text the window shows, measured on its pixels; the indicators of check boxes and radio
// buttons count as outlines (3:1).
void MeasureTexts(const Shot& shot, Findings& f)
{
    QWidget* pTop = shot.pTop;
    QList<QWidget*> all = pTop->findChildren<QWidget*>();
    all.prepend(pTop);
    for (QWidget* w : all) {
        if (!Shown(w, pTop) || (w != pTop && w->isWindow()))
            continue;
        const bool bLarge = IsLarge(w->font(), shot.dScale);
        const QRect vis = w->visibleRegion().boundingRect();
        if (auto* p = qobject_cast<QLabel*>(w)) {
            if (!p->text().isEmpty())
                f.Check(shot, w, p->contentsRect().intersected(vis), ShownText(p->text()), bLarge);
        } else if (auto* p = qobject_cast<CColorStatic*>(w)) {
            if (!p->GetText().trimmed().isEmpty())
                f.Check(shot, w, vis, p->GetText(), IsLarge(p->MakeFont(), shot.dScale));
        } else if (auto* p = qobject_cast<CPanelStatic*>(w)) {
            // Each lamp inside its outline, then the banner and the times, a third of the height each.
            const int nLampW = p->width() / CPanelStatic::LAMP_COUNT, nRow = p->height() / 3;
            for (int i = 0; i < CPanelStatic::LAMP_COUNT; ++i)
                if (!CPanelStatic::LampLabel(i, p->m_nLamp[i]).isEmpty())
                    f.Check(shot, w, QRect(i * nLampW + 4, 3, nLampW - 8, nRow - 7),
                            QStringLiteral("lamp ") + CPanelStatic::LampLabel(i, p->m_nLamp[i]),
                            IsLarge(p->MakeFont(), shot.dScale));
            for (int i = 1; i < 3; ++i)
                f.Check(shot, w, QRect(0, i * nRow, p->width(), nRow), QStringLiteral("row %1").arg(i + 1),
                        IsLarge(p->MakeFont(), shot.dScale));
        } else if (auto* p = qobject_cast<QAbstractButton*>(w)) {
            if (p->text().isEmpty())
                continue;
            const QString strText = ShownText(p->text());
            if (auto* c = qobject_cast<CAdvCheckBox*>(w)) {
                f.Check(shot, w,
                        QRect(CAdvCheckBox::kTextOffset, 0, c->width() - CAdvCheckBox::kTextOffset, c->height()),
                        strText, bLarge);
                f.Check(shot, w, QRect(0, 0, CAdvCheckBox::kTextOffset, c->height()), strText + " (box)", true);
            } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
                QStyleOptionButton opt;
                opt.initFrom(p);
                const bool bCheck = qobject_cast<QCheckBox*>(w);
                const QRect rInd = p->style()->subElementRect(bCheck ? QStyle::SE_CheckBoxIndicator
                                                                     : QStyle::SE_RadioButtonIndicator,
                                                              &opt, p);
                const QRect rText = p->style()->subElementRect(bCheck ? QStyle::SE_CheckBoxContents
                                                                      : QStyle::SE_RadioButtonContents,
                                                               &opt, p);
                f.Check(shot, w, rText, strText, bLarge);
                f.Check(shot, w, rInd.adjusted(-2, -2, 2, 2), strText + " (box)", true);
            } else {
                // The face of a button is its ground: the frame stays out.
                f.Check(shot, w, p->rect().adjusted(2, 2, -2, -2), strText, bLarge);
            }
        } else if (auto* p = qobject_cast<QGroupBox*>(w)) {
            if (!p->title().isEmpty())
                f.Check(shot, w,
                        QRect(0, 0, p->fontMetrics().horizontalAdvance(p->title()) + 16, p->fontMetrics().height()),
                        ShownText(p->title()), bLarge);
        } else if (auto* p = qobject_cast<QComboBox*>(w)) {
            if (!p->currentText().isEmpty())
                f.Check(shot, w, p->rect().adjusted(3, 3, -std::min(p->height(), 20), -3), p->currentText(), bLarge);
        } else if (auto* p = qobject_cast<QMenu*>(w)) {
            for (QAction* pAction : p->actions())
                if (pAction->isVisible() && pAction->isEnabled() && !pAction->isSeparator())
                    f.Check(shot, w, p->actionGeometry(pAction).adjusted(2, 1, -2, -1), ShownText(pAction->text()),
                            bLarge);
        } else if (auto* p = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < p->count(); ++i)
                if (p->isTabEnabled(i) && p->isTabVisible(i))
                    f.Check(shot, w, p->tabRect(i).adjusted(2, 2, -2, -2).intersected(vis), p->tabText(i), bLarge);
        } else if (auto* p = qobject_cast<QHeaderView*>(w)) {
            if (p->orientation() != Qt::Horizontal || !p->model())
                continue;
            for (int i = 0; i < p->count(); ++i) {
                const int x = p->sectionViewportPosition(i);
                if (p->isSectionHidden(i) || p->sectionSize(i) < 8 || x < 0 || x >= p->viewport()->width())
                    continue;
                const QString s = p->model()->headerData(i, Qt::Horizontal).toString();
                if (!s.isEmpty())
                    f.Check(shot, p->viewport(), QRect(x + 2, 2, p->sectionSize(i) - 4, p->height() - 4), s, bLarge);
            }
        } else if (auto* p = qobject_cast<QAbstractItemView*>(w)) {
            if (!p->model() || qobject_cast<QHeaderView*>(w))
                continue;
            // The first column of each row the list shows, and for tables every cell with a text.
            const QRect port = p->viewport()->rect();
            const QModelIndex root = p->rootIndex();
            const int nCols = qobject_cast<QTableView*>(w) ? p->model()->columnCount(root) : 1;
            for (int nRow = 0; nRow < std::min(p->model()->rowCount(root), 40); ++nRow)
                for (int nCol = 0; nCol < nCols; ++nCol) {
                    const QModelIndex ix = p->model()->index(nRow, nCol, root);
                    const QString s = ix.data().toString();
                    // A cell that runs past the list's edge is scrolled to, not read where it is cut.
                    const QRect r = p->visualRect(ix).intersected(port);
                    if (s.trimmed().isEmpty() || r.height() < 6 || r.width() < 12 ||
                        r.right() < p->visualRect(ix).right())
                        continue;
                    f.Check(shot, p->viewport(), r.adjusted(1, 1, -1, -1), s, bLarge);
                }
        }
    }
}

// The list columns people find a song by, the tree's names and the choices of the drop-down boxes:
// each shows whole when its column could hold it (it needs no more than a third of its list).
QStringList CutTexts(QWidget* pTop)
{
    QStringList faults;
    for (QAbstractItemView* pList : pTop->findChildren<QAbstractItemView*>()) {
        QHeaderView* pHeader = nullptr;
        if (auto* p = qobject_cast<QTableView*>(pList))
            pHeader = p->horizontalHeader();
        else if (auto* p = qobject_cast<QTreeView*>(pList))
            pHeader = p->header();
        if (!pHeader || !OnScreen(pList, pTop) || pHeader->isHidden() || !pList->model())
            continue;
        const int nPort = pList->viewport()->width();
        for (int i = 0; i < pHeader->count(); ++i) {
            const QString strColumn = pList->model()->headerData(i, Qt::Horizontal).toString().trimmed();
            if (strColumn != QLatin1String("Index") && strColumn != QLatin1String("Title") &&
                strColumn != QLatin1String("Artist"))
                continue;
            if (pHeader->isSectionHidden(i) || pHeader->sectionViewportPosition(i) < 0 ||
                pHeader->sectionViewportPosition(i) >= nPort)
                continue;
            const int nHas = pHeader->sectionSize(i);
            for (int nRow = 0; nRow < std::min(pList->model()->rowCount(), 40); ++nRow) {
                const QModelIndex ix = pList->model()->index(nRow, i);
                if (pList->visualRect(ix).intersected(pList->viewport()->rect()).isEmpty())
                    continue;
                const QString s = ix.data().toString();
                const int nNeeds = pList->fontMetrics().horizontalAdvance(s) + 8;
                if (!s.isEmpty() && nNeeds > nHas && nNeeds <= nPort / 3)
                    faults << QStringLiteral("%1 column %2: \"%3\" needs %4, has %5")
                                  .arg(Name(pList), strColumn, s)
                                  .arg(nNeeds)
                                  .arg(nHas);
            }
        }
    }
    // Captions and labels: whole inside their control, and the control whole inside what holds it
    // (rows of a list or the page of a scroll area are scrolled, not cut).
    for (QWidget* w : pTop->findChildren<QWidget*>()) {
        if (!OnScreen(w, pTop) || w->isWindow())
            continue;
        QString strText;
        if (auto* p = qobject_cast<QAbstractButton*>(w))
            strText = ShownText(p->text());
        else if (auto* p = qobject_cast<QLabel*>(w); p && !p->wordWrap() && !Qt::mightBeRichText(p->text()))
            strText = ShownText(p->text());
        if (strText.trimmed().isEmpty())
            continue;
        bool bScrolled = false;
        for (const QWidget* p = w->parentWidget(); p && p != pTop; p = p->parentWidget())
            if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p))
                bScrolled = true;
        if (!bScrolled && w->visibleRegion().boundingRect() != w->rect())
            faults << QStringLiteral("%1 \"%2\" is cut by what holds it: %3 of %4x%5 shown")
                          .arg(Name(w), strText)
                          .arg(QStringLiteral("%1x%2")
                                   .arg(w->visibleRegion().boundingRect().width())
                                   .arg(w->visibleRegion().boundingRect().height()))
                          .arg(w->width())
                          .arg(w->height());
        // A control painted over it (a sibling of it or of what holds it, stacked above).
        for (const QWidget* a = w; a && a != pTop && !bScrolled; a = a->parentWidget()) {
            const QWidget* pParent = a->parentWidget();
            if (!pParent)
                break;
            const QObjectList& kids = pParent->children();
            for (qsizetype i = kids.indexOf(const_cast<QWidget*>(a)) + 1; i < kids.size(); ++i) {
                auto* pOver = qobject_cast<QWidget*>(kids[i]);
                const QRect rOwn(w->mapTo(pParent, QPoint(0, 0)), w->size());
                if (pOver && pOver->isVisible() && !pOver->isWindow() && pOver->geometry().intersects(rOwn) &&
                    !pOver->testAttribute(Qt::WA_TransparentForMouseEvents)) {
                    faults << QStringLiteral("%1 \"%2\" is covered by %3").arg(Name(w), strText, Name(pOver));
                    break;
                }
            }
        }
        if (qobject_cast<QPushButton*>(w) && w->fontMetrics().horizontalAdvance(strText) > w->width() - 4)
            faults << QStringLiteral("%1 \"%2\" needs %3, has %4")
                          .arg(Name(w), strText)
                          .arg(w->fontMetrics().horizontalAdvance(strText))
                          .arg(w->width() - 4);
    }
    for (CDirTreeView* pTree : pTop->findChildren<CDirTreeView*>()) {
        if (!OnScreen(pTree, pTop))
            continue;
        for (QTreeWidgetItemIterator it(pTree); *it; ++it) {
            const QRect r = pTree->visualItemRect(*it);
            if (r.isEmpty() || !pTree->viewport()->rect().intersects(r))
                continue;
            const int nIcon = (*it)->icon(0).isNull() ? 0 : pTree->iconSize().width() + 4;
            const QString s = (*it)->text(0);
            const int nNeeds = pTree->fontMetrics().horizontalAdvance(s) + nIcon + 8;
            const int nHas = std::min(r.right(), pTree->viewport()->width()) - r.left();
            if (nNeeds > nHas)
                faults << QStringLiteral("tree node \"%1\" needs %2, has %3").arg(s).arg(nNeeds).arg(nHas);
            // A row half below the edge cannot be read or clicked whole.
            if (r.top() < pTree->viewport()->height() && r.bottom() >= pTree->viewport()->height() &&
                !pTree->verticalScrollBar()->isVisible())
                faults << QStringLiteral("tree node \"%1\" is cut by the tree's bottom edge").arg(s);
        }
    }
    for (QComboBox* p : pTop->findChildren<QComboBox*>()) {
        if (!OnScreen(p, pTop) || p->isEditable() || p->currentText().isEmpty())
            continue;
        const int nRoom = p->width() - std::min(p->height(), 17) - 7;
        const int nNeeds = p->fontMetrics().horizontalAdvance(p->currentText());
        if (nNeeds > nRoom && nNeeds <= 240)
            faults
                << QStringLiteral("%1 \"%2\" needs %3, has %4").arg(Name(p), p->currentText()).arg(nNeeds).arg(nRoom);
    }
    return faults;
}

// The share of the picture that its most frequent colour covers.
double Sameness(const QImage& img)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            ++counts[row[x]];
    }
    int nMost = 0;
    for (int n : counts)
        nMost = std::max(nMost, n);
    return img.isNull() ? 1.0 : double(nMost) / (double(img.width()) * img.height());
}

QTreeWidgetItem* FindItem(QTreeWidget* pTree, const QString& strText)
{
    const QList<QTreeWidgetItem*> found = pTree->findItems(strText, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

class Gallery : public PlayerFixture, public ::testing::WithParamInterface<QSize> {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        SetIni("Settings", "bAdvertisement", "1");
        const QStringList songs = DemoSongs(Folder(QStringLiteral("songs")));
        ASSERT_FALSE(songs.isEmpty());
        // A library whose every second song's file is gone (shown in the missing files' grey).
        CSongList library(LIST_ID_LIBRARY);
        for (int n = 1; n <= 24; ++n) {
            const QFileInfo file(n % 2 ? songs.at(n % songs.size())
                                       : Root() + QStringLiteral("/gone/Song %1.mp3").arg(n));
            const int nRow = library.AddMediaFile(file.fileName(), file.path());
            _ITEMINFO* p = nRow >= 0 ? library.MutableItemAt(nRow) : nullptr;
            ASSERT_NE(p, nullptr);
            itemlist::SetText(p->szIndex, QString::number(100 + n));
            itemlist::SetText(p->szTitle, QStringLiteral("Song %1 of the library").arg(n));
            itemlist::SetText(p->szArtist, QStringLiteral("Singer %1").arg(n % 5));
        }
        ASSERT_TRUE(library.SaveListFile(Folder(QStringLiteral("Playlist")) + QStringLiteral("/Master Playlist.txt")));
        ASSERT_TRUE(StartPlayer(songs));
        Frame()->resize(GetParam());
        Pump(500);
    }

    bool ClickNode(const QString& strText)
    {
        for (CDirTreeView* pTree : Frame()->findChildren<CDirTreeView*>()) {
            QTreeWidgetItem* pItem = FindItem(pTree, strText);
            if (!pItem || !pTree->isVisible())
                continue;
            pTree->scrollToItem(pItem);
            const QRect r = pTree->visualItemRect(pItem);
            QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
            Pump(250);
            return pTree->currentItem() == pItem;
        }
        return false;
    }

    // Measures the window or dialog as shown now under the name; writes its picture when asked.
    void Look(QWidget* pTop, const QString& strName)
    {
        const Shot shot = Grab(pTop);
        if (!qEnvironmentVariableIsEmpty("KT_GALLERY_DIR")) {
            const QString strDir = qEnvironmentVariable("KT_GALLERY_DIR");
            QDir().mkpath(strDir);
            QString strFile = strName;
            strFile.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
            shot.img.save(QStringLiteral("%1/%2x%3-%4.png")
                              .arg(strDir)
                              .arg(GetParam().width())
                              .arg(shot.dScale == 1 ? QString() : QStringLiteral("s%1").arg(shot.dScale))
                              .arg(strFile));
        }
        Findings f;
        MeasureTexts(shot, f);
        QStringList faults = f.lines + CutTexts(pTop);
        // Words meant for the program's developers, or misspelt, never reach the window.
        static const char* const kDeveloperWords[] = {
            "EOS", "Eable", "Secounds", "SONG CREDITS", "Windows Start Up", "OpenSoundFile"};
        for (const QString& strText : f.texts + QStringList{pTop->windowTitle()})
            for (const char* szWord : kDeveloperWords)
                if (strText.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(szWord)))))
                    faults << QStringLiteral("\"%1\" shows \"%2\"").arg(strText, QLatin1String(szWord));
        ++m_nRows;
        if (faults.isEmpty())
            ++m_nReadable;
        else
            m_arrUnreadable << strName;
        EXPECT_GT(f.nTexts, 0) << strName.toStdString() << ": no text measured";
        EXPECT_TRUE(faults.isEmpty()) << strName.toStdString() << ":\n" << faults.join(u'\n').toStdString();
    }

    // The picture of the view shown in the frame's upper or lower row, for the empty and same checks.
    void KeepView(QWidget* pView, const QString& strName)
    {
        ASSERT_NE(pView, nullptr) << strName.toStdString();
        const QImage img = pView->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_LT(Sameness(img), 0.995) << strName.toStdString() << " is an empty area";
        const QByteArray hash = QCryptographicHash::hash(
            QByteArray::fromRawData(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()),
            QCryptographicHash::Sha1);
        // Two nodes may lead to one view ("My Cloud" opens its first catalogue): only other views count.
        if (m_views.contains(hash) && m_views.value(hash).second != pView)
            ADD_FAILURE() << strName.toStdString() << " looks the same as " << m_views.value(hash).first.toStdString();
        m_views.insert(hash, {strName, pView});
    }

    void LookAtMenu(const QString& strMenu)
    {
        for (QAction* pAction : Frame()->menuBar()->actions()) {
            if (ShownText(pAction->text()) != strMenu || !pAction->menu())
                continue;
            QMenu* pMenu = pAction->menu();
            pMenu->popup(Frame()->mapToGlobal(QPoint(10, 10)));
            Pump(150);
            Look(pMenu, QStringLiteral("menu ") + strMenu);
            pMenu->hide();
            return;
        }
        ADD_FAILURE() << "no menu " << strMenu.toStdString();
    }

    int m_nRows = 0;
    int m_nReadable = 0;
    QStringList m_arrUnreadable;
    QHash<QByteArray, std::pair<QString, const QWidget*>> m_views;
};

}  // namespace

TEST_P(Gallery, EveryViewDialogAndMenuIsReadable)
{
    // The songs on the command line are in the Queue and the first one plays.
    ASSERT_TRUE(RunUntil([&] { return Queue().GetItemCount() >= 3; }, 30000));
    Pump(1500);
    // The panel's captions at their widest: a tempo, a key and a sync offset set with their buttons.
    for (const auto& [szTip, nClicks] :
         {std::pair{"Tempo + (Ctrl+F7)", 12}, {"Pitch - (Ctrl+F4)", 5}, {"Sync +", 12}}) {
        QAbstractButton* pStep = nullptr;
        for (QAbstractButton* p : Frame()->findChildren<QAbstractButton*>())
            if (p->toolTip() == QLatin1String(szTip) && p->isVisible())
                pStep = p;
        ASSERT_NE(pStep, nullptr) << szTip;
        for (int i = 0; i < nClicks; ++i) {
            QTest::mouseClick(pStep, Qt::LeftButton);
            Pump(60);
        }
    }
    const auto fnCaptionShows = [&](const char* szEnd) {
        for (QAbstractButton* p : Frame()->findChildren<QAbstractButton*>())
            if (p->text().endsWith(QLatin1String(szEnd)) && p->text().front().isDigit())
                return true;
        return false;
    };
    EXPECT_TRUE(RunUntil([&] { return fnCaptionShows(".Temp") && fnCaptionShows(".Sync"); }, 10000));
    Pump(300);
    Look(Frame(), QStringLiteral("main window"));

    // The upper views from the source tree.
    for (const char* szNode : {"Playlist", "Picture", "Message", "History", "Interlude", "Contest", "Advertisement"}) {
        const QString strNode = QString::fromLatin1(szNode);
        SCOPED_TRACE(szNode);
        ASSERT_TRUE(ClickNode(strNode));
        Look(Frame(), strNode);
        KeepView(Frame()->CurrentUpperView(), strNode);
    }
    // The lower views.
    for (const char* szNode : {"My Server", "My Cloud", "Karaoke Cloud", "Starlane Karaoke", "My Record", "My Playlist",
                               "My Documents", "My Computer"}) {
        const QString strNode = QString::fromLatin1(szNode);
        SCOPED_TRACE(szNode);
        if (!ClickNode(strNode))
            continue;  // "My Cloud" is a branch of its catalogues where it has none of its own
        Look(Frame(), strNode);
        KeepView(Frame()->CurrentLowerView(), strNode);
        if (strNode == QLatin1String("My Server")) {
            // The library's search hits, typed as a person types them: the found rows' stripes.
            QComboBox* pSearch = nullptr;
            for (QComboBox* p : Frame()->CurrentLowerView()->findChildren<QComboBox*>())
                if (p->isEditable() && p->isVisible())
                    pSearch = p;
            ASSERT_NE(pSearch, nullptr);
            QTest::keyClicks(pSearch, QStringLiteral("Song"));
            Pump(300);
            Look(Frame(), QStringLiteral("My Server, searched"));
            pSearch->clearEditText();
            Pump(200);
        }
    }

    for (const char* szMenu : {"File", "View", "Tools", "Help"})
        LookAtMenu(QString::fromLatin1(szMenu));

    // The dialogs of the Tools menu, every page of the settings.
    for (const char* szAction : {"Setting", "Serial", "Mixer", "Songs"}) {
        QAction* pAction = MenuAction(Frame(), QStringLiteral("Tools"), QString::fromLatin1(szAction));
        ASSERT_NE(pAction, nullptr) << szAction;
        DriveModal([&] { pAction->trigger(); },
                   [&](QWidget* pDialog) {
                       Pump(200);
                       Look(pDialog, pDialog->windowTitle());
                       if (auto* pTree = pDialog->findChild<QTreeWidget*>()) {
                           QList<QTreeWidgetItem*> items;
                           for (QTreeWidgetItemIterator it(pTree); *it; ++it)
                               items << *it;
                           for (QTreeWidgetItem* pItem : items) {
                               pTree->scrollToItem(pItem);
                               QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                                                 pTree->visualItemRect(pItem).center());
                               Pump(150);
                               Look(pDialog, pDialog->windowTitle() + u' ' + pItem->text(0));
                           }
                       }
                       if (auto* pTabs = pDialog->findChild<QTabBar*>()) {
                           for (int i = 1; i < pTabs->count(); ++i) {
                               QTest::mouseClick(pTabs, Qt::LeftButton, Qt::NoModifier, pTabs->tabRect(i).center());
                               Pump(150);
                               Look(pDialog, pDialog->windowTitle() + u' ' + pTabs->tabText(i));
                           }
                       }
                       static_cast<QDialog*>(pDialog)->reject();
                   });
    }

    // The password asked for a new setting password, and the advert schedule.
    {
        CFilePassword dialog(CFilePassword::MODE_NEW, Frame());
        DriveModal([&] { dialog.exec(); },
                   [&](QWidget*) {
                       Pump(150);
                       Look(&dialog, QStringLiteral("New Setting Password"));
                       dialog.reject();
                   });
    }
    {
        CAdvertiseDialog dialog(Frame());
        dialog.m_strExchange = QStringLiteral("10,");
        DriveModal([&] { dialog.DoModal(); },
                   [&](QWidget*) {
                       Pump(200);
                       Look(&dialog, QStringLiteral("advert schedule"));
                       // The calendar paints its days itself: each shown day is read on its pixels,
                       // today among them.
                       CFPSMiniCalendarCtrl* pCalendar = dialog.Calendar();
                       ASSERT_NE(pCalendar, nullptr);
                       const Shot shot = Grab(pCalendar);
                       Findings f;
                       const COleDateTime today = COleDateTime::GetCurrentTime().DateOnly();
                       for (int n = -40; n < 400; ++n) {
                           const COleDateTime day = today + double(n);
                           // Inside the cell's edge, where today's mark is drawn: the number only.
                           const QRect r = pCalendar->DayRect(day).adjusted(2, 2, -2, -2);
                           if (!r.isEmpty() && pCalendar->rect().contains(r))
                               f.Check(shot, pCalendar, r, QString::number(day.GetDay()) + (n == 0 ? " (today)" : ""),
                                       false);
                       }
                       EXPECT_GT(f.nTexts, 300);
                       EXPECT_TRUE(f.lines.isEmpty()) << f.lines.join(u'\n').toStdString();
                       dialog.reject();
                   });
    }
    std::printf("[gallery %dx%d] %d of %d readable; not: %s\n", GetParam().width(), GetParam().height(), m_nReadable,
                m_nRows, qPrintable(m_arrUnreadable.join(QStringLiteral(", "))));
}

INSTANTIATE_TEST_SUITE_P(
    WindowSizes, Gallery, ::testing::Values(QSize(1100, 720), QSize(1280, 800), QSize(1920, 1080)),
    [](const ::testing::TestParamInfo<QSize>& info) {
        return QStringLiteral("W%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
    });
