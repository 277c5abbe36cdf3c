// Song discs, DVD-Video and Video CD in the browser list.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "browser/list/DirListing.h"
#include "disc/dvd/Dvd.h"
#include "screen/cdg/SuperCdg.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongFileTags.h"

namespace {

QString NoTrailingSlash(QString s)
{
    // The size test keeps a lone "/" from being emptied.
    while (s.size() > 1 && (s.endsWith(u'/') || s.endsWith(u'\\')))
        s.chop(1);
    return s;
}

// A copied disc folder takes its label from its own name, or from the folder above "ZEMO_MCG".
QString FolderDiscLabel(const QString& strPath)
{
    QString s = NoTrailingSlash(QDir::fromNativeSeparators(strPath));
    if (s.endsWith(QStringLiteral("ZEMO_MCG"), Qt::CaseInsensitive))
        s.chop(8);
    // Cutting off the folder name leaves a slash behind: "/home/disc5/ZEMO_MCG" is now
    // "/home/disc5/". Without this second call the last section would be empty instead of "disc5".
    s = NoTrailingSlash(s);
    return s.section(u'/', -1);
}

}  // namespace

// Tries song disc, DVD-Video and Video CD in that order, and the first kind that fits appends its
// rows to m_rows. It returns 1 when a kind was listed and 0 when none was.
int CDirListing::ListDisc(const QString& strPath, int bOnCd)
{
    DirectoryLog("* DirectoryItemInfoSCDG\n");
    QString dir = QDir::fromNativeSeparators(strPath);
    if (!dir.endsWith(u'/'))
        dir += u'/';
    // A folder that is not on a CD must hold at least one .dat file whose name begins with
    // zmmd000, in any letter case. Otherwise the method ends at once, before the DVD and Video CD
    // tests too.
    if (!bOnCd) {
        const QStringList dats = QDir(dir).entryList({QStringLiteral("*.dat")}, QDir::Files);
        int nDiscFiles = 0;
        for (const QString& d : dats)
            nDiscFiles += d.left(7).compare(QStringLiteral("zmmd000"), Qt::CaseInsensitive) == 0;
        if (nDiscFiles == 0)
            return 0;
    }

    // Song disc.
    auto disc = std::make_unique<CSuperCdg>();
    disc->Mount(dir);
    if (disc->m_nEntryCount > 0) {
        const int nCount = static_cast<int>(disc->m_nEntryCount);
        const QDateTime now = QDateTime::currentDateTime();
        QString label;
        if (bOnCd)
            GetVolumeInfo(dir, &label, nullptr);
        else
            label = FolderDiscLabel(dir);
        int nYear = 0;
        const QString songFolder = disc->m_strFolder.isEmpty() ? dir : disc->m_strFolder;
        // The year shown for all songs is the modification year of zmmd0001.dat, or 0 without that
        // file. Listing the folder finds the name as it is really spelled, which a case-sensitive
        // file system needs.
        const QStringList first = QDir(songFolder).entryList({QStringLiteral("zmmd0001.dat")}, QDir::Files);
        if (!first.isEmpty())
            nYear = QFileInfo(QDir(songFolder).filePath(first.first())).lastModified().date().year();
        for (int n = 1; n <= nCount; ++n) {
            uint32_t nAudio = 0, nGraphics = 0;
            const uint32_t nSeconds = disc->GetItemLocation(n, &nAudio, &nGraphics);
            // Items count from 1 and their file names are made from the number, so item 7 is
            // 000007.scdg. The row's path joins this name to the folder that was asked for, while
            // szFolder names the folder where the disc's data was found.
            const QString name = QString::asprintf("%06d.scdg", n);
            DirectoryLog("AddListItem = %s\n", qUtf8Printable(name));
            auto row = std::make_unique<DirRow>();
            itemlist::InitItem(row->item);
            row->item.dwFlags = ITEM_SHOWN | ITEM_FILE_FOUND | DIR_TAGS_KNOWN;
            row->item.dwAttributes = 0x80;
            row->timeCreated = row->timeAccessed = row->timeWritten = now;
            row->strPath = dir + name;
            itemlist::SetText(row->item.szFileName, name);
            itemlist::SetText(row->item.szFolder, songFolder.endsWith(u'/') ? songFolder : songFolder + u'/');
            row->item.llTotalSize = nGraphics;
            row->item.nDuration = static_cast<int>(nSeconds);
            itemlist::SetText(row->item.szTitle, disc->GetTitle(n).trimmed());
            itemlist::SetText(row->item.szArtist, disc->GetArtist(n).trimmed());
            // The album shows the label and the number of songs, such as "disc5 (120)".
            itemlist::SetText(row->item.szAlbum, QStringLiteral("%1 (%2)").arg(label).arg(nCount));
            itemlist::SetText(row->item.szGenre, QStringLiteral("Karaoke"));
            row->item.nTrack = n;
            row->item.nYear = nYear;
            row->item.nSettings[SET_SILENCE] = -9;
            m_rows.push_back(std::move(row));
        }
        return 1;
    }

    CDVD& dvd = *m_pDvd;
    // DVD-Video, only with the media player at hand.
    const QString player = m_fnMediaPlayer ? m_fnMediaPlayer() : QString();
    if (!player.isEmpty()) {
        // The steps build on each other: old results are cleared, the path is set, and the scan
        // fills the movies. Identify comes only after movies were found, and the item names are
        // read after it.
        dvd.m_identifyLines.clear();
        dvd.Clear();
        dvd.SetDiscPath(dir);
        dvd.ReadVideoManager();
        dvd.ScanTitleSets();
        if (!dvd.m_movies.empty()) {
            dvd.Identify(player);
            QFileInfo ifo(QDir(dvd.GetVideoFolder()).filePath(QStringLiteral("VIDEO_TS.IFO")));
            // The fixed spelling is replaced by the one found in the folder, so a lower-case
            // video_ts.ifo works on a case-sensitive file system.
            const QStringList hits =
                QDir(dvd.GetVideoFolder()).entryList({QStringLiteral("video_ts.ifo")}, QDir::Files);
            if (!hits.isEmpty())
                ifo = QFileInfo(QDir(dvd.GetVideoFolder()).filePath(hits.first()));
            int nItem = 0;
            const int nItems = static_cast<int>(dvd.m_itemNames.size());
            // Adds a row for the current nItem, which the callers keep below nItems. False means
            // that AddFileRow refused the row and the listing should stop. Sectors hold 2048
            // bytes, so 1000 of them give a size of 2048000.
            auto addRow = [&](double dSeconds, qint64 nSectors) {
                const QString name = dvd.m_itemNames[nItem];
                if (!AddFileRow(dir + name, static_cast<int>(dSeconds), ifo))
                    return false;
                DirRow& r = *m_rows.back();
                itemlist::SetText(r.item.szFileName, name);
                r.item.dwAttributes = ifo.exists() ? 0x20 : 0;
                r.strType.clear();
                r.item.llTotalSize = nSectors * 2048;
                return true;
            };
            bool bStop = false;
            const size_t nFirstRow = m_rows.size();
            for (const auto& movie : dvd.m_movies) {
                for (const auto& title : movie->m_video.m_titles) {
                    if (bStop)
                        break;
                    // With many titles, each title is one row holding the sums over its chapters:
                    // two of 60 and 90 seconds make a row of 150. Chapters without cells add
                    // nothing.
                    if (dvd.m_bManyTitles) {
                        if (nItem >= nItems)
                            break;
                        double dSeconds = 0;
                        qint64 nSectors = 0;
                        for (const auto& angle : title->m_angles)
                            for (const auto& chapter : angle->m_chapters)
                                if (chapter->m_nCellCount) {
                                    dSeconds += chapter->m_dSeconds;
                                    nSectors += chapter->m_nSectors;
                                }
                        bStop = !addRow(dSeconds, nSectors);
                        ++nItem;
                        continue;
                    }
                    for (const auto& angle : title->m_angles)
                        for (const auto& chapter : angle->m_chapters) {
                            // The break leaves only the chapter loop. bStop carries the decision
                            // outward: further angles stop at their first chapter, and the title
                            // loops stop before their next title.
                            if (bStop || nItem >= nItems) {
                                bStop = true;
                                break;
                            }
                            if (chapter->m_nCellCount)
                                bStop = !addRow(chapter->m_dSeconds, chapter->m_nSectors);
                            // Counts chapters without cells too, although they get no row, so that
                            // the names stay in step with the chapters.
                            ++nItem;
                        }
                }
            }
            // Numbers only the rows added by this call, and after the fact, so that skipped
            // chapters leave no gaps in the track numbers.
            for (size_t i = nFirstRow; i < m_rows.size(); ++i) {
                DirRow& r = *m_rows[i];
                itemlist::SetText(r.item.szAlbum, dvd.m_strVolumeId);
                r.item.nTrack = static_cast<int>(i - nFirstRow + 1);
                r.item.dwFlags |= DIR_TAGS_KNOWN;
            }
            return 1;
        }
    }

    // Video CD.
    if (dvd.DetectVcd(dir)) {
        const QString folder = dvd.GetVideoFolder();
        const QFileInfoList dats = QDir(folder).entryInfoList({QStringLiteral("*.DAT")}, QDir::Files, QDir::Name);
        const size_t nFirstRow = m_rows.size();
        for (const QFileInfo& fi : dats) {
            QString name = fi.fileName();
            // The row shows the file as .VCD while the size and times come from the real .DAT
            // file.
            name.replace(QStringLiteral(".DAT"), QStringLiteral(".VCD"));
            const QString full = QDir(folder).filePath(name);
            // The first duration is an estimate of 177400 bytes per second: a file of 53220000
            // bytes counts as 300 seconds.
            if (!AddFileRow(full, static_cast<int>(static_cast<uint32_t>(fi.size()) / 177400), fi))
                break;
            DirRow& r = *m_rows.back();
            itemlist::SetText(r.item.szFileName, name);
            r.strType.clear();
        }
        if (m_rows.size() == nFirstRow)
            return 0;
        for (size_t i = nFirstRow; i < m_rows.size(); ++i) {
            DirRow& r = *m_rows[i];
            r.item.nTrack = static_cast<int>(i - nFirstRow + 1);
            QStringList tags;
            // The row's path ends in .VCD, so the last four characters are changed back to .DAT to
            // name the file that exists on the disc.
            GetMediaFileTags(r.strPath.left(r.strPath.size() - 4) + QStringLiteral(".DAT"), tags);
            // A zero length means the media information could not tell; the size estimate stays.
            if (!tags.isEmpty() && LeadingNumber(tags[0]) > 0)
                r.item.nDuration = LeadingNumber(tags[0]);
            itemlist::SetText(r.item.szAlbum, dvd.m_strVolumeLabel);
            r.item.dwFlags |= DIR_TAGS_KNOWN;
        }
        return 1;
    }
    return 0;
}
