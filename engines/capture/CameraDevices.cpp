/*
 * Turns the system's video devices, or those of a replacement lister, into the short list behind
 * the camera menu. EnumerateWebcams and FindWebcamFilter both go through Walk, which applies the
 * same skipping rules, so a menu index leads to the right device as long as the devices have not
 * changed between the two calls. Nothing is cached: each call scans again. g_lock guards the
 * folder and the lister, which are copied out before use.
 */
#include "engines/capture/CameraDevices.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <mutex>

#include "shell/Log.h"

namespace {
std::mutex g_lock;
QString g_strClassFolder = QStringLiteral("/sys/class/video4linux");
CameraLister g_fnLister;
constexpr int kMaxCameras = 2;

// The devices with names, as the camera list and the lookup both walk them: a name equal to the one
// before it is skipped, and the walk stops after two names.
struct Listed {
    // Stays true with a replacement lister, since only ListV4l2Devices reports on the folder.
    bool bHaveCategory = true;
    // devices and cutNames grow together, so one index fits both.
    std::vector<CameraDevice> devices;
    std::vector<QString> cutNames;
};

Listed Walk(bool bLog)
{
    CameraLister fn;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The copy is called after the lock is released, so a lister may itself call
        // ListV4l2Devices, which takes the same non-recursive mutex.
        fn = g_fnLister;
    }
    Listed out;
    std::vector<CameraDevice> all = fn ? fn() : ListV4l2Devices(&out.bHaveCategory);
    int nId = 0;
    for (const CameraDevice& d : all) {
        if (d.strName.isEmpty())
            continue;
        const QString strCut = CutCameraName(d.strName);
        if (bLog)
            PrintMessage("id=%d, name=%s, temp=%s\n", nId, qUtf8Printable(d.strName), qUtf8Printable(strCut));
        // Counts skipped duplicates too, so the logged id can be ahead of the menu index.
        ++nId;
        // Names are compared after cutting: "Cam (1)", "Cam (2)" and "Dock" leave the first and
        // the third device.
        if (!out.cutNames.empty() && out.cutNames.back() == strCut)
            continue;
        out.devices.push_back(d);
        out.cutNames.push_back(strCut);
        if (static_cast<int>(out.cutNames.size()) >= kMaxCameras)
            break;
    }
    return out;
}
}  // namespace

void SetVideoDeviceClassFolder(const QString& strFolder)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_strClassFolder = strFolder;
}

void SetCameraLister(CameraLister fnLister)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_fnLister = std::move(fnLister);
}

// Entries whose name cannot be read are left out; an empty name is kept here and dropped by Walk.
std::vector<CameraDevice> ListV4l2Devices(bool* pbHaveCategory)
{
    QString strFolder;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        strFolder = g_strClassFolder;
    }
    const QDir dir(strFolder);
    if (pbHaveCategory)
        *pbHaveCategory = dir.exists();
    std::vector<std::pair<int, CameraDevice>> found;
    for (const QString& strEntry :
         dir.entryList({QStringLiteral("video*")}, QDir::Dirs | QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        bool bOk = false;
        // The digits after "video": "video10" gives 10, while an entry with anything else there is
        // skipped.
        const int n = strEntry.mid(5).toInt(&bOk);
        if (!bOk)
            continue;
        QFile f(dir.filePath(strEntry + QStringLiteral("/name")));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString strName = QString::fromUtf8(f.read(256)).trimmed();
        found.push_back({n, CameraDevice{strName, QStringLiteral("/dev/") + strEntry, QStringLiteral("v4l2")}});
    }
    // Sorted by number, as order by name would put video10 before video2.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CameraDevice> out;
    for (auto& f : found)
        out.push_back(std::move(f.second));
    return out;
}

QString CutCameraName(const QString& strName)
{
    QString s = strName;
    const int n = s.indexOf('(');
    // The character before the bracket goes too, normally a space: "HD Cam (x)" has n = 7 and
    // keeps six characters. A name that starts with the bracket becomes empty.
    if (n >= 0)
        s = s.left(std::max(0, n - 1));
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

int EnumerateWebcams(QStringList& names)
{
    names.clear();
    const Listed listed = Walk(true);
    // -1 means the device folder is missing; an existing folder without cameras gives 0.
    if (!listed.bHaveCategory)
        return -1;
    for (const QString& s : listed.cutNames)
        names << s;
    PrintMessage("Webcam Devices = %d\n", static_cast<int>(names.size()));
    return static_cast<int>(names.size());
}

// When the result is 0, *pDevice is left as it was.
int FindWebcamFilter(int nIndex, CameraDevice* pDevice)
{
    if (!pDevice)
        return 0;
    const Listed listed = Walk(false);
    if (nIndex < 0 || nIndex >= static_cast<int>(listed.devices.size()))
        return 0;
    *pDevice = listed.devices[static_cast<size_t>(nIndex)];
    return 1;
}
