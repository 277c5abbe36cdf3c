#pragma once
// The one song record of every list, the queue, the history and the opened songs: zero-filled when
// built, copied whole between lists and threads. Its text fields keep the widths of fixed UTF-16 arrays
// (a text is cut to width - 1 when filled, and reads as zero past its end) but hold only their
// characters, shared between copies, so a large list costs what its texts cost.
#include <QString>
#include <QStringView>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/WinTypes.h"

// What a record may own besides its fields; freed when the list that holds the record is emptied.
class CItemAttachment {
public:
    virtual ~CItemAttachment() = default;
};

// Flags (dwFlags).
constexpr DWORD ITEM_SHOWN = 0x01;             // passes the current search (set in every new record)
constexpr DWORD ITEM_FILTERED_OUT = 0x02;      // hidden by the current search
constexpr DWORD ITEM_FROM_TEXT = 0x04;         // built from text fields
constexpr DWORD ITEM_FILE_FOUND = 0x08;        // main file (or disc index file) found
constexpr DWORD ITEM_PLAY_CURSOR = 0x10;       // the list's play cursor
constexpr DWORD ITEM_HIGHLIGHTED = 0x20;       // highlighted by jump-to-number
constexpr DWORD ITEM_MARKED = 0x80;            // the row's check box is set
constexpr DWORD ITEM_LIST_ID = 0x3f00;         // id of the holding list, 6 bits
constexpr DWORD ITEM_FILE_UNCHECKED = 0xc000;  // file presence still to be checked
constexpr DWORD ITEM_EXTRA = 0x20000;          // library/web/extra-field entry
constexpr DWORD ITEM_CLOUD = 0x80000;          // cloud catalogue song

// Attributes (dwAttributes).
constexpr DWORD ITEM_ATTR_FROM_TEXT = 0x80;
constexpr DWORD ITEM_ATTR_NO_SEARCH = 0x10;  // never part of a search result

// Settings slots (nSettings).
enum ItemSetting {
    SET_VOLUME = 0,
    SET_PITCH,
    SET_TEMPO,
    SET_VOCAL,
    SET_SYNC,
    SET_SILENCE,
    SET_ON_TIME,
    SET_OFF_TIME,
    SET_COUNT
};

// The characters of a text field, shared by the copies of a record: a count of holders, the units held
// (trailing zeros dropped) and whether a NUL lies among them, then the units and a NUL. Several texts
// may lie in one block (the texts of a record read at once): the first of them counts the holders of
// all, and the others know how far back it is.
class CFieldChars {
public:
    // How far into a block texts may lie.
    static constexpr size_t kMaxOffset = (0xFFFF >> 1) * 4;

    static CFieldChars* Make(const char16_t* p, size_t n)
    {
        n = Trimmed(p, n);
        if (n == 0)
            return nullptr;
        void* pMemory = ::operator new(BlockSize(n));
        return Place(pMemory, 0, p, n);
    }
    static void Hold(CFieldChars* p)
    {
        if (p)
            p->Owner()->m_nHolders.fetch_add(1, std::memory_order_relaxed);
    }
    static void Release(CFieldChars* p)
    {
        if (!p)
            return;
        CFieldChars* pOwner = p->Owner();
        if (pOwner->m_nHolders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            pOwner->~CFieldChars();
            ::operator delete(pOwner);
        }
    }
    const char16_t* Units() const { return reinterpret_cast<const char16_t*>(this + 1); }
    size_t Size() const { return m_nSize; }
    // The units before the first NUL.
    size_t Shown() const
    {
        if (!(m_nPlace & 1))
            return m_nSize;
        return static_cast<size_t>(std::find(Units(), Units() + m_nSize, u'\0') - Units());
    }

