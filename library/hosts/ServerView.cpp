/*
 * Keeps the library list and announces it to the other parts of the program. New, Load, Save and
 * added songs all end in Publish, while the start goes through LoadMasterList; both hand
 * BuildSongIndex a callback that sends out the index path once the files are written. The worker
 * gets a copy of the rows, and its calls and result come back as window messages through
 * WindowProc, so the view's state changes on its own thread. Number entry shares the typed number,
 * the match count and cursor, and the time of the last key; a time of 0 stops the time-outs in
 * OnTimer.
 */
#include "library/hosts/ServerView.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "library/hosts/FolderSongs.h"
#include "lists/ItemLine.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/Version.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorStatic.h"

namespace {
// Filled by position: the ids must stand in the order of the ControlIds fields. All are int, so
// two swapped ids would still compile.
const CListHostView::ControlIds kIds = {CServerView::IDC_SEARCH_BOX, CServerView::IDC_SEARCH, CServerView::IDC_NEW,
                                        CServerView::IDC_LOAD,       CServerView::IDC_SAVE,   CServerView::IDC_SAVE_AS,
                                        CServerView::IDC_ALL};
// SaveSettings writes the list's path under this section and key, and LoadMasterList reads it back
// at the next start; both must use the same pair.
const char kSection[] = "ListLoadFile";
const char kKey[] = "CServerView";

QString NameOfPath(const QString& strPath)
{
    // The later of the two separators counts, so mixed paths work: "C:\Lists/a.txt" gives "a.txt".
    // Without a separator the whole text is the name.
    const qsizetype n = std::max(strPath.lastIndexOf(QLatin1Char('\\')), strPath.lastIndexOf(QLatin1Char('/')));
    return n < 0 ? strPath : strPath.mid(n + 1);
}

QString JsonString(const QString& s)
{
    QString out;
    for (QChar c : s) {
        if (c == u'"' || c == u'\\')
            out += u'\\' + QString(c);
        else if (c.unicode() < 0x20)
            out += QString::asprintf("\\u%04x", c.unicode());
        else
            out += c;
    }
    return out;
}

bool PathExists(const QString& strPath)
{
    return !strPath.isEmpty() && QFileInfo::exists(NativePath(strPath));
}
}  // namespace

DWORD CServerFrameServices::GetTime() const
{
    // One clock for the whole process, started by the first call. Its values have no meaning of
    // their own, only their differences do.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // Never 0: 0 means "no entry under way".
    return static_cast<DWORD>(clock.elapsed()) + 1;
}

QString CServerFrameServices::GetVersionText() const
{
    return GetBuildVersionString();
}

QString CServerFrameServices::FormatDeviceState(const QString& strWord) const
{
    // The word "Server" gives "Server;Setting(Stop)".
    return strWord + QStringLiteral(";Setting(Stop)");
}

// The builder keeps the address of m_tables and of this view as its host. m_tables is declared
// before m_builder, so it is constructed first and destroyed last.
CServerView::CServerView(CServerFrameServices* pServices, QWidget* pParent)
    : CListHostView(pServices, kIds, pParent), m_pFrame(pServices), m_builder(&m_tables, this)
{
    m_strSearchCaption = QStringLiteral("Search - My Server");
    m_bClearBoxOnAll = true;
    m_pList = new CRevListView(LIST_ID_LIBRARY, pServices, this);
    m_pList->List().SetFileMode(true);
    connect(m_pList, &CRevListView::ListChanged, this, [this] { UpdateButtons(); });
    // Dropped files take the same way as browsed ones, so a drop also writes the list file and
    // publishes.
    m_pList->m_fnAddDroppedFiles = [this](const QStringList& paths) { return AddSongFiles(paths); };
    SetCurrentList(m_pList);
    m_pFileName = new CColorStatic(this);
    m_pFileName->SetText(QStringLiteral("Filename"));
    m_pFileName->m_crBackground = 0x262525;
    m_pFileName->m_bOwnBackground = true;
    m_pFileName->resize(2 * kUnit, kBar);
    // The interval sets how late a time-out can act: a limit of 3000 ms may take effect up to
    // about 250 ms after it. The timer does not run before OnInitialUpdate.
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(250);
    connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(1); });
}

