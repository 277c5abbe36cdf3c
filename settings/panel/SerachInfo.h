#pragma once
// The small modeless search box of the song-list views: a text and the field to search in. OK
// sends (not posts) WM_SEARCH_INFO to the owner with the field code and a pointer to the text,
// valid during the call only. The box deletes itself when it closes.
#include <QDialog>
#include <QString>

#include "platform/WinTypes.h"

class QLineEdit;
class QRadioButton;

constexpr UINT WM_SEARCH_INFO = WM_USER + 0x107;

class CSerachInfo : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 120;

    explicit CSerachInfo(QWidget* pParent = nullptr);

    // Set by the opening view before Create.
    HWND m_hOwner = nullptr;
    int m_nSearchField = 3;
    QString m_strSearchText;
    int m_bAlbumMode = 0;

    // Builds the controls from the members and shows the box with that caption.
    void Create(const QString& strCaption);

    QRadioButton* GetRadio(int nId) const;
    QLineEdit* GetEdit() const { return m_pEdit; }

    void accept() override;

private:
    QLineEdit* m_pEdit = nullptr;
    QRadioButton* m_apRadio[6] = {};
};
