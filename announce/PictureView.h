#pragma once
// The picture panel: Prev, Play, Stop and Next steer the frame's slide show; New, Open, Load, Save,
// Save As and Append manage the picture list (CPicListView) below them and its files.
#include "announce/AnnouncePanelView.h"
#include "announce/PicListView.h"

class CPictureView : public CAnnouncePanelView {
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
    };

    CPictureView(CAnnounceViewFrame* pFrame, CAnnounceServices* pServices, QWidget* pParent = nullptr);

    CPicListView* List() const { return m_pList; }
    CPicList& Pictures() const { return m_pList->Pictures(); }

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
    void SaveOpenFile();

    int m_bPlaying = 0;
    QString m_strOpenFile;
    QString m_strNewListText;

protected:
    void OnLayout() override { FitColumn(); }

private:
    void FitColumn() { m_pList->resizeColumnToContents(2); }
    QString ListStartFolder() const;

    CPicListView* m_pList;
};