CServerView::~CServerView()
{
    // The build reads the reading tables and posts to this window: it ends before they go.
    m_indexWorker.Wait();
    if (m_pProgress)
        delete m_pProgress;
    m_pList->DeleteAllItems();
}

CServerFrameServices& CServerView::Frame() const
{
    // Stands in when the view was made without services. Its virtuals are the do-nothing defaults,
    // so callers use Frame() without testing for null. All such views share this one object, and
    // with it the recorder list it stores.
    static CServerFrameServices none;
    return m_pFrame ? *m_pFrame : none;
}

void CServerView::OnInitialUpdate()
{
    if (!m_pList->IsInitialised())
        m_pList->OnInitialUpdate();
    m_pFileName->SetText(QStringLiteral("Filename"));
    UpdateButtons();
    OnSearchMenu(ID_SEARCH_TITLE_ARTIST);
    // A build reads the reading tables on its own thread, so it must have ended before they are
    // loaded anew.
    m_indexWorker.Wait();
    const QString strUtility = NativePath(GetDocumentsAppPath(QStringLiteral("Utility")));
    // Installed before the load, so that the load finds the shipped tables in the folder.
    CReadingTables::InstallShippedTables(strUtility);
    m_tables.LoadReadingTables(strUtility);
    m_pTimer->start();
}

bool CServerView::HasRows() const
{
    // No flag is looked at: cloud rows count here, though FormatRows leaves them out.
    return m_pList->List().GetItemCount() > 0;
}

QStringList CServerView::FormatRows() const
{
    QStringList lines;
    // Cloud rows stay out of the list file because the catalogues are appended again after each
    // load; rows written here would then appear twice.
    for (const _ITEMINFO& item : m_pList->List().Items())
        if (!(item.dwFlags & ITEM_CLOUD))
            lines.append(FormatItemInfoLine(itemlist::ToSongListRecord(item)));
    return lines;
}

void CServerView::resizeEvent(QResizeEvent* pEvent)
{
    CListHostView::resizeEvent(pEvent);
    const int cx = width(), cy = height();
    // The bar comes first, as the file name's width is taken from the search box's position: a box
    // at x 300 leaves it 295. The max calls keep sizes from going negative in a very small window.
    LayoutBottomBar(cx, cy);
    m_pFileName->setGeometry(0, cy - kBar, std::max(0, m_pSearchBox->x() - 5), kBar);
    m_pList->setGeometry(0, 0, cx, std::max(0, cy - kBar));
    m_pList->AutoSizeColumns();
}

void CServerView::UpdateButtons()
{
    CListHostView::UpdateButtons();
    Frame().SetLinkIndicatorColor(Frame().IsServerLinked() && m_pList->List().GetItemCount() > 0 ? kLinkColor
                                                                                                 : kGrayText);
}

QString CServerView::GetListTitle() const
{
    const QString file = m_pList->GetListFileName();
    // The codes are joined without a separator, so both catalogues give "[cloud kcaptk] Master
    // Playlist.txt". Both values go into one arg call, which leaves a "%1" inside a file name
    // alone. Without catalogues and without a file the title is empty.
    if (!m_strCloudCodes.isEmpty())
        return QStringLiteral("[cloud %1] %2")
            .arg(m_strCloudCodes, file.isEmpty() ? QStringLiteral("Librarys.txt") : NameOfPath(file));
    return file.isEmpty() ? QString() : NameOfPath(file);
}

