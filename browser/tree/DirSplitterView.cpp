/*
 * Lays out panes along one axis and swaps the view shown in each. CreateStatic has to run first,
 * since AddView needs an existing pane; each added view gets an id that leads to its pane and its
 * window, and another map records which id a pane shows. AddView and ShowPane both end in
 * SetPaneView, which does the actual switch. HideRow and ShowRow change the same splitter sizes
 * that SaveState and LoadState pack into one number in the ini file.
 */
#include "browser/tree/DirSplitterView.h"

#include <QApplication>
#include <QStackedWidget>

#include "browser/list/ColumnState.h"
#include "shell/IniFile.h"
#include "shell/Log.h"

CDirSplitterView::CDirSplitterView(QWidget* pParent) : QSplitter(pParent)
{
    setHandleWidth(6);
    setChildrenCollapsible(false);
}

CDirSplitterView::~CDirSplitterView() = default;

// Works once per object, as a non-zero m_nRows refuses a second call. A grid with both counts
// above 1 is refused because a splitter has one axis.
bool CDirSplitterView::CreateStatic(int nRows, int nCols)
{
    if (m_nRows || nRows < 1 || nCols < 1 || (nRows > 1 && nCols > 1))
        return false;
    m_nRows = nRows;
    m_nCols = nCols;
    setOrientation(nRows > 1 ? Qt::Vertical : Qt::Horizontal);
    for (int i = 0; i < std::max(nRows, nCols); ++i) {
        auto* pane = new QStackedWidget(this);
        // An explicit minimum takes the place of the views' own minimum size hints, so a wide view
        // does not stop the handle.
        pane->setMinimumSize(1, 1);
        addWidget(pane);
    }
    return true;
}

QStackedWidget* CDirSplitterView::Pane(int nRow, int nCol) const
{
    if (nRow < 0 || nCol < 0 || nRow >= std::max(m_nRows, 1) || nCol >= std::max(m_nCols, 1))
        return nullptr;
    return qobject_cast<QStackedWidget*>(widget(PaneIndex(nRow, nCol)));
}

int CDirSplitterView::AddView(int nRow, int nCol, const std::function<QWidget*(QWidget*)>& fnCreate)
{
    Q_UNUSED(nCol);
    QStackedWidget* pane = Pane(nRow, 0);
    if (!pane)
        return -1;
    QWidget* pView = fnCreate ? fnCreate(pane) : nullptr;
    if (!pView) {
        PrintMessage("CDirSplitterView::AddView(%d): the view was not created\n", nRow);
        return -1;
    }
    const int nId = m_nNextId++;
    pane->addWidget(pView);
    // The maps are filled first because SetPaneView ignores an id that m_viewWindow does not hold.
    m_viewPane[nId] = PackPane(nRow, 0);
    m_viewWindow[nId] = pView;
    SetPaneView(nRow, 0, nId);
    return nId;
}

void CDirSplitterView::SetPaneView(int nRow, int nCol, int nId)
{
    QStackedWidget* pane = Pane(nRow, nCol);
    auto it = m_viewWindow.find(nId);
    if (!pane || it == m_viewWindow.end())
        return;
    m_paneView[PackPane(nRow, nCol)] = nId;
    pane->setCurrentWidget(it->second);
    it->second->show();
}

void CDirSplitterView::ShowPane(int nId)
{
    auto it = m_viewPane.find(nId);
    if (it == m_viewPane.end())
        return;
    // Undoes PackPane: pane (0, 2) is stored as 131072, which gives row 0 from the low 16 bits and
    // column 2 from the rest.
    SetPaneView(it->second & 0xFFFF, it->second >> 16, nId);
}

QWidget* CDirSplitterView::GetPaneView(int nRow, int nCol, int* pId) const
{
    auto it = m_paneView.find(PackPane(nRow, nCol));
    if (it == m_paneView.end())
        return nullptr;
    if (pId)
        *pId = it->second;
    return GetViewWindow(it->second);
}

