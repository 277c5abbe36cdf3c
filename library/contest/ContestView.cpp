/*
 * Builds the contest panel and passes its buttons on to the main window through the services
 * object. Edits set one of two change flags, which light Apply for the options and Save for the
 * texts; both handlers copy the controls into the shared settings object, and Cancel copies the
 * settings back. OnInitialUpdate must run once the view is built: it loads settings and ranking
 * and sets m_bReady, without which edits aren't recorded. The call, gong and ranking handlers
 * check the current state again before they act, because the buttons only show the state at the
 * last UpdateControls.
 */
#include "library/contest/ContestView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorListBox.h"

const char CContestView::kRankingFile[] = "History/Ranking.txt";

namespace {
// The first argument of PostThreadNotify: the call for scores uses one, the gong the other.
constexpr int kNotifyScore = 3;
constexpr int kNotifyPanel = 4;
}  // namespace

// Expects 0 to 5, since the hollow stars fill up to five: 3 gives three filled and two hollow
// stars in brackets.
QString CContestView::DefaultStarText(int nStars)
{
    return QLatin1Char('(') + QString(nStars, QChar(0x2605)) + QString(5 - nStars, QChar(0x2606)) + QLatin1Char(')');
}

QString CContestView::DefaultText(int nIndex)
{
    if (nIndex < 6)
        return DefaultStarText(nIndex);
    // The gong text keeps "\\n" as two characters; the screen turns it into a line break.
    return nIndex == 6 ? QStringLiteral("Send in your scores.")
                       : QStringLiteral("Send in your SCORE.\\nHow did you like the singing?");
}

