#pragma once
// A fake frame for the announcement lists: records the notices and message boxes, gives a fixed
// background mode, camera names, a clock the test moves, and video lengths by file name.
#include <QHash>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <vector>

#include "announce/AnnounceServices.h"

class QWidget;

namespace announcetest {

struct Notice {
    int nCase;
    int nCode;
    QString text;
};

class FakeServices : public CAnnounceServices {
public:
    std::vector<Notice> notices;
    QStringList errors;  // "caption: text"
    std::vector<std::pair<int, QString>> folders;
    int nBackgroundMode = BACKGROUND_PICTURES;
    QStringList cameras;
    std::uint64_t nTickMs = 1000;
    QHash<QString, int> videoLengths;  // file name -> 1/100 s; missing names cannot be opened

    void PostThreadNotify(int nCase, int nCode, const QString& text) override
    {
        notices.push_back({nCase, nCode, text});
    }
    void SelectVirtualFolder(int nKind, const QString& path) override { folders.emplace_back(nKind, path); }
    int GetBackgroundMode() const override { return nBackgroundMode; }
    QStringList GetCameraNames() const override { return cameras; }
    void ShowError(const QString& text, const QString& caption) override
    {
        errors << caption + QStringLiteral(": ") + text;
    }
    int GetVideoDuration100ths(const QString& path) override
    {
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        return videoLengths.value(name, -1);
    }
    std::uint64_t TickNowMs() const override { return nTickMs; }

    int CountNotices(int nCase, int nCode = -1) const
    {
        int n = 0;
        for (const Notice& x : notices)
            if (x.nCase == nCase && (nCode < 0 || x.nCode == nCode))
                ++n;
        return n;
    }
};

// Makes an empty file (its content does not matter to the lists unless it is a picture).
void Touch(const QString& path, const QByteArray& bytes = QByteArray("x"));
// A 2 x 2 PNG picture.
void WritePng(const QString& path);
// A UTF-16LE file with a byte-order mark.
void WriteUtf16(const QString& path, const QString& text);
QString ReadUtf16(const QString& path);
// A left click (press and release) at the point of the widget, as the mouse gives it.
void ClickWidget(QWidget* pWidget, QPoint pt = QPoint(-1, -1));

}  // namespace announcetest
