/*
 * Turns a disc's table of contents into CDDB requests over HTTP and the text answers back into
 * records. The usual path is ComputeDiscId, then Query for the candidate entries, then Read with
 * the category and disc id of one of them; Sites lists other servers. Each of these calls goes
 * through Get, which checks the site, builds the address, fetches the body and decodes it, and a
 * static parser then reads the text. The parsers need no object and no network. The object itself
 * holds just the transport, the caller names and the timeouts.
 */
#include "browser/list/CDDB.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>

#include "remote/http/HTTPClient.h"
#include "shell/Log.h"

namespace {

constexpr int kMaxLines = 2000;       // lines of an answer looked at
constexpr int kMaxFieldChars = 1024;  // one concatenated xmcd value

// Decimal digit sum, the per-track part of the disc id: 185 gives 1 + 8 + 5 = 14. Zero gives 0.
int DigitSum(int n)
{
    int s = 0;
    while (n > 0) {
        s += n % 10;
        n /= 10;
    }
    return s;
}

// Makes a name fit for one field of the hello text, where '+' separates the fields and '&' ends
// the parameter. "my pc" becomes "my_pc"; an empty name becomes "unknown", so the field count
// stays the same.
QString Reduce(const QString& s)
{
    QString out;
    for (QChar c : s)
        out += (c.unicode() < 128 && c.isLetterOrNumber()) ? c : QChar(u'_');
    return out.isEmpty() ? QStringLiteral("unknown") : out;
}

// The status code of the first line, -1 when it is not "NNN ...".
int StatusCode(const QString& strLine)
{
    if (strLine.size() < 3)
        return -1;
    bool ok = false;
    const int n = strLine.left(3).toInt(&ok);
    // A fourth character other than a blank or '-' means a longer number or word: "210 OK" gives
    // 210, "2100" gives -1.
    if (!ok || (strLine.size() > 3 && strLine[3] != u' ' && strLine[3] != u'-'))
        return -1;
    return n;
}

// Splits at LF or CRLF. Even an empty answer gives one empty line, which StatusCode turns into -1.
// A final "." beyond the line limit is cut off, so ParseSites and ParseRead then report failure.
QStringList Lines(const QString& strAnswer)
{
    QStringList lines = strAnswer.split(QRegularExpression(QStringLiteral("\r?\n")));
    if (lines.size() > kMaxLines)
        lines = lines.mid(0, kMaxLines);
    return lines;
}

// Exactly eight hex digits, so the value fits 32 bits; dwId is written only on success.
bool ParseDiscId(const QString& s, uint32_t& dwId)
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-fA-F]{8}$"));
    if (!re.match(s).hasMatch())
        return false;
    dwId = s.toUInt(nullptr, 16);
    return true;
}

// "category discid artist / title"
bool ParseMatch(const QString& strLine, CCDDBQueryResult& r)
{
    const QStringList parts = strLine.trimmed().split(u' ');
    if (parts.size() < 2 || !CCDDB::IsSafeCategory(parts[0]) || !ParseDiscId(parts[1], r.m_dwDiscId))
        return false;
    r.m_strCategory = parts[0];
    // Everything from the third blank-separated field on, so blanks inside artist and title
    // survive.
    const QString dtitle = strLine.trimmed().section(u' ', 2).left(kMaxFieldChars);
    // The separator includes its blanks, so a bare '/' inside a name does not split it. Without a
    // separator the whole text is the title and the artist stays empty, whereas ParseRead then
    // fills both.
    const int slash = dtitle.indexOf(QStringLiteral(" / "));
    r.m_strArtist = slash < 0 ? QString() : dtitle.left(slash).trimmed();
    r.m_strTitle = slash < 0 ? dtitle.trimmed() : dtitle.mid(slash + 3).trimmed();
    return true;
}