// Without services the view talks to its own m_nullServices, whose defaults do nothing. Its
// address is taken before that member is constructed, which is fine as long as the constructor
// calls nothing on it.
CContestView::CContestView(CScoreSettings& settings, CContestFrameServices* pServices, QWidget* pParent)
    : QWidget(pParent), m_settings(settings), m_pServices(pServices ? pServices : &m_nullServices)
{
    setStyleSheet(QStringLiteral("QWidget { background: #252526; color: white; }"));
    m_pEnable = new QCheckBox(QStringLiteral(" Enable Contest"), this);
    m_pStart = new QComboBox(this);
    m_pWeight = new QSpinBox(this);
    m_pWeight->setRange(1, 9999);
    m_pWaiting = new QSpinBox(this);
    m_pWaiting->setRange(1, 99);
    // Two radio buttons under one parent exclude each other, so checking one is enough to clear
    // the other.
    m_pNoMultiple = new QRadioButton(QStringLiteral("No Multiple"), this);
    m_pAllowMultiple = new QRadioButton(QStringLiteral("Allow Multiple"), this);
    for (auto& p : m_pTexts)
        p = new QLineEdit(this);
    m_pApply = new CColorButton(QStringLiteral("Apply"), this);
    m_pSave = new CColorButton(QStringLiteral("Save"), this);
    m_pCancel = new CColorButton(QStringLiteral("Cancel"), this);
    m_pCall = new CColorButton(QStringLiteral("Call for Score"), this);
    m_pEndCall = new CColorButton(QStringLiteral("End Call for Score"), this);
    m_pGong = new CColorButton(QStringLiteral("Gong"), this);
    m_pRanking = new CColorButton(QStringLiteral("Display Ranking"), this);
    m_pClear = new CColorButton(QStringLiteral("Clear"), this);
    m_pScoringLog = new CColorListBox(this);
    m_pRankingLog = new CColorListBox(this);

    // The options on the left, the screen texts beside them, the buttons and the two logs below; on a
    // short pane the whole scrolls rather than squeezing the rows.
    auto* pGrid = new QGridLayout;
    int r = 0;
    pGrid->addWidget(m_pEnable, r++, 0, 1, 2);
    pGrid->addWidget(new QLabel(QStringLiteral("Score after"), this), r, 0);
    pGrid->addWidget(m_pStart, r++, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("Lyriva Weight "), this), r, 0);
    pGrid->addWidget(m_pWeight, r++, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("Waiting Time"), this), r, 0);
    pGrid->addWidget(m_pWaiting, r++, 1);
    pGrid->addWidget(m_pNoMultiple, r, 0);
    pGrid->addWidget(m_pAllowMultiple, r++, 1);
    pGrid->setRowStretch(r, 1);
    auto* pTexts = new QGridLayout;
    for (int i = 0; i < CScoreSettings::kTextCount; ++i) {
        const QString label = i < 6 ? QStringLiteral("%1 stars").arg(i)
                                    : (i == 6 ? QStringLiteral("Call") : QStringLiteral("Gong"));
        // Four rows, with a label and an edit column per block: text 5 goes to row 1, label in
        // column 2 and edit in column 3.
        pTexts->addWidget(new QLabel(label, this), i % 4, (i / 4) * 2);
        pTexts->addWidget(m_pTexts[i], i % 4, (i / 4) * 2 + 1);
    }
    pTexts->setColumnStretch(1, 1);
    pTexts->setColumnStretch(3, 1);
    auto* pTop = new QHBoxLayout;
    pTop->addLayout(pGrid);
    pTop->addLayout(pTexts, 1);
    auto* pButtons = new QHBoxLayout;
    for (CColorButton* p : {m_pApply, m_pSave, m_pCancel, m_pCall, m_pEndCall, m_pGong, m_pRanking, m_pClear})
        pButtons->addWidget(p);
    auto* pLogs = new QHBoxLayout;
    auto* pScoring = new QVBoxLayout;
    pScoring->addWidget(new QLabel(QStringLiteral("Scoring Log"), this));
    pScoring->addWidget(m_pScoringLog);
    auto* pRanking = new QVBoxLayout;
    pRanking->addWidget(new QLabel(QStringLiteral("Ranking Log"), this));
    pRanking->addWidget(m_pRankingLog);
    pLogs->addLayout(pScoring);
    pLogs->addLayout(pRanking);
    for (CColorListBox* p : {m_pScoringLog, m_pRankingLog})
        p->setMinimumHeight(70);
    // Created without a parent because setWidget hands it to the scroll area. Installing the
    // layouts on it also moves the controls, created as children of the view, under this page.
    auto* pPage = new QWidget;
    auto* pMain = new QVBoxLayout(pPage);
    pMain->addLayout(pTop);
    pMain->addLayout(pButtons);
    pMain->addLayout(pLogs, 1);
    auto* pScroll = new QScrollArea(this);
    pScroll->setFrameShape(QFrame::NoFrame);
    // The page grows with the pane, and scroll bars appear only once the pane is smaller than the
    // page's minimum size.
    pScroll->setWidgetResizable(true);
    pScroll->setWidget(pPage);
    auto* pOuter = new QVBoxLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    pOuter->addWidget(pScroll);

    // clicked fires for the user alone, not for setChecked. The combo, spin box and text signals
    // below also fire when the program fills the controls, which is why the Mark methods test
    // m_bReady.
    connect(m_pEnable, &QCheckBox::clicked, this, &CContestView::EnableContestControls);
    connect(m_pStart, &QComboBox::currentIndexChanged, this, [this] {
        // Takes the keyboard focus off the combo box. This also happens on changes made by the
        // program, while MarkSettingsChanged drops those until m_bReady is set.
        setFocus();
        MarkSettingsChanged();
    });
    connect(m_pWeight, &QSpinBox::valueChanged, this, &CContestView::MarkSettingsChanged);
    connect(m_pWaiting, &QSpinBox::valueChanged, this, &CContestView::MarkSettingsChanged);
    connect(m_pNoMultiple, &QRadioButton::clicked, this, &CContestView::MarkSettingsChanged);
    connect(m_pAllowMultiple, &QRadioButton::clicked, this, &CContestView::MarkSettingsChanged);
    for (QLineEdit* p : m_pTexts)
        connect(p, &QLineEdit::textChanged, this, &CContestView::MarkTextsChanged);
    connect(m_pApply, &QPushButton::clicked, this, &CContestView::OnApply);
    connect(m_pSave, &QPushButton::clicked, this, &CContestView::OnSave);
    connect(m_pCancel, &QPushButton::clicked, this, &CContestView::OnCancel);
    connect(m_pCall, &QPushButton::clicked, this, &CContestView::OnCallForScore);
    connect(m_pEndCall, &QPushButton::clicked, this, &CContestView::OnEndCallForScore);
    connect(m_pGong, &QPushButton::clicked, this, &CContestView::OnGong);
    connect(m_pRanking, &QPushButton::clicked, this, &CContestView::OnDisplayRanking);
    connect(m_pClear, &QPushButton::clicked, this, &CContestView::OnClear);
}

