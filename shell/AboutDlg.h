#pragma once
// "About KT420 Mini": the program's icon, its name with the version, and OK.
#include <QDialog>
#include <QLabel>

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* pParent = nullptr);
    QString NameText() const { return m_pName->text(); }
    QString VersionText() const { return m_pVersion->text(); }

private:
    QLabel* m_pName = nullptr;
    QLabel* m_pVersion = nullptr;
};