QString CServerView::MakeLoadCommand(const QString& strTitle)
{
    // The title is a file name: anything may be in it, so it is escaped as a JSON string.
    return QStringLiteral("{ \"file\":\"") + JsonString(strTitle) + QStringLiteral("\"}");
}

QString CServerView::GetPlaylistIndexPath() const
{
    const QString index = NativePath(GetSystemDriveAppPath(QStringLiteral("index/qtrakplaylist.txt")));
    // As long as there is no index file the list's own file is named instead, so the result may be
    // a list and not an index, or empty when the list has no file.
    return QFileInfo::exists(index) ? index : m_pList->GetListFileName();
}

void CServerView::ShowListFile()
{
    m_pFileName->SetText(m_pList->GetListFileName(), false);
}

void CServerView::SaveSettings()
{
    Services().WriteProfileString(QString::fromLatin1(kSection), QString::fromLatin1(kKey), m_pList->GetListFileName());
    ShowListFile();
}

int CServerView::AddSongFiles(const QStringList& arrPaths)
{
    QElapsedTimer timer;
    timer.start();
    CSongList& list = m_pList->List();
    // Numbering goes on after the highest index number in the list: with 57 as the highest, the
    // first new song gets 58.
    std::vector<_ITEMINFO> items = foldersongs::CollectSongs(arrPaths, list.GetMaxIndexNumber() + 1);
    // Counted now because the vector is moved into the list below and must not be read after that.
    const int nAdded = static_cast<int>(items.size());
    if (nAdded == 0) {
        PrintMessage("Library : no songs in %s\n", qUtf8Printable(arrPaths.join(QStringLiteral(", "))));
        return 0;
    }
    list.AppendItems(std::move(items));
    m_pList->RefreshList();
    m_pList->AutoSizeColumns();
    // Kept at once: a song added is a song the next start lists. The 8-bit list form holds no folders,
    // so a library read from one is written in the Unicode form, under its own name.
    QString file = list.GetListFileName();
    // A list without a file becomes the master playlist that LoadMasterList looks for. Its folder
    // is created first, since writing a file does not create one.
    if (file.isEmpty()) {
        file = GetDocumentsAppPath(QStringLiteral("Playlist/Master Playlist.txt"));
        QDir().mkpath(QFileInfo(NativePath(file)).absolutePath());
        list.SetListFile(file);
        list.SetTextList(true);
    }
    bool bWritten = false;
    // Archives are written by the list itself, other names as text lines from FormatRows. The
    // ending is compared without regard to case, so ".MPL" counts too.
    if (file.right(4).compare(QStringLiteral(".mpl"), Qt::CaseInsensitive) == 0) {
        bWritten = m_pList->SaveListFile(file) != 0;
    } else {
        list.SetTextList(true);
        bWritten = SaveListFileLines(file, TRUE, 0, FormatRows()) != FALSE;
    }
    PrintMessage("Library : %d songs added in %d ms, %s %s\n", nAdded, static_cast<int>(timer.elapsed()),
                 bWritten ? "kept in" : "NOT kept in", qUtf8Printable(file));
    // A failed write takes nothing back: the rows stay, and the path is still remembered and the
    // index rebuilt, so the songs are there for this session.
    if (!bWritten)
        Services().ShowMessage(
            QStringLiteral("The songs were added, but the library's list file could not be written: ") + file,
            CListFrameServices::MSG_ERROR);
    SaveSettings();
    Publish();
    return nAdded;
}

void CServerView::BuildSongIndex(BOOL bForce, std::function<void(const QString&)> fnDone)
{
    if (m_bIndexBuilding) {
        // Requests made during a build fold into one follow-up build. Force sticks: FALSE followed
        // by TRUE gives one build with TRUE, and a later FALSE does not undo it.
        m_bIndexPending = true;
        m_bPendingForce = m_bPendingForce || bForce;
        m_arrPendingDone.push_back(std::move(fnDone));
        return;
    }
    // No build is under way, so the flag only carries the argument to StartSongIndexBuild, which
    // takes and clears it.
    m_bPendingForce = bForce;
    m_arrIndexDone.push_back(std::move(fnDone));
    StartSongIndexBuild();
}