// Saving works here because the child widgets, the ranking log among them, are deleted later, in
// the QWidget destructor.
CContestView::~CContestView()
{
    SaveRanking();
}

// Returns null for an unknown id. The eight text edits are found through kTextIds, whose order
// isn't numeric: 1060 is text 0, 1053 is text 1 and 1058 is text 6, the call.
QWidget* CContestView::GetControl(int nId) const
{
    switch (nId) {
    case IDC_ENABLE: return m_pEnable;
    case IDC_START: return m_pStart;
    case IDC_WEIGHT: return m_pWeight;
    case IDC_WAITING: return m_pWaiting;
    case IDC_NO_MULTIPLE: return m_pNoMultiple;
    case IDC_ALLOW_MULTIPLE: return m_pAllowMultiple;
    case IDC_APPLY: return m_pApply;
    case IDC_SAVE: return m_pSave;
    case IDC_CANCEL: return m_pCancel;
    case IDC_CALL: return m_pCall;
    case IDC_END_CALL: return m_pEndCall;
    case IDC_GONG: return m_pGong;
    case IDC_RANKING: return m_pRanking;
    case IDC_CLEAR: return m_pClear;
    case IDC_SCORING_LOG: return m_pScoringLog;
    case IDC_RANKING_LOG: return m_pRankingLog;
    default: break;
    }
    for (int i = 0; i < CScoreSettings::kTextCount; ++i)
        if (kTextIds[i] == nId)
            return m_pTexts[i];
    return nullptr;
}

void CContestView::OnInitialUpdate()
{
    PrintMessage("%s\n", "ContestView.cpp");
    // Filling the controls below sends change signals; with the flag off they leave Apply and Save
    // unlit.
    m_bReady = false;
    m_pEnable->setChecked(m_settings.m_nEnableScore != 0);
    m_pStart->clear();
    m_pStart->addItems({QStringLiteral("First Half 1/2 of Song"), QStringLiteral("Three Quarters 3/4 of Song"),
                        QStringLiteral("Complete Song")});
    // A stored value outside the three entries is pulled to the nearest one: 5 selects "Complete
    // Song", -1 the first entry. The spin boxes below limit their values to their ranges in the
    // same way.
    m_pStart->setCurrentIndex(std::clamp(m_settings.m_nStartScore, 0, 2));
    m_pWeight->setValue(m_settings.m_nWeightScore);
    m_pWaiting->setValue(m_settings.m_nWaitingScore);
    for (int i = 0; i < CScoreSettings::kTextCount; ++i)
        m_pTexts[i]->setText(DefaultText(i));
    (m_settings.m_nMutipleScore ? m_pAllowMultiple : m_pNoMultiple)->setChecked(true);
    QStringList lines;
    ReadAppTextFile(QString::fromLatin1(kRankingFile), lines, FALSE);
    m_pRankingLog->clear();
    for (const QString& line : lines)
        m_pRankingLog->AddString(line, 0xFFFFFF);
    // Replaces the default texts set above with the stored ones where there are any. It restores
    // m_bReady to the value it found, here still false, so nothing gets marked as changed.
    ResetControls();
    m_bReady = true;
    UpdateControls();
}