void CDirSplitterView::GetViewPane(int nId, int* pRow, int* pCol) const
{
    auto it = m_viewPane.find(nId);
    if (it == m_viewPane.end())
        return;
    if (pRow)
        *pRow = it->second & 0xFFFF;
    if (pCol)
        *pCol = it->second >> 16;
}

QWidget* CDirSplitterView::GetViewWindow(int nId) const
{
    auto it = m_viewWindow.find(nId);
    return it == m_viewWindow.end() ? nullptr : it->second;
}

void CDirSplitterView::HideRow()
{
    if (m_nRows < 2 || m_nHiddenRow >= 0)
        return;
    QStackedWidget* pane = Pane(1, 0);
    // The keyboard focus leaves the row first (the active pane moves to the next row or row 0).
    if (QWidget* f = QApplication::focusWidget(); f && pane->isAncestorOf(f)) {
        QStackedWidget* next = Pane(m_nRows > 2 ? 2 : 0, 0);
        if (next && next->currentWidget())
            next->currentWidget()->setFocus();
    }
    m_nHiddenRow = 1;
    // Read before the pane is hidden, because a splitter reports 0 for a hidden one.
    m_nHiddenSize = sizes().value(1);
    pane->hide();
}

void CDirSplitterView::ShowRow()
{
    if (m_nHiddenRow < 0)
        return;
    QStackedWidget* pane = Pane(m_nHiddenRow, 0);
    QList<int> s = sizes();
    pane->show();
    // Give the row back its former size, taken from the rows beside it.
    if (m_nHiddenSize > 0 && s.size() > m_nHiddenRow) {
        int total = 0;
        for (int v : s)
            total += v;
        s[m_nHiddenRow] = m_nHiddenSize;
        int rest = total - m_nHiddenSize;
        int others = 0;
        for (int i = 0; i < s.size(); ++i)
            if (i != m_nHiddenRow)
                others += s[i];
        // The other rows share what is left in proportion. With sizes {400, 0, 200} and a hidden
        // size of 150, total is 600, rest 450 and others 600, giving {300, 150, 150}.
        for (int i = 0; i < s.size(); ++i)
            if (i != m_nHiddenRow && others > 0)
                s[i] = std::max(1, s[i] * std::max(rest, 0) / others);
        setSizes(s);
    }
    m_nHiddenRow = -1;
}

int CDirSplitterView::PackSizes(const QList<int>& sizes)
{
    uint32_t v = 0;
    // The value has room for two sizes, enough for three panes: {200, 300, 500} gives 200 + (300
    // << 16) = 19661000.
    for (int i = 0; i + 1 < sizes.size(); ++i)
        v |= static_cast<uint32_t>(sizes[i]) << ((16 * i) % 32);
    return static_cast<int>(v);
}

int CDirSplitterView::UnpackSize(int nValue, int nIndex)
{
    return static_cast<int>((static_cast<uint32_t>(nValue) >> (16 * (nIndex % 2))) & 0xFFFF);
}

void CDirSplitterView::SaveState(const QString& strSection)
{
    // A single pane is stored as 0, which LoadState reads as nothing saved.
    const int v = count() > 1 ? PackSizes(sizes()) : 0;
    BrowserIniFile()->WriteString(strSection, QStringLiteral("Settings"), QString::asprintf("%d", v));
}

void CDirSplitterView::LoadState(const QString& strSection)
{
    const int v = BrowserIniFile()->GetInt(strSection, QStringLiteral("Settings"), 0);
    if (v == 0 || count() < 2)
        return;
    QList<int> s = sizes();
    int total = 0;
    for (int x : s)
        total += x;
    bool bChanged = false;
    int used = 0;
    for (int i = 0; i + 1 < s.size(); ++i) {
        const int n = UnpackSize(v, i);
        if (n != 0) {
            s[i] = n;
            bChanged = true;
        }
        used += s[i];
    }
    if (!bChanged)
        return;
    // The last pane takes the remainder: 19661000 in a splitter 1000 wide gives 200, 300 and 1000
    // - 500 = 500.
    if (total > 0)
        s.last() = std::max(total - used, 1);
    setSizes(s);
}
