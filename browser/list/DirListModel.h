#pragma once
// The thin table model over the browser's rows: it stores nothing, every cell text and colour is
// asked for on demand, so a folder of 50,000 files makes no per-row objects.
#include <QAbstractTableModel>
#include <QColor>

#include "browser/list/DirListing.h"

// The eleven columns, in index order.
enum DirColumn {
    DIRCOL_FILENAME = 0,
    DIRCOL_SIZE,
    DIRCOL_TITLE,
    DIRCOL_ARTIST,
    DIRCOL_ALBUM,
    DIRCOL_TRACK,
    DIRCOL_GENRE,
    DIRCOL_YEAR,
    DIRCOL_DURATION,
    DIRCOL_TYPE,
    DIRCOL_RESULT,
    DIRCOL_COUNT
};

struct DirColumnDef {
    const char* szHeading;
    int nWidth;
    Qt::Alignment align;
};
const DirColumnDef& DirColumnDefinition(int nColumn);

constexpr COLORREF kDirEvenRowColor = 0x302D2D;
constexpr COLORREF kDirOddRowColor = 0x262525;
constexpr COLORREF kDirFilterEvenBack = 0xE2B493, kDirFilterOddBack = 0xF1D9C0;
constexpr COLORREF kDirMarkedBack = 0xFFE09F;
QColor ColorOf(COLORREF c);

class CDirListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CDirListModel(CDirListing* pListing, QObject* pParent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int nSection, Qt::Orientation orientation, int role) const override;

    // The text of one cell (the column table).
    static QString CellText(const DirRow& row, int nColumn);
    // The background of a row: even/odd colours, the filter colours, the marked colour.
    QColor RowBackground(const DirRow& row, int nRow) const;
    // The plain row colour (the Result cell's base, never the filter colours).
    static QColor PlainRowColor(int nRow);

    void SetFilterMode(bool bOn);
    bool FilterMode() const { return m_bFilterMode; }
    CDirListing* Listing() const { return m_pListing; }

private:
    CDirListing* m_pListing;
    bool m_bFilterMode = false;
};