// Fills the controls from the settings and drops what wasn't applied or saved. An empty stored
// text shows its default instead, so a text can't be kept blank.
void CContestView::ResetControls()
{
    const bool bReady = m_bReady;
    m_bReady = false;  // filling the controls is no change of the user's
    m_pEnable->setChecked(m_settings.m_nEnableScore != 0);
    m_pStart->setCurrentIndex(std::clamp(m_settings.m_nStartScore, 0, 2));
    m_pWeight->setValue(m_settings.m_nWeightScore);
    m_pWaiting->setValue(m_settings.m_nWaitingScore);
    (m_settings.m_nMutipleScore ? m_pAllowMultiple : m_pNoMultiple)->setChecked(true);
    for (int i = 0; i < CScoreSettings::kTextCount; ++i)
        m_pTexts[i]->setText(m_settings.m_strTableScore[i].isEmpty() ? DefaultText(i) : m_settings.m_strTableScore[i]);
    // Restored before the next call, so on a view that is already in use EnableContestControls
    // marks the options as changed. OnCancel therefore clears the flags after this method, not
    // before.
    m_bReady = bReady;
    EnableContestControls();
}

// Follows the checkbox, not the applied setting, so the options can be edited before Apply. Call
// and End Call are switched on roughly here; UpdateControls then narrows them by the scoring
// state.
void CContestView::EnableContestControls()
{
    const bool bOn = m_pEnable->isChecked();
    for (QWidget* p : std::initializer_list<QWidget*>{m_pStart, m_pWeight, m_pWaiting, m_pNoMultiple, m_pAllowMultiple,
                                                      m_pCall, m_pEndCall})
        p->setEnabled(bOn);
    if (m_bReady)
        MarkSettingsChanged();
}

void CContestView::MarkSettingsChanged()
{
    if (!m_bReady)
        return;
    m_bSettingsChanged = true;
    UpdateControls();
}

void CContestView::MarkTextsChanged()
{
    if (!m_bReady)
        return;
    m_bTextsChanged = true;
    UpdateControls();
}

// Works out the buttons afresh from the services, the checkbox and the change flags. The services
// send no signal, so it has to be called again whenever the playing or scoring state changes.
void CContestView::UpdateControls()
{
    const int nState = m_pServices->GetScoringState();
    const bool bAfter = m_pServices->IsAfterSong();
    const bool bOn = m_pEnable->isChecked();
    // State 1 allows a call and state 2 allows ending it, so the two buttons are never lit
    // together; in state 0, or after the song, both are off.
    m_pCall->setEnabled(bOn && nState == 1 && !bAfter);
    m_pEndCall->setEnabled(bOn && nState != 0 && nState != 1 && !bAfter);
    m_pGong->setEnabled(!m_pServices->IsPlayStopped() && m_pServices->GetMediaKindFlags() == 0 && !bAfter);
    m_pRanking->setEnabled(!bAfter && !m_pServices->IsShowingScore());
    m_pClear->setEnabled(m_pRankingLog->count() > 0);
    m_pApply->setEnabled(m_bSettingsChanged);
    m_pSave->setEnabled(m_bTextsChanged);
    m_pCancel->setEnabled(m_bTextsChanged);
}

void CContestView::AddRankingLine(const QString& strLine)
{
    // Newest line first; RankingLines and the file keep this top-to-bottom order.
    m_pRankingLog->insertItem(0, strLine);
    m_pRankingLog->SetItemData(0, 0xFFFFFF);
    // Written at once, so a crash keeps the evening's ranking.
    SaveRanking();
    UpdateControls();
}

QStringList CContestView::RankingLines() const
{
    QStringList lines;
    for (int i = 0; i < m_pRankingLog->count(); ++i)
        lines.append(m_pRankingLog->item(i)->text());
    return lines;
}

// Reads the edit itself, so a text that is typed but not yet saved is returned too.
QString CContestView::GetCallText() const
{
    return m_pTexts[6]->text();
}

// With the contest switched off only the enable flag is stored, so the other options keep their
// last applied values. The texts and their flag are left to OnSave.
void CContestView::OnApply()
{
    m_settings.m_nEnableScore = m_pEnable->isChecked() ? 1 : 0;
    // Control 1066 is shown while the contest is off and hidden while it is on.
    m_pServices->ShowPanelControl(1066, m_settings.m_nEnableScore == 0);
    if (m_settings.m_nEnableScore) {
        m_settings.m_nStartScore = m_pStart->currentIndex();
        m_settings.m_nWeightScore = m_pWeight->value();
        m_settings.m_nWaitingScore = m_pWaiting->value();
        m_settings.m_nMutipleScore = m_pAllowMultiple->isChecked() ? 1 : 0;
    }
    m_bSettingsChanged = false;
    UpdateControls();
}

