/*
 * Feeds invented times to the device-change tracker and an editable volume list to the watcher, so
 * neither test needs a real timer or drive.
 */
#include <gtest/gtest.h>

#include "remote/update/VolumeWatch.h"

namespace {

TEST(DeviceChangeTracker, RescanDueAfterDelayUnlessAVolumeCausedIt)
{
    CDeviceChangeTracker t;
    // Noted at 1000, the change is not yet due after 500 but is after 750.
    t.OnDevNodesChanged(1000);
    EXPECT_FALSE(t.OnSecondTimer(1500));
    EXPECT_TRUE(t.OnSecondTimer(1750));
    EXPECT_FALSE(t.OnSecondTimer(2750));  // once

    // Removing a stick sets the volume mark: the device-node notice that follows starts no rescan.
    t.OnVolumeEvent(5000);
    t.OnDevNodesChanged(5010);
    EXPECT_FALSE(t.m_bDeviceChangePending);
    EXPECT_FALSE(t.OnSecondTimer(6000));
    EXPECT_FALSE(t.m_bVolumeMark);  // cleared by the timer
    // With the mark cleared at 6000, this notice counts again.
    t.OnDevNodesChanged(7000);
    EXPECT_TRUE(t.OnSecondTimer(8000));
}

TEST(VolumeWatcher, ReportsArrivalsAndRemovalsAfterTheFirstLook)
{
    QList<UpdateVolume> volumes{{"/media/a", false, true}, {"/net/share", true, false}};
    CVolumeWatcher w;
    w.m_fnVolumes = [&] { return volumes; };
    QStringList arrived, removed;
    w.m_fnArrived = [&](const QStringList& r) { arrived << r; };
    w.m_fnRemoved = [&](const QStringList& r) { removed << r; };
    // The first poll just records the two volumes as the starting state; later polls report
    // differences from the one before.
    w.Poll();
    EXPECT_TRUE(arrived.isEmpty());
    volumes.append({"/media/b", false, true});
    w.Poll();
    EXPECT_EQ(arrived, QStringList{"/media/b"});
    volumes.removeFirst();
    w.Poll();
    EXPECT_EQ(removed, QStringList{"/media/a"});
    w.Poll();
    EXPECT_EQ(arrived.size(), 1);
    EXPECT_EQ(removed.size(), 1);
}

}  // namespace
