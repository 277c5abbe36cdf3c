#pragma once
// "Burn Setting": how a playlist is written to a disc (close the media, eject, a JUKE.TXT song list,
// file naming by a tag pattern). Everything lives in the [BurnSetting] section of the settings file;
// the caller reads nothing back from the dialog.
#include <functional>
#include <vector>

#include <QDialog>
#include <QString>
#include <QStringList>

class CAdvCheckBox;
class CColorButton;
class CColorEdit;

// The naming pattern: tag placeholders joined with "-".
class CBurnPattern {
public:
    static constexpr int kPlaceholders = 7;

    // Splits text into parts (every piece before a "-", the last piece only when not empty) and
    // returns the placeholder indexes the parts name, in part order. An empty text gives no parts.
    std::vector<int> Load(const QString& strText);
    // Box nIndex ticked: its placeholder is appended; cleared: the first equal part is removed.
    void Toggle(int nIndex, bool bTicked);
    void Clear() { m_parts.clear(); }
    QString Text() const { return m_parts.join(QLatin1Char('-')); }
    const QStringList& Parts() const { return m_parts; }

private:
    QStringList m_parts;
};

class CBurnSetting : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDC_ALBUM = 1130,  // to 1136, one per placeholder
        IDC_CLOSE = 1160,
        IDC_EJECT = 1161,
        IDC_CREATE = 1162,
        IDC_NAMING = 1163,
        IDC_CLEAR = 1038,
        IDC_PATTERN = 1103,
    };

    explicit CBurnSetting(QWidget* pParent = nullptr);
    ~CBurnSetting() override;

    // The controls by their ids (tests and the layout).
    CAdvCheckBox* Box(int nId) const;
    CColorEdit* PatternEdit() const { return m_pEdit; }
    CColorButton* ClearButton() const { return m_pClear; }
    QString PatternText() const { return m_strPattern; }

    // Shows a refusal; the default is a message box with an OK button.
    std::function<void(const QString&)> m_fnMessage;

public slots:
    void accept() override;

private:
    void OnInitDialog();
    void OnPlaceholder(int nIndex);
    void OnClear();
    void OnCreate();
    void OnNaming();
    void ApplyNaming();
    void LoadPattern();
    void ShowPattern();
    bool Checked(int nId) const;
    void SetChecked(int nId, bool bChecked);

    QString m_strPattern;
    CBurnPattern m_pattern;
    CAdvCheckBox* m_pOptions[4] = {};
    CAdvCheckBox* m_pTags[CBurnPattern::kPlaceholders] = {};
    CColorEdit* m_pEdit = nullptr;
    CColorButton* m_pClear = nullptr;
};
