#pragma once
// The list header of the dark views: 28 pixels high, grey items with raised edges, white bold text
// and a sort arrow on the sort column.
#include <QHeaderView>

#include "platform/WinTypes.h"

class CColorHeaderCtrl : public QHeaderView {
    Q_OBJECT
public:
    explicit CColorHeaderCtrl(QWidget* pParent = nullptr);

    static constexpr int kHeaderHeight = 28;
    static constexpr COLORREF kHeaderColor = 0x535353;

    // Read and set by the list views; call update() (or SetSort) after changing them.
    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
    void SetSort(int nColumn, bool bAscending);

    QSize sizeHint() const override;
    void setModel(QAbstractItemModel* pModel) override;
    // The width a section needs to show its whole caption in the header's font.
    int CaptionWidth(int nLogicalIndex) const;
    const QFont& GetHeaderFont() const { return m_fontHeader; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void paintSection(QPainter* pPainter, const QRect& rc, int nLogicalIndex) const override;
    void changeEvent(QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    void MakeHeaderFont();
    // A shown section narrower than its caption is widened to it.
    void FitSection(int nLogicalIndex);
    QFont m_fontHeader;
    int m_nPressed = -1;
};
