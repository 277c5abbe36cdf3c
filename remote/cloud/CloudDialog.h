#pragma once
// The small login dialog of a cloud catalogue ("Karaoke Cloud Dialog" / "Starlane Karaoke Dialog").
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class CCloudDialog : public QDialog {
    Q_OBJECT
public:
    explicit CCloudDialog(QWidget* pParent = nullptr);

    // Set before the dialog runs; m_strName and m_strPassword hold the typed texts after OK.
    QString m_strTitle;
    QString m_strName;
    QString m_strPassword;
    // The subscription page; the catalogue tag is appended when the link is followed.
    QString m_strSubscribeUrl;

    // Applies the texts to the controls (the dialog's start); exec() calls it.
    void OnInitDialog();
    int exec() override;

    // For tests: the controls.
    QPushButton* OkButton() const { return m_pOk; }
    QLabel* NameLabel() const { return m_pNameLabel; }
    QLineEdit* NameEdit() const { return m_pName; }
    QLineEdit* PasswordEdit() const { return m_pPassword; }
    // The address the link opens.
    QString LinkAddress() const;

public slots:
    void OnOK();
    void OnClearAll();

private:
    QLabel* m_pNameLabel;
    QLineEdit* m_pName;
    QLineEdit* m_pPassword;
    QPushButton* m_pOk;
    QLabel* m_pLink;
};