// An xmcd value with its escapes read: "\n" and "\t" become blanks (a title is one line), "\\" a
// backslash; any other backslash stays as it is.
QString Unescape(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
        if (s[i] == u'\\' && (next == u'n' || next == u't')) {
            out += u' ';
            // Steps over the second character of the pair, so it is not read again as the start of
            // another escape: two backslashes followed by 'n' give one backslash and an 'n', not a
            // blank.
            ++i;
        } else if (s[i] == u'\\' && next == u'\\') {
            out += u'\\';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

// Inverse of Frames(), at 75 frames a second and 4500 a minute: 20000 frames give minute 4, second
// 26, frame 50.
CCDDBTrackPosition CCDDBTrackPosition::FromFrames(int nFrames)
{
    CCDDBTrackPosition p;
    p.m_nMinute = nFrames / 4500;
    p.m_nSecond = (nFrames / 75) % 60;
    p.m_nFrame = nFrames % 75;
    return p;
}

// Packs three values: the digit sums of the track start seconds modulo 255 in the top byte, the
// seconds from first track to lead-out in the middle 16 bits, the track count in the low byte.
// Tracks at 2 s and 185 s with the lead-out at 300 s give 2 + 14 = 16, 298 and 2, so 0x10012a02.
uint32_t CCDDB::ComputeDiscId(const std::vector<CCDDBTrackPosition>& arrPositions)
{
    // One track needs two positions, its start and the lead-out; 99 tracks need 100.
    if (arrPositions.size() < 2 || arrPositions.size() > kMaxTracks + 1)
        return 0;
    const int nTracks = static_cast<int>(arrPositions.size()) - 1;
    int n = 0;
    for (int i = 0; i < nTracks; ++i) {
        if (arrPositions[i].Frames() < 0 || arrPositions[i + 1].Frames() < arrPositions[i].Frames())
            return 0;
        n += DigitSum(arrPositions[i].m_nMinute * 60 + arrPositions[i].m_nSecond);
    }
    // Both ends are cut to whole seconds before subtracting; subtracting frames first could give a
    // different second and so another id.
    const int t = (arrPositions[nTracks].m_nMinute * 60 + arrPositions[nTracks].m_nSecond) -
                  (arrPositions[0].m_nMinute * 60 + arrPositions[0].m_nSecond);
    return (static_cast<uint32_t>(n % 0xff) << 24) | (static_cast<uint32_t>(t & 0xffff) << 8) |
           static_cast<uint32_t>(nTracks);
}

CCDDBSite CCDDB::DefaultSite()
{
    CCDDBSite site;
    site.m_strHost = QStringLiteral("gnudb.gnudb.org");
    site.m_nPort = 80;
    site.m_strAddress = QStringLiteral("/~cddb/cddb.cgi");
    site.m_strProtocol = QStringLiteral("http");
    return site;
}

// Starts from the default record and copies it out only after every check, so site is unchanged on
// failure. A query or fragment is refused because RequestUrl appends its own "?cmd=" after the
// path.
bool CCDDB::SiteFromUrl(const QString& strUrl, CCDDBSite& site)
{
    const QUrl url(strUrl.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment())
        return false;
    CCDDBSite s = DefaultSite();
    s.m_strHost = url.host();
    s.m_nPort = url.port(80);
    if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        s.m_strAddress = url.path();
    if (!IsSafeHost(s.m_strHost) || !IsSafeAddress(s.m_strAddress) || s.m_nPort <= 0)
        return false;
    site = s;
    return true;
}

QString CCDDB::AnswerText(const QByteArray& body)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Decoding happens on the conversion to QString, so the result must be stored as one before
    // hasError() is asked; with auto the error state would be read too early.
    const QString text = utf8(body);
    // One bad sequence makes the whole body Latin-1, never a mix of both encodings.
    return utf8.hasError() ? QString::fromLatin1(body) : text;
}

QString CCDDB::Hello(const QString& strUser, const QString& strHost)
{
    return QStringLiteral("hello=%1+%2+MfcCDDB+1.31&proto=6").arg(Reduce(strUser), Reduce(strHost));
}

// Track starts go out in frames, the lead-out in whole seconds. The disc of the ComputeDiscId
// example gives "cddb+query+10012a02+2+150+13875+300". The id is padded to eight digits, the
// length ParseDiscId also demands.
QString CCDDB::QueryCommand(uint32_t dwDiscId, const std::vector<CCDDBTrackPosition>& arrPositions)
{
    const int nTracks = arrPositions.empty() ? 0 : static_cast<int>(arrPositions.size()) - 1;
    QString s = QStringLiteral("cddb+query+%1+%2").arg(dwDiscId, 8, 16, QChar(u'0')).arg(nTracks);
    for (int i = 0; i < nTracks; ++i)
        s += u'+' + QString::number(arrPositions[i].Frames());
    if (nTracks > 0)
        s += u'+' + QString::number(arrPositions[nTracks].Frames() / 75);
    return s;
}

QString CCDDB::ReadCommand(const QString& strCategory, uint32_t dwDiscId)
{
    return QStringLiteral("cddb+read+%1+%2").arg(strCategory).arg(dwDiscId, 8, 16, QChar(u'0'));
}

// Inserts the parts without any escaping, so site and category must have passed the IsSafe checks;
// Get and Read see to that. The last three texts are filled in together, so a '%' in one of them
// is not taken for a marker.
QString CCDDB::RequestUrl(const CCDDBSite& site, const QString& strCommand, const QString& strHello)
{
    return QStringLiteral("http://%1:%2%3?cmd=%4&%5")
        .arg(site.m_strHost)
        .arg(site.m_nPort)
        .arg(site.m_strAddress, strCommand, strHello);
}

// Refuses blanks, '+' and '&', which would add words or parameters to the read command. Upper-case
// letters are refused too.
bool CCDDB::IsSafeCategory(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[a-z0-9]{1,32}$"));
    return re.match(s).hasMatch();
}

// No ':', '/' or '@', so the host cannot bring its own port, path or user part into the address.
// At most 253 characters.
bool CCDDB::IsSafeHost(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]{0,252})$"));
    return re.match(s).hasMatch();
}

