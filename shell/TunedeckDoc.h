#pragma once
// The document of the single-document frame: it holds nothing; the user interface is the frame's.
#include "platform/WinTypes.h"

class CTunedeckDoc {
public:
    virtual ~CTunedeckDoc() = default;
    virtual BOOL OnNewDocument()
    {
        m_bModified = false;
        return TRUE;
    }
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }

private:
    bool m_bModified = false;
};
