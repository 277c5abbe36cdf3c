#pragma once
// A list box whose entries each carry their own text colour (the entry's data value, a COLORREF).
#include <QListWidget>

#include "platform/WinTypes.h"

class CColorListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CColorListBox(QWidget* pParent = nullptr);

    // The role the entry colour is kept under.
    static constexpr int kColorRole = Qt::UserRole + 1;

    int AddString(const QString& strText, COLORREF crText);
    void SetItemData(int nIndex, COLORREF crText);
    // Entry height: the menu check-mark height, or the font's line height when that is taller.
    int ItemHeight() const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
