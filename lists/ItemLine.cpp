/*
 * Turns song records into "|"-separated text and back. FormatItemLine and FormatFileDropLine join
 * the small field formatters, whose output the matching parsers read again. On the way in, an item
 * line is cut and reordered into the insert-field array, and the BuildItemFromFields overloads all
 * end in the one that takes a language and a previous row. That one resets the record, parses the
 * fields and commits the texts last. The date and extra parsers leave alone what their text does
 * not supply, so the reset must come before them.
 */
#include "lists/ItemLine.h"

#include <array>

#include <QVarLengthArray>

#include "shell/SongListTextFile.h"

namespace itemlist {

QString FormatSettingsField(const _ITEMINFO& item)
{
    // The memo is appended after asprintf, so a "%" in it stays plain text and is not taken as a
    // format directive.
    return QString::asprintf("[%d,%d,%d,%d,%d,%d,%d,%d,%d](", GetSetting(item, SET_VOLUME), GetSetting(item, SET_PITCH),
                             GetSetting(item, SET_TEMPO), GetSetting(item, SET_VOCAL), GetSetting(item, SET_SYNC),
                             GetSetting(item, SET_SILENCE), GetSetting(item, SET_ON_TIME),
                             GetSetting(item, SET_OFF_TIME), item.nDuration) +
           Text(item.szMemo) + u')';
}

QString FormatDateField(const _ITEMINFO& item)
{
    return QString::number(item.nTrack) + u'-' + Text(item.szGenre) + u'-' + QString::number(item.nYear);
}

QString FormatExtraField(const _ITEMINFO& item)
{
    // The middle 1 is the flag ParseExtraField tests, so a line read back gets ITEM_EXTRA again.
    return QString::asprintf("%d,%d,%d", static_cast<int>(item.wExtraA), 1, item.nExtraB);
}

QString FormatItemLine(const _ITEMINFO& item)
{
    QStringList fields{Text(item.szIndex),        Text(item.szTitle),    Text(item.szArtist),
                       Text(item.szFileName),     Text(item.szFolder),   Text(item.szAlbum),
                       FormatSettingsField(item), FormatDateField(item), Text(item.szCustomer)};
    if (item.dwFlags & ITEM_EXTRA)
        fields << FormatExtraField(item);
    return fields.join(u'|');
}

QString JoinFolderFile(const QString& folder, const QString& file)
{
    if (folder.isEmpty())
        return file;
    if (folder.endsWith(u'\\') || folder.endsWith(u'/'))
        return folder + file;
    // Lists written on Windows keep "\"; folders of this system's own file system keep "/".
    if (folder.contains(u'/') && !folder.contains(u'\\'))
        return folder + u'/' + file;
    // Reached by folders with a backslash or with no separator at all: "C:\Songs" gives
    // "C:\Songs\a.mp3" and "Songs" gives "Songs\a.mp3".
    return folder + u'\\' + file;
}

QString FormatFileDropLine(const _ITEMINFO& item)
{
    return QStringList{JoinFolderFile(Text(item.szFolder), MainFileName(item)),
                       Text(item.szTitle),
                       Text(item.szArtist),
                       Text(item.szAlbum),
                       FormatSettingsField(item),
                       FormatDateField(item)}
        .join(u'|');
}

// The settings field's numbers into the record; its memo and customer are handed back.
static void ReadSettingsField(QStringView text, _ITEMINFO& item, QString& memo, QString& customer)
{
    std::array<qint16, 9> values{};
    ParseCtrlField(text, values, memo, customer);
    for (int k = 0; k < SET_COUNT; ++k)
        item.nSettings[k] = values[static_cast<size_t>(k)];
    // The ninth number is signed here but WORD is unsigned: -1 would be stored as 65535.
    item.nDuration = static_cast<WORD>(values[8]);
}

void ParseSettingsField(QStringView text, _ITEMINFO& item)
{
    QString memo;
    QString customer;
    ReadSettingsField(text, item, memo, customer);
    // The memo is replaced even by an empty one, while an empty customer keeps the name already in
    // the record.
    SetText(item.szMemo, memo);
    if (!customer.isEmpty())
        SetText(item.szCustomer, customer);
}

static bool IsNumberText(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // A sign counts only in first place: "+5" and " 1999 " pass, "5+" and "19a9" do not.
        if (!(c.isDigit() || (i == 0 && (c == u'-' || c == u'+'))))
            return false;
    }
    return true;
}