void CServerView::StartSongIndexBuild()
{
    // The copy holds the bounds of number entry, so typed numbers follow the new list at once.
    CSongIndexRows rows = CSongIndexRows::Take(m_pList->List().Items());
    // Number entry starts over, as a number or match position from the old list may not fit the
    // new one.
    m_nTypedNumber = 0;
    m_nMatchCount = 0;
    m_nMatchCursor = 0;
    // The bounds are read before the rows are moved into the worker below.
    m_nIndexBound = rows.State().nIndexBound;
    m_nFileNumberBound = rows.State().nFileNumberBound;
    m_nNumberedFiles = rows.State().nNumberedFiles;
    m_bIndexBuilding = true;
    // Taken and cleared in one step, so that requests arriving during this build collect their own
    // force flag.
    const BOOL bForce = std::exchange(m_bPendingForce, FALSE);
    m_indexWorker.Start(GetSafeHwnd(), std::move(rows), m_pList->GetListFileName(), bForce, *this, m_builder);
}

void CServerView::OnSongIndexBuilt(CSongIndexWorker::Built& built)
{
    // The worker must have finished before another build can be started on it further down.
    m_indexWorker.Wait();
    // The builder's outstanding calls run in their order and before the building flag drops, so an
    // index request made by one of them is queued and not started in between.
    for (const CSongIndexWorker::HostCall& fn : built.hostCalls)
        fn(*this);
    m_bIndexBuilding = false;
    if (m_bIndexPending) {
        // The list changed while these files were written: they are written again from it, and the
        // callers of both builds hear of the second.
        m_bIndexPending = false;
        m_arrIndexDone.insert(m_arrIndexDone.end(), std::make_move_iterator(m_arrPendingDone.begin()),
                              std::make_move_iterator(m_arrPendingDone.end()));
        m_arrPendingDone.clear();
        StartSongIndexBuild();
        return;
    }
    PrintMessage("Song index : %s\n", qUtf8Printable(built.strSongbook));
    // The member is emptied before the callbacks run. One that asks for another build thus adds to
    // a fresh vector, not to the one being walked. Empty functions are skipped, as fnDone may be
    // left out.
    for (const auto& fn : std::exchange(m_arrIndexDone, {}))
        if (fn)
            fn(built.strSongbook);
}

LRESULT CServerView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CSongIndexWorker::ProgressMessage()) {
        // Calls posted while the build runs are carried out here, on the window's thread, with
        // this view as the host. A message without a fitting payload is still consumed.
        if (auto* pCall = platform::CurrentPayloadAs<CSongIndexWorker::HostCall>())
            (*pCall)(*this);
        return 0;
    }
    if (message == CSongIndexWorker::BuiltMessage()) {
        if (auto* pBuilt = platform::CurrentPayloadAs<CSongIndexWorker::Built>())
            OnSongIndexBuilt(*pBuilt);
        return 0;
    }
    return CListHostView::WindowProc(message, wParam, lParam);
}

void CServerView::AppendCloudCatalogues(bool bRefreshViews)
{
    const int nSet = Frame().GetEnabledCloudSet();
    const char* const codes[] = {"kca", "ptk"};
    for (int i = 0; i < 2; ++i) {
        // Bit i switches on codes[i]: a set of 2 takes "ptk" alone, 3 takes both.
        if (!(nSet & (1 << i)))
            continue;
        const QString code = QString::fromLatin1(codes[i]);
        CServerFrameServices::CloudCatalogue cat;
        if (!Frame().GetCloudCatalogue(code, cat) || !cat.bHasListFile || !cat.bServerAppend || !cat.bHasCredentials)
            continue;
        const int nMax = m_pList->List().GetMaxIndexNumber();
        // Rounds the highest number up to a multiple of 100000, giving each catalogue its own
        // block: 57 gives 100000, 100001 gives 200000, an empty list 0. It is worked out anew in
        // each pass, so the second catalogue starts above the first.
        const int nBase = (nMax + 99999) / 100000 * 100000;
        m_pList->List().AppendNumberedItems(nBase, cat.items);
        // Only catalogues really appended are noted. Codes are added and not replaced, so callers
        // clear the string first.
        m_strCloudCodes += code;
        if (bRefreshViews)
            Frame().RefreshCloudView(code);
    }
    m_pList->RefreshList();
}