    // The units kept of n (trailing zeros dropped).
    static size_t Trimmed(const char16_t* p, size_t n)
    {
        while (n > 0 && p[n - 1] == 0)
            --n;
        return n;
    }
    // The bytes the texts of n units take in a block (the next one starts aligned after them).
    static constexpr size_t BlockSize(size_t n)
    {
        return (sizeof(CFieldChars) + (n + 1) * sizeof(char16_t) + alignof(CFieldChars) - 1) &
               ~(alignof(CFieldChars) - 1);
    }
    // Builds the texts at pMemory, nOffset bytes (a multiple of 4, at most kMaxOffset) after the first
    // texts of its block.
    static CFieldChars* Place(void* pMemory, size_t nOffset, const char16_t* p, size_t n)
    {
        const bool bNul = std::find(p, p + n, u'\0') != p + n;
        auto* pChars = new (pMemory)
            CFieldChars(static_cast<uint16_t>(n), static_cast<uint16_t>((nOffset / 4) << 1 | bNul));
        char16_t* pOut = pChars->MutableUnits();
        std::copy(p, p + n, pOut);
        pOut[n] = 0;
        return pChars;
    }
    // The first texts of a block of nTexts count that many holders.
    void SetHolders(uint32_t nTexts) { m_nHolders.store(nTexts, std::memory_order_relaxed); }

private:
    CFieldChars(uint16_t nSize, uint16_t nPlace) : m_nSize(nSize), m_nPlace(nPlace) {}
    char16_t* MutableUnits() { return reinterpret_cast<char16_t*>(this + 1); }
    CFieldChars* Owner()
    {
        return reinterpret_cast<CFieldChars*>(reinterpret_cast<unsigned char*>(this) -
                                              static_cast<size_t>(m_nPlace >> 1) * 4);
    }
    std::atomic<uint32_t> m_nHolders{1};
    uint16_t m_nSize;
    // Bit 0: a NUL lies among the units; the rest: how many steps of 4 bytes back the block begins.
    uint16_t m_nPlace;
};
static_assert(sizeof(CFieldChars) % alignof(char16_t) == 0 && alignof(CFieldChars) == 4);

template <size_t N>
class CFieldText;

// The texts of one record put in one block as they are set: a record read from a list costs one
// allocation, not one for each of its texts. The texts given must stay valid until Commit.
class CFieldBlock {
public:
    CFieldBlock() = default;
    CFieldBlock(const CFieldBlock&) = delete;
    CFieldBlock& operator=(const CFieldBlock&) = delete;
    ~CFieldBlock() { Commit(); }

    // The field gets the text (cut to its width - 1) when the block is committed.
    template <size_t N>
    void Set(CFieldText<N>& field, QStringView text)
    {
        text = text.left(static_cast<qsizetype>(N - 1));
        Add(&field.m_p, text.utf16(), static_cast<size_t>(text.size()));
    }
    // The field shares the other's characters at once when they are the text (a row of the folder
    // before it); else it gets the text as Set does.
    template <size_t N>
    void SetOrShare(CFieldText<N>& field, QStringView text, const CFieldText<N>& other)
    {
        text = text.left(static_cast<qsizetype>(N - 1));
        const size_t n = CFieldChars::Trimmed(text.utf16(), static_cast<size_t>(text.size()));
        if (n > 0 && other.m_p && other.m_p->Size() == n &&
            std::equal(text.utf16(), text.utf16() + n, other.m_p->Units())) {
            Drop(&field.m_p);
            field = other;
            return;
        }
        Add(&field.m_p, text.utf16(), n);
    }
    // Puts the texts set so far in one block and hands them to their fields.
    void Commit();

private:
    struct Pending {
        CFieldChars** ppField;
        const char16_t* p;
        size_t n;
    };
    static constexpr size_t kMaxTexts = 16;
    void Add(CFieldChars** ppField, const char16_t* p, size_t n);
    void Drop(CFieldChars** ppField);
    Pending m_pending[kMaxTexts];
    size_t m_nPending = 0;
};

// A text field of N UTF-16 units, the last one always the terminator: what is set is cut to N - 1 and
// reads up to its first NUL. It holds one pointer to characters shared between copies (none while
// empty); units after a NUL inside (fields holding several fixed slots) are kept as they were written.
template <size_t N>
class CFieldText {
public:
    static_assert(N > 1 && N <= 0x10000, "a field holds at least one character and its terminator");
    // The field's width, as the array it stands for.
    static constexpr size_t size() { return N; }

