/*
 * Drives the recording pane: clicks change a few state fields, and each change is written to the
 * "Recording" settings section and, where the main window needs it, passed on through m_pServices,
 * which may be null. OnInitialUpdate has to run after construction, because it reads the settings
 * back, looks for the capture tool and labels the controls by the result. LoadRecordList gives the
 * list the file path that StoreRecording and SaveRecordList write to later. New recordings are
 * numbered from the row count, so OnDelete renumbers the remaining rows before it saves them.
 */
#include "library/recording/RecordingView.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>

#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/controls/BarLayout.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ControlTypes.h"

namespace {
constexpr int kUnit = 52;
constexpr int kBar = 28;
constexpr int kMaxNamePart = 80;
const char kSection[] = "Recording";

// One part of a recording's name: no separators or reserved characters, no control characters, no
// leading dots, bounded, so that outside names (singers from remote clients) stay inside the folder.
QString SafeNamePart(const QString& strPart)
{
    QString s = strPart;
    MakeValidFileName(s);
    // Control characters become blanks before the trim, so one at either end of the name
    // disappears instead of leaving a gap.
    for (QChar& c : s)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    s = s.trimmed();
    while (s.startsWith(QLatin1Char('.')))
        s.remove(0, 1);
    // The cut at kMaxNamePart can fall just behind a blank, hence the second trim.
    return s.left(kMaxNamePart).trimmed();
}

QString SafeExtension(const QString& strExt)
{
    // ".mp3" passes; "mp3", ".tar.gz" and ".matroska" give an empty string, and the recording's
    // name then carries no extension.
    static const QRegularExpression re(QStringLiteral("^\\.[A-Za-z0-9]{1,5}$"));
    return re.match(strExt).hasMatch() ? strExt : QString();
}
}  // namespace

// Builds and wires the controls only; whatever depends on settings or on the capture tool waits
// for OnInitialUpdate. The widgets are children of this view, so Qt deletes them with it.
CRecordingView::CRecordingView(CRecordingFrameServices* pServices, QWidget* pParent)
    : QWidget(pParent), m_pServices(pServices)
{
    m_pList = new CRecListView(pServices, this);
    m_pRecord = new CColorButton(QStringLiteral("Record"), this);
    for (int i = 0; i < 3; ++i) {
        m_pMode[i] = new QRadioButton(this);
        m_pMode[i]->setAutoExclusive(true);
        m_pMode[i]->setStyleSheet(QStringLiteral("QRadioButton { color: white; background: #252526; }"));
    }
    m_pCutoffCheck = new QCheckBox(QStringLiteral("Cuts off (Video)"), this);
    m_pCutoffCheck->setStyleSheet(QStringLiteral("QCheckBox { color: white; }"));
    m_pCutoffBox = new CColorComboBox(this);
    m_pCutoffBox->setEditable(true);
    m_pDelete = new CColorButton(QStringLiteral("Delete"), this);
    m_pClear = new CColorButton(QStringLiteral("Clear"), this);
    m_pMp4 = new CColorButton(QStringLiteral("MP4 OFF"), this);

    connect(m_pRecord, &QPushButton::clicked, this, &CRecordingView::OnRecord);
    // clicked() fires for the user's clicks but not for setChecked(), so SetRecordMode can move
    // the mark without running OnModeButton and saving.
    connect(m_pMode[0], &QRadioButton::clicked, this, [this] { OnModeButton(IDC_MODE1); });
    connect(m_pMode[1], &QRadioButton::clicked, this, [this] { OnModeButton(IDC_MODE2); });
    connect(m_pMode[2], &QRadioButton::clicked, this, [this] { OnModeButton(IDC_MODE3); });
    connect(m_pCutoffCheck, &QCheckBox::clicked, this, &CRecordingView::OnCutoffCheck);
    connect(m_pCutoffBox, &QComboBox::editTextChanged, this, &CRecordingView::OnCutoffTextChanged);
    connect(m_pDelete, &QPushButton::clicked, this, &CRecordingView::OnDelete);
    connect(m_pClear, &QPushButton::clicked, this, &CRecordingView::OnClear);
    connect(m_pMp4, &QPushButton::clicked, this, &CRecordingView::OnMp4);
    connect(m_pList, &CRecListView::RowsChanged, this, &CRecordingView::UpdateButtons);
    // This binds to the selection model the list has now. Giving the list another model later
    // would replace it, and Delete would no longer follow the selection.
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CRecordingView::UpdateButtons);
    // The default search; a replacement has to be set before OnInitialUpdate, which calls it once
    // and keeps the answer in m_bCaptureTool.
    m_fnFindCaptureTool = [] {
        const QString tool = GetScreenRecorderFfmpegPath(QStringLiteral("ffmpeg"));
        return !tool.isEmpty() && QFileInfo::exists(NativePath(tool));
    };
}

