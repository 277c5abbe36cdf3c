/*
 * Plays CD drives from files: a text description gives a drive's properties, tracks and bad
 * ranges, and an image file holds the sectors. FindDrives offers the slots, OpenDrive loads a
 * description and returns a handle, and Send then answers SCSI commands on that handle; Send and
 * MoveTray refuse a drive that is not open. The drives share one mutex, the list of sent commands
 * and the count of reads to fail, while speed, tray and last sense belong to the single drive.
 */
#include "disc/scsi/FileDrive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "disc/scsi/ScsiReply.h"
#include "platform/KeptFile.h"
#include "shell/Log.h"

using scsi::Get16;
using scsi::Get32;
using scsi::Put16;
using scsi::Put32;

namespace {

bool ParseInt(const QString& s, int& n)
{
    bool bOk = false;
    n = s.trimmed().toInt(&bOk);
    return bOk;
}

}  // namespace

// Starts from the defaults once the file is open; a file that cannot be opened leaves the object
// as it was, while a bad line leaves it partly filled. A repeated key replaces the earlier value,
// except that track and bad lines add up.
bool CFileDriveDescription::Load(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        PrintMessage("CFileDriveDescription::Load - cannot open %s\n", qUtf8Printable(strPath));
        return false;
    }
    *this = CFileDriveDescription();
    int nLine = 0;
    while (!file.atEnd()) {
        ++nLine;
        const QString strLine = QString::fromUtf8(file.readLine()).trimmed();
        if (strLine.isEmpty() || strLine.startsWith(QLatin1Char(';')))
            continue;
        const int nEq = strLine.indexOf(QLatin1Char('='));
        if (nEq <= 0) {
            PrintMessage("CFileDriveDescription::Load - %s line %d has no key\n", qUtf8Printable(strPath), nLine);
            return false;
        }
        // Keys ignore case, values such as "complete" do not. The cut is at the first '=', so an
        // image name may contain more of them.
        const QString strKey = strLine.left(nEq).trimmed().toLower();
        const QString strValue = strLine.mid(nEq + 1).trimmed();
        const QStringList parts = strValue.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool bOk = true;
        int n = 0;
        if (strKey == u"image") {
            strImage = strValue;
        } else if (strKey == u"disc") {
            if (strValue == u"complete")
                nDiscState = 2;
            else if (strValue == u"open")
                nDiscState = 1;
            else if (strValue == u"empty")
                nDiscState = 0;
            else if (strValue == u"none")
                nDiscState = -1;
            else
                bOk = false;
        } else if (strKey == u"vendor") {
            vendor = strValue.toLatin1();
        } else if (strKey == u"product") {
            product = strValue.toLatin1();
        } else if (strKey == u"revision") {
            revision = strValue.toLatin1();
        } else if (strKey == u"speeds") {
            speeds.clear();
            for (const QString& s : strValue.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bOk = bOk && ParseInt(s, n) && n > 0;
                speeds.push_back(n);
            }
        } else if (strKey == u"track") {
            Track t;
            int a = 0, b = 0;
            bOk = parts.size() == 2 && ParseInt(parts[0], a) && ParseInt(parts[1], b) && a >= 0 && b > 0;
            t.nStart = a;
            t.nLength = b;
            tracks.push_back(t);
        } else if (strKey == u"bad") {
            BadRange r;
            int a = 0, b = 1;
            // The count may be left out: "bad=100" marks one sector, "bad=100 5" marks 100 to 104.
            bOk = (parts.size() == 1 || parts.size() == 2) && ParseInt(parts[0], a) &&
                  (parts.size() == 1 || ParseInt(parts[1], b)) && b > 0;
            r.nLba = a;
            r.nCount = b;
            bad.push_back(r);
        } else {
            int* pTarget = nullptr;
            if (strKey == u"maxread")
                pTarget = &nMaxRead;
            else if (strKey == u"curread")
                pTarget = &nCurRead;
            else if (strKey == u"maxwrite")
                pTarget = &nMaxWrite;
            else if (strKey == u"curwrite")
                pTarget = &nCurWrite;
            else if (strKey == u"buffer")
                pTarget = &nBufferKb;
            else if (strKey == u"cdr")
                pTarget = &bReadCdR;
            else if (strKey == u"cdrw")
                pTarget = &bReadCdRw;
            else if (strKey == u"wcdr")
                pTarget = &bWriteCdR;
            else if (strKey == u"wcdrw")
                pTarget = &bWriteCdRw;
            else if (strKey == u"rw")
                pTarget = &bReadRw;
            // pTarget is still null for an unknown key, which fails the load here. The upper limit
            // is what the 16-bit fields of the mode page in Send can hold; the yes/no keys pass
            // the same test, and there non-zero counts as yes.
            bOk = pTarget && ParseInt(strValue, n) && n >= 0 && n <= 0xFFFF;
            if (bOk)
                *pTarget = n;
        }
        if (!bOk) {
            PrintMessage("CFileDriveDescription::Load - %s line %d is not understood: %s\n", qUtf8Printable(strPath),
                         nLine, qUtf8Printable(strLine));
            return false;
        }
    }
    return true;
}

