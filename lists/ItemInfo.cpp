/*
 * Builds, changes and reads song records, and packs the texts of a record into shared memory.
 * CFieldBlock queues pointers to texts and to their target fields; Commit, run by the caller, by a
 * full queue or by the destructor, copies the texts and hands them over. The itemlist functions
 * work on one record at a time and reach the settings through GetSetting and SetSetting, which
 * know how wide each slot is. EditValueFromCellText links the two directions of cell text: it
 * turns words made by FormatCellText into numbers that SetItemField can read.
 */
#include "lists/ItemInfo.h"

#include <cstdlib>
#include <cstring>

void CFieldBlock::Add(CFieldChars** ppField, const char16_t* p, size_t n)
{
    // A field set twice keeps one entry with the later text, so Commit replaces each field's
    // characters once.
    for (size_t i = 0; i < m_nPending; ++i) {
        if (m_pending[i].ppField == ppField) {
            m_pending[i].p = p;
            m_pending[i].n = n;
            return;
        }
    }
    // A full queue is written out early, so more than kMaxTexts fields still work but end up in
    // several blocks.
    if (m_nPending == kMaxTexts)
        Commit();
    m_pending[m_nPending++] = Pending{ppField, p, n};
}

// Needed when a field has taken its text by sharing: an entry left in the queue would overwrite it
// at Commit. The last entry fills the gap, as the order of entries does not matter.
void CFieldBlock::Drop(CFieldChars** ppField)
{
    for (size_t i = 0; i < m_nPending; ++i) {
        if (m_pending[i].ppField == ppField) {
            m_pending[i] = m_pending[--m_nPending];
            return;
        }
    }
}

void CFieldBlock::Commit()
{
    size_t nBytes = 0;
    uint32_t nTexts = 0;
    for (size_t i = 0; i < m_nPending; ++i) {
        Pending& e = m_pending[i];
        e.n = CFieldChars::Trimmed(e.p, e.n);
        if (e.n > 0) {
            nBytes += CFieldChars::BlockSize(e.n);
            ++nTexts;
        }
    }
    CFieldChars* made[kMaxTexts] = {};
    // A text finds its block's start by an offset kept in 15 bits as steps of 4 bytes, which
    // reaches 131068 bytes. A block no larger than that keeps every offset in range.
    if (nBytes > CFieldChars::kMaxOffset) {
        // Too long for one block: each text has its own.
        for (size_t i = 0; i < m_nPending; ++i)
            made[i] = CFieldChars::Make(m_pending[i].p, m_pending[i].n);
    } else if (nTexts > 0) {
        // One allocation holds all the texts end to end. Texts of 3 and 4 units take 16 and 20
        // bytes, so they lie at offsets 0 and 16 in a block of 36.
        auto* pMemory = static_cast<unsigned char*>(::operator new(nBytes));
        size_t nOffset = 0;
        for (size_t i = 0; i < m_nPending; ++i) {
            const Pending& e = m_pending[i];
            // An empty text takes no room and its made entry stays null, which empties the field
            // below.
            if (e.n == 0)
                continue;
            made[i] = CFieldChars::Place(pMemory + nOffset, nOffset, e.p, e.n);
            nOffset += CFieldChars::BlockSize(e.n);
        }
        // The first text counts for the whole block, one holder per text. The memory is freed when
        // the last holder lets go, so a single copied field keeps the whole block alive.
        reinterpret_cast<CFieldChars*>(pMemory)->SetHolders(nTexts);
    }
    // Every text is copied before any field lets go of the one it had: a text may come from another.
    for (size_t i = 0; i < m_nPending; ++i) {
        CFieldChars::Release(*m_pending[i].ppField);
        *m_pending[i].ppField = made[i];
    }
    // Makes the queue usable again and leaves the destructor's Commit with nothing to do.
    m_nPending = 0;
}

