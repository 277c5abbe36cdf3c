// The "CLOUD Buffering..." box of the cloud downloads: made when the first download event comes,
// hidden while nothing waits, and destroyed while the karaoke screen covers the desktop (it would
// come up over the singers' picture). The window's one-second timer moves its bar along.
#include <QAbstractButton>
#include <QCoreApplication>

#include "disc/tools/FileDialogs.h"
#include "mainframe/MainFrame.h"
#include "mainframe/remote/FrameRemote.h"
#include "remote/cloud/CloudWorker.h"

CFileProgress* CMainFrame::PrepareCloudProgress(bool bDestroy)
{
    if (bDestroy) {
        if (m_pCloudProgress)
            delete m_pCloudProgress.data();
        return nullptr;
    }
    if (!m_pCloudProgress) {
        auto* pDlg = new CFileProgress(this);
        pDlg->setWindowTitle(QStringLiteral("CLOUD Buffering..."));
        pDlg->SetText(QString());
        pDlg->SetRange(0, kCloudProgressMax);
        pDlg->SetPos(0);
        // Cancel stops the download that runs; the box stays until the queue is empty.
        if (auto* pCancel = pDlg->findChild<QAbstractButton*>())
            connect(pCancel, &QAbstractButton::clicked, this, [this] {
                if (m_pRemote && m_pRemote->CloudWorker())
                    m_pRemote->CloudWorker()->Cancel();
            });
        m_pCloudProgress = pDlg;
        pDlg->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return m_pCloudProgress;
}

CFileProgress* CMainFrame::CloudProgress() const
{
    return m_pCloudProgress.data();
}

bool CFrameCloudServices::IsScreenCoveringDesktop() const
{
    return m_frame.IsScreenCoveringDesktop();
}

void CFrameCloudServices::PrepareProgress(bool bDestroy)
{
    m_frame.PrepareCloudProgress(bDestroy);
}

void CFrameCloudServices::SetProgressText(const QString& strText)
{
    if (CFileProgress* p = m_frame.CloudProgress())
        p->SetText(strText);
}

void CFrameCloudServices::SetProgressPos(int nPos)
{
    if (CFileProgress* p = m_frame.CloudProgress())
        p->SetPos(nPos);
}

void CFrameCloudServices::ShowProgress(bool bShow)
{
    CFileProgress* p = m_frame.CloudProgress();
    if (!p)
        return;
    if (bShow) {
        p->repaint();
        if (!p->isVisible())
            p->show();
    } else if (p->isVisible()) {
        p->hide();
    }
}
