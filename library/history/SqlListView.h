#pragma once
// The played-songs history list: a report view over the rows of CHistoryList with the column-sort
// tree in its first column, dark row bands, the send-to menu, copy, drag and drop.
#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

#include <functional>

#include "library/history/HistoryList.h"

class CColorHeaderCtrl;
class QMimeData;

class CHistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CHistoryModel(CHistoryList& list, QObject* pParent = nullptr) : QAbstractTableModel(pParent), m_list(list)
    {
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void Reset();

private:
    CHistoryList& m_list;
};

// Command ids of the history list.
enum HistoryCommand {
    ID_HISTORY_COPY = 57634,
    ID_HISTORY_TO_PLAYLIST = 32787,
    ID_HISTORY_TO_QUEUE = 32825,
    ID_HISTORY_TO_WRITE = 32826,
    ID_HISTORY_RENAME = 1002,
    ID_HISTORY_DELETE = 1003,
};

class CSqlListView : public QTableView {
    Q_OBJECT
public:
    explicit CSqlListView(CListFrameServices* pServices = nullptr, QWidget* pParent = nullptr);
    ~CSqlListView() override;

    // The one history list, set when it is first shown.
    static CSqlListView* GetInstance();

    // First update: settings, the History folder, the file (created when missing) and its rows.
    void OnInitialUpdate();
    // Writes "strLoadFile" and "nGroupByColumn" and frees the rows (also done on destruction).
    void SaveSettings();

    CHistoryList& List() { return m_list; }
    CHistoryModel& Model() { return m_model; }

    // The main window's entry for a played song.
    void AppendPlayedSong(const QString& strLine) { m_list.AppendPlayedSong(strLine); }
    BOOL CreateHistoryFile(const QString& s = QString());
    BOOL LoadHistoryFile(const QString& strPath) { return m_list.LoadHistoryFile(strPath); }
    BOOL ExportHistoryFile(const QString& strPath);
    void DeleteAllItems();
    void RefreshList() { m_list.RefreshList(); }
    void AutoSizeColumns();

    // Commands of the context menu and the frame.
    bool OnCommand(int nId);
    // The selected rows' item indexes (tree rows mapped), in row order.
    std::vector<int> SelectedItems() const;
    // The data a copy or drag carries: the files of the rows, their item lines and the program's marker.
    QMimeData* MakeMimeData(const std::vector<int>& items);
    // A drop onto this list; bFromSelf for a drag that began here. Returns the number of rows added.
    int DropData(const QMimeData* pData, bool bFromSelf);

    // The error box; tests replace it.
    std::function<void(const QString&)> m_fnErrorBox;

    // The plus/minus box of a tree row in a cell (also used for the hit test).
    static QRect TreeBoxRect(const QRect& rcCell, int nLevel);

    static constexpr COLORREF kEvenRow = 0x302D2D;
    static constexpr COLORREF kOddRow = 0x262525;
    static constexpr COLORREF kPlayCursor = 0x0048B8;

signals:
    void RowsChanged();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void OnHeaderClicked(int nSection);
    void ShowError(const QString& strText);

    CListFrameServices* m_pServices;
    CHistoryList m_list;
    CHistoryModel m_model;
    CColorHeaderCtrl* m_pHeader = nullptr;
    bool m_bSaved = false;
};

// The section and keys of its settings.
inline constexpr char kHistorySection[] = "CSqlListView";