bool CFileDriveDescription::Save(const QString& strPath) const
{
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QByteArray text = "; disc image description\n";
    text += "image=" + strImage.toUtf8() + "\n";
    static const char* const kStates[] = {"none", "empty", "open", "complete"};
    // Shifts the states -1 to 2 onto indexes 0 to 3, so kStates must keep this order: 2 gives
    // "complete", which Load reads back as 2.
    text += QByteArray("disc=") + kStates[std::clamp(nDiscState, -1, 2) + 1] + "\n";
    text += "vendor=" + vendor + "\nproduct=" + product + "\nrevision=" + revision + "\n";
    text += QStringLiteral("maxread=%1\ncurread=%2\nmaxwrite=%3\ncurwrite=%4\nbuffer=%5\n")
                .arg(nMaxRead)
                .arg(nCurRead)
                .arg(nMaxWrite)
                .arg(nCurWrite)
                .arg(nBufferKb)
                .toUtf8();
    text += QStringLiteral("cdr=%1\ncdrw=%2\nwcdr=%3\nwcdrw=%4\nrw=%5\n")
                .arg(bReadCdR)
                .arg(bReadCdRw)
                .arg(bWriteCdR)
                .arg(bWriteCdRw)
                .arg(bReadRw)
                .toUtf8();
    if (!speeds.empty()) {
        QStringList list;
        for (int s : speeds)
            list << QString::number(s);
        text += "speeds=" + list.join(QLatin1Char(',')).toUtf8() + "\n";
    }
    for (const Track& t : tracks)
        text += QStringLiteral("track=%1 %2\n").arg(t.nStart).arg(t.nLength).toUtf8();
    for (const BadRange& r : bad)
        text += QStringLiteral("bad=%1 %2\n").arg(r.nLba).arg(r.nCount).toUtf8();
    file.write(text);
    return platform::CommitKeptFile(file);
}

// Takes the furthest track end, whatever the order of the lines: tracks 0+15000 and 15000+12000
// give 27000. Without tracks it is 0, and READ CD then refuses any block.
int32_t CFileDriveDescription::LeadOut() const
{
    int32_t nEnd = 0;
    for (const Track& t : tracks)
        nEnd = std::max(nEnd, t.nStart + t.nLength);
    return nEnd;
}

CFileDrivePort::CFileDrivePort(QStringList descriptionPaths)
{
    for (const QString& strPath : descriptionPaths) {
        Drive drive;
        drive.strPath = strPath;
        m_drives.push_back(drive);
    }
}

CFileDrivePort::~CFileDrivePort() = default;

std::vector<ScsiDriveSlot> CFileDrivePort::FindDrives()
{
    std::vector<ScsiDriveSlot> driveSlots;
    std::lock_guard<std::mutex> guard(m_lock);
    // Slots start at index 3, drive D, so 23 of them end at index 25, drive Z. OpenDrive takes the
    // 3 off again to find the drive.
    for (size_t i = 0; i < m_drives.size() && i < 23; ++i) {
        ScsiDriveSlot slot;
        slot.nIndex = 3 + int(i);
        slot.letter = char16_t(u'A' + slot.nIndex);
        slot.strPath = m_drives[i].strPath;
        driveSlots.push_back(slot);
    }
    return driveSlots;
}

// Reads the description anew at each open, so changes to the file count from then on. The tray
// starts closed and the speed at the described one. The handle is the index into m_drives.
ScsiHandle CFileDrivePort::OpenDrive(const ScsiDriveSlot& slot)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const int i = slot.nIndex - 3;
    if (i < 0 || i >= int(m_drives.size()))
        return kInvalidScsiHandle;
    Drive& drive = m_drives[size_t(i)];
    if (!drive.desc.Load(drive.strPath))
        return kInvalidScsiHandle;
    drive.bLoaded = true;
    drive.bOpen = true;
    drive.bTrayOpen = false;
    drive.nCurRead = drive.desc.nCurRead;
    return i;
}

void CFileDrivePort::CloseDrive(ScsiHandle handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (handle >= 0 && handle < int(m_drives.size()))
        m_drives[size_t(handle)].bOpen = false;
}