// The date field's numbers and mark into the record; its genre is handed back (false when it has none).
static bool ReadDateField(QStringView text, _ITEMINFO& item, bool bCheckBoxes, QStringView& genre)
{
    if (!text.contains(u'-'))
        return false;
    // Where each "-" part begins; part i runs to the "-" before the start of part i + 1.
    QVarLengthArray<qsizetype, 16> starts;
    // "3-Rock-Roll-1999-1" gives the starts 0, 2, 7, 12 and 17. The mark 1 drops off, the year is
    // 1999, and the genre is one slice from 2 up to 11, "Rock-Roll".
    starts.append(0);
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'-')
            starts.append(i + 1);
    const qsizetype nParts = starts.size();
    const auto end = [&](qsizetype p) { return p + 1 < nParts ? starts[p + 1] - 1 : text.size(); };
    const auto part = [&](qsizetype p) { return text.sliced(starts[p], end(p) - starts[p]); };
    item.nTrack = LeadingNumber(part(0));
    qsizetype lo = 1, hi = nParts;
    // -1 stands for no mark and must stay apart from 0, the mark that clears ITEM_MARKED.
    int nMark = -1;
    // The last one or two parts are numbers (year, then the optional mark); what lies between them
    // and the track is the genre, which may hold "-" itself.
    if (hi - lo >= 3 && IsNumberText(part(hi - 1)) && IsNumberText(part(hi - 2))) {
        // A mark needs three parts after the track, so "5-Jazz-1" reads its 1 as the year.
        const int last = LeadingNumber(part(hi - 1));
        if (last == 0 || last == 1) {
            nMark = last;
            --hi;
        }
    }
    bool bGenre = true;
    // hi steps back over the year first, so the genre ends at the part before it. In "5-Jazz" the
    // single part is the genre and the year is left untouched.
    if (hi - lo >= 2) {
        item.nYear = LeadingNumber(part(--hi));
        // genre points into text, so the caller has to use it while those characters still exist.
        genre = text.sliced(starts[lo], end(hi - 1) - starts[lo]);
    } else if (hi > lo) {
        genre = part(lo);
    } else {
        bGenre = false;
    }
    // The mark is already off the parts, so without bCheckBoxes it is dropped and not mistaken for
    // the year.
    if (bCheckBoxes && nMark >= 0) {
        if (nMark)
            item.dwFlags |= ITEM_MARKED;
        else
            item.dwFlags &= ~ITEM_MARKED;
    }
    return bGenre;
}

void ParseDateField(QStringView text, _ITEMINFO& item, bool bCheckBoxes)
{
    QStringView genre;
    if (ReadDateField(text, item, bCheckBoxes, genre))
        item.szGenre.Set(genre);
}

void ParseExtraField(QStringView text, _ITEMINFO& item)
{
    // A field without a comma, such as a "lang=" tag standing in this place, must not be read as
    // numbers.
    if (!text.contains(u','))
        return;
    QStringView parts[3];
    qsizetype n = 0;
    for (QStringView p : text.tokenize(u','))
        if (n < 3)
            parts[n++] = p;
    item.wExtraA = static_cast<WORD>(LeadingNumber(parts[0]));
    if (LeadingNumber(parts[1]) & 1)
        item.dwFlags |= ITEM_EXTRA;
    item.nExtraB = LeadingNumber(parts[2]);
}

