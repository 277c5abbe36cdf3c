/*
 * Works out where the video of a disc or folder lies, reads its title structure, and prepares and
 * interprets runs of a media player. A path is first classed by SetDiscPath or DetectVcd, which
 * set the video folder and label; ReadVideoManager, ScanTitleSets and GetPlayDevice then work from
 * that folder. Separately, Identify runs the player, keeps its lines and has them parsed into
 * title, angle, chapter and audio data, from which the item names are built. BuildPlayArguments
 * reads such a name back into numbers, so the name format is shared between the two and must
 * change in both.
 */
#include "disc/dvd/Dvd.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <cmath>

#include "disc/dvd/ChildProcess.h"

namespace {

QString DropTrailingSeparator(const QString& strPath)
{
    if (strPath.size() > 1 && (strPath.endsWith('/') || strPath.endsWith('\\')))
        return strPath.left(strPath.size() - 1);
    return strPath;
}

// Needs forward slashes and no trailing one: "/media/disc" gives "/media", "/media" gives "/", and
// a name without a slash gives an empty string.
QString ParentOf(const QString& strPath)
{
    const int n = static_cast<int>(strPath.lastIndexOf('/'));
    if (n < 0)
        return QString();
    return n == 0 ? QStringLiteral("/") : strPath.left(n);
}

QString LastName(const QString& strPath)
{
    return strPath.mid(strPath.lastIndexOf('/') + 1);
}

// An existing sub-folder whatever its case, else the name as given.
QString SubFolderNoCase(const QString& strFolder, const QString& strName)
{
    const QStringList dirs = QDir(strFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& d : dirs) {
        if (d.compare(strName, Qt::CaseInsensitive) == 0)
            return QDir(strFolder).filePath(d);
    }
    return QDir(strFolder).filePath(strName);
}

// The integer at the start of the text, after leading blanks; 0 when there is none.
int LeadingInt(const QString& strText)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto m = re.match(strText);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

double LeadingDouble(const QString& strText)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d*\\.?\\d+(?:[eE][+-]?\\d+)?)"));
    const auto m = re.match(strText);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

// Finds the first, case-sensitive occurrence: "Title_03 Chapter_05.dvd" with "Chapter_" gives 5. A
// missing word and a value of 0 look the same to the caller.
int IntAfter(const QString& strText, const QString& strWord)
{
    const int n = static_cast<int>(strText.indexOf(strWord));
    return n < 0 ? 0 : LeadingInt(strText.mid(n + strWord.size()));
}

QString AfterFirst(const QString& strText, QChar c)
{
    const int n = static_cast<int>(strText.indexOf(c));
    return n < 0 ? QString() : strText.mid(n + 1);
}

}  // namespace

DvdVolumeQueries DvdVolumeQueries::System()
{
    DvdVolumeQueries q;
    q.fnIsVolumeRoot = [](const QString& p) {
        // QStorageInfo describes the volume that contains the path, so it is valid for ordinary
        // folders too; only the comparison with rootPath shows that the path is the mount point
        // itself.
        const QStorageInfo info(p);
        return info.isValid() && QDir::cleanPath(info.rootPath()) == QDir::cleanPath(p);
    };
    q.fnVolumeName = [](const QString& p) { return QStorageInfo(p).name(); };
    q.fnFileSystemName = [](const QString& p) { return QString::fromUtf8(QStorageInfo(p).fileSystemType()); };
    return q;
}

CDVD::CDVD() : m_volumes(DvdVolumeQueries::System()) {}

// Leaves the folder, the label and the identify results as they are; ResetIdentify clears the
// latter.
void CDVD::Clear()
{
    m_movies.clear();
    m_bDvd = 0;
    m_videoManager.reset();
}

int CDVD::SetDiscPath(const QString& strPath)
{
    m_bDvd = 0;
    const QString strCopy = DropTrailingSeparator(QDir::fromNativeSeparators(strPath));
    // The root is a mount point itself and would pass the test below as a disc, so it is turned
    // away first.
    if (strCopy.isEmpty() || strCopy == QLatin1String("/")) {
        m_strVideoFolder = strPath;
        m_strVolumeLabel = QStringLiteral("Movie");
        return 0;
    }
    if (m_volumes.fnIsVolumeRoot(strCopy)) {
        // A mounted disc: its video is in VIDEO_TS.
        m_strVolumeLabel = m_volumes.fnVolumeName(strCopy);
        m_strVideoFolder = SubFolderNoCase(strCopy, QStringLiteral("VIDEO_TS"));
        m_bDvd = 1;
        return 1;
    }
    const QString strParent = ParentOf(strCopy);
    // Without the test for "/", a folder directly below the root, such as "/rips", would count as
    // part of a mounted disc.
    if (!strParent.isEmpty() && strParent != QLatin1String("/") && m_volumes.fnIsVolumeRoot(strParent)) {
        m_strVolumeLabel = m_volumes.fnVolumeName(strParent);
        m_strVideoFolder = strPath;
        m_bDvd = 1;
        return 1;
    }
    m_strVideoFolder = strPath;
    m_strVolumeLabel = LastName(strCopy);
    // A ripped folder "/rips/Film/VIDEO_TS" is labelled "Film", not "VIDEO_TS".
    if (m_strVolumeLabel.compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0)
        m_strVolumeLabel = LastName(strParent);
    return 1;
}