int CFileDrivePort::GetAddress(ScsiHandle, uint8_t&, uint8_t&, uint8_t&)
{
    return 50;  // an image has no SCSI address
}

// Just sets a flag that HasDisc looks at: while the tray is open, commands that need the disc fail
// as if there were none.
bool CFileDrivePort::MoveTray(ScsiHandle handle, bool bOpen)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (handle < 0 || handle >= int(m_drives.size()) || !m_drives[size_t(handle)].bOpen)
        return false;
    m_drives[size_t(handle)].bTrayOpen = bOpen;
    return true;
}

std::vector<std::vector<uint8_t>> CFileDrivePort::SentCommands() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sent;
}

void CFileDrivePort::ClearSentCommands()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_sent.clear();
}

// Replaces the count instead of adding to it. A READ CD uses one up only after its fields, range
// and buffer size have passed.
void CFileDrivePort::FailNextReads(int nCount)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_nFailReads = nCount;
}

// Builds fixed-format sense data: key in byte 2, the two additional codes in bytes 12 and 13, and
// 10 in byte 7 for the bytes that follow it. A copy stays with the drive, so a later REQUEST SENSE
// can still fetch it.
void CFileDrivePort::Fail(Drive& drive, ScsiSendResult& result, uint8_t nKey, uint8_t nAsc, uint8_t nAscq)
{
    std::memset(drive.lastSense, 0, sizeof drive.lastSense);
    drive.lastSense[0] = 0x70;
    drive.lastSense[2] = nKey;
    drive.lastSense[7] = 10;
    drive.lastSense[12] = nAsc;
    drive.lastSense[13] = nAscq;
    std::memcpy(result.sense, drive.lastSense, sizeof drive.lastSense);
    result.nSenseLength = sizeof drive.lastSense;
    result.nError = EIO;
    result.bOk = false;
}

bool CFileDrivePort::HasDisc(const Drive& drive) const
{
    return !drive.bTrayOpen && drive.desc.nDiscState >= 0;
}

// Cuts the reply to what the host takes: an INQUIRY that allows 36 bytes gets the first 36 of 56,
// and 36 is returned as the transferred count.
uint32_t CFileDrivePort::Reply(uint8_t* pBuffer, uint32_t nLength, const std::vector<uint8_t>& reply)
{
    const uint32_t n = std::min<uint32_t>(nLength, uint32_t(reply.size()));
    if (pBuffer && n)
        std::memcpy(pBuffer, reply.data(), n);
    return n;
}

