#pragma once
// A frame for the playlist, host and queue tests: records the messages it would show and answers the
// file dialogs and questions from queues the test fills.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <utility>
#include <vector>

#include "ListTestUtil.h"
#include "lists/DiscWriting.h"
#include "platform/Messages.h"
#include "shell/CommandRunner.h"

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
    void NotifyClientCommand(const QString& notice, int nValue) override
    {
        clientCommands.emplace_back(notice, nValue);
    }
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

// A recorder that lists the lines it is given and, on Write, sends the runner's messages itself.
class FakeBurner : public IDiscBurner {
public:
    QStringList recorders;
    QStringList progress;  // lines sent while "writing"
    int nLists = 0;
    struct WriteCall {
        int nDrive;
        QString strVolume;
        QString strFolder;
        bool bClose;
        bool bEject;
    };
    std::vector<WriteCall> writes;
    QStringList ListRecorders() override
    {
        ++nLists;
        return recorders;
    }
    bool Write(HWND hWnd, int nDrive, const QString& volume, const QString& folder, bool bClose, bool bEject) override
    {
        writes.push_back({nDrive, volume, folder, bClose, bEject});
        platform::SendMessage(hWnd, CCommandRunner::MsgHandle(), 4321, 0);
        for (const QString& line : progress)
            platform::SendMessage(hWnd, CCommandRunner::MsgLine(), 0, 0, platform::MakePayload<QString>(line));
        platform::SendMessage(hWnd, CCommandRunner::MsgFinished(), 0, 0);
        return true;
    }
};

// UTF-16LE bytes with the FF FE mark.
inline QByteArray Utf16File(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

// A left click (press and release) at a point of a widget.
inline void Click(QWidget* pWidget, QPoint pos = QPoint(-1, -1))
{
    if (pos.x() < 0)
        pos = pWidget->rect().center();
    const QPointF local(pos);
    const QPointF global(pWidget->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &release);
}

// A key press and release to a widget (text for printable keys).
inline void Key(QWidget* pWidget, int nKey, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier, text);
    QApplication::sendEvent(pWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, Qt::NoModifier, text);
    QApplication::sendEvent(pWidget, &release);
}

// Typed text, one key event a character.
inline void Type(QWidget* pWidget, const QString& text)
{
    for (QChar c : text)
        Key(pWidget, c.toUpper().unicode(), QString(c));
}

}  // namespace listtest
