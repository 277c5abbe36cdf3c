// The browser list's commands on what it shows: the search filter, FileFilter, FileNaming, LoadText,
// LoadTag and SubFolder.
#include <QFileInfo>

#include "browser/list/DirListing.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/TextConvert.h"

namespace {

// Characters above 0xFF, such as Hangul, count as a word start wherever they stand. The test for
// position 0 must come first, because the last one reads the character before it.
bool WordStart(const QString& field, qsizetype at)
{
    return at == 0 || field[at].unicode() > 0xFF || field[at - 1] == u' ';
}

// The two flags are changed together so that they stay opposites. IsFiltered looks only at
// ITEM_FILTERED_OUT, so a row that lacks ITEM_SHOWN for some other reason is not taken for a
// filtered one.
void SetShown(DirRow& r, bool bShown)
{
    if (bShown) {
        r.item.dwFlags |= ITEM_SHOWN;
        r.item.dwFlags &= ~ITEM_FILTERED_OUT;
    } else {
        r.item.dwFlags &= ~ITEM_SHOWN;
        r.item.dwFlags |= ITEM_FILTERED_OUT;
    }
}

bool IsFiltered(const DirRow& r)
{
    return (r.item.dwFlags & ITEM_FILTERED_OUT) != 0;
}

}  // namespace

// Passes when the whole text occurs anywhere in the field. Otherwise, given two or more words,
// each must be found with its first occurrence at a word start, in any order: "love me" matches
// "me and my love". The comparison is case-sensitive, so callers lower both sides first. Empty
// text matches every field.
bool CDirListing::TextRule(const QString& strField, const QString& strText, const QStringList& arrWords)
{
    if (strField.contains(strText))
        return true;
    if (arrWords.size() < 2)
        return false;
    for (const QString& w : arrWords) {
        const qsizetype at = strField.indexOf(w);
        if (at < 0 || !WordStart(strField, at))
            return false;
    }
    return true;
}

// Modes 1 to 5 search title, artist, either of these, the first file name, and album; -1 filters
// by file type, and other modes let every file pass. The result counts the rows left visible,
// folders included.
int CDirListing::FilterRows(int nMode, const QString& strText)
{
    QString text = strText.toLower();
    QStringList patterns;
    if (nMode == -1) {
        // A type entry may carry a label: from "Audio (*.mp3;*.wav)" only the part in brackets is
        // used, giving the patterns ".mp3" and ".wav". Without a closing bracket, the rest of the
        // text is taken.
        const qsizetype open = text.indexOf(u'(');
        if (open >= 0) {
            const qsizetype close = text.indexOf(u')', open + 1);
            text = text.mid(open + 1, close < 0 ? -1 : close - open - 1);
        }
        // "*.*" leaves the pattern list empty, which further down means that every file passes.
        if (!text.contains(QStringLiteral("*.*")))
            SplitSemicolonList(text, patterns);
        for (QString& p : patterns) {
            while (p.startsWith(u'*'))
                p.remove(0, 1);
            p = p.trimmed();
        }
        // A pattern made only of stars is empty by now. It has to go, because each name contains
        // the empty string.
        patterns.removeAll(QString());
    }
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    int nShown = 0;
    for (auto& p : m_rows) {
        DirRow& r = *p;
        r.item.dwFlags &= ~DIR_ROW_MARKED;
        // Folders are not searched; one that was hidden earlier stays hidden and is left out of
        // the count.
        if (r.IsFolder()) {
            nShown += !IsFiltered(r);
            continue;
        }
        // Each file is shown again before it is tested, so a new search works on the full list and
        // not on the last result.
        SetShown(r, true);
        const QString title = itemlist::Text(r.item.szTitle).toLower();
        const QString artist = itemlist::Text(r.item.szArtist).toLower();
        bool bPass = true;
        switch (nMode) {
        case 1: bPass = TextRule(title, text, words); break;
        case 2: bPass = TextRule(artist, text, words); break;
        case 3: bPass = TextRule(title, text, words) || TextRule(artist, text, words); break;
        case 4: {
            // Separators become spaces so that WordStart can see the words: "ann_lee-blue.mp3" is
            // searched as "ann lee blue mp3".
            QString name = r.FirstName().toLower();
            name.replace(u'-', u' ').replace(u'_', u' ').replace(u'.', u' ');
            bPass = TextRule(name, text, words);
            break;
        }
        case 5: bPass = itemlist::Text(r.item.szAlbum).toLower().contains(text); break;
        case -1: {
            if (patterns.isEmpty())
                break;
            const QString name = r.Name().toLower();
            bPass = false;
            // The pattern may stand anywhere in the name, not just at its end, because a name can
            // hold several files joined by semicolons.
            for (const QString& pat : patterns)
                bPass = bPass || name.contains(pat);
            break;
        }
        default: break;
        }
        if (!bPass)
            SetShown(r, false);
        nShown += bPass;
    }
    m_bFilterMode = true;
    emit rowsFiltered();
    m_pFrame->PostThreadNotify(NOTIFY_SWITCH_VIEW, 1, 0);
    return nShown;
}

// Undoes a filter by showing just the rows that carry ITEM_FILTERED_OUT. The signal goes out in
// any case, since the filter mode ends and marks are cleared, but the view switch is posted only
// when a row came back.
int CDirListing::ShowAllRows()
{
    int nChanged = 0;
    for (auto& p : m_rows) {
        DirRow& r = *p;
        r.item.dwFlags &= ~DIR_ROW_MARKED;
        if (IsFiltered(r)) {
            SetShown(r, true);
            ++nChanged;
        }
    }
    m_bFilterMode = false;
    emit rowsFiltered();
    if (nChanged)
        m_pFrame->PostThreadNotify(NOTIFY_SWITCH_VIEW, 1, 0);
    return nChanged;
}

