#pragma once
// The cameras of the machine: V4L2 devices (/dev/video*, named in /sys/class/video4linux), opened
// through FFmpeg's device layer. The list can be replaced, so that FFmpeg's test source stands in for
// a camera where there is none.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct CameraDevice {
    QString strName;    // the device's own name, as the system reports it
    QString strUrl;     // what FFmpeg opens: "/dev/video0", or a "lavfi" filter graph
    QString strFormat;  // FFmpeg's input format: "v4l2", "lavfi"
};

using CameraLister = std::function<std::vector<CameraDevice>()>;

// The V4L2 capture devices in device-number order; nullptr-equivalent failure is an empty list with
// *pbHaveCategory false when the system has no video device class at all.
std::vector<CameraDevice> ListV4l2Devices(bool* pbHaveCategory = nullptr);
// Where the device class is looked up ("/sys/class/video4linux"); tests point it elsewhere.
void SetVideoDeviceClassFolder(const QString& strFolder);
// Replaces the device list (an empty function restores the V4L2 one).
void SetCameraLister(CameraLister fnLister);

// The camera names for the camera menu: each cut before its first "(" and trimmed, a name equal to
// the one before it left out, at most two. Returns the count, or -1 when there is no device class.
int EnumerateWebcams(QStringList& names);
// The device behind entry nIndex of that list (the same names are left out, so the index and the
// device agree); 0 when there is none or pDevice is null.
int FindWebcamFilter(int nIndex, CameraDevice* pDevice);
// The name as the camera list shows it.
QString CutCameraName(const QString& strName);