// Stores all eight texts, edited or not, so defaults on display become stored texts. The options
// and their change flag stay untouched.
void CContestView::OnSave()
{
    for (int i = 0; i < CScoreSettings::kTextCount; ++i)
        m_settings.m_strTableScore[i] = m_pTexts[i]->text();
    m_pServices->SaveScoreSettings(CScoreSettings::kSaveTexts);
    m_bTextsChanged = false;
    UpdateControls();
}

void CContestView::OnCancel()
{
    ResetControls();
    EnableContestControls();
    // Cleared only now, because the two calls above mark the options as changed again.
    m_bTextsChanged = false;
    m_bSettingsChanged = false;
    UpdateControls();
}

void CContestView::OnCallForScore()
{
    // Tests the applied setting where the button follows the checkbox: a tick that hasn't been
    // applied starts no call.
    if (!m_settings.m_nEnableScore || m_pServices->GetScoringState() != 1)
        return;
    const int nTime = m_pServices->GetCallBaseTime() + (m_pServices->QueryCallTime2() - m_pServices->QueryCallTime0());
    // The low word is 1 and the high word holds the low 16 bits of the time. With base 500 and
    // answers 1000 and 900 the time is 600, or 0x0258, and the value 0x02580001.
    const LPARAM lParam = static_cast<LPARAM>(static_cast<DWORD>((static_cast<DWORD>(nTime) & 0xFFFF) << 16 | 1));
    m_pServices->PostThreadNotify(kNotifyScore, 7, lParam);
}

void CContestView::OnEndCallForScore()
{
    if (!m_settings.m_nEnableScore)
        return;
    // The notice goes out before the reset, while the scoring state is still 2; ResetScoring puts
    // it back to 0.
    if (m_pServices->GetScoringState() == 2) {
        m_pServices->SendScoringDisabled();
        m_pServices->ResetScoring();
    }
    UpdateControls();
}

void CContestView::OnGong()
{
    // The gong flag set below makes further presses do nothing for as long as it stays set.
    if (!m_settings.m_nEnableScore || m_pServices->GetGongFlag())
        return;
    if (!m_pServices->IsPlayStopped())
        m_pServices->StopSoundFile(202, 0);
    // The order matters: the picture is drawn, uploaded and copied to the shared memory before the
    // render event announces it.
    m_pServices->DrawGongPicture();
    m_pServices->UploadOverlay();
    m_pServices->CopyOverlayToShared(1, 1);
    m_pServices->SetRenderEvent();
    m_pServices->SetGongFlag(true);
    m_pServices->PostThreadNotify(kNotifyPanel, 81, -1);
}

// A toggle on the ranking flag: the first press draws the current lines and shows them, the next
// sets the shared state to -1 and clears the flag. Both ways end in the render event, so the
// screen picks up either change.
void CContestView::OnDisplayRanking()
{
    if (m_pServices->IsAfterSong() || m_pServices->IsShowingScore())
        return;
    if (m_pServices->GetRankingFlag()) {
        m_pServices->SetSharedState(-1);
        m_pServices->SetRankingFlag(false);
    } else {
        m_pServices->DrawRankingPicture(RankingLines());
        m_pServices->UploadOverlay();
        m_pServices->CopyOverlayToShared(2, 2);
        m_pServices->SetRankingFlag(true);
    }
    m_pServices->SetRenderEvent();
}

void CContestView::OnClear()
{
    if (m_pRankingLog->count() == 0)
        return;
    m_pRankingLog->clear();
    // Written directly, because SaveRanking skips an empty log and the old lines would come back
    // at the next start.
    WriteAppTextFile(QString::fromLatin1(kRankingFile), {}, FALSE);
    UpdateControls();
}

void CContestView::SaveRanking()
{
    // An empty log leaves the file alone, so a view destroyed before OnInitialUpdate has loaded
    // the lines doesn't wipe the stored ranking.
    if (m_pRankingLog->count() > 0)
        WriteAppTextFile(QString::fromLatin1(kRankingFile), RankingLines(), FALSE);
}
