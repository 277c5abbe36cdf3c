// The audio-CD listing: one row per track from the table of contents, titled from a CDDB server.
#include <QDateTime>

#include "browser/list/DirListing.h"
#include "disc/scsi/DiscAudio.h"
#include "shell/CommandRunner.h"
#include "shell/IniFile.h"
#include "shell/Log.h"

bool CBrowserFrameServices::InternetReachable()
{
    return IsInternetReachable(FALSE) != 0;
}

// The frame's disc object is preferred on each call; a private one is made only when the frame has
// none, and is then kept for later calls. CdFields follows the same rule, so the results land
// where the frame can see them.
CDiscAudio& CDirListing::AudioDisc()
{
    if (CDiscAudio* p = m_pFrame->AudioDisc())
        return *p;
    if (!m_pOwnAudio)
        m_pOwnAudio = std::make_unique<CDiscAudio>();
    return *m_pOwnAudio;
}

CdDiscFields& CDirListing::CdFields()
{
    if (CdDiscFields* p = m_pFrame->CdFields())
        return *p;
    return m_ownCdFields;
}

// The table holds one position more than there are tracks, because the last entry marks where the
// final track ends. A single track therefore needs two positions.
bool CDirListing::IsAudioCd(const QString& strRoot)
{
    std::vector<CCDDBTrackPosition> positions;
    return m_pFrame->ReadAudioCdToc(strRoot, positions) && positions.size() >= 2;
}