void CServerView::LoadMasterList(std::function<void()> fnReady)
{
    QElapsedTimer timer;
    timer.start();
    QString path = Services().GetProfileString(QString::fromLatin1(kSection), QString::fromLatin1(kKey));
    // A remembered file that is gone counts as none, and the two default names are tried in turn.
    if (!PathExists(path))
        path.clear();
    if (path.isEmpty()) {
        const QString a = GetDocumentsAppPath(QStringLiteral("Playlist/Master Playlist.txt"));
        const QString b = GetDocumentsAppPath(QStringLiteral("Playlist/Master list.txt"));
        path = PathExists(a) ? a : (PathExists(b) ? b : QString());
    }
    bool bSized = false;
    if (!path.isEmpty()) {
        m_strPathBuffer = path.left(259);
        bSized = m_pList->LoadListFile(m_strPathBuffer);
    } else {
        // No list file at all: the view starts empty, but the catalogues below are still appended
        // and the index is still built.
        m_pList->DeleteAllItems();
        m_pList->RefreshList();
    }
    m_strCloudCodes.clear();
    AppendCloudCatalogues(false);
    // A list that loaded has its columns sized to its rows already; catalogue rows after them are not.
    if (!bSized || !m_strCloudCodes.isEmpty())
        m_pList->AutoSizeColumns();
    ShowListFile();
    UpdateButtons();
    // The build is not forced here, unlike in Publish. The callback holds a copy of the started
    // timer, so the time it prints covers loading and indexing together.
    BuildSongIndex(FALSE, [this, timer, fnReady = std::move(fnReady)](const QString& index) {
        PrintMessage("TOUCH-restore %d : Path=%s\n", static_cast<int>(timer.elapsed()), qUtf8Printable(index));
        Frame().SendToTapboard(COPYDATA_DEVICE_STATE, Frame().FormatDeviceState(QStringLiteral("Server")),
                               CServerFrameServices::TAPBOARD_BOTH);
        Frame().SendToTapboard(COPYDATA_INDEX_PATH, index, CServerFrameServices::TAPBOARD_BOTH);
        // Passes 128 as the number to keep, where Publish passes 0.
        Frame().PruneUploadedMedia(128);
        Frame().SendWebCommand(QStringLiteral("load"), MakeLoadCommand(GetListTitle()));
        UpdateButtons();
        if (fnReady)
            fnReady();
    });
}

void CServerView::Publish()
{
    // Buttons follow the new rows at once, and again in the callback when the index is ready.
    UpdateButtons();
    BuildSongIndex(TRUE, [this](const QString& index) {
        Frame().SendToTapboard(COPYDATA_INDEX_PATH, index, CServerFrameServices::TAPBOARD_BOTH);
        Frame().PruneUploadedMedia(0);
        Frame().SendWebCommand(QStringLiteral("load"), MakeLoadCommand(GetListTitle()));
        // An empty index path means an empty list; the server then gets an empty text in place of
        // the info file's path.
        Frame().SendServerText(
            index.isEmpty() ? QString() : NativePath(GetDocumentsAppPath(QStringLiteral("History/qtrakinfo.dat"))));
        UpdateButtons();
    });
}

