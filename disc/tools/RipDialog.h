#pragma once
// What the two rip dialogs (audio CD capture and disc video encoder) share: the destination folder
// with its sub-folder rule, the file-name pattern built from name tokens with its preview, the
// empty-field checks of OK and the job parameters handed to the file browser's job.
#include <functional>
#include <map>

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include "disc/tools/EncodeJobParams.h"
#include "shell/Algorithms.h"

class CAdvCheckBox;
class CColorButton;
class CColorEdit;
class CColorStatic;
class QGroupBox;
class QVBoxLayout;

// The pattern rules, apart from the dialogs.
namespace ripnaming {
constexpr int kTokens = 7;
constexpr int kMaxParts = 7;
// "{Album}", "{Artist}", "{Track}", "{Title}", "{Filename}", "{_Artist_}", "{_Title_}"; empty out of range.
QString Token(int nIndex);
// The token a part names, ignoring case; -1 for other text.
int TokenIndex(const QString& strPart);
// Split at every "-"; empty pieces count, a trailing empty piece does not.
QStringList SplitParts(const QString& strPattern);
// Tokens become "%<index>", other parts stay; a "-" goes before a piece only when the code built so
// far is not empty ({Track}-{Title} gives %2-%3, -{Title} gives %3).
QString PatternCode(const QStringList& parts);
// Appends the token unless there are kMaxParts parts already; false when nothing was added.
bool AddToken(QStringList& parts, int nIndex);
// Removes the first part equal to the token (letter case counts).
void RemoveToken(QStringList& parts, int nIndex);
// "%04d-%02d-%02d".
QString DateFolder(const QDate& date);
}  // namespace ripnaming

class CRipDialog : public QDialog {
    Q_OBJECT
public:
    // Controls both dialogs have, by their ids.
    enum : int {
        IDC_FOLDER_LABEL = 1253,
        IDC_SUBFOLDER = 1096,
        IDC_SUBFOLDER_DEFAULT = 1095,
        IDC_RULE_DATE = 1066,
        IDC_RULE_ARTIST = 1089,
        IDC_RULE_ALBUM = 1090,
        IDC_ADVANCED = 1091,
        IDC_PATTERN = 1092,
        IDC_PATTERN_DEFAULT = 1038,
        IDC_PREVIEW = 1254,
    };
    static constexpr int kSelectionArtist = 1;  // flag of the selection-tag query
    static constexpr int kSelectionAlbum = 0;

    // What differs between the two dialogs in the shared part.
    struct Layout {
        const char* szSection;
        int idBrowse;
        int idTokens[ripnaming::kTokens];
        const char* szExtension;       // of the preview
        bool bArtistRuleFromTag;       // the artist rule takes the selection's artist tag
        const char* szArtistFallback;  // rule text without a tag (or the fixed text)
        const char* szAlbumFallback;
    };

    ~CRipDialog() override;

    // Set by the caller before the dialog is shown.
    const NamingFields* m_pSampleRow = nullptr;  // tags of the preview; not owned
    // The file browser's selection tag (kSelectionArtist or kSelectionAlbum); empty without one.
    std::function<QString(int nFlag)> m_fnSelectionTag;
    // Refusals (a message box with an OK button by default).
    std::function<void(const QString&)> m_fnMessage;
    // The folder chooser: the chosen folder, empty when cancelled; it starts at the given folder.
    std::function<QString(const QString& strStart)> m_fnChooseFolder;
    // "Today" of the date rule; the local date by default.
    std::function<QDate()> m_fnToday;

    // Filled by OK; the caller copies it.
    EncodeJobParams m_jobParams;

    QString m_strBaseFolder;
    QString m_strSubFolder;
    QStringList m_parts;
    QString m_strFileName;  // the pattern text
    int m_bNameAdvanced = 0;
    int m_bSubDir = 0;

    // The control with the id (tests and the layout); null for an unknown id.
    QWidget* Control(int nId) const;
    QString FolderLabelText() const;
    QString PreviewText() const;
    // The pattern code of the current pattern text.
    QString PatternCode() const { return ripnaming::PatternCode(ripnaming::SplitParts(m_strFileName)); }

    // Handlers, as the controls call them.
    void OnBrowseFolder();
    void OnSubFolderDefault();
    void OnRuleBox(int nRule);
    void OnTokenBox(int nIndex);
    void OnAdvanced();
    void OnPatternDefault();

protected:
    CRipDialog(const Layout& layout, const QString& strTitle, QWidget* pParent);

    // Runs once, when the dialog is first shown (after the caller has set the members).
    virtual void OnInitDialog() = 0;
    void showEvent(QShowEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    // The shared steps.
    void ShowSubDirRule();
    void ShowNameParts();
    void UpdatePreview();
    // bSave: edits into the members; else members into the edits.
    void UpdateData(bool bSave);
    // OK's checks and folder steps; fills the destination folder and the naming pattern. False when a
    // field is empty (the message has been shown).
    bool CheckAndFillFolders();
    QString BaseOrDefault() const;
    void SetBox(int nId, bool bChecked);
    bool BoxChecked(int nId) const;
    QString SectionName() const { return QString::fromLatin1(m_layout.szSection); }

    QVBoxLayout* m_pTopLayout = nullptr;  // the dialog's own group goes here
    std::map<int, QWidget*> m_controls;

private:
    QString SubFolderText() const;

    Layout m_layout;
    bool m_bInitDone = false;
    CColorStatic* m_pFolderLabel = nullptr;
    CColorStatic* m_pPreview = nullptr;
    CColorEdit* m_pSubFolder = nullptr;
    CColorEdit* m_pPattern = nullptr;
    CAdvCheckBox* m_pTokens[ripnaming::kTokens] = {};
};