namespace itemlist {

void InitItem(_ITEMINFO& item)
{
    // This releases the old texts but only overwrites the attachment pointers, so a record that
    // owns attachments needs ReleaseAttachments first.
    item = _ITEMINFO{};
    item.dwFlags = ITEM_SHOWN;
    item.nSettings[SET_SILENCE] = -9;
}

_ITEMINFO MakeItem()
{
    _ITEMINFO item;
    InitItem(item);
    return item;
}

DWORD ListIdBits(int nListId)
{
    // Only six bits are kept: 5 gives 0x500, -1 gives 0x3f00, the same as 63, and 64 wraps to 0.
    return static_cast<DWORD>(nListId * 256) & ITEM_LIST_ID;
}

void StampListId(_ITEMINFO& item, int nListId)
{
    // The old id is cleared first, or the bits would mix: 1 stamped over with 2 would read as 3.
    item.dwFlags = (item.dwFlags & ~ITEM_LIST_ID) | ListIdBits(nListId);
}

int GetSetting(const _ITEMINFO& item, int nSlot)
{
    if (nSlot < 0 || nSlot >= SET_COUNT)
        return 0;
    // The low byte is read with its sign and the high byte is ignored, so 0x00F7 gives -9. The two
    // time slots use all 16 bits, as their range of 7200 does not fit a byte.
    if (nSlot < SET_ON_TIME)
        return static_cast<int8_t>(item.nSettings[nSlot] & 0xFF);
    return item.nSettings[nSlot];
}

void SetSetting(_ITEMINFO& item, int nSlot, int nValue)
{
    if (nSlot < 0 || nSlot >= SET_COUNT)
        return;
    // A value outside -128 to 127 would wrap in these slots (200 becomes -56), so callers limit it
    // beforehand, as SetItemField does.
    if (nSlot < SET_ON_TIME)
        item.nSettings[nSlot] = static_cast<int8_t>(nValue);
    else
        item.nSettings[nSlot] = static_cast<SHORT>(nValue);
}

QString StripOrderTag(const QString& text)
{
    // The tag counts only as the very first character; with a blank before it, the text is trimmed
    // and the tag stays.
    if (text.startsWith(u'<')) {
        const qsizetype end = text.indexOf(u'>');
        if (end >= 0)
            return text.mid(end + 1).trimmed();
    }
    return text.trimmed();
}

int OrderTagNumber(const char16_t* text, size_t nMax)
{
    // The length is tested first because an empty field passes a null pointer. No closing ">" is
    // needed, so "<12" gives 12 although StripOrderTag would leave that text whole.
    if (nMax == 0 || text[0] != u'<')
        return 0;
    int n = 0;
    bool bNeg = false;
    size_t i = 1;
    if (i < nMax && (text[i] == u'-' || text[i] == u'+')) {
        bNeg = text[i] == u'-';
        ++i;
    }
    for (; i < nMax && text[i] >= u'0' && text[i] <= u'9'; ++i)
        n = n * 10 + (text[i] - u'0');
    return bNeg ? -n : n;
}

int IndexNumber(const _ITEMINFO& item)
{
    // Fast path over the fixed field: list operations call this for every record.
    size_t i = 0;
    const size_t nMax = std::size(item.szIndex);
    while (i < nMax && (item.szIndex[i] == u' ' || item.szIndex[i] == u'\t'))
        ++i;
    bool bNeg = false;
    if (i < nMax && (item.szIndex[i] == u'-' || item.szIndex[i] == u'+')) {
        bNeg = item.szIndex[i] == u'-';
        ++i;
    }
    long long v = 0;
    for (; i < nMax && item.szIndex[i] >= u'0' && item.szIndex[i] <= u'9'; ++i) {
        v = v * 10 + (item.szIndex[i] - u'0');
        // Holding the value at the int limit after each digit keeps the next multiplication in
        // range, however long the number is.
        if (v > 0x7fffffff)
            v = 0x7fffffff;
    }
    return static_cast<int>(bNeg ? -v : v);
}

int SongNumber(const _ITEMINFO& item)
{
    const QString index = Text(item.szIndex);
    const qsizetype open = index.indexOf(u'(');
    // For "12 (345)" this gives 345, where IndexNumber gives 12. The search covers the whole
    // field, also what ShownIndex cuts off after ";".
    if (open >= 0)
        return LeadingNumber(index.mid(open + 1));
    return LeadingNumber(index);
}

QString ShownIndex(const _ITEMINFO& item)
{
    const QString index = Text(item.szIndex);
    const qsizetype semi = index.indexOf(u';');
    return semi >= 0 ? index.left(semi) : index;
}

QString MainFileName(const _ITEMINFO& item)
{
    const QString name = Text(item.szFileName);
    const qsizetype semi = name.indexOf(u';');
    return semi >= 0 ? name.left(semi) : name;
}

QString IndexParenPart(const _ITEMINFO& item)
{
    const QString index = Text(item.szIndex);
    const qsizetype open = index.indexOf(u'(');
    return open >= 0 ? index.mid(open) : QString();
}

void SetIndexNumberKeepingPart(_ITEMINFO& item, int nNumber)
{
    // Taken before the field is overwritten. With number 7, "3 (45)" becomes "7 (45)", while an
    // index without a part becomes "000007".
    const QString part = IndexParenPart(item);
    if (part.isEmpty())
        SetText(item.szIndex, QString::asprintf("%06d", nNumber));
    else
        SetText(item.szIndex, QString::number(nNumber) + u' ' + part);
}

bool IsDiscSong(const _ITEMINFO& item)
{
    // Only the first file name is tested, so files listed after ";" do not make a record a disc
    // song.
    return MainFileName(item).endsWith(QStringLiteral("scdg"), Qt::CaseInsensitive);
}

bool IsCdTrack(const _ITEMINFO& item)
{
    return MainFileName(item).endsWith(QStringLiteral(".cda"), Qt::CaseInsensitive);
}

void ReleaseAttachments(_ITEMINFO& item)
{
    // Copies of a record hold the same two pointers, so just one of them may release. Clearing the
    // pointers lets this be called again on the same record.
    delete item.pObject;
    item.pObject = nullptr;
    std::free(item.pBlock);
    item.pBlock = nullptr;
}

QString FormatMinutesSeconds(int nSeconds)
{
    if (nSeconds == 0)
        return QString();
    // Minutes are not carried into hours: 3725 gives "62:05".
    return QString::asprintf("%d:%02d", nSeconds / 60, nSeconds % 60);
}

static QString NumberOrEmpty(int n)
{
    return n == 0 ? QString() : QString::number(n);
}

QString FormatCellText(const _ITEMINFO& item, int nKind)
{
    switch (nKind) {
    case FIELD_INDEX: return ShownIndex(item);
    case FIELD_TITLE: return StripOrderTag(Text(item.szTitle));
    case FIELD_ARTIST: return StripOrderTag(Text(item.szArtist));
    case FIELD_ALBUM: return Text(item.szAlbum);
    case FIELD_TRACK: return NumberOrEmpty(item.nTrack);
    case FIELD_GENRE: return Text(item.szGenre);
    case FIELD_YEAR: return NumberOrEmpty(item.nYear);
    case FIELD_MEMO: return Text(item.szMemo);
    case FIELD_VOLUME: {
        const int v = GetSetting(item, SET_VOLUME);
        return v == 0 ? QStringLiteral("Auto") : QString::number(v);
    }
    case FIELD_PITCH: return QString::number(GetSetting(item, SET_PITCH));
    case FIELD_TEMPO: {
        const int v = GetSetting(item, SET_TEMPO);
        return v == 0 ? QStringLiteral("Auto") : QString::number(v);
    }
    case FIELD_VOCAL:
        switch (GetSetting(item, SET_VOCAL)) {
        case 1: return QStringLiteral("Left");
        case 2: return QStringLiteral("Right");
        default: return QStringLiteral("Stereo");
        }
    case FIELD_SYNC: return QString::number(GetSetting(item, SET_SYNC));
    case FIELD_SILENCE: {
        const int v = GetSetting(item, SET_SILENCE);
        // The -9 of a new record falls outside -5 to 5 and therefore shows as "Off".
        return (v < -5 || v > 5) ? QStringLiteral("Off") : QString::number(v);
    }
    case FIELD_ON_TIME: {
        const int v = GetSetting(item, SET_ON_TIME);
        return v == 0 ? QStringLiteral("Off") : QString::number(v);
    }
    case FIELD_OFF_TIME: {
        const int v = GetSetting(item, SET_OFF_TIME);
        return v == 0 ? QStringLiteral("Off") : QString::number(v);
    }
    case FIELD_DURATION: return FormatMinutesSeconds(item.nDuration);
    case FIELD_FILENAME: return MainFileName(item);
    case FIELD_CUSTOMER: return Text(item.szCustomer);
    case FIELD_LANGUAGE: return Text(item.szLanguage);
    default: return QString();
    }
}

bool SetItemField(_ITEMINFO& item, int nKind, const QString& text)
{
    const int n = LeadingNumber(text);
    switch (nKind) {
    case FIELD_TITLE: SetText(item.szTitle, text); return true;
    case FIELD_ARTIST: SetText(item.szArtist, text); return true;
    case FIELD_ALBUM: SetText(item.szAlbum, text); return true;
    case FIELD_TRACK:
        // A 0, as from text without a number, keeps the old track, and the call still returns
        // true. Year works the same way.
        if (n != 0)
            item.nTrack = n;
        return true;
    case FIELD_GENRE: SetText(item.szGenre, text); return true;
    case FIELD_YEAR:
        if (n != 0)
            item.nYear = n;
        return true;
    case FIELD_MEMO: SetText(item.szMemo, text); return true;
    // Out-of-range input is limited, not refused: 150 becomes 100. The bounds from here to silence
    // fit the signed byte that SetSetting stores.
    case FIELD_VOLUME: SetSetting(item, SET_VOLUME, std::clamp(n, 0, 100)); return true;
    case FIELD_PITCH: SetSetting(item, SET_PITCH, std::clamp(n, -6, 6)); return true;
    case FIELD_TEMPO: SetSetting(item, SET_TEMPO, std::clamp(n, -10, 10)); return true;
    case FIELD_VOCAL: SetSetting(item, SET_VOCAL, std::clamp(n, 0, 2)); return true;
    case FIELD_SYNC: SetSetting(item, SET_SYNC, std::clamp(n, -75, 75)); return true;
    case FIELD_SILENCE: SetSetting(item, SET_SILENCE, std::clamp(n, -9, 9)); return true;
    case FIELD_ON_TIME: SetSetting(item, SET_ON_TIME, std::clamp(n, 0, 7200)); return true;
    case FIELD_OFF_TIME: SetSetting(item, SET_OFF_TIME, std::clamp(n, -7200, 7200)); return true;
    case FIELD_CUSTOMER: SetText(item.szCustomer, text); return true;
    case FIELD_LANGUAGE: SetText(item.szLanguage, text); return true;
    // Index, duration and file name end here and leave the record unchanged.
    default: return false;
    }
}

QString EditValueFromCellText(int nKind, const QString& cellText)
{
    const QString lower = cellText.trimmed().toLower();
    switch (nKind) {
    case FIELD_VOLUME:
    case FIELD_TEMPO: return lower == u"auto" ? QStringLiteral("0") : cellText;
    case FIELD_VOCAL:
        if (lower == u"left")
            return QStringLiteral("1");
        if (lower == u"right")
            return QStringLiteral("2");
        return QStringLiteral("0");
    // 9 is within the bounds of SetItemField and beyond the 5 that FormatCellText shows as a
    // number, so it reads as "Off" again once stored.
    case FIELD_SILENCE: return lower == u"off" ? QStringLiteral("9") : cellText;
    case FIELD_ON_TIME:
    case FIELD_OFF_TIME: return lower == u"off" ? QStringLiteral("0") : cellText;
    default: return cellText;
    }
}

}  // namespace itemlist
