/*
 * Presents the listing's rows to Qt as a flat table. The listing's rowsReset and rowsChanged
 * signals become a model reset and dataChanged, after which a view asks data() again for text,
 * icon and colours. Edits travel the other way: flags() decides which cells may be edited, and
 * setData() hands the new text to the listing. Apart from the listing pointer, the only state here
 * is the filter flag, which switches the colours.
 */
#include "browser/list/DirListModel.h"

#include "shell/ProcessHelpers.h"
#include "shell/TextConvert.h"

namespace {
// Indexed by DirColumn, so the entries must stay in the enum's order. The widths are the defaults
// the view falls back on.
const DirColumnDef kColumns[DIRCOL_COUNT] = {
    {"Filename", 160, Qt::AlignLeft}, {"Size", 60, Qt::AlignRight},     {"Title", 200, Qt::AlignLeft},
    {"Artist", 120, Qt::AlignLeft},   {"Album", 80, Qt::AlignLeft},     {"Track", 30, Qt::AlignRight},
    {"Genre", 30, Qt::AlignLeft},     {"Year", 30, Qt::AlignRight},     {"Duration", 40, Qt::AlignRight},
    {"Type", 100, Qt::AlignLeft},     {"Result", 60, Qt::AlignHCenter},
};
}  // namespace

// An index out of range gets the Filename entry, so the reference is valid for any argument.
const DirColumnDef& DirColumnDefinition(int nColumn)
{
    return kColumns[nColumn < 0 || nColumn >= DIRCOL_COUNT ? 0 : nColumn];
}

// A COLORREF keeps red in the low byte: 0xE2B493 is red 0x93, green 0xB4, blue 0xE2, a light blue.
QColor ColorOf(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

CDirListModel::CDirListModel(CDirListing* pListing, QObject* pParent)
    : QAbstractTableModel(pParent), m_pListing(pListing)
{
    // Nothing happens between begin and end because the rows live in the listing; the pair only
    // makes views drop what they hold about the old rows.
    connect(pListing, &CDirListing::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(pListing, &CDirListing::rowsChanged, this, [this] {
        // The signal names no row, so the whole table is refreshed. An empty list is skipped, as
        // its last row would be -1.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, DIRCOL_COUNT - 1));
    });
}

int CDirListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : m_pListing->RowCount();
}

int CDirListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : DIRCOL_COUNT;
}

QString CDirListModel::CellText(const DirRow& row, int nColumn)
{
    // The tag columns stay blank until the tags are known; the duration does not depend on this.
    const bool bTags = row.TagsKnown();
    switch (nColumn) {
    case DIRCOL_FILENAME: return row.FirstName();
    case DIRCOL_SIZE: {
        if (row.IsFolder())
            return QString();
        QString s;
        // Capped before the cast, which would otherwise wrap: 5 GB would come out as 1 GB.
        FormatKilobytes(static_cast<DWORD>(std::min<LONGLONG>(row.item.llTotalSize, 0xFFFFFFFFLL)), s);
        return s;
    }
    case DIRCOL_TITLE: return bTags ? itemlist::Text(row.item.szTitle) : QString();
    case DIRCOL_ARTIST: return bTags ? itemlist::Text(row.item.szArtist) : QString();
    case DIRCOL_ALBUM: return bTags ? itemlist::Text(row.item.szAlbum) : QString();
    case DIRCOL_TRACK: return bTags && row.item.nTrack ? QString::number(row.item.nTrack) : QString();
    case DIRCOL_GENRE: return bTags ? itemlist::Text(row.item.szGenre) : QString();
    case DIRCOL_YEAR: return bTags && row.item.nYear ? QString::number(row.item.nYear) : QString();
    case DIRCOL_DURATION:
        // Minutes are not split into hours: 245 seconds give 4:05, and 3725 give 62:05.
        return row.item.nDuration ? QString::asprintf("%d:%02d", row.item.nDuration / 60, row.item.nDuration % 60)
                                  : QString();
    case DIRCOL_TYPE: {
        if (!row.strType.isEmpty())
            return row.strType;
        if (row.IsFolder())
            return QStringLiteral("File Folder");
        const QString name = row.FirstName();
        const qsizetype dot = name.indexOf(u'.');
        return dot < 0 ? QStringLiteral("File") : name.mid(dot + 1) + QStringLiteral(" File");
    }
    // The Result delegate reads this shortened text too, so a percentage must end within 15
    // characters to be drawn as a bar.
    case DIRCOL_RESULT: return row.strResult.left(15);
    default: return QString();
    }
}