bool CDVD::DetectVcd(const QString& strPath)
{
    m_bDvd = 0;
    const QString strCopy = DropTrailingSeparator(QDir::fromNativeSeparators(strPath));
    const QString strFs = m_volumes.fnFileSystemName(strCopy);
    // Video CDs are ISO 9660 discs ("CDFS" to Windows).
    const bool bCdfs = strFs == QLatin1String("CDFS") || strFs == QLatin1String("iso9660");
    if (!bCdfs)
        return false;
    const QString strMpegav = SubFolderNoCase(strCopy, QStringLiteral("MPEGAV"));
    if (FindFileNoCase(strMpegav, QStringLiteral("*.DAT")).isEmpty())
        return false;
    m_strVideoFolder = strMpegav;
    m_strVolumeLabel = m_volumes.fnVolumeName(strCopy);
    return true;
}

bool CDVD::ReadVideoManager()
{
    // Dropped first, so a failed read leaves no summary of an earlier disc.
    m_videoManager.reset();
    const QString strPath = FindFileNoCase(m_strVideoFolder, QStringLiteral("video_ts.ifo"));
    if (strPath.isEmpty())
        return false;
    CIFO ifo;
    CMovie scratch;
    ifo.Read(strPath, &scratch);
    if (ifo.Kind() != CIFO::kVideoManager)
        return false;
    const QByteArray& mat = ifo.Table(CIFO::MAT);
    auto u8 = [&](int o) { return static_cast<BYTE>(mat[o]); };
    // Numbers in the table are stored high byte first: 0x01 0x02 gives 258. Without the cast to
    // BYTE, a char above 0x7F could be sign-extended and spoil the result.
    auto u16 = [&](int o) { return static_cast<WORD>((u8(o) << 8) | u8(o + 1)); };
    DvdVideoManagerSummary s;
    s.nRegion = u8(0x23);
    s.nVolumes = u16(0x26);
    s.nVolumeNumber = u16(0x28);
    s.nSide = u8(0x2A);
    s.nTitleSets = u16(0x3E);
    s.nFileLength = scratch.m_nIfoLength;
    m_videoManager = s;
    return true;
}

void CDVD::ScanTitleSets()
{
    m_movies.clear();
    for (int n = 1; n <= 98; ++n) {
        // Sets without a VOB file leave no gap in m_movies: with sets 1 and 3 present, set 3 is at
        // index 1.
        if (FindFileNoCase(m_strVideoFolder, QString::asprintf("vts_%02d_*.vob", n)).isEmpty())
            continue;
        auto pMovie = std::make_unique<CMovie>();
        pMovie->Read(m_strVideoFolder, n);
        for (auto& pTitle : pMovie->m_video.m_titles)
            for (auto& pAngle : pTitle->m_angles)
                pAngle->UpdateStatistics();
        m_movies.push_back(std::move(pMovie));
    }
}

void CDVD::ResetIdentify()
{
    m_strVolumeId.clear();
    m_dFramesPerSecond = 0.0;
    m_bManyTitles = 0;
    m_nTitles = 0;
    m_nAudioStreams = 0;
    for (auto& t : m_titles)
        t = TitleInfo{};
    for (auto& s : m_audioStreams)
        s.clear();
    m_itemNames.clear();
}

void CDVD::ParseIdentifyOutput()
{
    ResetIdentify();
    auto begins = [](const QString& s, const char* key) {
        return s.startsWith(QLatin1String(key), Qt::CaseInsensitive);
    };
    for (const QString& strRaw : m_identifyLines) {
        // Also drops the "\r" that the line splitter leaves at the end of a "\r\n" line.
        const QString s = strRaw.trimmed();
        if (begins(s, "ID_DVD_TITLES")) {
            m_nTitles = LeadingInt(AfterFirst(s, '='));
        } else if (begins(s, "ID_DVD_TITLE_")) {
            // For "ID_DVD_TITLE_3_CHAPTERS=12" the rest is "3_CHAPTERS=12", n is 3 and the tail
            // "_CHAPTERS=12", so m_titles[2].nChapters becomes 12.
            const QString strRest = s.mid(13);
            const int n = LeadingInt(strRest);
            if (n < 1 || n > kMaxTitles)
                continue;
            const QString strTail = strRest.mid(qMax(0, static_cast<int>(strRest.indexOf('_'))));
            if (strTail.contains(QLatin1String("_CHAPTERS"), Qt::CaseInsensitive))
                m_titles[n - 1].nChapters = LeadingInt(AfterFirst(s, '='));
            else if (strTail.contains(QLatin1String("_ANGLES"), Qt::CaseInsensitive))
                m_titles[n - 1].nAngles = LeadingInt(AfterFirst(s, '='));
        } else if (begins(s, "ID_DVD_VOLUME_ID")) {
            m_strVolumeId = AfterFirst(s, '=');
        } else if (begins(s, "audio stream:")) {
            const int n = LeadingInt(s.mid(13));
            if (n >= 0 && n < kMaxAudioStreams)
                m_audioStreams[n] = strRaw.left(kMaxAudioLine);
        } else if (begins(s, "ID_VIDEO_FPS=")) {
            m_dFramesPerSecond = LeadingDouble(s.mid(13));
        } else if (begins(s, "number of audio channels")) {
            m_nAudioStreams = static_cast<int>(LeadingDouble(AfterFirst(s, ':')));
        }
    }
    // Built after the last line, since title, angle and chapter counts can arrive in any order.
    BuildItemNames();
}

