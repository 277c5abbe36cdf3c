#pragma once
// The pane switcher: a splitter of rows (or columns) whose panes each hold many views, one shown at a
// time, addressed by view ids; row 1 can be taken out of the layout and put back with its size.
#include <QSplitter>

#include <functional>
#include <map>

class QStackedWidget;

class CDirSplitterView : public QSplitter {
    Q_OBJECT
public:
    explicit CDirSplitterView(QWidget* pParent = nullptr);
    ~CDirSplitterView() override;

    // Makes the panes: rows x 1 (stacked vertically) or 1 x cols (side by side).
    bool CreateStatic(int nRows, int nCols);
    int RowCount() const { return m_nRows; }
    int ColumnCount() const { return m_nCols; }

    // Creates a view in pane (row, 0) (the column is not used) and shows it there; the new view id, or
    // -1 when the factory made no view (the pane keeps the view it showed).
    int AddView(int nRow, int nCol, const std::function<QWidget*(QWidget* pParent)>& fnCreate);
    void ShowPane(int nId);
    void SetPaneView(int nRow, int nCol, int nId);
    QWidget* GetPaneView(int nRow, int nCol, int* pId) const;
    void GetViewPane(int nId, int* pRow, int* pCol) const;
    QWidget* GetViewWindow(int nId) const;

    void HideRow();
    void ShowRow();
    int HiddenRow() const { return m_nHiddenRow; }

    // Row heights (or column widths) of all but the last pane, packed 16 bits each, in key "Settings".
    void SaveState(const QString& strSection);
    void LoadState(const QString& strSection);
    static int PackSizes(const QList<int>& sizes);
    static int UnpackSize(int nValue, int nIndex);

    // Sizes of the panes in layout order (a hidden row counts 0).
    QList<int> PaneSizes() const { return sizes(); }

private:
    static int PackPane(int nRow, int nCol) { return (nRow & 0xFFFF) | (nCol << 16); }
    QStackedWidget* Pane(int nRow, int nCol) const;
    int PaneIndex(int nRow, int nCol) const { return m_nRows > 1 ? nRow : nCol; }

    int m_nRows = 0, m_nCols = 0;
    int m_nHiddenRow = -1;
    int m_nHiddenSize = 0;
    std::map<int, int> m_viewPane;         // view id -> packed pane
    std::map<int, int> m_paneView;         // packed pane -> view shown there
    std::map<int, QWidget*> m_viewWindow;  // view id -> window
    int m_nNextId = 0;
};