CRecordingView::~CRecordingView()
{
    // The list is still alive here, since QWidget deletes its children only after this body has
    // run.
    m_pList->DeleteAllItems();
}

QWidget* CRecordingView::GetControl(int nId) const
{
    // The ids do not follow the order of the buttons (IDC_MODE1 is 1244, IDC_MODE2 is 1243), so an
    // index cannot be computed from an id. An unknown id gives null.
    switch (nId) {
    case IDC_RECORD: return m_pRecord;
    case IDC_MODE1: return m_pMode[0];
    case IDC_MODE2: return m_pMode[1];
    case IDC_MODE3: return m_pMode[2];
    case IDC_CUTOFF_CHECK: return m_pCutoffCheck;
    case IDC_CUTOFF_BOX: return m_pCutoffBox;
    case IDC_DELETE: return m_pDelete;
    case IDC_CLEAR: return m_pClear;
    case IDC_MP4: return m_pMp4;
    default: return nullptr;
    }
}

QString CRecordingView::ReadSetting(const QString& strKey) const
{
    // The null services stand in for a missing main window, so callers need not test m_pServices
    // before using a setting.
    const CListFrameServices& s = m_pServices ? *m_pServices : NullListFrameServices();
    return s.GetProfileString(QString::fromLatin1(kSection), strKey);
}

void CRecordingView::WriteSetting(const QString& strKey, const QString& strValue)
{
    CListFrameServices& s = m_pServices ? *m_pServices : NullListFrameServices();
    s.WriteProfileString(QString::fromLatin1(kSection), strKey, strValue);
}

