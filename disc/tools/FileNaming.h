#pragma once
// "File Naming": the operator describes how the song files of a folder are named, as parts of a tag
// name and the separator that follows it ({Track}- {Artist}- {Title}), so a caller can split file
// names into tags. The last pattern lives in [FileNaming]; every pattern used in
// History\FileNaming2.txt ("displayed|stored" lines, sorted).
#include <QDialog>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class CColorButton;
class CColorComboBox;
class CColorEdit;
class CEditList;

// The pattern forms, apart from the dialog.
namespace naming {
using Row = std::pair<QString, QString>;  // Name, Text
// "{Name}Text" per row.
QStringList PartsOfRows(const std::vector<Row>& rows);
// A stored pattern ("|"-joined parts) back into rows; a trailing empty piece is dropped.
std::vector<Row> RowsOfStored(const QString& strStored);
// The parts joined without separator and cut after the last "}"; empty when no part has one.
QString DisplayedPattern(const QStringList& parts);
}  // namespace naming

class CFileNaming : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kszHistoryFile = "History\\FileNaming2.txt";

    explicit CFileNaming(QWidget* pParent = nullptr);

    QString GetFileMark() const { return m_strFileMark; }
    QString GetSeparatorAfter(int nIndex) const;
    // The pattern after OK, one "{Name}Text" entry per part in file-name order.
    QStringList m_parts;

    // Controls and actions, for the layout and tests.
    CEditList* List() const { return m_pList; }
    CColorComboBox* HistoryCombo() const { return m_pHistory; }
    CColorEdit* MarkEdit() const { return m_pMark; }
    CColorButton* TagButton(const QString& strName) const;
    void AddPart(const QString& strName);
    void OnClear();
    void OnMarkEdited();
    void OnHistoryChosen(int nIndex);

public slots:
    void accept() override;

private:
    void SetRows(const std::vector<naming::Row>& rows);
    std::vector<naming::Row> Rows() const;
    void Refresh();

    QStringList m_history;
    QString m_strFileMark;
    QString m_strStored;
    CEditList* m_pList = nullptr;
    CColorComboBox* m_pHistory = nullptr;
    CColorEdit* m_pMark = nullptr;
    std::vector<std::pair<QString, CColorButton*>> m_buttons;
};