// Needs a leading '/', so an empty address fails. '?', '&' and '%' are excluded, and ".." is
// refused anywhere in the path.
bool CCDDB::IsSafeAddress(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^/[A-Za-z0-9._~/-]{0,250}$"));
    return re.match(s).hasMatch() && !s.contains(QStringLiteral(".."));
}

// True only when the closing "." is reached. Sites read before a missing end stay in arrSites,
// which Sites() makes use of.
bool CCDDB::ParseSites(const QString& strAnswer, std::vector<CCDDBSite>& arrSites)
{
    arrSites.clear();
    const QStringList lines = Lines(strAnswer);
    if (lines.isEmpty() || StatusCode(lines[0]) != 210)
        return false;
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line == u'.')
            return true;
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        CCDDBSite site;
        // Stays false when neither form fits the line, which sends short lines to the refusal
        // below.
        bool ok = false;
        // Level 3 and later: site protocol port address latitude longitude description.
        if (f.size() >= 6 && !f[1].isEmpty() && !f[1][0].isDigit()) {
            site.m_strHost = f[0];
            site.m_strProtocol = f[1].toLower();
            site.m_nPort = f[2].toInt(&ok);
            // An empty address passes the check below, so the site is listed, but Get refuses to
            // send to it as it stands.
            site.m_strAddress = f[3] == u'-' ? QString() : f[3];
            site.m_strLatitude = f[4];
            site.m_strLongitude = f[5];
            site.m_strDescription = f.mid(6).join(u' ').left(256);
        } else if (f.size() >= 4) {  // old form: site port latitude longitude description
            site.m_strHost = f[0];
            site.m_nPort = f[1].toInt(&ok);
            site.m_strLatitude = f[2];
            site.m_strLongitude = f[3];
            site.m_strDescription = f.mid(4).join(u' ').left(256);
        }
        if (!ok || site.m_nPort <= 0 || site.m_nPort > 65535 || !IsSafeHost(site.m_strHost) ||
            (!site.m_strAddress.isEmpty() && !IsSafeAddress(site.m_strAddress))) {
            PrintMessage("CDDB: site line refused: %s\n", qUtf8Printable(line.left(120)));
            continue;
        }
        // Past 64 sites the lines are still walked, so the closing "." is found and the answer
        // counts as whole.
        if (arrSites.size() < 64)
            arrSites.push_back(site);
    }
    return false;  // no terminating "."
}