void CServerView::AfterNew()
{
    // The codes belong to the rows just replaced. Left in place, they would show twice in the
    // title after the append.
    m_strCloudCodes.clear();
    AppendCloudCatalogues(true);
    m_pList->AutoSizeColumns();
    ShowListFile();
    SaveSettings();
    Publish();
}

void CServerView::AfterLoad(const QString&)
{
    AfterNew();
}

void CServerView::AfterSave(bool bWritten)
{
    // Archives and failed writes publish nothing.
    if (!bWritten)
        return;
    ShowListFile();
    Publish();
}

// ---- number entry ---------------------------------------------------------------------------------

void CServerView::BeginNumberEntry(QChar ch)
{
    // Nothing to jump to in an empty list; the key time stays as it was, so no time-out is armed.
    if (m_pList->List().GetItemCount() == 0)
        return;
    m_dwLastKeyTime = Frame().GetTime();
    m_pList->BeginJumpToNumber(QString(ch));
    WatchJumpEdit();
}

void CServerView::WatchJumpEdit()
{
    if (CInPlaceEdit* pEdit = m_pList->JumpEdit()) {
        // The unique connection lets this be called again for the same edit without handling each
        // change twice.
        connect(pEdit, &QLineEdit::textChanged, this, &CServerView::OnJumpEditText, Qt::UniqueConnection);
        // The edit already holds its first text, set before the connection existed, so that text
        // is taken over by hand.
        OnJumpEditText(pEdit->text());
    }
}

void CServerView::OnJumpEditText(const QString& strText)
{
    m_nTypedNumber = LeadingNumber(strText);
}

void CServerView::TypeSongNumber(int nDigit, int* pnPrevious)
{
    // -1 ends the entry: the number so far goes to pnPrevious, the clients get "delete" and the
    // list's edit is closed. Only this call writes pnPrevious.
    if (nDigit == -1) {
        if (pnPrevious)
            *pnPrevious = m_nTypedNumber;
        m_nTypedNumber = 0;
        m_nMatchCount = 0;
        m_nMatchCursor = 0;
        Frame().NotifyClientCommand(QStringLiteral("delete"), 0);
        m_dwLastKeyTime = 0;
        if (Frame().IsMainWindowActive() && m_pList->JumpEdit())
            m_pList->EndJumpToNumber(false);
        return;
    }
    const int nMode = Frame().GetNumberEntryMode();
    int nBound = 0;
    // The bound depends on what is being numbered: rows of the browser, file numbers or index
    // numbers. A bound of 0 means nothing can be selected, and the digit is dropped without a
    // notice.
    if (nMode == CServerFrameServices::NUMBER_DISC)
        nBound = Frame().GetBrowserRowCount();
    else
        nBound = nMode == CServerFrameServices::NUMBER_FILE ? m_nFileNumberBound : m_nIndexBound;
    if (nBound == 0)
        return;
    if (nDigit >= 0 && nDigit < 10) {
        // A digit that would pass the bound starts a new number. With a bound of 120, typing 1, 2,
        // 5 gives 1, 12 and then 5, because 125 is too large. The product is 64-bit, so it cannot
        // overflow before the comparison.
        const qint64 n = static_cast<qint64>(m_nTypedNumber) * 10 + nDigit;
        m_nTypedNumber = n > nBound ? nDigit : static_cast<int>(n);
    }
    // The matches are counted first, so the "select" notice carries the count of this number.
    if (nMode == CServerFrameServices::NUMBER_FILE)
        CountFileMatches();
    Frame().NotifyClientCommand(QStringLiteral("select"), m_nTypedNumber);
    m_dwLastKeyTime = Frame().GetTime();
    // Disc numbers count the browser's rows, so this list's edit is left alone.
    if (nMode == CServerFrameServices::NUMBER_DISC)
        return;
    if (Frame().IsMainWindowActive()) {
        const QString text = QString::number(m_nTypedNumber);
        // An open edit is reused; its text change comes back through OnJumpEditText. Otherwise one
        // is opened and watched.
        if (CInPlaceEdit* pEdit = m_pList->JumpEdit()) {
            pEdit->setText(text);
            pEdit->update();
        } else {
            m_pList->BeginJumpToNumber(text);
            WatchJumpEdit();
        }
    }
}

