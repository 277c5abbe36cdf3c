#pragma once
// A frame for the playlist, host and queue tests: records the messages it would show and answers the
// file dialogs and questions from queues the test fills.
#include <QString>
#include <QStringList>

#include <deque>
#include <utility>
#include <vector>

#include "ListTestUtil.h"

namespace listtest {

class DialogFrame : public FakeFrame {
public:
    std::vector<std::pair<QString, int>> messages;
    std::deque<bool> yesNo;
    std::deque<QStringList> openAnswers;
    std::deque<std::pair<QString, int>> saveAnswers;  // path, 1-based filter
    QStringList openFilters;
    QString strSelectedSinger;
    std::vector<std::pair<QString, int>> clientCommands;
    std::vector<std::pair<QString, QString>> queueDialogs;  // source, customer

    void ShowMessage(const QString& text, int nIcon) override { messages.emplace_back(text, nIcon); }
    bool AskYesNo(const QString&) override
    {
        if (yesNo.empty())
            return false;
        const bool b = yesNo.front();
        yesNo.pop_front();
        return b;
    }
    QStringList AskOpenFileNames(const QString& strFilter, const QString&, bool) override
    {
        openFilters << strFilter;
        if (openAnswers.empty())
            return {};
        QStringList a = openAnswers.front();
        openAnswers.pop_front();
        return a;
    }
    QString AskSaveFileName(const QString&, const QString&, const QString&, int* pnFilter) override
    {
        if (saveAnswers.empty())
            return QString();
        auto a = saveAnswers.front();
        saveAnswers.pop_front();
        if (pnFilter)
            *pnFilter = a.second;
        return a.first;
    }
    void NotifyClientCommand(const QString& notice, int nValue) override { clientCommands.emplace_back(notice, nValue); }
    QString GetSelectedSinger() const override { return strSelectedSinger; }
    bool OpenQueueEntryDialog(const QString& source, const QString&, const _ITEMINFO* pItem) override
    {
        queueDialogs.emplace_back(source, pItem ? itemlist::Text(pItem->szCustomer) : QString());
        return true;
    }
    bool HasMessage(const QString& text) const
    {
        for (const auto& m : messages)
            if (m.first == text)
                return true;
        return false;
    }
};

// UTF-16LE bytes with the FF FE mark.
inline QByteArray Utf16File(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

}  // namespace listtest
