/*
 * Finds files by name across a list of folders, shows them as rows and lets the operator drag
 * those rows out as files. The filesearch functions hold the matching and formatting rules and
 * touch no widget, so the worker thread can run them. A search copies its inputs into a thread,
 * which emits one signal per match; the dialog receives it through its event queue and appends a
 * row. A search number travels with each hit to tell current hits from stale ones. The thread must
 * be stopped and joined before it is deleted, and settings and folders are saved once, on closing.
 */
#include "disc/tools/FileSearch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/StaticTables.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorEdit.h"
#include "shell/controls/MyDropTarget.h"

namespace {

const char* const kSection = "FileSearch";
constexpr int kColName = 0;
constexpr int kColPath = 1;

// The ini must exist before a dialog is built and stay alive until it is destroyed, because the
// destructor may still write settings through this reference.
CIniFile& Ini()
{
    return *GetAppIniFile();
}

}  // namespace

namespace filesearch {

QStringList ExtensionPatterns(const QString& strFilter)
{
    QStringList patterns;
    // An empty list means "no extension filter": Matches then skips its extension test and accepts
    // files without an extension too.
    if (strFilter.isEmpty() || strFilter == QLatin1String("*.*"))
        return patterns;
    SplitSemicolonList(strFilter, patterns);
    return patterns;
}

// strLowerText must already be in lower case; SearchFolders converts it once rather than per file.
// With "*.mp3;*.cdg" and the text "love", "My Love.MP3" passes: its extension becomes ".mp3",
// which equals the last four characters of the first pattern, and "my love.mp3" contains "love".
bool Matches(const QString& strFileName, const QStringList& patterns, const QString& strLowerText)
{
    if (!patterns.isEmpty()) {
        // The last dot counts, so "a.b.mp3" has the extension ".mp3". A name without a dot gets an
        // empty extension, which no pattern can match.
        const qsizetype nDot = strFileName.lastIndexOf(QLatin1Char('.'));
        const QString strExt = nDot >= 0 ? strFileName.mid(nDot).toLower() : QString();
        bool bAny = false;
        for (const QString& strPattern : patterns)
            if (!strExt.isEmpty() && strPattern.right(4) == strExt) {
                bAny = true;
                break;
            }
        if (!bAny)
            return false;
    }
    return strLowerText.isEmpty() || strFileName.toLower().contains(strLowerText);
}

// A path that does not exist still yields a hit, with size 0 and an invalid time; FormatModified
// turns that time into an empty text.
FileSearchHit HitOfFile(const QString& strPath)
{
    const QFileInfo info(strPath);
    FileSearchHit hit;
    hit.strName = info.fileName();
    hit.strPath = info.absoluteFilePath();
    hit.nSize = info.size();
    hit.modified = info.lastModified();
    return hit;
}

// fnHit is called on the thread that runs this function, so a callback used from the worker must
// not touch widgets. Folders that do not exist are skipped, and a folder listed twice reports its
// files twice.
void SearchFolders(const QStringList& folders, const QString& strFilter, const QString& strText,
                   const std::atomic<bool>& bStop, const std::function<void(const FileSearchHit&)>& fnHit)
{
    const QStringList patterns = ExtensionPatterns(strFilter);
    const QString strLower = strText.toLower();
    for (const QString& strFolder : folders) {
        if (bStop)
            return;
        QDir dir(NativePath(strFolder));
        if (!dir.exists())
            continue;
        // The whole folder is listed before its first file is tested, so a stop request during a
        // long listing takes effect only when the listing returns.
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& info : entries) {
            if (bStop)
                return;
            if (info.isDir() || !Matches(info.fileName(), patterns, strLower))
                continue;
            fnHit(HitOfFile(info.absoluteFilePath()));
        }
    }
}

// The start folder itself is not in the result, so OnAdd adds it separately. If A holds B and C,
// and B holds D, the order is B, C, D: one full level first, then each branch.
QStringList FoldersBelow(const QString& strFolder)
{
    QStringList out;
    const QFileInfoList subs = QDir(strFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                                             QDir::Name);
    // Links are left out here, before the recursion, because a link pointing back to a parent
    // folder would make the walk endless.
    QStringList direct;
    for (const QFileInfo& info : subs)
        if (!info.isSymLink())
            direct << info.absoluteFilePath();
    out << direct;
    for (const QString& strSub : std::as_const(direct))
        out << FoldersBelow(strSub);
    return out;
}

