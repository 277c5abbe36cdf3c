/*
 * The default settings access and dialogs are forwarded to a single CListFrameServices object,
 * built on first use and kept until the program ends. A derived frame may override them one by
 * one.
 */
#include "announce/AnnounceViewFrame.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "lists/ListFrameServices.h"
#include "shell/Log.h"

namespace {
// The song lists' frame services hold the settings file and the desktop dialogs already.
CListFrameServices& DesktopServices()
{
    static CListFrameServices s;
    return s;
}
}  // namespace

QString CAnnounceViewFrame::GetProfileString(const QString& strSection, const QString& strKey) const
{
    return DesktopServices().GetProfileString(strSection, strKey);
}

void CAnnounceViewFrame::WriteProfileString(const QString& strSection, const QString& strKey, const QString& strValue)
{
    DesktopServices().WriteProfileString(strSection, strKey, strValue);
}

// The default extension is left unnamed because the forwarded call takes none.
QStringList CAnnounceViewFrame::AskOpenFileNames(const QString& strFilter, const QString&,
                                                 const QString& strStartFolder, bool bMultiple)
{
    return DesktopServices().AskOpenFileNames(strFilter, strStartFolder, bMultiple);
}

QString CAnnounceViewFrame::AskSaveFileName(const QString& strFilter, const QString& strDefaultExt,
                                            const QString& strStartFolder)
{
    // The forwarded call wants a place for a filter number; it is not passed on to the caller.
    int nFilter = 0;
    return DesktopServices().AskSaveFileName(strFilter, strDefaultExt, strStartFolder, &nFilter);
}

bool CAnnounceViewFrame::AskYesNo(const QString& strText)
{
    return DesktopServices().AskYesNo(strText);
}

void CAnnounceViewFrame::ShowError(const QString& strText)
{
    // Logged first, so the log line does not wait for the box.
    PrintMessage("%s\n", qUtf8Printable(strText));
    DesktopServices().ShowMessage(strText, CListFrameServices::MSG_ERROR);
}

CAnnounceViewFrame& NullAnnounceViewFrame()
{
    // Only the state members do nothing on this shared frame: its settings writes and dialogs
    // still reach DesktopServices.
    static CAnnounceViewFrame s;
    return s;
}
