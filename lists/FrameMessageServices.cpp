/*
 * Posts the lists' notices and cloud requests to the main frame, each with its own copy of the
 * text or record, and holds copies of the last dragged records; a post that fails is only logged.
 */
#include "lists/FrameMessageServices.h"

#include "shell/Log.h"

void CFrameMessageServices::PostThreadNotify(int nCase, int nCode, LPARAM lParam, const QString& text)
{
    const WPARAM wParam = MAKELONG(static_cast<WORD>(nCase), static_cast<WORD>(nCode));
    std::unique_ptr<platform::MessagePayload> pPayload;
    // Empty text travels as no payload at all, so the receiver has to allow for a missing one.
    if (!text.isEmpty())
        pPayload = platform::MakePayload<CListNoticeText>(CListNoticeText{text});
    if (!platform::PostMessage(m_hFrame, WM_USER_THREAD_NOTIFY, wParam, lParam, std::move(pPayload)))
        PrintMessage("Song list: notice %d/%d not posted, no main frame\n", nCase, nCode);
}

void CFrameMessageServices::PostCloudResult(const QString& what, const _ITEMINFO& item)
{
    CListCloudRequest request{what, item};
    // The message is handled later, when the source record may be gone, so the copy carries no
    // pointers to its attachments.
    request.item.pObject = nullptr;
    request.item.pBlock = nullptr;
    if (!platform::PostMessage(m_hFrame, WM_CLOUD_RESULT, 0, 0, platform::MakePayload<CListCloudRequest>(request)))
        PrintMessage("Song list: cloud request \"%s\" not posted, no main frame\n", qUtf8Printable(what));
}

void CFrameMessageServices::SetDragSource(const QString& text, const std::vector<_ITEMINFO>& items)
{
    m_strDragSource = text;
    m_arrDragItems = items;
    // The copies own nothing: the attachments stay with the source list's records.
    for (_ITEMINFO& item : m_arrDragItems) {
        item.pObject = nullptr;
        item.pBlock = nullptr;
    }
}