bool BuildItemFromFields(const QStringView* fields, qsizetype nFields, int nListId, bool bCheckBoxes, _ITEMINFO& item,
                         QStringView language, const _ITEMINFO* pBefore)
{
    // Checked before InitItem, so a refused array leaves the record as it was. Five fields reach
    // only to INS_FILE; the folder and later ones may be missing.
    if (nFields < 5)
        return false;
    const auto field = [&](qsizetype i) { return i < nFields ? fields[i] : QStringView(); };
    InitItem(item);
    // This is a plain assignment, so it must come before the date and extra parsers, which add
    // ITEM_MARKED and ITEM_EXTRA to the flags.
    item.dwFlags = ListIdBits(nListId) | ITEM_SHOWN | ITEM_FROM_TEXT | ITEM_FILE_FOUND;
    item.dwAttributes = ITEM_ATTR_FROM_TEXT;
    // Both strings are declared outside the settings branch, so their characters still exist when
    // Commit runs.
    QString memo;
    QString customer;
    CFieldBlock block;
    // Texts a row repeats from the row before it are shared with it rather than held again.
    const auto setRepeated = [&](auto& text, QStringView value, auto member) {
        if (pBefore)
            block.SetOrShare(text, value, pBefore->*member);
        else
            block.Set(text, value);
    };
    block.Set(item.szTitle, field(INS_TITLE));
    block.Set(item.szArtist, field(INS_ARTIST));
    block.Set(item.szIndex, field(INS_INDEX));
    block.Set(item.szFileName, field(INS_FILE));
    setRepeated(item.szFolder, field(INS_FOLDER), &_ITEMINFO::szFolder);
    setRepeated(item.szAlbum, field(INS_ALBUM), &_ITEMINFO::szAlbum);
    if (nFields > INS_SETTINGS && !fields[INS_SETTINGS].isEmpty()) {
        ReadSettingsField(fields[INS_SETTINGS], item, memo, customer);
        block.Set(item.szMemo, memo);
        if (!customer.isEmpty())
            block.Set(item.szCustomer, customer);
    }
    QStringView genre;
    if (nFields > INS_DATE && ReadDateField(fields[INS_DATE], item, bCheckBoxes, genre))
        setRepeated(item.szGenre, genre, &_ITEMINFO::szGenre);
    if (nFields > INS_EXTRA)
        ParseExtraField(fields[INS_EXTRA], item);
    // The language tag may stand in any of the later fields.
    if (language.isEmpty()) {
        // Skipped when the caller passes a language. Otherwise the first field that starts with
        // "lang=" decides: "lang=en" becomes "en", 5 being the length of the prefix.
        for (qsizetype i = INS_EXTRA; i < nFields; ++i) {
            if (fields[i].startsWith(u"lang=")) {
                language = fields[i].mid(5).trimmed();
                break;
            }
        }
    }
    if (!language.isEmpty())
        setRepeated(item.szLanguage, language, &_ITEMINFO::szLanguage);
    block.Commit();
    return true;
}

bool BuildItemFromFields(const QStringView* fields, qsizetype nFields, int nListId, bool bCheckBoxes, _ITEMINFO& item)
{
    // The empty language lets a "lang=" field decide, and with no row before it the record shares
    // no texts.
    return BuildItemFromFields(fields, nFields, nListId, bCheckBoxes, item, QStringView(), nullptr);
}

bool BuildItemFromFields(const QStringList& fields, int nListId, bool bCheckBoxes, _ITEMINFO& item)
{
    QVarLengthArray<QStringView, 16> views(fields.begin(), fields.end());
    return BuildItemFromFields(views.data(), views.size(), nListId, bCheckBoxes, item);
}

bool BuildItemFromItemLine(QStringView line, int nListId, bool bCheckBoxes, _ITEMINFO& item)
{
    QVarLengthArray<QStringView, 16> f;
    for (QStringView part : line.tokenize(u'|'))
        f.append(part);
    const auto at = [&](qsizetype i) { return i < f.size() ? f[i] : QStringView(); };
    // The order ItemLineToInsertFields gives, but for the full path, which only an icon would read.
    QVarLengthArray<QStringView, 16> fields{QStringView(), at(1), at(2), at(0), at(3),
                                            at(4),         at(5), at(6), at(7), at(9)};
    for (qsizetype i = 10; i < f.size(); ++i)
        fields.append(f[i]);
    // The array has at least ten entries however short the line is, so the five-field check passes
    // even for an empty line.
    return BuildItemFromFields(fields.data(), fields.size(), nListId, bCheckBoxes, item);
}

QStringList ItemLineToInsertFields(const QString& line, QString* pCustomer)
{
    const QStringList f = line.split(u'|');
    if (pCustomer)
        *pCustomer = f.value(8);
    // value() gives an empty string past the end of the list, so a short line still fills all ten
    // places.
    QStringList fields{JoinFolderFile(f.value(4), f.value(3)),
                       f.value(1),
                       f.value(2),
                       f.value(0),
                       f.value(3),
                       f.value(4),
                       f.value(5),
                       f.value(6),
                       f.value(7)};
    fields << f.value(9);
    for (qsizetype i = 10; i < f.size(); ++i)
        fields << f[i];
    return fields;
}

}  // namespace itemlist
