#pragma once
// The singer-call panel: "Call Off" ends a call that is showing, two boxes let the frame show the
// first message and the next-singers overlay on its own, "Queue" and the queue-size box show the
// overlay; New, Load, Save, Save As and Append manage the message list (CMsgListView) and its files.
#include "announce/AnnouncePanelView.h"
#include "announce/MsgListView.h"

class CAdvCheckBox;
class CColorComboBox;

class CMessageView : public CAnnouncePanelView {
    Q_OBJECT
public:
    enum : int {
        ID_CALL_OFF = 1193,
        ID_CALL_AUTO = 1128,
        ID_QUEUE = 1288,
        ID_QUEUE_SIZE = 1289,
        ID_QUEUE_AUTO = 1290,
        ID_NEW = 1194,
        ID_LOAD = 1195,
        ID_SAVE = 1196,
        ID_SAVE_AS = 1197,
        ID_APPEND = 1223,
    };

    CMessageView(CAnnounceViewFrame* pFrame, CAnnounceServices* pServices, QWidget* pParent = nullptr);

    CMsgListView* List() const { return m_pList; }
    CMsgList& Messages() const { return m_pList->Messages(); }
    CAdvCheckBox* CallAutoBox() const { return m_pCallAuto; }
    CAdvCheckBox* QueueAutoBox() const { return m_pQueueAuto; }
    CColorComboBox* QueueSizeBox() const { return m_pQueueSize; }

    void UpdateButtons();
    void SaveSettings();
    QString GetListFile() const;

    void OnCallOff();
    void OnCallAuto();
    void OnQueueAuto();
    void OnQueueSizeChanged(int nIndex);
    void OnQueue();
    void OnNew();
    void OnLoad();
    void OnSave();
    void OnSaveAs();
    void OnAppend();

    int m_bCallAuto = 0;
    int m_bQueueAuto = 0;
    int m_nQueueSize = 0;
    QString m_strNewListText;

private:
    QString ListStartFolder() const;

    CMsgListView* m_pList;
    CAdvCheckBox* m_pCallAuto;
    CAdvCheckBox* m_pQueueAuto;
    CColorComboBox* m_pQueueSize;
};
