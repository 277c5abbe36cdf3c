/*
 * Converts the browser list's column layout to one line of text and back, and finds the settings
 * file for it. FormatColumnState and ParseColumnState share the text form: a bracketed column
 * count and auto-width flag, then one triple per column. Parsing builds a separate layout and
 * hands it over only after every check has passed. BrowserIniFile is independent of both and just
 * chooses which CIniFile to use.
 */
#include "browser/list/ColumnState.h"

#include <QStringList>

#include "shell/IniFile.h"
#include "shell/Paths.h"

QString FormatColumnState(const std::vector<DirColumnRecord>& records, const std::vector<int>& aOrder,
                          const std::vector<int>& aWidth, const std::vector<int>& aDefault, bool bAutoWidth)
{
    const size_t n = records.size();
    QString s = QString::asprintf("(%d,%d) :", static_cast<int>(n), bAutoWidth ? 1 : 0);
    for (size_t i = 0; i < n; ++i) {
        // Where aOrder is too short, a column stands at its own index. A hidden column 2 with
        // current width 0 and default 80 is written as " 0,2,80", so its width isn't lost.
        const int nOrder = i < aOrder.size() ? aOrder[i] : static_cast<int>(i);
        int nWidth = i < aWidth.size() ? aWidth[i] : 0;
        if (nWidth == 0 && i < aDefault.size())
            nWidth = aDefault[i];
        s += QString::asprintf(" %d,%d,%d", records[i].bVisible ? 1 : 0, nOrder, nWidth);
    }
    return s;
}

bool ParseColumnState(const QString& strValue, int nColumnCount, DirColumnLayout& layout)
{
    const QString v = strValue.trimmed();
    if (v.isEmpty() || (v[0] != u'(' && v[0] != u'['))
        return false;
    // For "(3,1) : ..." the text between bracket and comma is the count 3, and the text between
    // comma and colon is "1) ", which gives 1 once the bracket is removed.
    const qsizetype nComma = v.indexOf(u','), nColon = v.indexOf(u':');
    if (nComma < 0 || nColon < 0 || nComma > nColon)
        return false;
    bool ok = false;
    const int nCount = v.mid(1, nComma - 1).trimmed().toInt(&ok);
    if (!ok || nCount != nColumnCount)
        return false;
    QString autoText = v.mid(nComma + 1, nColon - nComma - 1);
    autoText.remove(u')').remove(u']');
    const int nAuto = autoText.trimmed().toInt(&ok);
    if (!ok)
        return false;
    const QStringList triples = v.mid(nColon + 1).trimmed().split(u' ', Qt::SkipEmptyParts);
    if (triples.size() != nCount)
        return false;
    DirColumnLayout out;
    out.bAutoWidth = nAuto != 0;
    out.bOlderForm = v[0] == u'[';
    for (const QString& t : triples) {
        const QStringList f = t.split(u',');
        if (f.size() != 3)
            return false;
        int a[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = f[k].toInt(&ok);
            if (!ok)
                return false;
        }
        // The range test must come before the duplicate check, which uses the middle value as an
        // index into seen. With nCount values, all within range and none repeated, each column is
        // named exactly once.
        if (a[1] < 0 || a[1] >= nCount || a[2] < 0)
            return false;
        out.aVisible.push_back(a[0]);
        out.aMiddle.push_back(a[1]);
        out.aWidth.push_back(a[2] & 0xFFFF);
    }
    // The order must name every column once.
    std::vector<bool> seen(static_cast<size_t>(nCount), false);
    for (int m : out.aMiddle) {
        if (seen[static_cast<size_t>(m)])
            return false;
        seen[static_cast<size_t>(m)] = true;
    }
    layout = std::move(out);
    return true;
}

CIniFile* BrowserIniFile()
{
    // The application's file is asked for on each call, so one that is set later takes over from
    // the fallback. The fallback is built on first need and lives until the program ends, so
    // callers must not delete the pointer.
    if (CIniFile* p = GetAppIniFile())
        return p;
    static CIniFile fallback(GetDocumentsAppPath(QStringLiteral("KT420Mini.ini")));
    return &fallback;
}
