/*
 * Turns polled mount lists and timed notices into single events. The watcher compares each look at
 * the removable roots with the one before and reports the differences, while the tracker holds a
 * device notice back until it has been quiet for the delay.
 */
#include "remote/update/VolumeWatch.h"

void CDeviceChangeTracker::OnDevNodesChanged(qint64 msNow)
{
    if (m_bVolumeMark)
        return;
    m_msDeviceChange = msNow;
    m_bDeviceChangePending = true;
}

void CDeviceChangeTracker::OnVolumeEvent(qint64 msNow)
{
    m_bVolumeMark = true;
    m_msVolumeMark = msNow;
}

bool CDeviceChangeTracker::OnSecondTimer(qint64 msNow)
{
    if (m_bVolumeMark && msNow - m_msVolumeMark >= kRescanDelayMs)
        m_bVolumeMark = false;
    // Each new notice restarts the wait: with a notice at 1000 ms, a tick at 1600 returns false
    // and one at 2600 returns true.
    if (!m_bDeviceChangePending || msNow - m_msDeviceChange < kRescanDelayMs)
        return false;
    m_bDeviceChangePending = false;
    m_bVolumeMark = false;
    return true;
}

CVolumeWatcher::CVolumeWatcher(QObject* pParent) : QObject(pParent)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
}

void CVolumeWatcher::Start(int msInterval)
{
    Poll();
    m_timer.start(msInterval);
}

void CVolumeWatcher::Poll()
{
    QStringList now;
    for (const UpdateVolume& v : m_fnVolumes())
        if (v.bRemovable)
            now << v.strRoot;
    // What is there at the start is not an arrival: the start-up step looked at it already.
    if (m_bFirst) {
        m_bFirst = false;
        m_arrKnown = now;
        return;
    }
    QStringList arrived, removed;
    for (const QString& s : now)
        if (!m_arrKnown.contains(s))
            arrived << s;
    for (const QString& s : m_arrKnown)
        if (!now.contains(s))
            removed << s;
    // The list is stored before the callbacks run, so a Poll made from inside one does not report
    // the same change again.
    m_arrKnown = now;
    if (!arrived.isEmpty() && m_fnArrived)
        m_fnArrived(arrived);
    if (!removed.isEmpty() && m_fnRemoved)
        m_fnRemoved(removed);
}