int CDirListing::ApplyFileFilter(const QString& strNameText, const QString& strTypeList)
{
    const QString nameText = strNameText.toLower();
    QStringList patterns;
    const bool bAllTypes = strTypeList.trimmed() == QStringLiteral("*.*");
    if (!bAllTypes) {
        SplitSemicolonList(strTypeList, patterns);
        // "*.MP3" becomes ".mp3", to be looked up in the lowered name. Folder rows go through the
        // same test as files, unlike in FilterRows.
        for (QString& p : patterns)
            p = p.trimmed().replace(QStringLiteral("*."), QStringLiteral(".")).toLower();
    }
    int nCount = 0;
    for (auto& p : m_rows) {
        DirRow& r = *p;
        if (IsFiltered(r)) {
            SetShown(r, true);
            ++nCount;
        }
        const QString name = r.Name().toLower();
        bool bType = bAllTypes;
        for (const QString& pat : patterns)
            bType = bType || name.contains(pat);
        // The typed text is looked for in the name (a name fragment finds its files).
        const bool bName = nameText.isEmpty() || name.contains(nameText);
        const bool bPass = bType && bName;
        if (bPass) {
            if (!bAllTypes || !nameText.isEmpty())
                ++nCount;
        } else {
            SetShown(r, false);
        }
    }
    if (nCount) {
        emit rowsFiltered();
        m_pFrame->PostThreadNotify(NOTIFY_SWITCH_VIEW, 1, 0);
    }
    return nCount;
}

// Each part holds a tag and the separator that follows it. For "{Artist} - " and "{Title}", the
// file "Ann - Blue.mp3" splits into "Ann" and "Blue", and the index of a part is also the index of
// its field. Without a title or artist part it returns false before changing a row.
bool CDirListing::ApplyFileNaming(const QStringList& arrParts, const std::vector<int>& arrRows)
{
    auto find = [&arrParts](const char* tag) {
        for (qsizetype i = 0; i < arrParts.size(); ++i)
            if (arrParts[i].contains(QLatin1String(tag)))
                return static_cast<int>(i);
        return -1;
    };
    const int nTitle = find("{Title}"), nArtist = find("{Artist}"), nAlbum = find("{Album}"), nTrack = find("Track");
    if (nTitle < 0 && nArtist < 0)
        return false;
    QStringList seps;
    // The last part gets an empty separator, which stops the splitting loop, so its field takes
    // all the remaining text. A part without a closing brace is used whole as a separator.
    for (qsizetype i = 0; i < arrParts.size(); ++i) {
        if (i + 1 == arrParts.size()) {
            seps << QString();
            break;
        }
        const qsizetype brace = arrParts[i].indexOf(u'}');
        seps << (brace < 0 ? arrParts[i] : arrParts[i].mid(brace + 1));
    }
    for (int i : arrRows) {
        if (i < 0 || i >= RowCount() || Row(i)->IsFolder())
            continue;
        DirRow& r = *Row(i);
        QString s = r.FirstName();
        s.chop(std::min<qsizetype>(4, s.size()));
        QStringList fields;
        int k = 0;
        // Splitting also stops at the first separator the name lacks, and the remainder becomes
        // the last field. Tags whose index lies beyond the fields found are skipped below, so the
        // row keeps its old values for them.
        while (k < seps.size() && !seps[k].isEmpty() && s.contains(seps[k])) {
            const qsizetype at = s.indexOf(seps[k]);
            fields << s.left(at);
            s = s.mid(at + seps[k].size());
            ++k;
        }
        if (!s.isEmpty())
            fields << s;
        if (nTitle >= 0 && nTitle < fields.size())
            itemlist::SetText(r.item.szTitle, fields[nTitle].trimmed());
        if (nArtist >= 0 && nArtist < fields.size())
            itemlist::SetText(r.item.szArtist, fields[nArtist]);
        if (nAlbum >= 0 && nAlbum < fields.size())
            itemlist::SetText(r.item.szAlbum, fields[nAlbum]);
        if (nTrack >= 0 && nTrack < fields.size())
            r.item.nTrack = LeadingNumber(fields[nTrack]);
        r.item.dwFlags |= DIR_TAGS_KNOWN;
        // Other handlers can run at this point, so r must not be used after it; the next pass
        // checks its index and fetches its row anew.
        m_pFrame->PumpMessages();
    }
    emit rowsChanged();
    m_pFrame->PostThreadNotify(NOTIFY_SWITCH_VIEW, 1, 0);
    return true;
}

// Returns -1 for a file that can't be read, which sets it apart from 0 for an empty one. On
// failure pLines is not written.
int CDirListing::CountListFileLines(const QString& strPath, QStringList* pLines) const
{
    QStringList lines;
    QString strError;
    if (!ReadListFile(strPath, lines, &strError))
        return -1;
    if (pLines)
        *pLines = lines;
    return static_cast<int>(lines.size());
}

void CDirListing::LoadTag(const std::vector<int>& arrSelected)
{
    if (m_rows.empty())
        return;
    // The earlier job is stopped before the cancel flag is cleared and the new one started, so
    // that an old cancel request doesn't carry over into this run.
    StopMediaInfo();
    m_pFrame->m_bJobCancel = 0;
    StartMediaInfo(0, arrSelected);
}

bool CDirListing::SubFolder()
{
    if (m_bSubFolder)
        return false;
    // The flag is set before the request is posted, so a second call returns false instead of
    // posting again.
    m_bSubFolder = 1;
    m_pFrame->PostThreadNotify(4, 29, 0, m_strDirectory);
    return true;
}
