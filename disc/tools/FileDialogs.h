#pragma once
// Four small dialogs used around the program: the file browser's file filter, the 4-digit setting
// password prompt, the interlude picture choice and the modeless progress box.
#include <atomic>
#include <functional>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "platform/WinTypes.h"

class CColorButton;
class CColorComboBox;
class CColorEdit;
class CColorStatic;
class QProgressBar;

// "File Filter": a file-name text (with a history of the last names) and a file type.
class CFileFilter : public QDialog {
    Q_OBJECT
public:
    // The entries of the program's file-type table (shell/StaticTables.h), without its empty end mark.
    static constexpr int kFileTypes = 12;
    static constexpr int kHistoryRead = 10;
    // Entry i of the type list: its label (shown) and its patterns (";"-separated).
    static QString TypeLabel(int nIndex);
    static QString TypePattern(int nIndex);
    // Inserts strName as entry 0 unless one of the first ten entries equals it (any letter case).
    static void AddToHistory(QStringList& history, const QString& strName);

    explicit CFileFilter(QWidget* pParent = nullptr);

    QString m_strFileName;     // the result: the name text, empty when none was typed
    QString m_strTypePattern;  // the result: the chosen type's patterns

    CColorComboBox* NameCombo() const { return m_pName; }
    CColorComboBox* TypeCombo() const { return m_pType; }

public slots:
    void accept() override;

private:
    void OnTypeChanged(int nIndex);
    CColorComboBox* m_pName = nullptr;
    CColorComboBox* m_pType = nullptr;
};

// "Password": asks for a 4-digit code. The dialog compares it with nothing; callers do.
class CFilePassword : public QDialog {
    Q_OBJECT
public:
    enum : int { MODE_SETTING = 2, MODE_CURRENT = 3, MODE_NEW = 4 };
    // The refusal text for a typed code, empty when the code is acceptable.
    static QString CheckCode(const QString& strCode);

    explicit CFilePassword(int nMode, QWidget* pParent = nullptr);

    int m_nMode;
    QString m_strCode;  // the accepted code
    std::function<void(const QString&)> m_fnMessage;

    CColorEdit* CodeEdit() const { return m_pEdit; }
    QString PromptText() const;
    QString LabelText() const;

public slots:
    void accept() override;

private:
    CColorStatic* m_pPrompt = nullptr;
    CColorStatic* m_pLabel = nullptr;
    CColorEdit* m_pEdit = nullptr;
};

// "Interlude Picture": the picture shown between songs, kept in [FilePicture] strInterludePicture.
class CFilePicture : public QDialog {
    Q_OBJECT
public:
    static QString FileFilterText();

    explicit CFilePicture(QWidget* pParent = nullptr);

    QString m_strPath;
    // Asks for a picture file starting at the current path; empty when none was chosen.
    std::function<QString(const QString&)> m_fnChooseFile;

    CColorEdit* PathEdit() const { return m_pEdit; }
    void OnBrowse();
    void OnClear();

public slots:
    void accept() override;

private:
    CColorEdit* m_pEdit = nullptr;
};

// The modeless progress box: a text and a bar the owner sets, and a Cancel that asks the running
// job (and the cloud worker) to stop without closing the box.
class CFileProgress : public QDialog {
    Q_OBJECT
public:
    static constexpr UINT kCloudStopMessage = 32771;

    explicit CFileProgress(QWidget* pParent = nullptr);

    void SetText(const QString& strText);
    QString Text() const;
    void SetRange(int nLow, int nHigh);
    void SetPos(int nPos);
    int Pos() const;

    // Set by the owner: the job cancel flag, and the cloud worker's thread (0: none).
    std::atomic<int>* m_pJobCancel = nullptr;
    DWORD m_idCloudThread = 0;

    void OnCancel();

public slots:
    void reject() override { OnCancel(); }

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    CColorStatic* m_pText = nullptr;
    QProgressBar* m_pBar = nullptr;
};
