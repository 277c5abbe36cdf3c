#pragma once
// Newly mounted and removed volumes while the player runs (in place of the device-change notices):
// CVolumeWatcher polls the mounts; CDeviceChangeTracker keeps the frame's device-change state, so a
// volume event does not also start a device rescan.
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "remote/update/DriveUpgrade.h"

class CDeviceChangeTracker {
public:
    static constexpr qint64 kRescanDelayMs = 750;

    // A device-node change (not a volume): a rescan is due 750 ms later unless a volume caused it.
    void OnDevNodesChanged(qint64 msNow);
    // A volume arrived or went: the next device-node notice belongs to it.
    void OnVolumeEvent(qint64 msNow);
    // The frame's one-second timer: true when the device rescan is due now (it is then cleared).
    bool OnSecondTimer(qint64 msNow);

    bool m_bVolumeMark = false;
    bool m_bDeviceChangePending = false;
    qint64 m_msDeviceChange = 0;
    qint64 m_msVolumeMark = 0;
};

class CVolumeWatcher : public QObject {
public:
    explicit CVolumeWatcher(QObject* pParent = nullptr);

    std::function<QList<UpdateVolume>()> m_fnVolumes = ListUpdateVolumes;
    std::function<void(const QStringList&)> m_fnArrived;  // removable roots that appeared
    std::function<void(const QStringList&)> m_fnRemoved;

    void Start(int msInterval = 2000);
    void Stop() { m_timer.stop(); }
    // One look at the mounts (the timer calls it).
    void Poll();

private:
    QTimer m_timer;
    QStringList m_arrKnown;
    bool m_bFirst = true;
};
