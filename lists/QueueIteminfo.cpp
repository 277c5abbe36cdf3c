/*
 * Carries one song from its source to the Queue entry that OK sends out. SetEntry or SetItemLine
 * must store the song first, because OnInitDialog fills the controls from the record or, without
 * one, from the '|'-separated line. OnOK then reads the controls back, writes them into that same
 * record or line and sends the result to the target list. The customer choices are shared between
 * RefreshCustomerChoices, which loads them from the host, and OnOK, which hands them back with a
 * newly typed name added.
 */
#include "lists/QueueIteminfo.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

#include <algorithm>
#include <array>

#include "lists/ItemLine.h"
#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "shell/Log.h"
#include "shell/SongListTextFile.h"
#include "shell/controls/ColorButton.h"

using namespace itemlist;

// Null services are replaced by the shared null object, so OnOK can call them without a test. The
// host may stay null; the dialog then simply has no customer choices.
CQueueIteminfo::CQueueIteminfo(CListFrameServices* pServices, CPlaylistView* pHost, QWidget* pParent)
    : QDialog(pParent), m_pServices(pServices ? pServices : &NullListFrameServices()), m_pHost(pHost)
{
    setObjectName(QStringLiteral("Queue Iteminfo"));
    m_pSong = new QLabel(this);
    m_pPitch = new QScrollBar(Qt::Horizontal, this);
    m_pTempo = new QScrollBar(Qt::Horizontal, this);
    m_pPitchLabel = new QLabel(this);
    m_pTempoLabel = new QLabel(this);
    m_pCustomer = new QLineEdit(this);
    m_pCustomerList = new QListWidget(this);
    m_pOk = new CColorButton(QStringLiteral("OK"), this);
    m_pCancel = new CColorButton(QStringLiteral("Cancel"), this);
    // Steps of one make a click beside the slider move one semitone or tempo step. Tracking sends
    // valueChanged during a drag, so the labels follow the slider.
    for (QScrollBar* p : {m_pPitch, m_pTempo}) {
        p->setSingleStep(1);
        p->setPageStep(1);
        p->setTracking(true);
    }
    auto* pGrid = new QGridLayout(this);
    pGrid->addWidget(m_pSong, 0, 0, 1, 2);
    pGrid->addWidget(m_pPitchLabel, 1, 0);
    pGrid->addWidget(m_pPitch, 1, 1);
    pGrid->addWidget(m_pTempoLabel, 2, 0);
    pGrid->addWidget(m_pTempo, 2, 1);
    pGrid->addWidget(m_pCustomer, 3, 0, 1, 2);
    pGrid->addWidget(m_pCustomerList, 4, 0, 1, 2);
    pGrid->addWidget(m_pOk, 5, 0);
    pGrid->addWidget(m_pCancel, 5, 1);
    m_pOk->setDefault(true);

    connect(m_pPitch, &QScrollBar::valueChanged, this, [this] { UpdateLabels(); });
    connect(m_pTempo, &QScrollBar::valueChanged, this, [this] { UpdateLabels(); });
    // textEdited reports typing but not setText, so a preset customer or one picked from the list
    // does not count as edited.
    connect(m_pCustomer, &QLineEdit::textEdited, this, [this] { m_bEdited = true; });
    // Refilling the list can change its current item; without the m_bFilling test that would
    // overwrite the customer being entered.
    connect(m_pCustomerList, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (!m_bFilling && !text.isEmpty())
            m_pCustomer->setText(text);
    });
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

CQueueIteminfo::~CQueueIteminfo() = default;

void CQueueIteminfo::SetEntry(CRevListView* pTarget, const QString& strSource, const _ITEMINFO* pItem)
{
    m_pTarget = pTarget;
    m_strSource = strSource;
    if (pItem) {
        // Working on a copy lets OnOK change pitch and tempo without touching the source list's
        // record.
        m_pItem = std::make_unique<_ITEMINFO>(*pItem);
        // The copy never owns what the source record owns.
        m_pItem->pObject = nullptr;
        m_pItem->pBlock = nullptr;
    } else {
        m_pItem.reset();
    }
}

QString CQueueIteminfo::SongText() const
{
    return m_pSong->text();
}

void CQueueIteminfo::OnInitDialog()
{
    setWindowTitle(QStringLiteral("Queue Song Info"));
    QString index, title, artist, customer;
    int nPitch = 0, nTempo = 0;
    if (m_pItem) {
        index = Text(m_pItem->szIndex);
        if (index.isEmpty())
            index = MainFileName(*m_pItem);
        title = Text(m_pItem->szTitle);
        artist = Text(m_pItem->szArtist);
        nPitch = GetSetting(*m_pItem, SET_PITCH);
        nTempo = GetSetting(*m_pItem, SET_TEMPO);
        customer = Text(m_pItem->szCustomer);
    } else {
        // Fields used: 0 index, 1 title, 2 artist, 6 settings, 8 customer. value() gives an empty
        // string for a missing field, so a short line such as "7|Title" is accepted.
        const QStringList f = m_strItemLine.split(u'|');
        index = f.value(0);
        title = f.value(1);
        artist = f.value(2);
        std::array<qint16, 9> values{};
        QString memo, ctrlCustomer;
        ParseCtrlField(f.value(6), values, memo, ctrlCustomer);
        nPitch = values[1];
        nTempo = values[2];
        customer = f.value(8);
    }
    m_pSong->setText(QStringLiteral("%1\n%2\n\n[%3]").arg(title, artist, index));
    // The ranges come before the values: a new scroll bar starts at 0 to 99 and would turn a pitch
    // of -3 into 0.
    m_pPitch->setRange(kPitchMin, kPitchMax);
    m_pTempo->setRange(kTempoMin, kTempoMax);
    // A stored value outside the range is pulled in, and OK writes that back: pitch 9 shows as 6
    // and is sent as 6.
    m_pPitch->setValue(std::clamp(nPitch, kPitchMin, kPitchMax));
    m_pTempo->setValue(std::clamp(nTempo, kTempoMin, kTempoMax));
    // Needed even after setValue, since valueChanged stays silent when a bar already stands at the
    // value, as with 0.
    UpdateLabels();
    m_bEdited = false;
    RefreshCustomerChoices();
    m_pCustomer->setText(customer);
}

