#pragma once
// The advert panel: Prev, Play, Stop, Next and the "Last Position" box steer the adverts on the
// screen through the frame's advert fields; New, Open, Load, Save, Save As and Append manage the
// advert list (CAdvListView) below them and its files.
#include "announce/AdvListView.h"
#include "announce/AnnouncePanelView.h"

class CAdvCheckBox;

class CAdvertiseView : public CAnnouncePanelView {
    Q_OBJECT
public:
    enum : int {
        ID_PREV = 1185,
        ID_PLAY = 1186,
        ID_STOP = 1187,
        ID_NEXT = 1188,
        ID_NEW = 1190,
        ID_OPEN = 1189,
        ID_LOAD = 1191,
        ID_SAVE = 1192,
        ID_SAVE_AS = 1193,
        ID_APPEND = 1222,
        ID_LAST_POSITION = 1299,
    };

    CAdvertiseView(CAnnounceViewFrame* pFrame, CAnnounceServices* pServices, QWidget* pParent = nullptr);

    CAdvListView* List() const { return m_pList; }
    CAdvList& Adverts() const { return m_pList->Adverts(); }
    CAdvCheckBox* LastPositionBox() const { return m_pLastPosition; }

    QString GetListFile() const;
    void UpdateButtons();

    void OnPrev();
    void OnPlay();
    void OnStop();
    void OnNext();
    void OnNew();
    void OnOpen();
    void OnLoad();
    void OnSave();
    void OnSaveAs();
    void OnAppend();
    void OnLastPosition();
    // Writes strOpenFile (after each Open; the frame may call it at close too).
    void SaveOpenFile();

    int m_bPlaying = 0;
    int m_bLastPosition = 0;
    QString m_strOpenFile;
    // The path of the New request.
    QString m_strRequestPath;

protected:
    void OnLayout() override;

private:
    void FitColumn();

    CAdvListView* m_pList;
    CAdvCheckBox* m_pLastPosition;
};
