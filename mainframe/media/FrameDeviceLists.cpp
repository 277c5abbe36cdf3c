/*
 * Keeps the lists of sound devices and cameras with the rows chosen from them, and times the
 * display check after a monitor change. The lists come first and ChooseDrivers then fits the
 * settings' rows to them; the Chosen methods turn a row back into a device name or number.
 * Separately, ArmDisplayCheck starts a wait that TakeSettledCheck ends once.
 */
#include "mainframe/media/FrameDeviceLists.h"

#include <algorithm>

namespace {
// The device list's rows as "name|name", after the default row.
QStringList DeviceRows(const QStringList& arrNames)
{
    // The empty part before the bar is the default device's id.
    QStringList rows{QStringLiteral("|Default")};
    for (const QString& s : arrNames)
        rows << s + u'|' + s;
    return rows;
}

int RowOrDefault(int nRow, qsizetype nCount)
{
    // With 3 rows, 1 and 2 are kept, while 3 or -1 gives 0.
    return nRow > 0 && nRow < nCount ? nRow : 0;
}
}  // namespace

void CFrameDeviceLists::SetSoundDevices(const QStringList& arrOutputs, const QStringList& arrCaptures)
{
    m_arrSoundDevices = DeviceRows(arrOutputs);
    m_arrCaptureDevices = DeviceRows(arrCaptures);
}

// Rows are checked against the lists as they stand, so a row chosen before its list is filled
// falls back to 0.
void CFrameDeviceLists::ChooseDrivers(int nSound, int nCapture, int nWebcam)
{
    m_nSoundDriverIndex = RowOrDefault(nSound, m_arrSoundDevices.size());
    m_nCaptureDriverIndex = RowOrDefault(nCapture, m_arrCaptureDevices.size());
    m_nWebcamDriverIndex = RowOrDefault(nWebcam, m_arrWebcams.size());
}

QString CFrameDeviceLists::ChosenOutput() const
{
    return m_nSoundDriverIndex > 0 ? m_arrSoundDevices[m_nSoundDriverIndex].section(u'|', 0, 0) : QString();
}

QString CFrameDeviceLists::ChosenCapture() const
{
    return m_nCaptureDriverIndex > 0 ? m_arrCaptureDevices[m_nCaptureDriverIndex].section(u'|', 0, 0)
                                     : QStringLiteral("");
}

void CFrameDeviceLists::SetWebcams(const QStringList& arrOpened, int nCount)
{
    m_arrWebcams = arrOpened;
    m_nWebcamCount = std::max(0, nCount);
    if (m_nWebcamDriverIndex < 0 || m_nWebcamDriverIndex >= m_arrWebcams.size())
        m_nWebcamDriverIndex = 0;
    // The recordings view offers "Audio+Camera" only with a camera behind the screen recorder
    // (ffmpeg's grab of the karaoke screen).
    m_arrVideoInputs = QStringList{QStringLiteral("screen-capture-recorder")};
    for (const QString& s : m_arrWebcams)
        m_arrVideoInputs << s.mid(4);
}

int CFrameDeviceLists::ChosenWebcam() const
{
    if (m_arrWebcams.isEmpty())
        return 0;
    // The entry's leading number is used, not the row: with camera 0 left out, row 0 may read "1 :
    // Name" and gives 1.
    return m_arrWebcams.value(m_nWebcamDriverIndex, m_arrWebcams.first()).section(u' ', 0, 0).toInt();
}

void CFrameDeviceLists::ArmDisplayCheck(DWORD dwNow, bool bSkip)
{
    m_bDeviceCheckPending = true;
    // Arming again restarts the wait, so a burst of monitor notices ends in one check.
    m_dwDeviceCheckTime = dwNow;
    if (bSkip)
        m_bSkipDeviceCheck = true;
}

bool CFrameDeviceLists::TakeSettledCheck(DWORD dwNow, DWORD msSettle)
{
    // The unsigned difference stays right when the tick count wraps past zero.
    if (!m_bDeviceCheckPending || dwNow - m_dwDeviceCheckTime <= msSettle)
        return false;
    m_bDeviceCheckPending = false;
    m_dwDeviceCheckTime = 0;
    return true;
}

bool CFrameDeviceLists::StartWatchingDisplays()
{
    if (m_bWatchingDisplays)
        return false;
    m_bWatchingDisplays = true;
    return true;
}