void CServerView::CountFileMatches()
{
    m_nMatchCount = 0;
    m_nMatchCursor = 0;
    int nCount = 0;
    for (const _ITEMINFO& item : m_pList->List().Items())
        if (LeadingNumber(itemlist::Text(item.szFileName)) == m_nTypedNumber)
            ++nCount;
    // A single match is stored as 0, since there is nothing to step through: PrevNumberMatch and
    // NextNumberMatch then return 0.
    if (nCount > 1)
        m_nMatchCount = nCount;
}

void CServerView::SetTypedNumber(int nNumber)
{
    // Negative numbers count as 0 and so clear the entry.
    m_nTypedNumber = std::max(0, nNumber);
    if (m_nTypedNumber == 0) {
        m_nMatchCount = 0;
        m_nMatchCursor = 0;
        m_dwLastKeyTime = 0;
        return;
    }
    // Matches exist only for file numbers; in the other modes those left from an earlier entry are
    // dropped.
    if (Frame().GetNumberEntryMode() == CServerFrameServices::NUMBER_FILE)
        CountFileMatches();
    else
        m_nMatchCount = m_nMatchCursor = 0;
    m_dwLastKeyTime = Frame().GetTime();
}

void CServerView::SendJukeNotice()
{
    // The cursor counts from 0: the third of five matches sends ";Juke(2,5)". A count of 0 tells
    // the lists that stepping is over.
    Frame().SendToTapboard(COPYDATA_JUKE, QString::asprintf(";Juke(%d,%d)", m_nMatchCursor, m_nMatchCount),
                           CServerFrameServices::TAPBOARD_BOTH);
    Frame().SetRenderEvent();
}

int CServerView::PrevNumberMatch()
{
    if (m_nMatchCount == 0)
        return 0;
    // Stops at the first match without wrapping. There no notice goes out, but the call still
    // returns 1 and renews the time-outs.
    if (m_nMatchCursor > 0) {
        --m_nMatchCursor;
        SendJukeNotice();
    }
    m_dwLastKeyTime = Frame().GetTime();
    return 1;
}

int CServerView::NextNumberMatch()
{
    if (m_nMatchCount == 0)
        return 0;
    // Wraps after the last match: with three matches the cursor runs 0, 1, 2, 0.
    m_nMatchCursor = m_nMatchCursor + 1 < m_nMatchCount ? m_nMatchCursor + 1 : 0;
    SendJukeNotice();
    m_dwLastKeyTime = Frame().GetTime();
    return 1;
}

void CServerView::OnTimer(UINT_PTR nId)
{
    if (nId != 1 || m_dwLastKeyTime == 0)
        return;
    // Unsigned subtraction, so the difference stays right when the clock wraps around.
    const DWORD dwElapsed = Frame().GetTime() - m_dwLastKeyTime;
    // Two stages: after 3 seconds without a key the matches go but the number stays, after 15 the
    // number goes too. Testing the count keeps the notice from being sent again on each tick.
    if (dwElapsed > 3000 && m_nMatchCount != 0) {
        m_nMatchCount = 0;
        SendJukeNotice();
    }
    if (dwElapsed > 15000) {
        TypeSongNumber(-1);
        m_dwLastKeyTime = 0;
    }
}

