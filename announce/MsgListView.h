#pragma once
// The singer-call message list window: columns "No.", "Call message" (in the row's own colours),
// "Interval", "Font&Color" and the row's "Call" button, over a CMsgList.
#include <functional>
#include <optional>

#include "announce/AnnounceListView.h"
#include "announce/MsgList.h"

class CMsgListView : public CAnnounceListView {
public:
    explicit CMsgListView(CAnnounceServices* pServices = nullptr, QWidget* pParent = nullptr);

    CMsgList& Messages() const { return static_cast<CMsgList&>(m_list); }

    // The font and colour dialogs: get the row's font and give the chosen one, or nothing when
    // cancelled. The default runs the font dialog and then the colour dialog.
    std::function<std::optional<MessageFont>(const MessageFont& font)>
        m_fnFontDialog;  // default: RunFontDialogs, set by the constructor

    QString CellText(const _ITEMINFO& item, int nColumn) const override;
    bool HasCheckBoxes() const override { return false; }
    bool IsEditableColumn(int nColumn) const override { return nColumn == 2 || nColumn == 3; }
    bool EditCell(int nRow, int nColumn, const QString& strText) override;
    QColor CellBackground(const _ITEMINFO& item, int nRow, int nColumn) const override;
    QColor CellForeground(const _ITEMINFO& item, int nColumn) const override;
    void DropShellFiles(const QStringList& arrFiles) override;
    void ActivateRow(int nRow, int nColumn) override;
    int ButtonColumn() const override { return 5; }
    QString ButtonText() const override { return QStringLiteral("Call"); }
    void OnRowButton(int nRow) override { Messages().CallRow(nRow); }
    void AddMenuItems(QMenu& menu) override;
};
