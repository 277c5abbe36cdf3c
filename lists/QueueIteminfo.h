#pragma once
// The queue-entry dialog: asks for the customer, pitch and tempo of a song that enters the Queue
// while singer rotation or the pop-up option is on. Modeless, one per song; OK hands the finished
// entry to the Queue with WM_QUEUE_ADD_ITEM.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

#include "lists/ItemInfo.h"
#include "lists/ListFrameServices.h"

class CColorButton;
class CPlaylistView;
class CRevListView;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollBar;

class CQueueIteminfo : public QDialog {
    Q_OBJECT
public:
    // Control ids of the dialog template.
    enum {
        IDC_SONG = 1131,
        IDC_PITCH = 1140,
        IDC_TEMPO = 1141,
        IDC_PITCH_LABEL = 1142,
        IDC_TEMPO_LABEL = 1143,
        IDC_CUSTOMER = 1144,
        IDC_CUSTOMER_LIST = 1121
    };
    // The pitch the DSP plays (semitones) and the tempo steps of the record.
    static constexpr int kPitchMin = -6, kPitchMax = 6, kTempoMin = -10, kTempoMax = 10;

    explicit CQueueIteminfo(CListFrameServices* pServices, CPlaylistView* pHost = nullptr, QWidget* pParent = nullptr);
    ~CQueueIteminfo() override;

    // The target list, the source class name and the song: a record (a copy is kept, its customer may
    // be preset) or, without one, an item line.
    void SetEntry(CRevListView* pTarget, const QString& strSource, const _ITEMINFO* pItem);
    void SetItemLine(const QString& strLine) { m_strItemLine = strLine; }
    // Builds the controls' contents (the initial dialog); called once before the dialog is shown.
    void OnInitDialog();
    // Shows the dialog modeless; it deletes itself when closed.
    void ShowModeless();

    // OK: false when refused (empty customer in rotation); the dialog then stays open.
    bool OnOK();
    // The customer choices from the playlist host again (the dialog was activated by a click).
    void RefreshCustomerChoices();

    QString GetMessageText() const { return m_strMessage; }
    QString SongText() const;
    QScrollBar* PitchBar() const { return m_pPitch; }
    QScrollBar* TempoBar() const { return m_pTempo; }
    QLabel* PitchLabel() const { return m_pPitchLabel; }
    QLabel* TempoLabel() const { return m_pTempoLabel; }
    QLineEdit* CustomerEdit() const { return m_pCustomer; }
    QListWidget* CustomerList() const { return m_pCustomerList; }
    CColorButton* OkButton() const { return m_pOk; }
    CColorButton* CancelButton() const { return m_pCancel; }
    bool IsCustomerEdited() const { return m_bEdited; }

protected:
    void changeEvent(QEvent* pEvent) override;

private:
    void UpdateLabels();

    CListFrameServices* m_pServices;
    QPointer<CPlaylistView> m_pHost;
    QPointer<CRevListView> m_pTarget;
    QString m_strSource;
    std::unique_ptr<_ITEMINFO> m_pItem;
    QString m_strItemLine;
    QString m_strMessage;
    QStringList m_choices;
    bool m_bEdited = false;
    bool m_bFilling = false;

    QLabel* m_pSong = nullptr;
    QScrollBar* m_pPitch = nullptr;
    QScrollBar* m_pTempo = nullptr;
    QLabel* m_pPitchLabel = nullptr;
    QLabel* m_pTempoLabel = nullptr;
    QLineEdit* m_pCustomer = nullptr;
    QListWidget* m_pCustomerList = nullptr;
    CColorButton* m_pOk = nullptr;
    CColorButton* m_pCancel = nullptr;
};