QColor CDirListModel::PlainRowColor(int nRow)
{
    return ColorOf(nRow % 2 == 0 ? kDirEvenRowColor : kDirOddRowColor);
}

// The marked colour wins over the filter colours, and those win over the plain ones.
QColor CDirListModel::RowBackground(const DirRow& row, int nRow) const
{
    if (row.item.dwFlags & DIR_ROW_MARKED)
        return ColorOf(kDirMarkedBack);
    if (m_bFilterMode)
        return ColorOf(nRow % 2 == 0 ? kDirFilterEvenBack : kDirFilterOddBack);
    return PlainRowColor(nRow);
}

void CDirListModel::SetFilterMode(bool bOn)
{
    m_bFilterMode = bOn;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, DIRCOL_COUNT - 1));
}

QVariant CDirListModel::data(const QModelIndex& index, int role) const
{
    // An index may be older than the current rows, so its row is checked against the listing
    // before use.
    if (!index.isValid() || index.row() >= m_pListing->RowCount())
        return QVariant();
    const DirRow& row = *m_pListing->Row(index.row());
    switch (role) {
    case Qt::DisplayRole:
    // The editor opens with exactly the text the cell shows.
    case Qt::EditRole: return CellText(row, index.column());
    case Qt::DecorationRole:
        if (index.column() == DIRCOL_FILENAME)
            return CShGetFileInfo::GetIcon(row.item.nIcon);
        return QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(DirColumnDefinition(index.column()).align | Qt::AlignVCenter);
    case Qt::BackgroundRole: return RowBackground(row, index.row());
    case Qt::ForegroundRole:
        // Filter mode has light backgrounds, hence the blue text; marked rows are left out of
        // this.
        if (m_bFilterMode && !(row.item.dwFlags & DIR_ROW_MARKED))
            return QColor(0, 0, 255);
        return QColor(255, 255, 255);
    case Qt::ToolTipRole: return index.column() == DIRCOL_FILENAME ? row.strPath : QVariant();
    default: return QVariant();
    }
}

QVariant CDirListModel::headerData(int nSection, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || nSection < 0 || nSection >= DIRCOL_COUNT)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(DirColumnDefinition(nSection).szHeading);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(DirColumnDefinition(nSection).align | Qt::AlignVCenter);
    return QVariant();
}

Qt::ItemFlags CDirListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || index.row() >= m_pListing->RowCount())
        return f;
    f |= Qt::ItemIsDragEnabled;
    const DirRow& row = *m_pListing->Row(index.row());
    const int c = index.column();
    // The name of anything but ".." and drive rows; the tag cells of files.
    const bool bDrive = row.strPath == row.Name();
    // A drive row is recognised by its path being equal to its name. The tag range relies on Title
    // to Year being contiguous in the enum.
    if ((c == DIRCOL_FILENAME && row.Name() != QStringLiteral("..") && !bDrive) ||
        (c >= DIRCOL_TITLE && c <= DIRCOL_YEAR && !row.IsFolder()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool CDirListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // The listing decides whether the edit is accepted. Nothing is emitted here; a refresh comes
    // through its rowsChanged signal.
    return m_pListing->EndLabelEdit(index.row(), index.column(), value.toString());
}