QString FormatByteSize(qint64 nBytes)
{
    // Exact byte counts end at 1023; 1024 becomes "1.00 KB".
    if (nBytes < 1024)
        return QStringLiteral("%1 bytes").arg(nBytes);
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB"};
    double dValue = double(nBytes) / 1024.0;
    int nUnit = 0;
    // The step to the next unit comes at 1000, not 1024, so the number never needs four digits
    // before the last unit: 1,024,000 bytes are 1000 KB and show as "0.97 MB". The limit of 4
    // keeps the index inside kUnits.
    while (dValue >= 1000.0 && nUnit < 4) {
        dValue /= 1024.0;
        ++nUnit;
    }
    // Three figures, cut rather than rounded.
    int nDecimals = dValue < 10.0 ? 2 : dValue < 100.0 ? 1 : 0;
    const double dScale = nDecimals == 2 ? 100.0 : nDecimals == 1 ? 10.0 : 1.0;
    // 12,345 bytes are 12.05... KB; with one decimal, 120.5... is cut to 120 and shown as "12.0
    // KB". The tiny addend keeps a product that floating point puts just below a whole number from
    // losing a step.
    const double dCut = std::floor(dValue * dScale + 1e-9) / dScale;
    return QStringLiteral("%1 %2").arg(dCut, 0, 'f', nDecimals).arg(QString::fromLatin1(kUnits[nUnit]));
}

QString FormatModified(const QDateTime& when)
{
    if (!when.isValid())
        return QString();
    // The C locale keeps the text the same whatever the system language. With AP in the format, hh
    // counts twelve hours, so 15:05 shows as "03:05 PM".
    return QLocale::c().toString(when.toLocalTime(), QStringLiteral("dd-MM-yyyy hh:mm AP"));
}

}  // namespace filesearch

// The thread holds its own folder list and texts, so the dialog may change its rows and edits
// while the search runs.
CFileSearchThread::CFileSearchThread(int nSearchId, QStringList folders, QString strFilter, QString strText,
                                     QObject* pParent)
    : QThread(pParent),
      m_nSearchId(nSearchId),
      m_folders(std::move(folders)),
      m_strFilter(std::move(strFilter)),
      m_strText(std::move(strText))
{
}

// The signal is emitted from the worker, while OnFound must run in the dialog's thread; the queued
// connection made in OnSearch carries it across.
void CFileSearchThread::run()
{
    filesearch::SearchFolders(m_folders, m_strFilter, m_strText, m_bStop,
                              [this](const FileSearchHit& hit) { emit Found(m_nSearchId, hit); });
}

CFileSearchList::CFileSearchList(CFileSearch* pOwner, QWidget* pParent) : QTreeWidget(pParent), m_pOwner(pOwner)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

// Replaces the tree's own drag, which would carry item data instead of files. The row numbers are
// taken before the drag starts and handed to FinishDrag afterwards, so both work on the same rows.
void CFileSearchList::startDrag(Qt::DropActions)
{
    const std::vector<int> rows = m_pOwner->SelectedResultRows();
    if (rows.empty())
        return;
    auto* pDrag = new QDrag(this);
    pDrag->setMimeData(m_pOwner->MakeDragData(rows));
    // Blocks until the drop or the cancel, while events are still handled. Copy is the default
    // action; a move is accepted when the target asks for one.
    const Qt::DropAction action = pDrag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    m_pOwner->FinishDrag(action, rows);
}