// Builds the track rows from the disc alone, then tries to title them from a CDDB server. It
// returns 0 only when there is no disc id; once the rows exist, each failure on the network side
// still returns 1 and leaves them with plain track names.
int CDirListing::ListAudioCd(const QString& strPath)
{
    DirectoryLog("* DirectoryItemInfoCDDA\n");
    std::vector<CCDDBTrackPosition> positions;
    // A failed read may have left some positions behind, and these must not go into the disc id.
    if (!m_pFrame->ReadAudioCdToc(strPath, positions))
        positions.clear();
    const uint32_t dwDiscId = CCDDB::ComputeDiscId(positions);
    PrintMessage("The %s CDDB DISCID for this Audio CD is %08x\n", qUtf8Printable(strPath), dwDiscId);
    if (dwDiscId == 0)
        return 0;

    // Both objects may belong to the frame and still hold the previous disc, so they are emptied
    // before new tracks and titles go in.
    CdDiscFields& cd = CdFields();
    cd.Clear();
    CDiscAudio& disc = AudioDisc();
    disc.Reset();
    const int nTracks = static_cast<int>(positions.size()) - 1;
    for (int t = 1; t <= nTracks; ++t) {
        // A track's length is the distance to the next position. With positions at frames 150 and
        // 15150, the track gets start 0 and length 15000, which at 75 frames a second is shown as
        // 200 seconds.
        const int start = positions[t - 1].Frames();
        const int end = positions[t].Frames();
        disc.AddTrack(QString::asprintf("Track %02d.cda", t), start - 150, end - start);
    }

    const QDateTime now = QDateTime::currentDateTime();
    const QString dir = strPath.endsWith(u'/') ? strPath : strPath + u'/';
    for (int i = 0; i < disc.GetTrackCount(); ++i) {
        const CDiscAudio::CAudioTrack* pTrack = disc.GetTrack(i);
        if (!pTrack)
            break;
        auto row = std::make_unique<DirRow>();
        itemlist::InitItem(row->item);
        row->item.dwFlags = ITEM_SHOWN | ITEM_FILE_FOUND;
        row->item.dwAttributes = 0x80;
        row->timeCreated = row->timeAccessed = row->timeWritten = now;
        row->item.llTotalSize = 1024;
        itemlist::SetText(row->item.szFileName, pTrack->name);
        itemlist::SetText(row->item.szFolder, dir);
        row->strPath = dir + pTrack->name;
        row->item.nIcon = -1;
        row->nSelectedIcon = -1;
        row->item.nDuration = pTrack->length / 75;
        row->item.nSettings[SET_SILENCE] = -9;
        m_rows.push_back(std::move(row));
    }
    DirectoryLog("m_ItemInfoArray %d\n", RowCount());

    // Offline, the listing is already complete enough to use, so this counts as success.
    if (!m_pFrame->InternetReachable())
        return 1;
    // [CDDB] strServerUrl names the venue's own server; the public one otherwise.
    CCDDBSite start = m_cddbSite;
    // Works on a copy of the configured site, so a server named in the settings file does not
    // replace m_cddbSite.
    if (const CIniFile* pIni = GetAppIniFile()) {
        const QString strUrl = pIni->ReadString(QStringLiteral("CDDB"), QStringLiteral("strServerUrl"));
        if (!strUrl.isEmpty() && !CCDDB::SiteFromUrl(strUrl, start))
            PrintMessage("CDDB: server address refused: %s\n", qUtf8Printable(strUrl.left(120)));
    }
    CCDDB cddb;
    std::vector<CCDDBSite> sites;
    if (!cddb.Sites(start, sites))
        return 1;
    // The lookup speaks HTTP on the port it reached the site list on (80 for the public server).
    const CCDDBSite* pSite = nullptr;
    for (const CCDDBSite& s : sites) {
        if (s.m_nPort == start.m_nPort && (s.m_strProtocol.isEmpty() || s.m_strProtocol == QStringLiteral("http"))) {
            pSite = &s;
            break;
        }
    }
    if (!pSite) {
        PrintMessage("CDDB: no server on port %d\n", start.m_nPort);
        return 1;
    }
    CCDDBSite site = *pSite;
    // A site entry may come without an address; the lookup then goes to the server that supplied
    // the list.
    if (site.m_strAddress.isEmpty())
        site.m_strAddress = start.m_strAddress;
    std::vector<CCDDBQueryResult> matches;
    // The first match is taken without asking. Its own category and id are used for the read,
    // since they need not equal the id that was computed from the disc.
    if (!cddb.Query(site, dwDiscId, positions, matches) || matches.empty()) {
        PrintMessage("CDDB: no match for %08x\n", dwDiscId);
        return 1;
    }
    CCDDBRecord record;
    if (!cddb.Read(site, matches[0].m_strCategory, matches[0].m_dwDiscId, record)) {
        PrintMessage("CDDB: read of %s %08x failed\n", qUtf8Printable(matches[0].m_strCategory), matches[0].m_dwDiscId);
        return 1;
    }
    // The texts are cut to 127, 259 and 63 characters before they are stored, and the rows below
    // take album and genre from these cut values.
    cd.strTitle = record.m_strTitle.left(127);
    cd.strArtist = record.m_strArtist.left(259);
    cd.strGenre = record.m_strGenre.left(63);
    cd.nYear = record.m_nYear;
    // Title k belongs to row k and to disc track k, so m_rows has to be empty when the listing
    // starts and keep track order. The loop ends at the shorter of the two lists; rows beyond it
    // keep their track name and don't get DIR_TAGS_KNOWN.
    for (int k = 0; k < RowCount() && k < record.m_arrTrackTitles.size(); ++k) {
        QString artist, title;
        SplitTrackTitle(record.m_arrTrackTitles[k], cd.strArtist, artist, title);
        DirRow& row = *m_rows[static_cast<size_t>(k)];
        itemlist::SetText(row.item.szAlbum, cd.strTitle);
        itemlist::SetText(row.item.szTitle, title);
        itemlist::SetText(row.item.szArtist, artist);
        itemlist::SetText(row.item.szGenre, cd.strGenre);
        row.item.nYear = cd.nYear;
        row.item.nTrack = k + 1;
        row.item.dwFlags |= DIR_TAGS_KNOWN;
        // The disc's own track gets the same artist and title, so that the row and the disc object
        // agree.
        if (CDiscAudio::CAudioTrack* pTrack = disc.GetTrack(k)) {
            pTrack->artist = artist;
            pTrack->title = title;
            row.item.nDuration = pTrack->length / 75;
        }
    }
    return 1;
}