const _ITEMINFO* CServerView::FindItemByNumber(int nNumber)
{
    CSongList& list = m_pList->List();
    for (int i = 0; i < list.GetItemCount(); ++i) {
        _ITEMINFO* p = list.MutableItemAt(i);
        // Rows that are neither shown nor filtered out are passed over, so a search filter does
        // not hide a song from its number.
        if (!p || !(p->dwFlags & (ITEM_SHOWN | ITEM_FILTERED_OUT)) || itemlist::IndexNumber(*p) != nNumber)
            continue;
        // Whether the file exists is looked up only when the song is first asked for, and the
        // result is kept in the flags.
        if (p->dwFlags & ITEM_FILE_UNCHECKED) {
            const bool bFound = list.LocateItemFile(i);
            // Fetched again after the lookup, which works on the list, so the flags go to the
            // record the list holds now.
            p = list.MutableItemAt(i);
            p->dwFlags &= ~(ITEM_FILE_UNCHECKED | ITEM_FILE_FOUND);
            if (bFound)
                p->dwFlags |= ITEM_FILE_FOUND;
        }
        return p;
    }
    return nullptr;
}

// ---- the builder's host ---------------------------------------------------------------------------

QString CServerView::GetVersionText() const
{
    // The functions from here on answer the index builder as its host. Profile strings go to the
    // list services, the rest to Frame(), whose defaults answer when the view has no services.
    return Frame().GetVersionText();
}
QString CServerView::GetProfileString(const QString& s, const QString& k) const
{
    return Services().GetProfileString(s, k);
}
void CServerView::WriteProfileString(const QString& s, const QString& k, const QString& v)
{
    Services().WriteProfileString(s, k, v);
}
bool CServerView::IsTouchInterfaceEnabled() const
{
    return Frame().IsTouchInterfaceEnabled();
}
bool CServerView::IsStartTrellis() const
{
    return Frame().IsStartTrellis();
}
int CServerView::GetExchangeIndexSetting() const
{
    return Frame().GetExchangeIndexSetting();
}
QStringList CServerView::GetRecorderList() const
{
    return Frame().GetRecorderList();
}
void CServerView::SetRecorderList(const QStringList& list)
{
    Frame().SetRecorderList(list);
}
void CServerView::LoadFavoriteIndex(const QString& f)
{
    Frame().LoadFavoriteIndex(f);
}
void CServerView::ClearUploadedMedia()
{
    Frame().ClearUploadedMedia();
}

void CServerView::OpenSortProgress()
{
    // Built anew for each run, as CloseSortProgress deletes the dialog.
    if (!m_pProgress) {
        m_pProgress = new QDialog(this, Qt::Dialog);
        m_pProgress->setWindowTitle(QStringLiteral("Playlist Sorting..."));
        // The build runs beside the window: its progress is shown without taking the keys from it.
        m_pProgress->setAttribute(Qt::WA_ShowWithoutActivating);
        auto* pLayout = new QVBoxLayout(m_pProgress);
        m_pProgressText = new QLabel(m_pProgress);
        m_pProgressBar = new QProgressBar(m_pProgress);
        pLayout->addWidget(m_pProgressText);
        pLayout->addWidget(m_pProgressBar);
    }
    m_pProgress->show();
    m_pProgressText->clear();
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    // Repaint only: neither a click nor a posted command may run while the build runs.
    m_pProgress->repaint();
}

void CServerView::ShowSortProgress(int nPercent, const QString& strText)
{
    if (!m_pProgress)
        return;
    m_pProgressText->setText(strText.left(1024));
    // -1 changes the text alone and leaves the bar where it is.
    if (nPercent != -1)
        m_pProgressBar->setValue(nPercent);
    m_pProgress->repaint();
}

void CServerView::CloseSortProgress()
{
    if (!m_pProgress)
        return;
    m_pProgressBar->setValue(100);
    m_pProgress->hide();
    // Deleting the dialog resets the QPointer and destroys the label and the bar with it. Their
    // plain pointers are cleared by hand, and later progress calls stop at the null dialog.
    delete m_pProgress;
    m_pProgressText = nullptr;
    m_pProgressBar = nullptr;
}