// Answers in two stages: the first switch holds the commands that work without a disc, the second
// those that need one. An unknown handle, a closed drive or a command shorter than 6 bytes is
// turned away before it is recorded; commands refused later are in the list.
ScsiSendResult CFileDrivePort::Send(ScsiHandle handle, const uint8_t* pCdb, int nCdbLength, int nDirection,
                                    uint8_t* pBuffer, uint32_t nLength, DWORD)
{
    ScsiSendResult result;
    std::lock_guard<std::mutex> guard(m_lock);
    if (handle < 0 || handle >= int(m_drives.size()) || !m_drives[size_t(handle)].bOpen || nCdbLength < 6) {
        result.nError = EBADF;
        return result;
    }
    Drive& drive = m_drives[size_t(handle)];
    const CFileDriveDescription& d = drive.desc;
    m_sent.emplace_back(pCdb, pCdb + nCdbLength);
    // Without the inbound direction there is no room for a reply, so Reply copies nothing and a
    // READ CD of one or more blocks fails its size check.
    if (!(nDirection & SCSI_DIR_IN))
        nLength = 0;
    result.bOk = true;
    const uint8_t nOp = pCdb[0];
    std::vector<uint8_t> reply;
    switch (nOp) {
    case 0x03:  // REQUEST SENSE: the last failure's sense, then cleared
        reply.assign(drive.lastSense, drive.lastSense + sizeof drive.lastSense);
        std::memset(drive.lastSense, 0, sizeof drive.lastSense);
        result.nTransferred = Reply(pBuffer, std::min<uint32_t>(nLength, pCdb[4]), reply);
        return result;
    case 0x12: {  // INQUIRY
        reply.assign(56, 0);
        reply[0] = 0x05;
        // Counts the bytes after this one: 56 - 5 = 51.
        reply[4] = 51;
        auto put = [&](size_t nAt, size_t nWidth, const QByteArray& text) {
            for (size_t i = 0; i < nWidth; ++i)
                reply[nAt + i] = i < size_t(text.size()) ? uint8_t(text[qsizetype(i)]) : ' ';
        };
        put(8, 8, d.vendor);
        put(16, 16, d.product);
        put(32, 4, d.revision);
        put(36, 20, QByteArray());
        result.nTransferred = Reply(pBuffer, std::min<uint32_t>(nLength, pCdb[4]), reply);
        return result;
    }
    case 0x5A: {  // MODE SENSE(10)
        const int nPage = pCdb[2] & 0x3F;
        // Header first, then the pages asked for; 0x3F asks for all of them. Another page number
        // gets the header alone rather than an error.
        reply.assign(8, 0);
        if (nPage == 0x3F || nPage == 0x01) {
            const uint8_t page01[12] = {0x01, 0x0A, 0x00, 0x05};
            reply.insert(reply.end(), page01, page01 + sizeof page01);
        }
        if (nPage == 0x3F || nPage == 0x2A) {
            uint8_t page[30] = {0x2A, 0x1C};
            page[2] = uint8_t((d.bReadCdR ? 1 : 0) | (d.bReadCdRw ? 2 : 0));
            page[3] = uint8_t((d.bWriteCdR ? 1 : 0) | (d.bWriteCdRw ? 2 : 0));
            page[4] = uint8_t(d.bWriteCdR || d.bWriteCdRw ? 0x80 : 0);
            page[5] = uint8_t(0x01 | (d.bReadRw ? 0x04 : 0));
            Put16(page + 8, uint32_t(d.nMaxRead));
            Put16(page + 12, uint32_t(d.nBufferKb));
            // Taken from the drive, not the description, so that an earlier SET CD SPEED shows
            // here.
            Put16(page + 14, uint32_t(drive.nCurRead));
            Put16(page + 18, uint32_t(d.nMaxWrite));
            Put16(page + 20, uint32_t(d.nCurWrite));
            reply.insert(reply.end(), page, page + sizeof page);
        }
        // The length leaves out its own two bytes: page 0x2A alone makes 8 + 30 = 38 bytes and
        // says 36.
        Put16(reply.data(), uint32_t(reply.size() - 2));
        result.nTransferred = Reply(pBuffer, std::min<uint32_t>(nLength, Get16(pCdb + 7)), reply);
        return result;
    }
    case 0xBB: {  // SET CD SPEED
        int nWanted = Get16(pCdb + 2);
        // 0xFFFF asks for the maximum. With speeds 706, 1411 and 2822 and a maximum of 2822, a
        // request for 2000 gives 1411 and one for 353 gives 706.
        if (nWanted == 0xFFFF || nWanted > d.nMaxRead)
            nWanted = d.nMaxRead;
        int nSpeed = nWanted;
        if (!d.speeds.empty()) {
            // The drive runs at its fastest speed not above the one asked for (its slowest at least).
            nSpeed = *std::min_element(d.speeds.begin(), d.speeds.end());
            for (int s : d.speeds)
                if (s <= nWanted && s > nSpeed)
                    nSpeed = s;
        }
        drive.nCurRead = std::max(nSpeed, 0);
        return result;
    }
    default: break;
    }
    // Everything else needs the disc.
    if (!HasDisc(drive)) {
        // Not ready, medium not present. An unknown opcode gets this too while there is no disc.
        Fail(drive, result, 0x02, 0x3A, 0x00);
        return result;
    }
    const int32_t nLeadOut = d.LeadOut();
    switch (nOp) {
    case 0x00:  // TEST UNIT READY
        return result;
    case 0x51: {  // READ DISC INFORMATION
        reply.assign(34, 0);
        Put16(reply.data(), 32);
        // A complete disc is 2 in bits 0-1 plus a complete last session, 3, in bits 2-3: 2 + 12 =
        // 0x0E.
        reply[2] = uint8_t(d.nDiscState == 2 ? 0x0E : d.nDiscState == 1 ? 0x01 : 0x00);
        reply[3] = 1;
        reply[4] = 1;
        reply[5] = 1;
        reply[6] = uint8_t(std::max<size_t>(d.tracks.size(), 1));
        result.nTransferred = Reply(pBuffer, std::min<uint32_t>(nLength, Get16(pCdb + 7)), reply);
        return result;
    }
    case 0x52: {  // READ TRACK INFORMATION
        const uint32_t nTrack = Get32(pCdb + 2);
        if ((pCdb[1] & 3) != 1 || nTrack < 1 || nTrack > d.tracks.size()) {
            Fail(drive, result, 0x05, 0x24, 0x00);
            return result;
        }
        const auto& t = d.tracks[nTrack - 1];
        reply.assign(48, 0);
        Put16(reply.data(), 46);
        reply[2] = uint8_t(nTrack);
        reply[3] = 1;
        Put32(reply.data() + 8, uint32_t(t.nStart));
        Put32(reply.data() + 24, uint32_t(t.nLength));
        result.nTransferred = Reply(pBuffer, std::min<uint32_t>(nLength, Get16(pCdb + 7)), reply);
        return result;
    }
    case 0x43: {  // READ TOC
        const int nFormat = pCdb[2] & 0x0F;
        if (nFormat != 0 || (pCdb[1] & 0x02) || d.tracks.empty()) {
            Fail(drive, result, 0x05, 0x24, 0x00);
            return result;
        }
        const int nCount = int(d.tracks.size());
        // One entry more than tracks, for the lead-out (0xAA): three tracks make 4 + 8 * 4 = 36
        // bytes, and the length field says 34.
        reply.assign(size_t(4 + 8 * (nCount + 1)), 0);
        Put16(reply.data(), uint32_t(reply.size() - 2));
        reply[2] = 1;
        reply[3] = uint8_t(nCount);
        for (int i = 0; i <= nCount; ++i) {
            uint8_t* e = reply.data() + 4 + 8 * i;
            e[1] = 0x10;  // ADR 1, audio
            e[2] = uint8_t(i < nCount ? i + 1 : 0xAA);
            Put32(e + 4, uint32_t(i < nCount ? d.tracks[size_t(i)].nStart : nLeadOut));
        }
        result.nTransferred = Reply(pBuffer, std::min<uint32_t>(nLength, Get16(pCdb + 7)), reply);
        return result;
    }
    case 0xBE: {  // READ CD
        const int32_t nLba = int32_t(Get32(pCdb + 2));
        const uint32_t nBlocks = (uint32_t(pCdb[6]) << 16) | (uint32_t(pCdb[7]) << 8) | pCdb[8];
        const int nSub = pCdb[10] & 0x07;
        const uint32_t nBlockBytes = nSub == 1 ? kCdRawSectorBytes : kCdSectorBytes;
        // Accepts audio sectors with user data alone or with raw subcode. The sum is 64-bit so a
        // huge address cannot wrap: with a lead-out of 27000, address 26990 passes with 10 blocks
        // and fails with 11. A range error is reported as 0x21 even when a field is wrong too.
        if ((pCdb[1] & 0x1C) != 0x04 || pCdb[9] != 0x10 || (nSub != 0 && nSub != 1) || nLba < 0 ||
            int64_t(nLba) + nBlocks > nLeadOut) {
            Fail(drive, result, 0x05, nLba < 0 || int64_t(nLba) + nBlocks > nLeadOut ? 0x21 : 0x24, 0x00);
            return result;
        }
        if (uint64_t(nBlocks) * nBlockBytes > nLength) {
            Fail(drive, result, 0x05, 0x24, 0x00);  // the host's buffer would overflow
            return result;
        }
        if (m_nFailReads > 0) {
            --m_nFailReads;
            Fail(drive, result, 0x03, 0x11, 0x00);
            return result;
        }
        for (const auto& r : d.bad) {
            // Overlap of two half-open ranges: "bad=100 5" fails a read of 8 blocks from 96 but
            // not one from 92 or 105. One bad sector fails the whole command.
            if (nLba < r.nLba + r.nCount && r.nLba < int32_t(int64_t(nLba) + nBlocks)) {
                Fail(drive, result, 0x03, 0x11, 0x00);
                return result;
            }
        }
        // The image name is relative to the folder of the description, so both can move together;
        // an absolute one is used as it is.
        const QString strImage = QFileInfo(drive.strPath).dir().filePath(d.strImage);
        QFile image(strImage);
        if (!image.open(QIODevice::ReadOnly)) {
            Fail(drive, result, 0x03, 0x11, 0x05);
            return result;
        }
        std::vector<uint8_t> raw(static_cast<size_t>(kCdRawSectorBytes));
        for (uint32_t i = 0; i < nBlocks; ++i) {
            // Cleared for each sector, so a part past the end of a short image reads as zeros.
            std::fill(raw.begin(), raw.end(), 0);
            if (image.seek(qint64(nLba + int32_t(i)) * kCdRawSectorBytes))
                image.read(reinterpret_cast<char*>(raw.data()), kCdRawSectorBytes);
            // The image stores raw sectors; without subcode only the front part of each is handed
            // over.
            std::memcpy(pBuffer + size_t(i) * nBlockBytes, raw.data(), nBlockBytes);
        }
        result.nTransferred = nBlocks * nBlockBytes;
        return result;
    }
    default: Fail(drive, result, 0x05, 0x20, 0x00); return result;
    }
}
