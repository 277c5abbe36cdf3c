#include "mainframe/remote/SongbookJson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

#include "lists/SongListParts.h"

namespace {

// A JSON string as the writer gives it. Texts without quotes, backslashes, control characters or
// surrogates are their UTF-8 in quotes; the writer itself escapes the others.
void AppendJsonString(QByteArray& out, QStringView s)
{
    const bool bPlain = std::all_of(s.begin(), s.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c != u'"' && c != u'\\' && !c.isSurrogate();
    });
    if (bPlain) {
        out += '"';
        out += s.toUtf8();
        out += '"';
        return;
    }
    const QByteArray array = QJsonDocument(QJsonArray{s.toString()}).toJson(QJsonDocument::Compact);
    out += QByteArrayView(array).sliced(1, array.size() - 2);
}

}  // namespace

QByteArray MakeSongbookJson(const std::vector<_ITEMINFO>& items, const QString& strTitle, int nLimit)
{
    // The parts are made side by side; each keeps where its songs end, so the limit cuts between songs.
    struct Part {
        QByteArray text;
        std::vector<qsizetype> ends;
    };
    std::vector<Part> parts(8);
    const int nParts = songlist::ForEachPart(items.size(), 8192, [&](size_t b, size_t e, int nPart) {
        Part& part = parts[static_cast<size_t>(nPart)];
        part.text.reserve(static_cast<qsizetype>(e - b) * 64);
        for (size_t i = b; i < e; ++i) {
            const _ITEMINFO& item = items[i];
            const int nNumber = itemlist::SongNumber(item);
            if (nNumber <= 0)
                continue;
            part.text += "{\"artist\":";
            AppendJsonString(part.text, item.szArtist.View());
            part.text += ",\"number\":";
            part.text += QByteArray::number(nNumber);
            part.text += ",\"title\":";
            AppendJsonString(part.text, item.szTitle.View());
            part.text += '}';
            part.ends.push_back(part.text.size());
        }
    });
    QByteArray out("{\"songs\":[");
    int nSongs = 0;
    for (int p = 0; p < nParts && nSongs < nLimit; ++p) {
        const Part& part = parts[static_cast<size_t>(p)];
        qsizetype nFrom = 0;
        for (const qsizetype nEnd : part.ends) {
            if (nSongs >= nLimit)
                break;
            if (nSongs++ > 0)
                out += ',';
            out += QByteArrayView(part.text).sliced(nFrom, nEnd - nFrom);
            nFrom = nEnd;
        }
    }
    out += "],\"title\":";
    AppendJsonString(out, strTitle);
    out += '}';
    return out;
}