// Code 200 carries its single match on the status line itself; 210 to 219 put a list on the lines
// that follow. Lines that do not parse are skipped, and unlike ParseSites a list without its
// closing "." is accepted if it gave at least one match.
bool CCDDB::ParseQuery(const QString& strAnswer, std::vector<CCDDBQueryResult>& arrResults)
{
    arrResults.clear();
    const QStringList lines = Lines(strAnswer);
    const int code = lines.isEmpty() ? -1 : StatusCode(lines[0]);
    if (code == 200) {
        CCDDBQueryResult r;
        if (!ParseMatch(lines[0].mid(4), r))
            return false;
        arrResults.push_back(r);
        return true;
    }
    if (code < 210 || code > 219)
        return false;  // 202 no match, 403 database entry is corrupt, 409 no handshake, ...
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].trimmed() == u'.')
            return !arrResults.empty();
        CCDDBQueryResult r;
        if (ParseMatch(lines[i], r) && arrResults.size() < 64)
            arrResults.push_back(r);
    }
    return !arrResults.empty();
}

bool CCDDB::ParseRead(const QString& strAnswer, CCDDBRecord& record)
{
    record = CCDDBRecord();
    const QStringList lines = Lines(strAnswer);
    if (lines.isEmpty() || StatusCode(lines[0]) != 210)
        return false;
    QString dtitle, dyear;
    QStringList titles;
    bool bEnd = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.trimmed() == u'.') {
            bEnd = true;
            break;
        }
        if (line.startsWith(u'#'))
            continue;
        const int eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        // A long value comes as several lines with the same key, joined here in order. The parts
        // are not trimmed, since a blank at the joint belongs to the text.
        auto append = [&](QString& target) {
            if (target.size() < kMaxFieldChars)
                target += value.left(kMaxFieldChars - target.size());
        };
        if (key == QStringLiteral("DTITLE")) {
            append(dtitle);
        } else if (key == QStringLiteral("DYEAR")) {
            append(dyear);
        } else if (key == QStringLiteral("DGENRE")) {
            append(record.m_strGenre);
        } else if (key.startsWith(QStringLiteral("TTITLE"))) {
            bool ok = false;
            const int n = key.mid(6).toInt(&ok);
            // Bounds the padding below; without it one line with a huge track number would grow
            // the list to that size.
            if (!ok || n < 0 || n >= kMaxTracks)
                continue;
            // Track lines may come in any order; the skipped places are filled with null strings.
            while (titles.size() <= n)
                titles.append(QString());
            append(titles[n]);
        }
    }
    // A cut-off record is refused, before artist, title, year and track titles are filled.
    if (!bEnd)
        return false;
    // Escapes are read only after joining, because a line break in the record can fall between a
    // backslash and its letter.
    dtitle = Unescape(dtitle);
    const int slash = dtitle.indexOf(QStringLiteral(" / "));
    record.m_strArtist = slash < 0 ? dtitle.trimmed() : dtitle.left(slash).trimmed();
    record.m_strTitle = slash < 0 ? dtitle.trimmed() : dtitle.mid(slash + 3).trimmed();
    bool ok = false;
    const int year = dyear.trimmed().toInt(&ok);
    record.m_nYear = ok && year > 0 && year < 10000 ? year : 0;
    record.m_strGenre = Unescape(record.m_strGenre).trimmed();
    // Titles count up to the first one the record does not give.
    for (const QString& t : titles) {
        // Only the padding is null. A line such as "TTITLE1=" leaves an empty but non-null string,
        // so an untitled track keeps its place and the later titles keep their numbers.
        if (t.isNull())
            break;
        record.m_arrTrackTitles.append(Unescape(t));
    }
    return true;
}