    CFieldText() = default;
    CFieldText(const CFieldText& other) noexcept : m_p(other.m_p) { CFieldChars::Hold(m_p); }
    CFieldText(CFieldText&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    CFieldText& operator=(const CFieldText& other) noexcept
    {
        CFieldChars::Hold(other.m_p);
        CFieldChars::Release(m_p);
        m_p = other.m_p;
        return *this;
    }
    CFieldText& operator=(CFieldText&& other) noexcept
    {
        if (this != &other) {
            CFieldChars::Release(m_p);
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }
    ~CFieldText() { CFieldChars::Release(m_p); }

    // The unit at i; zero at and past the end of what was written.
    char16_t operator[](size_t i) const { return m_p && i < m_p->Size() ? m_p->Units()[i] : u'\0'; }
    // The text up to its first NUL.
    QStringView View() const
    {
        return m_p ? QStringView(m_p->Units(), static_cast<qsizetype>(m_p->Shown())) : QStringView();
    }
    QString String() const { return View().toString(); }
    size_t Length() const { return m_p ? m_p->Shown() : 0; }
    bool IsEmpty() const { return Length() == 0; }

    void Set(QStringView text)
    {
        text = text.left(static_cast<qsizetype>(N - 1));
        Replace(CFieldChars::Make(text.utf16(), static_cast<size_t>(text.size())));
    }
    void Clear() { Replace(nullptr); }

    // The field as fixed slots of nWidth units from nAt (each slot cut to nWidth - 1 and terminated).
    QString Slot(size_t nAt, size_t nWidth) const
    {
        QString out;
        for (size_t i = nAt; i < nAt + nWidth && i < N && (*this)[i]; ++i)
            out += QChar((*this)[i]);
        return out;
    }
    void SetSlot(size_t nAt, size_t nWidth, QStringView text)
    {
        if (nAt >= N || nWidth == 0)
            return;
        nWidth = std::min(nWidth, N - nAt);
        const size_t n = std::min<size_t>(static_cast<size_t>(text.size()), nWidth - 1);
        char16_t units[N] = {};
        if (m_p)
            std::copy(m_p->Units(), m_p->Units() + m_p->Size(), units);
        for (size_t i = 0; i < nWidth; ++i)
            units[nAt + i] = i < n ? text[static_cast<qsizetype>(i)].unicode() : u'\0';
        Replace(CFieldChars::Make(units, N));
    }

    // Fields are equal when every unit of their width is.
    friend bool operator==(const CFieldText& a, const CFieldText& b)
    {
        if (a.m_p == b.m_p)
            return true;
        if (!a.m_p || !b.m_p || a.m_p->Size() != b.m_p->Size())
            return false;
        return std::equal(a.m_p->Units(), a.m_p->Units() + a.m_p->Size(), b.m_p->Units());
    }
    // Copies of one field share their characters.
    bool SharesWith(const CFieldText& other) const { return m_p && m_p == other.m_p; }

private:
    friend class CFieldBlock;
    void Replace(CFieldChars* p)
    {
        CFieldChars::Release(m_p);
        m_p = p;
    }
    CFieldChars* m_p = nullptr;
};

struct _ITEMINFO {
    CItemAttachment* pObject{};  // owned object, deleted when the list is emptied
    void* pBlock{};              // owned raw block (malloc), freed when the list is emptied
    DWORD dwFlags{};
    DWORD dwAttributes{};
    BYTE byReserved1[24]{};
    LONGLONG llTotalSize{};  // Write list: summed byte size of the song's files
    INT nIcon{};             // file-type icon index
    INT nReserved2{};
    INT nYear{};                 // 0 = none
    INT nTrack{};                // 0 = none
    INT nDuration{};             // seconds, 0 = unknown
    INT nExtraB{};               // third value of the extra field
    CFieldText<520> szFileName;  // ";"-separated file names, the first is the main media file
    CFieldText<260> szFolder;
    CFieldText<80> szCustomer;
    CFieldText<260> szArtist;  // may begin with an order tag "<n>"
    CFieldText<260> szTitle;   // may begin with an order tag "<n>"
    CFieldText<128> szAlbum;
    CFieldText<64> szGenre;
    CFieldText<48> szIndex;        // the song number as shown
    CFieldText<128> szSettings;    // settings field as text, from lists that store it so
    SHORT nSettings[SET_COUNT]{};  // per-song settings; the first six in their low byte
    BYTE byReserved3[14]{};
    WORD wExtraA{};  // first value of the extra field
    CFieldText<128> szMemo;
    CFieldText<32> szLanguage;  // language code, or catalogue code of a cloud song
    CFieldText<32> szReserved4;
    INT nCloudNumber{};
    CFieldText<16> szSourceTag;  // Queue: song-number text of a cloud/remote entry, or "LocalData"
    BYTE byReserved5[96]{};
    INT nPosition{};        // 1-based order in the web view of the Queue
    LONGLONG llUniqueId{};  // Queue entries while the web link is up; 0 = none
};

static_assert(std::is_nothrow_move_constructible_v<_ITEMINFO> && std::is_nothrow_move_assignable_v<_ITEMINFO>,
              "records move between lists without copying their texts");

// The number at the start of a text (leading blanks and a sign allowed; 0 when none); the shell's
// text helper.
int LeadingNumber(const QString& strText);

namespace itemlist {

// A record as every new one starts: zero-filled, silence -9 (not yet analysed), shown.
void InitItem(_ITEMINFO& item);
_ITEMINFO MakeItem();

// Field text helpers: a field to QString (up to its NUL) and back (cut to width - 1).
// Plain fixed arrays of other structures read and fill the same way.
template <size_t N>
inline QString Text(const char16_t (&field)[N])
{
    size_t n = 0;
    while (n < N && field[n])
        ++n;
    return QString::fromUtf16(field, static_cast<qsizetype>(n));
}
template <size_t N>
inline void SetText(char16_t (&field)[N], const QString& text)
{
    const size_t n = std::min<size_t>(static_cast<size_t>(text.size()), N - 1);
    for (size_t i = 0; i < n; ++i)
        field[i] = text.at(static_cast<qsizetype>(i)).unicode();
    for (size_t i = n; i < N; ++i)
        field[i] = 0;
}
template <size_t N>
inline size_t Length(const char16_t (&field)[N])
{
    size_t n = 0;
    while (n < N && field[n])
        ++n;
    return n;
}
template <size_t N>
inline QString Text(const CFieldText<N>& field)
{
    return field.String();
}
template <size_t N>
inline void SetText(CFieldText<N>& field, const QString& text)
{
    field.Set(text);
}
template <size_t N>
inline size_t Length(const CFieldText<N>& field)
{
    return field.Length();
}

// Makes a field equal to another share its characters.
template <size_t N>
inline void ShareRepeated(CFieldText<N>& field, const CFieldText<N>& other)
{
    if (field == other)
        field = other;
}

// List id <-> the 6 ITEM_LIST_ID bits: (id x 256) & 0x3f00.
DWORD ListIdBits(int nListId);
void StampListId(_ITEMINFO& item, int nListId);

// Settings slot value: the first six slots are signed 8-bit values in the low byte.
int GetSetting(const _ITEMINFO& item, int nSlot);
void SetSetting(_ITEMINFO& item, int nSlot, int nValue);

// Title/artist shown text: an order tag "<n>" in front is removed and blanks trimmed; a text that
// begins with "<" but holds no ">" is shown whole.
QString StripOrderTag(const QString& text);
// The number n of a leading "<n>" (0 when none).
int OrderTagNumber(const char16_t* text, size_t nMax);
template <size_t N>
inline int OrderTagNumber(const CFieldText<N>& field)
{
    const QStringView v = field.View();
    return OrderTagNumber(v.utf16(), static_cast<size_t>(v.size()));
}

// The number at the start of the index text.
int IndexNumber(const _ITEMINFO& item);
// The song number: the number after "(" when the index text holds "(", else the index number.
int SongNumber(const _ITEMINFO& item);
// The index text up to its first ";" (what the Index column shows).
QString ShownIndex(const _ITEMINFO& item);
// The first ";" part of the file name (the main media file).
QString MainFileName(const _ITEMINFO& item);
// The "(...)" part of the index text, from "(" on; empty when none.
QString IndexParenPart(const _ITEMINFO& item);
// Sets the index text to "%06d" of the number, or "%d %s" keeping the "(...)" part.
void SetIndexNumberKeepingPart(_ITEMINFO& item, int nNumber);

// Disc song (file name ends in "scdg") and audio-CD track (".cda").
bool IsDiscSong(const _ITEMINFO& item);
bool IsCdTrack(const _ITEMINFO& item);

// Frees what the record owns and clears both attachment pointers.
void ReleaseAttachments(_ITEMINFO& item);

// Field kinds of the cells (1 index ... 20 language), as the columns number them.
enum FieldKind {
    FIELD_INDEX = 1,
    FIELD_TITLE,
    FIELD_ARTIST,
    FIELD_ALBUM,
    FIELD_TRACK,
    FIELD_GENRE,
    FIELD_YEAR,
    FIELD_MEMO,
    FIELD_VOLUME,
    FIELD_PITCH,
    FIELD_TEMPO,
    FIELD_VOCAL,
    FIELD_SYNC,
    FIELD_SILENCE,
    FIELD_ON_TIME,
    FIELD_OFF_TIME,
    FIELD_DURATION,
    FIELD_FILENAME,
    FIELD_CUSTOMER,
    FIELD_LANGUAGE,
    FIELD_COUNT = 21
};

// The text of one cell of a record.
QString FormatCellText(const _ITEMINFO& item, int nKind);
// Sets one field from text with the field's bounds; false when the kind cannot be set.
bool SetItemField(_ITEMINFO& item, int nKind, const QString& text);
// The edit value an in-place editor starts from ("Auto" -> "0", "Left" -> "1", ...).
QString EditValueFromCellText(int nKind, const QString& cellText);

// "%d:%02d" of seconds, empty for 0.
QString FormatMinutesSeconds(int nSeconds);

}  // namespace itemlist