QString CRecordingView::RecordFolder()
{
    const QString folder = GetSystemDriveAppPath(QStringLiteral("Record"));
    // The folder is created on each call, so callers can use the path at once. The returned path
    // keeps the application's form; NativePath is applied wherever the file system is touched.
    QDir().mkpath(NativePath(folder));
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void CRecordingView::OnInitialUpdate()
{
    m_pList->OnInitialUpdate();
    // A missing setting reads as 0. The mask keeps the low byte, so "258" becomes 2, and the clamp
    // below then fits the value to the buttons on offer.
    m_nRecordMode = ReadSetting(QStringLiteral("Mixer")).toInt() & 0xFF;
    const QString cut = ReadSetting(QStringLiteral("Cutsoff"));
    const qsizetype nComma = cut.indexOf(QLatin1Char(','));
    // The setting is "check,seconds": "1,2.5" ticks the box and gives the text "2.5", and anything
    // behind a second comma is dropped. Without a comma the box stays as it is and the text is
    // "0.0".
    if (nComma < 0) {
        m_strCutoff = QStringLiteral("0.0");
    } else {
        m_pCutoffCheck->setChecked(cut.left(nComma).trimmed().toInt() != 0);
        m_strCutoff = cut.mid(nComma + 1).section(QLatin1Char(','), 0, 0);
    }
    // setEditText emits editTextChanged; the flag keeps OnCutoffTextChanged from saving while the
    // settings are still being read.
    m_bSettingCutoff = true;
    m_pCutoffBox->setEditText(m_strCutoff);
    m_bSettingCutoff = false;
    m_bEnableMp4 = ReadSetting(QStringLiteral("EnableMP4")).toInt() != 0;
    m_bCaptureTool = m_fnFindCaptureTool && m_fnFindCaptureTool();

    const int nVideo = m_pServices ? m_pServices->GetVideoCaptureCount() : 0;
    if (m_bCaptureTool) {
        m_nRecordMode = std::clamp(m_nRecordMode, 0, 2);
        m_pMode[0]->setText(QStringLiteral("Audio"));
        m_pMode[1]->setText(QStringLiteral("Audio+TV"));
        m_pMode[2]->setText(QStringLiteral("Audio+Camera"));
        for (QRadioButton* p : m_pMode)
            p->setVisible(true);
        m_pMode[1]->setEnabled(nVideo >= 1);
        m_pMode[2]->setEnabled(nVideo > 1);
    } else {
        // Without the capture tool there are just two sound modes, so a stored 2 becomes 1 and the
        // third button is hidden.
        m_nRecordMode = std::clamp(m_nRecordMode, 0, 1);
        m_pMode[0]->setText(QStringLiteral("MIC Input + Music"));
        m_pMode[1]->setText(QStringLiteral("MIC Input only"));
        m_pMode[2]->setText(QString());
        m_pMode[2]->setVisible(false);
    }
    SetRecordMode(m_nRecordMode);
    m_pMp4->setText(m_bEnableMp4 ? QStringLiteral("MP4 ON") : QStringLiteral("MP4 OFF"));
    m_pCutoffBox->setEnabled(m_pCutoffCheck->isChecked());
    // Writes the values back in their cleaned-up form and also derives m_fCutoffSeconds, which has
    // no other source.
    SaveCutoff();
    UpdateRecordState();
    SaveRecordMode();
    UpdateButtons();
    // The mode buttons' widths depend on m_bCaptureTool, which may have changed since the last
    // resize.
    LayoutControls();
}

// Maps a mode to its button. With the capture tool they are the same number; without it they are
// swapped: mode 1 is button 0 (microphone and music) and mode 0 is button 1 (microphone only).
// OnModeButton holds the reverse mapping, so the two must change together.
int CRecordingView::ButtonOfMode(int nMode) const
{
    if (m_bCaptureTool)
        return std::clamp(nMode, 0, 2);
    return nMode == 1 ? 0 : 1;
}

void CRecordingView::SetRecordMode(int nMode)
{
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
    // each one is cleared.
    for (QRadioButton* p : m_pMode) {
        p->setAutoExclusive(false);
        p->setChecked(false);
        p->setAutoExclusive(true);
    }
    // Stores the mode without saving it; a caller that wants it kept or passed to the main window
    // follows with SaveRecordMode.
    m_nRecordMode = nMode;
    m_pMode[ButtonOfMode(nMode)]->setChecked(true);
}

void CRecordingView::SaveRecordMode()
{
    if (m_pServices)
        m_pServices->SetRecordingMode(m_nRecordMode);
    WriteSetting(QStringLiteral("Mixer"), QString::number(m_nRecordMode & 0xFF));
}

void CRecordingView::SaveCutoff()
{
    WriteSetting(QStringLiteral("Cutsoff"),
                 QStringLiteral("%1,%2").arg(m_pCutoffCheck->isChecked() ? 1 : 0).arg(m_strCutoff));
    // The box decides whether the cut-off counts: with "2.5" it is 2.5 seconds when ticked and 0.0
    // when not, while the text is kept for the next time. Text that is no number also counts as
    // 0.0.
    m_fCutoffSeconds = m_pCutoffCheck->isChecked() ? m_strCutoff.toDouble() : 0.0;
}

void CRecordingView::OnModeButton(int nId)
{
    if (nId == IDC_MODE1)
        m_nRecordMode = m_bCaptureTool ? 0 : 1;
    else if (nId == IDC_MODE2)
        m_nRecordMode = m_bCaptureTool ? 1 : 0;
    else if (nId == IDC_MODE3 && m_bCaptureTool)
        m_nRecordMode = 2;
    SaveRecordMode();
}

void CRecordingView::OnRecord()
{
    m_bRecord = !m_bRecord;
    UpdateRecordState();
}

void CRecordingView::UpdateRecordState()
{
    m_pRecord->setText(m_bRecord ? QStringLiteral("Stop Record") : QStringLiteral("Record"));
    // Mode and MP4 are locked during a recording. Afterwards all modes are enabled first and the
    // video ones limited again below: one video source allows mode button 1, and button 2 needs
    // two.
    for (QRadioButton* p : m_pMode)
        p->setEnabled(!m_bRecord);
    m_pMp4->setEnabled(!m_bRecord);
    if (m_bCaptureTool && !m_bRecord) {
        const int nVideo = m_pServices ? m_pServices->GetVideoCaptureCount() : 0;
        m_pMode[1]->setEnabled(nVideo >= 1);
        m_pMode[2]->setEnabled(nVideo > 1);
    }
    m_pCutoffCheck->setVisible(false);
    m_pCutoffBox->setVisible(false);
    if (m_pServices) {
        // The flag is set before the render thread is woken, so that the thread finds the new
        // state when it looks.
        m_pServices->SetRecordFlag(m_bRecord);
        m_pServices->SetRenderEvent();
        m_pServices->SendDeviceStateToTapboard(m_bRecord);
    }
    WriteSetting(QStringLiteral("Capture"), QString::number(m_bRecord ? 1 : 0));
}

void CRecordingView::UpdateButtons()
{
    // Recording needs a sound capture, or one video and one audio capture together. Without
    // services neither is known and Record stays disabled.
    bool bCanRecord = false;
    if (m_pServices)
        bCanRecord = m_pServices->HasSoundCapture() ||
                     (m_pServices->GetVideoCaptureCount() >= 1 && m_pServices->GetAudioCaptureCount() >= 1);
    m_pRecord->setEnabled(bCanRecord);
    const bool bRows = m_pList->List().GetItemCount() > 0;
    m_pDelete->setEnabled(bRows && !m_pList->SelectedRows().empty());
    m_pClear->setEnabled(bRows);
}

void CRecordingView::OnMp4()
{
    m_bEnableMp4 = !m_bEnableMp4;
    m_pMp4->setText(m_bEnableMp4 ? QStringLiteral("MP4 ON") : QStringLiteral("MP4 OFF"));
    WriteSetting(QStringLiteral("EnableMP4"), QString::number(m_bEnableMp4 ? 1 : 0));
}

void CRecordingView::OnCutoffCheck()
{
    m_pCutoffBox->setEnabled(m_pCutoffCheck->isChecked());
    SaveCutoff();
}

void CRecordingView::OnCutoffTextChanged(const QString& strText)
{
    // An emptied box is left alone, so the user can clear it and type anew; m_strCutoff keeps the
    // last accepted text meanwhile.
    if (m_bSettingCutoff || strText.isEmpty())
        return;
    bool bValid = true;
    // isDigit() also accepts digits of other scripts, which the test against 128 shuts out.
    for (QChar c : strText)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.'))
            bValid = false;
    if (!bValid) {
        // Typing "2a" after "2" puts "2" back with the cursor at its end. The flag stops
        // setEditText from entering this method again.
        m_bSettingCutoff = true;
        m_pCutoffBox->setEditText(m_strCutoff);
        if (m_pCutoffBox->lineEdit())
            m_pCutoffBox->lineEdit()->setCursorPosition(static_cast<int>(m_strCutoff.size()));
        m_bSettingCutoff = false;
    } else {
        m_strCutoff = strText;
    }
    SaveCutoff();
}

QString CRecordingView::BuildRecordFileName(const QString& strExtension, const QString& strTitle,
                                            const QString& strArtist, const QString& strSinger) const
{
    // StoreRecording works out its row number the same way, so name and row agree as long as no
    // row is added or removed between the two calls.
    const int nNumber = m_pList->List().GetItemCount() + 1;
    const QString singer = SafeNamePart(strSinger);
    QString base = QString::asprintf("%03d - ", nNumber) + SafeNamePart(strTitle) + QStringLiteral(" - ") +
                   SafeNamePart(strArtist);
    if (!singer.isEmpty())
        base += QStringLiteral(" - ") + singer;
    const QString ext = SafeExtension(strExtension);
    const QString folder = NativePath(RecordFolder());
    QString name = base + ext;
    // With three rows, "Song", "Band", "Anna" and ".mp3" give "004 - Song - Band - Anna.mp3", or
    // "004 - Song - Band - Anna (1).mp3" when that exists. The name is not reserved: no file is
    // created here.
    for (int i = 1; QFileInfo::exists(folder + name); ++i)
        name = QStringLiteral("%1 (%2)%3").arg(base).arg(i).arg(ext);
    // The made-safe name cannot leave the folder; checked all the same before it is handed out.
    const QString canon = QDir::cleanPath(folder + name);
    // The slash is part of the comparison so that a neighbouring folder whose name merely begins
    // like this one does not match.
    if (!canon.startsWith(QDir::cleanPath(folder) + QLatin1Char('/'))) {
        PrintMessage("Recording: refused file name %s\n", qUtf8Printable(name));
        return QString::asprintf("%03d", nNumber) + ext;
    }
    return name;
}

bool CRecordingView::StoreRecording(const QString& strCaptureFile, const QString& strItemLine)
{
    const QString source = NativePath(strCaptureFile);
    if (strCaptureFile.isEmpty() || !QFileInfo(source).isFile())
        return false;
    const QString number = QString::asprintf("%03d", m_pList->List().GetItemCount() + 1);
    // Of the '|' fields, 0 is the customer, 1 the title, 2 the artist and 6 holds the memo in
    // brackets. Short lines are padded so that these indexes exist.
    QStringList f = strItemLine.split(QLatin1Char('|'));
    while (f.size() < 7)
        f.append(QString());
    QString memo;
    // "Hall (take 2)" gives the memo "take 2"; a field without an opening bracket gives none.
    const qsizetype nParen = f[6].indexOf(QLatin1Char('('));
    if (nParen >= 0) {
        memo = f[6].mid(nParen);
        while (memo.startsWith(QLatin1Char('(')))
            memo.remove(0, 1);
        while (memo.endsWith(QLatin1Char(')')))
            memo.chop(1);
    }
    QString name;
    GetFileNameOfPath(strCaptureFile, name);
    const QString folder = RecordFolder();
    const QString dest = NativePath(folder) + name;

    // A capture already in the folder counts as moved. An existing file of that name is never
    // overwritten; the capture then stays where it is.
    bool bMoved = QFileInfo(source).absoluteFilePath() == QFileInfo(dest).absoluteFilePath();
    if (!bMoved && !QFileInfo::exists(dest)) {
        bMoved = QFile::rename(source, dest);
        if (!bMoved && QFile::copy(source, dest)) {  // another volume
            // If the source cannot be removed, the copy goes instead, so that one file remains and
            // the row can name it.
            bMoved = QFile::remove(source);
            if (!bMoved)
                QFile::remove(dest);
        }
    }
    PrintMessage("dwResult %x, MoveFile (%s -> %s), strCustom %s\n", bMoved ? 0u : 1u, qUtf8Printable(strCaptureFile),
                 qUtf8Printable(dest), qUtf8Printable(f[0]));
    // A recording that could not be moved is listed where it is, so the row never points to nothing.
    QString rowFolder = folder;
    if (!bMoved)
        GetFolderOfPath(strCaptureFile, rowFolder);
    // The row goes in before the save below, which writes the list as it stands. The result is
    // true even when the file was not moved, since a row was added.
    m_pList->List().InsertRecordingRow(m_pList->List().GetItemCount(), rowFolder, name, number, f[1], f[2], memo, f[0]);
    m_pList->RefreshList();
    m_pList->resizeColumnToContents(2);
    m_pList->resizeColumnToContents(3);
    m_pList->SaveRecordFile(m_pList->List().GetFilePath());
    UpdateButtons();
    return true;
}

void CRecordingView::LoadRecordList()
{
    const QString path = RecordFolder() + QStringLiteral("Record.txt");
    if (QFileInfo::exists(NativePath(path)))
        m_pList->LoadRecordFile(path);
    // The path is set even when no file exists yet, so the first stored recording has somewhere to
    // be saved.
    m_pList->List().SetFilePath(path);
    UpdateButtons();
}

void CRecordingView::SaveRecordList()
{
    const QString path = m_pList->List().GetFilePath();
    if (path.isEmpty())
        return;
    // An empty list is never written by the saver, so the old file is removed; otherwise its rows
    // would return at the next load.
    if (m_pList->List().GetItemCount() > 0)
        m_pList->SaveRecordFile(path);
    else
        QFile::remove(NativePath(path));
}

void CRecordingView::OnClear()
{
    m_pList->setFocus();
    m_pList->DeleteAllRecordings();
    SaveRecordList();
    UpdateButtons();
}

void CRecordingView::OnDelete()
{
    m_pList->setFocus();
    m_pList->DeleteSelectedRecordings();
    // Closes the gaps in the numbering: after 002 of three rows is deleted, the next recording
    // becomes 003, which the last row would otherwise still hold.
    m_pList->RenumberRows();
    m_pList->RefreshList();
    // The file follows at once, so a crash does not bring deleted recordings back.
    SaveRecordList();
    UpdateButtons();
}

void CRecordingView::LayoutControls()
{
    if (!m_pList)
        return;
    const int cx = width();
    const int cy = height();
    const int y = cy - kBar;
    m_pRecord->setGeometry(2, y, 2 * kUnit, kBar);
    const int nModeWidth = m_bCaptureTool ? 2 * kUnit : 3 * kUnit;
    // The modes start where the Record button ends, at 2 + 104 = 106. A hidden third button still
    // advances x, which does no harm because x is set anew from the right edge below.
    int x = 2 * kUnit + 2;
    for (QRadioButton* p : m_pMode) {
        const int w = ctl::BarWidth(p, nModeWidth);
        p->setGeometry(x, y, w, kBar);
        x += w;
    }
    x = ctl::PlaceLeftward(cx - 2, y, kBar, {{m_pClear, kUnit}, {m_pDelete, kUnit}, {m_pMp4, kUnit}});
    x -= 24;
    x = ctl::PlaceLeftward(x, y, kBar, {{m_pCutoffBox, kUnit}, {m_pCutoffCheck, 2 * kUnit - 10}});
    // The list takes all the height above the bar: 272 of 300 pixels. A view lower than the bar
    // gives it height 0, not a negative one.
    m_pList->setGeometry(0, 0, cx, std::max(0, y));
    m_pList->resizeColumnToContents(2);
    m_pList->resizeColumnToContents(3);
}

void CRecordingView::resizeEvent(QResizeEvent*)
{
    LayoutControls();
}

void CRecordingView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ctl::ToQColor(0x262525));
}