void CDVD::BuildItemNames()
{
    m_itemNames.clear();
    const int nTitles = qBound(0, m_nTitles, kMaxTitles);
    // Above seven titles the list has one item per title; otherwise one per chapter and angle, so
    // a title with 2 angles and 10 chapters adds 20 names and one with a zero count adds none.
    if (m_nTitles > 7) {
        m_bManyTitles = 1;
        for (int t = 1; t <= nTitles; ++t)
            m_itemNames << QString::asprintf("Title_%02d.dvd", t);
        return;
    }
    for (int t = 1; t <= nTitles; ++t) {
        const TitleInfo& info = m_titles[t - 1];
        for (int a = 1; a <= info.nAngles; ++a) {
            for (int c = 1; c <= info.nChapters; ++c) {
                QString strName = QString::asprintf("Title_%02d", t);
                if (info.nAngles > 1)
                    strName += QString::asprintf(" Angle_%d", a);
                strName += QString::asprintf(" Chapter_%02d.dvd", c);
                m_itemNames << strName;
            }
        }
    }
}

QStringList CDVD::BuildPlayArguments(const QString& strItem, int* pnTitle, int* pnAngle, int* pnChapter) const
{
    int nTitle = IntAfter(strItem, QStringLiteral("Title_"));
    const int nAngle = IntAfter(strItem, QStringLiteral("Angle_"));
    const int nChapter = IntAfter(strItem, QStringLiteral("Chapter_"));
    QStringList args;
    if (nChapter != 0) {
        if (nTitle == 0)
            nTitle = 1;
        args << QStringLiteral("dvd://%1").arg(nTitle);
        if (nAngle > 1)
            args << QStringLiteral("-dvdangle") << QString::number(nAngle);
        args << QStringLiteral("-chapter") << QStringLiteral("%1-%1").arg(nChapter);
    } else {
        args << QStringLiteral("dvd://%1").arg(nTitle);
    }
    if (pnTitle)
        *pnTitle = nTitle;
    if (pnAngle)
        *pnAngle = nAngle;
    if (pnChapter)
        *pnChapter = nChapter;
    return args;
}

int CDVD::GetChapterLength(int nTitle, int nAngle, int nChapter) const
{
    // Numbers count from 1, and 0 is taken as 1, so a missing angle from BuildPlayArguments is
    // accepted.
    const size_t t = static_cast<size_t>(qMax(1, nTitle) - 1);
    const size_t a = static_cast<size_t>(qMax(1, nAngle) - 1);
    const size_t c = static_cast<size_t>(qMax(1, nChapter) - 1);
    // The first movie that holds the requested title, angle and chapter answers; the fraction of a
    // second is cut off, so 125.9 gives 125.
    for (const auto& pMovie : m_movies) {
        const auto& titles = pMovie->m_video.m_titles;
        if (t >= titles.size() || a >= titles[t]->m_angles.size() || c >= titles[t]->m_angles[a]->m_chapters.size())
            continue;
        const CChapter& ch = *titles[t]->m_angles[a]->m_chapters[c];
        return ch.m_nCellCount > 0 ? static_cast<int>(ch.m_dSeconds) : 0;
    }
    return 0;
}

QString CDVD::GetPlayDevice() const
{
    const QString strFolder = DropTrailingSeparator(QDir::fromNativeSeparators(m_strVideoFolder));
    if (LastName(strFolder).compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0)
        return ParentOf(strFolder);
    return strFolder;
}

QStringList CDVD::BuildIdentifyArguments(const QString& strPlayer) const
{
    // Null outputs and zero frames make the player print its information without playing anything.
    return {strPlayer,
            QStringLiteral("-identify"),
            QStringLiteral("-vo"),
            QStringLiteral("null"),
            QStringLiteral("-ao"),
            QStringLiteral("null"),
            QStringLiteral("-frames"),
            QStringLiteral("0"),
            QStringLiteral("-dvd-device"),
            GetPlayDevice(),
            QStringLiteral("dvd://")};
}

bool CDVD::Identify(const QString& strPlayer)
{
    m_identifyLines.clear();
    auto pRun = std::make_unique<CChildProcess>(BuildIdentifyArguments(strPlayer), QFileInfo(strPlayer).absolutePath());
    const bool bRan = CChildProcess::RunAndCollect(std::move(pRun), &m_identifyLines) == 1;
    // Parsed even when the player did not start: the lines are then empty, and the results of an
    // earlier disc are reset.
    ParseIdentifyOutput();
    return bRan;
}