void CQueueIteminfo::ShowModeless()
{
    // Closing destroys the dialog, so a caller must not use its plain pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    show();
}

void CQueueIteminfo::UpdateLabels()
{
    m_pPitchLabel->setText(QStringLiteral("Pitch %1").arg(m_pPitch->value()));
    m_pTempoLabel->setText(QStringLiteral("Tempo %1").arg(m_pTempo->value()));
}

void CQueueIteminfo::RefreshCustomerChoices()
{
    m_choices.clear();
    if (m_pHost)
        m_pHost->GetCustomerEntries(m_choices);
    m_bFilling = true;
    m_pCustomerList->clear();
    for (const QString& name : m_choices)
        m_pCustomerList->addItem(name.trimmed());
    m_bFilling = false;
}

void CQueueIteminfo::changeEvent(QEvent* pEvent)
{
    // The event comes when activation is gained and when it is lost; only the gain reloads the
    // choices.
    if (pEvent->type() == QEvent::ActivationChange && isActiveWindow())
        RefreshCustomerChoices();
    QDialog::changeEvent(pEvent);
}

bool CQueueIteminfo::OnOK()
{
    QString customer = m_pCustomer->text();
    const int nPitch = static_cast<qint8>(m_pPitch->value());
    const int nTempo = static_cast<qint8>(m_pTempo->value());
    // The refusal comes before the record, the message or the target is touched, so the user can
    // correct the name and press OK again.
    if (m_pServices->IsRotation() && customer.isEmpty()) {
        m_pServices->ShowMessage(QStringLiteral("Empty, Customer name !!!"));
        return false;
    }
    customer = customer.trimmed();
    if (m_pItem) {
        SetSetting(*m_pItem, SET_PITCH, nPitch);
        SetSetting(*m_pItem, SET_TEMPO, nTempo);
        m_strMessage = m_strSource + u'|' + customer;
        if (m_pTarget) {
            auto payload = platform::MakePayload<CQueueAddItem>();
            auto& add = static_cast<platform::PayloadOf<CQueueAddItem>*>(payload.get())->value;
            // This reference points into the payload, so the fields must be filled before the
            // payload is moved into SendMessage.
            add.strText = m_strMessage;
            add.bHasItem = true;
            add.item = *m_pItem;
            m_pTarget->SendMessage(WM_QUEUE_ADD_ITEM, 0, 0, std::move(payload));
        }
    } else {
        // Padding to nine fields makes the indexed reads of f[0] to f[7] below valid for a short
        // line.
        QStringList f = m_strItemLine.split(u'|');
        while (f.size() < 9)
            f << QString();
        std::array<qint16, 9> v{};
        QString memo, ctrlCustomer;
        ParseCtrlField(f[6], v, memo, ctrlCustomer);
        // Only slots 1 and 2 are replaced; the others and the memo pass through. Slots 1,0,0,4 and
        // then zeros with pitch 2 and tempo -3 give "[1,2,-3,4,0,0,0,0,0](memo)". The memo is
        // inserted last, so a "%1" inside it is not taken for a placeholder.
        const QString settings = QStringLiteral("[%1,%2,%3,%4,%5,%6,%7,%8,%9](%10)")
                                     .arg(v[0])
                                     .arg(nPitch)
                                     .arg(nTempo)
                                     .arg(v[3])
                                     .arg(v[4])
                                     .arg(v[5])
                                     .arg(v[6])
                                     .arg(v[7])
                                     .arg(v[8])
                                     .arg(memo);
        m_strMessage = QStringList{f[0], f[1], f[2], f[3], f[4], f[5], settings, f[7], customer}.join(u'|');
        if (m_pTarget) {
            auto payload = platform::MakePayload<CQueueAddItem>();
            static_cast<platform::PayloadOf<CQueueAddItem>*>(payload.get())->value.strText = m_strMessage;
            m_pTarget->SendMessage(WM_QUEUE_ADD_ITEM, 0, 0, std::move(payload));
        }
    }
    // The host is written to only for a typed name it does not have yet. The comparison is
    // case-sensitive, so "guest" is added beside "Guest".
    if (m_bEdited && !customer.isEmpty() && !m_choices.contains(customer)) {
        m_choices << customer;
        if (m_pHost)
            m_pHost->SetCustomerEntries(m_choices);
    }
    m_choices.clear();
    accept();
    return true;
}
