#include "lists/ItemLine.h"

#include <array>

#include "shell/SongListTextFile.h"

namespace itemlist {

QString FormatSettingsField(const _ITEMINFO& item)
{
    return QString::asprintf("[%d,%d,%d,%d,%d,%d,%d,%d,%d](", GetSetting(item, SET_VOLUME),
                             GetSetting(item, SET_PITCH), GetSetting(item, SET_TEMPO),
                             GetSetting(item, SET_VOCAL), GetSetting(item, SET_SYNC),
                             GetSetting(item, SET_SILENCE), GetSetting(item, SET_ON_TIME),
                             GetSetting(item, SET_OFF_TIME), item.nDuration)
        + Text(item.szMemo) + u')';
}

QString FormatDateField(const _ITEMINFO& item)
{
    return QString::number(item.nTrack) + u'-' + Text(item.szGenre) + u'-' + QString::number(item.nYear);
}

QString FormatExtraField(const _ITEMINFO& item)
{
    return QString::asprintf("%d,%d,%d", static_cast<int>(item.wExtraA), 1, item.nExtraB);
}

QString FormatItemLine(const _ITEMINFO& item)
{
    QStringList fields{Text(item.szIndex), Text(item.szTitle), Text(item.szArtist),
                       Text(item.szFileName), Text(item.szFolder), Text(item.szAlbum),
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
    return folder + u'\\' + file;
}

QString FormatFileDropLine(const _ITEMINFO& item)
{
    return QStringList{JoinFolderFile(Text(item.szFolder), MainFileName(item)), Text(item.szTitle),
                       Text(item.szArtist), Text(item.szAlbum), FormatSettingsField(item),
                       FormatDateField(item)}
        .join(u'|');
}

void ParseSettingsField(const QString& text, _ITEMINFO& item)
{
    std::array<qint16, 9> values{};
    QString memo;
    QString customer;
    ParseCtrlField(text, values, memo, customer);
    for (int k = 0; k < SET_COUNT; ++k)
        item.nSettings[k] = values[static_cast<size_t>(k)];
    item.nDuration = static_cast<WORD>(values[8]);
    SetText(item.szMemo, memo);
    if (!customer.isEmpty())
        SetText(item.szCustomer, customer);
}

static bool IsNumberText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (!(c.isDigit() || (i == 0 && (c == u'-' || c == u'+'))))
            return false;
    }
    return true;
}

void ParseDateField(const QString& text, _ITEMINFO& item, bool bCheckBoxes)
{
    if (!text.contains(u'-'))
        return;
    QStringList parts = text.split(u'-');
    item.nTrack = LeadingNumber(parts.takeFirst());
    int nMark = -1;
    // The last one or two parts are numbers (year, then the optional mark); what lies between them
    // and the track is the genre, which may hold "-" itself.
    if (parts.size() >= 3 && IsNumberText(parts.last()) && IsNumberText(parts.at(parts.size() - 2))) {
        const int last = LeadingNumber(parts.last());
        if (last == 0 || last == 1) {
            nMark = last;
            parts.removeLast();
        }
    }
    if (parts.size() >= 2) {
        item.nYear = LeadingNumber(parts.takeLast());
        SetText(item.szGenre, parts.join(u'-'));
    } else if (!parts.isEmpty()) {
        SetText(item.szGenre, parts.first());
    }
    if (bCheckBoxes && nMark >= 0) {
        if (nMark)
            item.dwFlags |= ITEM_MARKED;
        else
            item.dwFlags &= ~ITEM_MARKED;
    }
}

void ParseExtraField(const QString& text, _ITEMINFO& item)
{
    if (!text.contains(u','))
        return;
    const QStringList parts = text.split(u',');
    item.wExtraA = static_cast<WORD>(LeadingNumber(parts.value(0)));
    if (LeadingNumber(parts.value(1)) & 1)
        item.dwFlags |= ITEM_EXTRA;
    item.nExtraB = LeadingNumber(parts.value(2));
}

bool BuildItemFromFields(const QStringList& fields, int nListId, bool bCheckBoxes, _ITEMINFO& item)
{
    if (fields.size() < 5)
        return false;
    InitItem(item);
    item.dwFlags = ListIdBits(nListId) | ITEM_SHOWN | ITEM_FROM_TEXT | ITEM_FILE_FOUND;
    item.dwAttributes = ITEM_ATTR_FROM_TEXT;
    SetText(item.szTitle, fields.value(INS_TITLE));
    SetText(item.szArtist, fields.value(INS_ARTIST));
    SetText(item.szIndex, fields.value(INS_INDEX));
    SetText(item.szFileName, fields.value(INS_FILE));
    SetText(item.szFolder, fields.value(INS_FOLDER));
    SetText(item.szAlbum, fields.value(INS_ALBUM));
    if (fields.size() > INS_SETTINGS && !fields[INS_SETTINGS].isEmpty())
        ParseSettingsField(fields[INS_SETTINGS], item);
    if (fields.size() > INS_DATE)
        ParseDateField(fields[INS_DATE], item, bCheckBoxes);
    if (fields.size() > INS_EXTRA)
        ParseExtraField(fields[INS_EXTRA], item);
    // The language tag may stand in any of the later fields.
    for (qsizetype i = INS_EXTRA; i < fields.size(); ++i) {
        if (fields[i].startsWith(QStringLiteral("lang="))) {
            SetText(item.szLanguage, fields[i].mid(5).trimmed());
            break;
        }
    }
    return true;
}

QStringList ItemLineToInsertFields(const QString& line, QString* pCustomer)
{
    const QStringList f = line.split(u'|');
    if (pCustomer)
        *pCustomer = f.value(8);
    QStringList fields{JoinFolderFile(f.value(4), f.value(3)), f.value(1), f.value(2), f.value(0),
                       f.value(3), f.value(4), f.value(5), f.value(6), f.value(7)};
    fields << f.value(9);
    for (qsizetype i = 10; i < f.size(); ++i)
        fields << f[i];
    return fields;
}

}  // namespace itemlist