CFileSearch::CFileSearch(QWidget* pParent) : QDialog(pParent)
{
    // A queued signal stores a copy of its arguments, so the hit type must be known to Qt before
    // the first search.
    qRegisterMetaType<FileSearchHit>();
    setWindowTitle(QStringLiteral("File Search Dialog"));
    setObjectName(QStringLiteral("CFileSearch"));
    setStyleSheet(QStringLiteral("QDialog { background-color: #252526; color: white; }"));
    m_fnChooseFolder = [this](const QString& strStart) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Select Search Folder"), strStart,
                                                 QFileDialog::ShowDirsOnly);
    };

    m_pSubfolders = new CAdvCheckBox(QStringLiteral("Add subfolders"), 0x3, this);
    auto* pAdd = new CColorButton(QStringLiteral("Add"), this);
    auto* pDelete = new CColorButton(QStringLiteral("Delete"), this);
    auto* pClear = new CColorButton(QStringLiteral("Clear"), this);
    m_pFolders = new QTreeWidget(this);
    m_pFolders->setRootIsDecorated(false);
    m_pFolders->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pFolders->setHeaderLabels({QStringLiteral("Folder"), QStringLiteral("Cache")});
    auto* pFindLabel = new QLabel(QStringLiteral("Search text"), this);
    auto* pHint = new QLabel(QStringLiteral("Extensions separated by ';', e.g. *.mp3;*.cdg"), this);
    m_pSearchBy = new CColorComboBox(this);
    m_pFind = new CColorEdit(this);
    m_pFilter = new CColorEdit(this);
    auto* pSearch = new CColorButton(QStringLiteral("Search"), this);
    m_pResults = new CFileSearchList(this, this);
    ResetResultColumns();
    // Files dropped on the dialog from other programs become result rows.
    m_pDropTarget = new CMyDropTarget(
        m_pResults, kColPath,
        [this](const QString& strPath) {
            AddResultRow(filesearch::HitOfFile(strPath));
            // AddResultRow returns nothing, so the new row is fetched as the last one. This holds
            // as long as rows are appended and the list is not sorted.
            QTreeWidgetItem* pItem = m_pResults->topLevelItem(m_pResults->topLevelItemCount() - 1);
            if (!QFileInfo::exists(strPath))
                pItem->setText(2, QString());  // nothing there to measure
            return pItem;
        },
        this);

    auto* pGrid = new QGridLayout(this);
    pGrid->addWidget(m_pSubfolders, 0, 0);
    pGrid->addWidget(pAdd, 0, 1);
    pGrid->addWidget(pDelete, 0, 2);
    pGrid->addWidget(pClear, 0, 3);
    pGrid->addWidget(m_pFolders, 1, 0, 1, 4);
    pGrid->addWidget(pFindLabel, 2, 0);
    pGrid->addWidget(pHint, 2, 1, 1, 2);
    pGrid->addWidget(m_pSearchBy, 2, 3);
    pGrid->addWidget(m_pFind, 3, 0);
    pGrid->addWidget(m_pFilter, 3, 1, 1, 2);
    pGrid->addWidget(pSearch, 3, 3);
    pGrid->addWidget(m_pResults, 4, 0, 1, 4);
    pGrid->setRowStretch(4, 1);

    m_controls = {{IDC_SUBFOLDERS, m_pSubfolders},
                  {IDC_ADD, pAdd},
                  {IDC_DELETE, pDelete},
                  {IDC_CLEAR, pClear},
                  {IDC_FOLDERS, m_pFolders},
                  {IDC_SEARCH_BY, m_pSearchBy},
                  {IDC_FIND, m_pFind},
                  {IDC_FILTER, m_pFilter},
                  {IDC_SEARCH, pSearch},
                  {IDC_RESULTS, m_pResults}};

    connect(pAdd, &QAbstractButton::clicked, this, &CFileSearch::OnAdd);
    connect(pDelete, &QAbstractButton::clicked, this, &CFileSearch::OnDelete);
    connect(pClear, &QAbstractButton::clicked, this, &CFileSearch::OnClear);
    connect(pSearch, &QAbstractButton::clicked, this, &CFileSearch::OnSearch);

    // Start: the settings, the search-by list, the remembered folders.
    const QString strSection = QString::fromLatin1(kSection);
    m_strFolderPath = Ini().ReadString(strSection, QStringLiteral("strFolderPath"), QString());
    m_strEditFilter = Ini().ReadString(strSection, QStringLiteral("strEditFilter"), QString());
    m_strEditFind = Ini().ReadString(strSection, QStringLiteral("strEditFind"), QString());
    // The key must be spelled exactly as in SaveState, or the stored choice is no longer found.
    // Text that is not a number reads as 0.
    m_nOptionPos = Ini().ReadString(strSection, QStringLiteral("nOptonPos"), QStringLiteral("0")).toInt();
    m_pSearchBy->addItem(QStringLiteral("File name"));
    // A stored position outside the list selects nothing. The change signal is connected only
    // after this, so filling the box cannot call OnSearchBy and overwrite m_nOptionPos.
    m_pSearchBy->setCurrentIndex(m_nOptionPos >= 0 && m_nOptionPos < m_pSearchBy->count() ? m_nOptionPos : -1);
    connect(m_pSearchBy, &QComboBox::currentIndexChanged, this, &CFileSearch::OnSearchBy);

    QStringList lines;
    ReadAppTextFile(QString::fromLatin1(kszQuickList), lines, FALSE);
    for (const QString& strLine : std::as_const(lines)) {
        // Each line is "folder|cache", as SaveState writes it. A line without "|" still loads,
        // with an empty second column; the cache text is taken as stored and the folder is not
        // looked at again.
        const QStringList fields = strLine.split(QLatin1Char('|'));
        auto* pItem = new QTreeWidgetItem(m_pFolders);
        pItem->setText(0, fields.value(0));
        pItem->setText(1, fields.value(1));
    }
    UpdateData(false);
    m_pDropTarget->Register(this);
}

