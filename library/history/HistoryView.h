#pragma once
// The history panel: the history list with the New, Load and Append buttons above it.
#include <QWidget>

#include <functional>

#include "library/history/SqlListView.h"

class CColorButton;

class CHistoryView : public QWidget {
    Q_OBJECT
public:
    enum { IDC_NEW = 1225, IDC_LOAD = 1227, IDC_APPEND = 1228 };

    explicit CHistoryView(CListFrameServices* pServices = nullptr, QWidget* pParent = nullptr);

    void OnInitialUpdate();
    CSqlListView* GetListView() { return m_pList; }
    CColorButton* GetButton(int nId) const;

    // "New" and "Append" only when the list has rows; "Load" always.
    void UpdateButtons();

    void OnNew();
    // Load and Append ask for a file; the ...File forms take it (tests, the frame).
    void OnLoad();
    void OnAppend();
    bool LoadFile(const QString& strPath);
    bool AppendToFile(const QString& strPath);

    // The file dialog; tests replace it. bSave for Append. Returns the chosen path or empty.
    std::function<QString(bool bSave, const QString& strFolder)> m_fnChooseFile;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    bool CheckHeader(const QString& strPath);
    QString StartFolder() const;

    CSqlListView* m_pList;
    CColorButton* m_pNew;
    CColorButton* m_pLoad;
    CColorButton* m_pAppend;
};
