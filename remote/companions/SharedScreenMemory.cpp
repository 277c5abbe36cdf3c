/*
 * Maps a block of shared memory and moves screen pictures and their header fields through it. Open
 * either yields a complete mapping with the slot pointers filled in, or leaves the object closed.
 * The public writers check the mapping, the read-only flag and their ranges, then use unchecked
 * private helpers for the actual stores. Readers go through SlotPointer, which gives null while
 * nothing is mapped, so reading a closed block yields zero or an empty array.
 */
#include "remote/companions/SharedScreenMemory.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DataRoot.h"
#include "shell/Log.h"

namespace {
constexpr std::size_t kMiB = 1024 * 1024;
}

SharedScreenMemory::SharedScreenMemory() = default;

SharedScreenMemory::~SharedScreenMemory()
{
    Close();
}

QString SharedScreenMemory::MappingName(const QString& strPrefix, const QString& strSuffix)
{
    // For user 1000, prefix "Tapboard" and suffix "X" give "/Tapboard-X.1000". Both sides must use
    // the same prefix and suffix to meet in one block.
    return QStringLiteral("/%1-%2.%3").arg(strPrefix, strSuffix).arg(::getuid());
}

QString SharedScreenMemory::RunPrefix()
{
    QString s = QString::fromLatin1(kszPrefix);
    // The tag is the first 16 hex digits of the SHA-1 of the data root, so programs find each
    // other's block only when they run with the same root.
    if (!qEnvironmentVariableIsEmpty("KT420_HOME"))
        s += QLatin1Char('-') +
             QString::fromLatin1(
                 QCryptographicHash::hash(platform::DataRoot().toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    return s;
}

bool SharedScreenMemory::Open(const QString& strPrefix, bool bReadOnly)
{
    // Releases an earlier mapping and descriptor, so that opening again does not leak them.
    Close();
    const QByteArray name = QFile::encodeName(MappingName(strPrefix, m_strSuffix));
    m_bReadOnly = bReadOnly;
    // Only a writer creates the object; a reader gets ENOENT until one exists.
    m_fd = ::shm_open(name.constData(), bReadOnly ? O_RDONLY : (O_RDWR | O_CREAT), 0600);
    if (m_fd < 0) {
        if (m_bQuietWhenMissing && errno == ENOENT)
            return false;
        PrintMessage("SharedScreenMemory::Open : %s cannot be opened (%s)\n", name.constData(), strerror(errno));
        return false;
    }
    struct stat st {};
    // O_CREAT also opens an object that is already there, and 0600 applies only to a new one, so
    // owner and mode are checked on the descriptor. Any group or other bit refuses it: 0640 & 077
    // leaves 040.
    if (::fstat(m_fd, &st) != 0 || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        PrintMessage("SharedScreenMemory::Open : %s is not this user's own block\n", name.constData());
        Close();
        return false;
    }
    // A new object has size 0 and the writer grows it, which fills it with zeros. A reader cannot
    // resize and gives up, because touching mapped pages beyond the object's end raises SIGBUS.
    if (static_cast<std::size_t>(st.st_size) != kBlockSize) {
        if (bReadOnly || ::ftruncate(m_fd, static_cast<off_t>(kBlockSize)) != 0) {
            PrintMessage("SharedScreenMemory::Open : %s has the wrong size\n", name.constData());
            Close();
            return false;
        }
    }
    void* p = ::mmap(nullptr, kBlockSize, bReadOnly ? PROT_READ : (PROT_READ | PROT_WRITE), MAP_SHARED, m_fd, 0);
    if (p == MAP_FAILED) {
        PrintMessage("SharedScreenMemory::Open : the view of %s cannot be mapped\n", name.constData());
        Close();
        return false;
    }
    // The pointers are writable in type even for a read-only mapping, where a store would fault;
    // this is why the writers test m_bReadOnly.
    m_pBase = static_cast<uint8_t*>(p);
    for (int i = 0; i < static_cast<int>(kSlotCount); ++i)
        m_pSlots[i] = m_pBase + SlotOffset(i);
    return true;
}

bool SharedScreenMemory::Unlink(const QString& strPrefix, const QString& strSuffix)
{
    return ::shm_unlink(QFile::encodeName(MappingName(strPrefix, strSuffix)).constData()) == 0;
}

void SharedScreenMemory::Close()
{
    // Each resource is released only if held and then reset, so Close can be called after a
    // partial Open and again by the destructor.
    if (m_pBase)
        ::munmap(m_pBase, kBlockSize);
    m_pBase = nullptr;
    for (auto& p : m_pSlots)
        p = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::size_t SharedScreenMemory::SlotOffset(int nSlot) const
{
    // Slot 0 takes the first 40 MiB and the others 2 MiB each: slot 1 starts at 40 MiB and slot 4
    // at 46 MiB, ending exactly at kBlockSize.
    return nSlot <= 0 ? 0 : (40 + 2 * static_cast<std::size_t>(nSlot - 1)) * kMiB;
}

std::size_t SharedScreenMemory::SlotSize(int nSlot) const
{
    return nSlot == 0 ? 40 * kMiB : 2 * kMiB;
}

uint8_t* SharedScreenMemory::SlotPointer(int nSlot) const
{
    if (nSlot < 0 || nSlot >= static_cast<int>(kSlotCount))
        return nullptr;
    return m_pSlots[nSlot];
}

uint32_t SharedScreenMemory::ReadU32(int nSlot, std::size_t nOffset) const
{
    const uint8_t* p = SlotPointer(nSlot);
    if (!p || nOffset + 4 > SlotSize(nSlot))
        return 0;
    uint32_t v = 0;
    std::memcpy(&v, p + nOffset, 4);  // little-endian host
    return v;
}

QByteArray SharedScreenMemory::ReadBytes(int nSlot, std::size_t nOffset, std::size_t nBytes) const
{
    const uint8_t* p = SlotPointer(nSlot);
    // The offset is checked first, so the subtraction cannot wrap, and a huge nBytes cannot
    // overflow a sum. The result is a copy that later writes do not change.
    if (!p || nOffset > SlotSize(nSlot) || nBytes > SlotSize(nSlot) - nOffset)
        return {};
    return QByteArray(reinterpret_cast<const char*>(p + nOffset), static_cast<qsizetype>(nBytes));
}

void SharedScreenMemory::WriteU32(int nSlot, std::size_t nOffset, uint32_t v)
{
    // No checks here: the caller must have verified the mapping, the slot and write access.
    std::memcpy(m_pSlots[nSlot] + nOffset, &v, 4);
}

void SharedScreenMemory::BumpCounter(int nSlot)
{
    // The reader polls this word; the payload must be in place before it changes.
    auto* pCounter = reinterpret_cast<uint32_t*>(m_pSlots[nSlot] + kOffCounter);
    // The count wraps to 0 after 0xFFFFFFFF, so a reader should look for a difference, not a
    // larger value.
    __atomic_fetch_add(pCounter, 1u, __ATOMIC_RELEASE);
}

void SharedScreenMemory::ClearSlots()
{
    if (!m_pBase || m_bReadOnly)
        return;
    // The 65 bytes cover the header, its counter included, and the first payload byte; the rest of
    // the payload stays.
    for (auto* p : m_pSlots)
        std::memset(p, 0, kHeaderSize + 1);
}

void SharedScreenMemory::InitSlots()
{
    if (!m_pBase || m_bReadOnly)
        return;
    ClearSlots();
    for (int i = 0; i < static_cast<int>(kSlotCount); ++i) {
        WriteU32(i, kOffState, static_cast<uint32_t>(-1));
        // The counters were just zeroed, so each one stands at 1 afterwards.
        BumpCounter(i);
    }
}

void SharedScreenMemory::SetVideoFormat(const void* pBitmapInfoHeader, uint32_t nSourceKind)
{
    if (!m_pBase || m_bReadOnly || !pBitmapInfoHeader)
        return;
    // The 40 bytes fill offsets 12 to 51, right up to the source kind at 52. The counter is not
    // bumped here, so a polling reader sees no change until a later write.
    std::memcpy(m_pSlots[0] + kOffFormat, pBitmapInfoHeader, 40);
    WriteU32(0, kOffSourceKind, nSourceKind);
    WriteU32(0, kOffByteCount, 0);
    WriteU32(0, kOffTag, 0);
    m_pSlots[0][kOffPayload] = 0;
}

bool SharedScreenMemory::WriteSlot(int nSlot, const void* pData, std::size_t nBytes, int32_t nTag, int32_t nState)
{
    if (!m_pBase || m_bReadOnly || nSlot < 0 || nSlot >= static_cast<int>(kSlotCount))
        return false;
    // A slot of 2 MiB takes at most 2097152 - 64 = 2097088 bytes. Null data is accepted only with
    // a length of 0, which publishes an empty payload.
    if (nBytes > PayloadCapacity(nSlot) || nBytes > 0xFFFFFFFFu || (nBytes && !pData)) {
        PrintMessage("SharedScreenMemory : %zu bytes do not fit slot %d\n", nBytes, nSlot);
        return false;
    }
    if (nBytes)
        std::memcpy(m_pSlots[nSlot] + kOffPayload, pData, nBytes);
    WriteU32(nSlot, kOffByteCount, static_cast<uint32_t>(nBytes));
    WriteU32(nSlot, kOffTag, static_cast<uint32_t>(nTag));
    BumpCounter(nSlot);
    WriteU32(nSlot, kOffState, static_cast<uint32_t>(nState));
    return true;
}

bool SharedScreenMemory::SetSlotState(int nSlot, int32_t nState)
{
    if (!m_pBase || m_bReadOnly || nSlot < 0 || nSlot >= static_cast<int>(kSlotCount))
        return false;
    WriteU32(nSlot, kOffState, static_cast<uint32_t>(nState));
    return true;
}

bool SharedScreenMemory::MarkSlot(int nSlot, int32_t nState)
{
    if (!SetSlotState(nSlot, nState))
        return false;
    // The state is stored before the count moves, so a reader that notices the new count finds the
    // new state.
    BumpCounter(nSlot);
    return true;
}

bool SharedScreenMemory::PublishOverlay(int nOverlay, const SurfaceDesc& desc, int32_t nPitch, const void* pPixels)
{
    if (!m_pBase || m_bReadOnly || nOverlay < 0 || nOverlay > 3 || !pPixels || nPitch <= 0)
        return false;
    const int nSlot = nOverlay + 1;
    // With 324 bytes taken by the headers, 2096828 remain for pixels: a pitch of 4096 fits with
    // 500 rows (2048000) but not with 512 (2097152). A pitch of zero or less was refused above, as
    // the cast would turn a negative one into a huge size.
    const std::size_t nBytes = static_cast<std::size_t>(nPitch) * desc.nHeight;
    if (nBytes > SlotSize(nSlot) - kOverlayPixelOffset) {
        PrintMessage("PublishScreenToSharedMemory : overlay %d of %zu bytes is too large\n", nOverlay, nBytes);
        return false;
    }
    uint8_t* p = m_pSlots[nSlot];
    // Clears offsets 64 to 323, so header fields not set below read as 0 instead of keeping
    // earlier content.
    std::memset(p + kOffPayload, 0, kOverlayHeaderSize);
    WriteU32(nSlot, 64, static_cast<uint32_t>(kOverlayHeaderSize));
    const uint32_t fields[8] = {desc.nFormat,          desc.nType,
                                desc.nUsage,           desc.nPool,
                                desc.nMultiSampleType, desc.nMultiSampleQuality,
                                desc.nWidth,           desc.nHeight};
    // Eight 4-byte values fill offsets 68 to 99, and the pitch follows at 100; the order of the
    // array is the layout.
    std::memcpy(p + 68, fields, sizeof fields);
    WriteU32(nSlot, 100, static_cast<uint32_t>(nPitch));
    // 104..115: the gap and the locked address of the original; the address stays 0 here.
    WriteU32(nSlot, 168, static_cast<uint32_t>(nOverlay));
    std::memcpy(p + kOverlayPixelOffset, pPixels, nBytes);
    // Counts the pixels alone, without the 260-byte picture header in front of them.
    WriteU32(nSlot, kOffByteCount, static_cast<uint32_t>(nBytes));
    WriteU32(nSlot, kOffTag, static_cast<uint32_t>(-1));
    BumpCounter(nSlot);
    WriteU32(nSlot, kOffState, 1);
    return true;
}