// Covers a dialog destroyed without passing through done(). After done() both calls find nothing
// left to do.
CFileSearch::~CFileSearch()
{
    StopSearch();
    SaveState();
}

QWidget* CFileSearch::Control(int nId) const
{
    const auto it = m_controls.find(nId);
    return it == m_controls.end() ? nullptr : it->second;
}

// Drops the result rows as well as resetting the headers. The column count, labels, widths and
// loop limit belong together.
void CFileSearch::ResetResultColumns()
{
    m_pResults->clear();
    m_pResults->setColumnCount(4);
    m_pResults->setHeaderLabels(
        {QStringLiteral("File"), QStringLiteral("In Folder"), QStringLiteral("Size"), QStringLiteral("Modified")});
    const int widths[] = {120, 200, 60, 120};
    for (int i = 0; i < 4; ++i)
        m_pResults->setColumnWidth(i, widths[i]);
}

// True copies the edits into the members, false the members into the edits. A handler that ends
// with false must begin with true, or it overwrites what the operator has just typed.
void CFileSearch::UpdateData(bool bSave)
{
    if (bSave) {
        m_strEditFilter = m_pFilter->text();
        m_strEditFind = m_pFind->text();
        return;
    }
    m_pFilter->setText(m_strEditFilter);
    m_pFind->setText(m_strEditFind);
}

QStringList CFileSearch::FolderRows() const
{
    QStringList rows;
    for (int i = 0; i < m_pFolders->topLevelItemCount(); ++i)
        rows << m_pFolders->topLevelItem(i)->text(0);
    return rows;
}

void CFileSearch::AddFolderRow(const QString& strFolder)
{
    auto* pItem = new QTreeWidgetItem(m_pFolders);
    pItem->setText(0, strFolder);
    // The second column records whether juke.txt was in the folder at the moment it was added.
    pItem->setText(1,
                   FileExistsInFolder(strFolder, QStringLiteral("juke.txt")) ? QStringLiteral("juke.txt") : QString());
}

void CFileSearch::OnAdd()
{
    UpdateData(true);
    // An empty answer means cancelled: the remembered start folder and the rows stay as they are.
    const QString strChosen = m_fnChooseFolder ? m_fnChooseFolder(m_strFolderPath) : QString();
    if (!strChosen.isEmpty()) {
        m_strFolderPath = strChosen;
        AddFolderRow(strChosen);
        if (m_pSubfolders->m_nState == 1)
            for (const QString& strSub : filesearch::FoldersBelow(strChosen))
                AddFolderRow(strSub);
    }
    UpdateData(false);
}

void CFileSearch::OnDelete()
{
    // The selection is copied first, because deleting an item also takes it out of the tree and
    // its selection.
    const QList<QTreeWidgetItem*> selected = m_pFolders->selectedItems();
    for (QTreeWidgetItem* pItem : selected)
        delete pItem;
    update();
}

void CFileSearch::OnClear()
{
    m_pFolders->clear();
}

void CFileSearch::OnSearchBy(int nIndex)
{
    // Choosing another search kind clears the results; choosing the current one again keeps them.
    // The extension filter is usable only for index 0, "File name".
    if (nIndex != m_nOptionPos) {
        ResetResultColumns();
        m_nOptionPos = nIndex;
    }
    m_pFilter->setEnabled(nIndex == 0);
}

// Does nothing without a thread. The order matters: set the flag, wait for run() to return, then
// delete, since destroying a running QThread aborts the program. The wait blocks the dialog until
// the worker next looks at the flag.
void CFileSearch::StopSearch()
{
    if (!m_pThread)
        return;
    m_pThread->Stop();
    m_pThread->wait();
    delete m_pThread;
    m_pThread = nullptr;
}

// On a timeout it returns false and the rows may be incomplete. With no search started it returns
// true.
bool CFileSearch::WaitForSearch(int msTimeout)
{
    if (m_pThread && !m_pThread->wait(QDeadlineTimer(msTimeout)))
        return false;
    // The thread may have ended while its last hits still sit in the dialog's queue; delivering
    // them here puts their rows in the list before the caller looks.
    QCoreApplication::sendPostedEvents(this);
    QCoreApplication::processEvents();
    return true;
}

