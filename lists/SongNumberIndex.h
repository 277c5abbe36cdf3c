#pragma once
// A list's rows by song number, for finding a library song by its number without walking a list of
// hundreds of thousands of rows on every request. Rows may change behind the index (a record's index
// text edited in place): a found row is checked against the number, and a number the index does not
// hold is looked for row by row, as before there was an index.
#include <unordered_map>

#include "lists/SongList.h"

class CSongNumberIndex {
public:
    // The first row of the list with the number, null when none has it.
    _ITEMINFO* Find(CSongList& list, int nNumber)
    {
        if (nNumber <= 0)
            return nullptr;
        const int nCount = list.GetItemCount();
        if (m_pList != &list || m_nCount != nCount || m_pFirst != (nCount > 0 ? list.ItemAt(0) : nullptr))
            Build(list);
        const auto it = m_rowOf.find(nNumber);
        if (it != m_rowOf.end()) {
            _ITEMINFO* p = list.MutableItemAt(it->second);
            if (p && itemlist::SongNumber(*p) == nNumber)
                return p;
        }
        for (int i = 0; i < nCount; ++i) {
            _ITEMINFO* p = list.MutableItemAt(i);
            if (p && itemlist::SongNumber(*p) == nNumber) {
                Build(list);  // the rows changed in place
                return p;
            }
        }
        return nullptr;
    }

private:
    void Build(const CSongList& list)
    {
        m_pList = &list;
        m_nCount = list.GetItemCount();
        m_pFirst = m_nCount > 0 ? list.ItemAt(0) : nullptr;
        m_rowOf.clear();
        m_rowOf.reserve(static_cast<size_t>(m_nCount));
        for (int i = 0; i < m_nCount; ++i)
            if (const _ITEMINFO* p = list.ItemAt(i))
                m_rowOf.try_emplace(itemlist::SongNumber(*p), i);
    }

    const CSongList* m_pList = nullptr;
    int m_nCount = -1;
    const _ITEMINFO* m_pFirst = nullptr;
    std::unordered_map<int, int> m_rowOf;
};