// Checks the site on each call, since a caller can fill a CCDDBSite by hand. strAnswer is written
// only on success.
bool CCDDB::Get(const CCDDBSite& site, const QString& strCommand, QString& strAnswer)
{
    if (!IsSafeHost(site.m_strHost) || !IsSafeAddress(site.m_strAddress)) {
        PrintMessage("CDDB: server refused: %s\n", qUtf8Printable(site.m_strHost.left(120)));
        return false;
    }
    // The server asks who is calling; it gets fixed anonymous names, never the login or machine name.
    const QString user = m_strUser.isEmpty() ? QStringLiteral("anonymous") : m_strUser;
    const QString host = m_strHost.isEmpty() ? QStringLiteral("localhost") : m_strHost;
    const QString url = RequestUrl(site, strCommand, Hello(user, host));
    QByteArray body;
    bool ok = false;
    if (m_fnGet) {
        ok = m_fnGet(url, body);
    } else {
        ok = CddbHttpGet(url, body, m_msConnectTimeout, m_nStallSeconds);
    }
    if (!ok)
        return false;
    strAnswer = AnswerText(body);
    return true;
}

// Success means at least one usable site; the parser's own result is ignored, so a list that lost
// its end still serves.
bool CCDDB::Sites(const CCDDBSite& site, std::vector<CCDDBSite>& arrSites)
{
    QString answer;
    if (!Get(site, SitesCommand(), answer))
        return false;
    ParseSites(answer, arrSites);
    return !arrSites.empty();
}

// The id is sent as given and not recomputed, so it must belong to the same positions.
bool CCDDB::Query(const CCDDBSite& site, uint32_t dwDiscId, const std::vector<CCDDBTrackPosition>& arrPositions,
                  std::vector<CCDDBQueryResult>& arrResults)
{
    QString answer;
    if (!Get(site, QueryCommand(dwDiscId, arrPositions), answer))
        return false;
    return ParseQuery(answer, arrResults);
}

bool CCDDB::Read(const CCDDBSite& site, const QString& strCategory, uint32_t dwDiscId, CCDDBRecord& record)
{
    if (!IsSafeCategory(strCategory))
        return false;
    QString answer;
    if (!Get(site, ReadCommand(strCategory, dwDiscId), answer))
        return false;
    return ParseRead(answer, record);
}

// The temporary folder and the answer in it go away when dir is destroyed; the client is declared
// later and so is destroyed first. body is written only after the file was opened.
bool CddbHttpGet(const QString& strUrl, QByteArray& body, long msConnectTimeout, long nStallSeconds)
{
    // The client keeps only the start of a body in memory; a whole answer goes through a file.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        PrintMessage("CDDB: no temporary folder\n");
        return false;
    }
    CHTTPClient client;
    client.m_msConnectTimeout = msConnectTimeout;
    client.m_nStallSeconds = nStallSeconds;
    client.m_llMaxFileBytes = kMaxCddbAnswerBytes;
    client.m_strTargetFile = dir.filePath(QStringLiteral("answer"));
    // An answer sent as an attachment stays in the same folder, whatever name it claims.
    client.m_strAttachmentFolder = dir.path() + u'/';
    bool ok = client.DownloadFile(strUrl);
    if (ok) {
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        QFile f(dir.filePath(files.value(0)));
        // The file may bear the name "answer" or an attachment's name, so it is found by listing
        // the folder. The count is tested first, so nothing is opened when there is no file or
        // more than one.
        ok = files.size() == 1 && f.open(QIODevice::ReadOnly);
        if (ok)
            body = f.read(kMaxCddbAnswerBytes);
    } else {
        PrintMessage("CDDB: GET failed: %s\n", qUtf8Printable(client.GetLastErrorText()));
    }
    client.Close();
    return ok;
}

// Splits at the first '/', with or without blanks around it: "A / B/C" gives artist "A" and title
// "B/C". Only split parts are trimmed.
void SplitTrackTitle(const QString& strTrackTitle, const QString& strDiscArtist, QString& strArtist, QString& strTitle)
{
    const int slash = strTrackTitle.indexOf(u'/');
    if (slash < 0) {
        strArtist = strDiscArtist;
        strTitle = strTrackTitle;
        return;
    }
    strArtist = strTrackTitle.left(slash).trimmed();
    strTitle = strTrackTitle.mid(slash + 1).trimmed();
}