void CFileSearch::OnSearch()
{
    UpdateData(true);
    // One search at a time: the one before is stopped, and its hits still on their way are dropped
    // by their search number.
    StopSearch();
    m_pResults->clear();
    QStringList folders;
    for (const QString& strFolder : FolderRows())
        if (!strFolder.isEmpty())
            folders << strFolder;
    // Raising the number makes older queued hits stale: if search 3 left hits in the queue,
    // OnFound sees 3 against 4 and ignores them. The thread has no parent, so StopSearch is what
    // deletes it.
    m_pThread = new CFileSearchThread(++m_nSearchId, folders, m_strEditFilter, m_strEditFind);
    connect(m_pThread, &CFileSearchThread::Found, this, &CFileSearch::OnFound, Qt::QueuedConnection);
    m_pThread->start();
}

void CFileSearch::OnFound(int nSearchId, const FileSearchHit& hit)
{
    if (nSearchId == m_nSearchId)
        AddResultRow(hit);
}

void CFileSearch::AddResultRow(const FileSearchHit& hit)
{
    auto* pItem = new QTreeWidgetItem(m_pResults);
    pItem->setText(kColName, hit.strName);
    // This column must hold the full path, because MakeDragData builds its URLs from it and
    // FinishDrag checks the file by it.
    pItem->setText(kColPath, hit.strPath);
    pItem->setText(2, filesearch::FormatByteSize(hit.nSize));
    pItem->setText(3, filesearch::FormatModified(hit.modified));
}

std::vector<int> CFileSearch::SelectedResultRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < m_pResults->topLevelItemCount(); ++i)
        if (m_pResults->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

// The caller owns the returned data; startDrag passes it to the QDrag. The drag-source text set
// here stays until FinishDrag clears it, so each call needs its FinishDrag, even after a cancelled
// drag.
QMimeData* CFileSearch::MakeDragData(const std::vector<int>& rows) const
{
    if (m_fnSetDragSource)
        m_fnSetDragSource(QString::fromLatin1(kszDragTag));
    QList<QUrl> urls;
    for (int n : rows)
        if (QTreeWidgetItem* pItem = m_pResults->topLevelItem(n))
            urls << QUrl::fromLocalFile(pItem->text(kColPath));
    auto* pData = new QMimeData;
    pData->setUrls(urls);
    // The marker format carries a single zero byte; the paths themselves travel in the URLs.
    pData->setData(tables::MultiFilerMimeType(), QByteArray(1, '\0'));
    return pData;
}

void CFileSearch::FinishDrag(Qt::DropAction action, const std::vector<int>& rows)
{
    // Items are collected first and deleted afterwards. Deleting at once would shift the numbers:
    // with rows 1 and 2, removing 1 would make 2 point at the former row 3.
    std::vector<QTreeWidgetItem*> gone;
    for (int n : rows) {
        QTreeWidgetItem* pItem = m_pResults->topLevelItem(n);
        if (!pItem)
            continue;
        // A drop that took the files removes their rows; one that reports nothing removes the rows
        // whose file has gone (a move that the target carried out itself).
        if (action == Qt::CopyAction || action == Qt::MoveAction || !QFileInfo::exists(pItem->text(kColPath)))
            gone.push_back(pItem);
    }
    for (QTreeWidgetItem* pItem : gone)
        delete pItem;
    if (m_fnSetDragSource)
        m_fnSetDragSource(QString());
}

// OK, Cancel and closing the window all end here, so the worker is joined and the state written
// before the dialog hides.
void CFileSearch::done(int nResult)
{
    StopSearch();
    SaveState();
    QDialog::done(nResult);
}

void CFileSearch::SaveState()
{
    // Only the first call writes, so the destructor does not save again after done().
    if (m_bSaved)
        return;
    m_bSaved = true;
    UpdateData(true);
    const QString strSection = QString::fromLatin1(kSection);
    Ini().WriteString(strSection, QStringLiteral("strFolderPath"), m_strFolderPath);
    Ini().WriteString(strSection, QStringLiteral("strEditFilter"), m_strEditFilter);
    Ini().WriteString(strSection, QStringLiteral("strEditFind"), m_strEditFind);
    Ini().WriteString(strSection, QStringLiteral("nOptonPos"), QString::number(m_nOptionPos));
    QStringList lines;
    for (int i = 0; i < m_pFolders->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* pItem = m_pFolders->topLevelItem(i);
        // Rows without a folder name are not written, so they do not return at the next start.
        if (!pItem->text(0).isEmpty())
            lines << pItem->text(0) + QLatin1Char('|') + pItem->text(1);
    }
    if (!WriteAppTextFile(QString::fromLatin1(kszQuickList), lines, FALSE))
        PrintMessage("CFileSearch : cannot write %s\n", kszQuickList);
}
