// The singer camera layer: the chosen camera's frames behind the song's lyrics (background mode 3).
#include "engines/capture/CameraDevices.h"
#include "engines/capture/FrameGrabber.h"
#include "mainframe/MainFrame.h"
#include "shell/Log.h"

namespace {
constexpr int kCameraBackground = 3;  // the frame's background modes: 0 off, 1 picture, 2 video, 3 camera
constexpr int kScreenCamera = 2;      // the screen's: 0 none, 1 picture, 2 camera
}  // namespace

int CMainFrame::InitCameraDerive()
{
    QStringList names, opened;
    const int nCount = EnumerateWebcams(names);
    for (int i = 0; i < names.size(); ++i) {
        // A camera that does not open is not offered.
        CFrameGrabber probe;
        if (probe.OpenCaptureDevice(i, 0) == 1 && names[i] != QLatin1String("screen-capture-recorder"))
            opened << QString::asprintf("%d : %s", i, qUtf8Printable(names[i]));
    }
    m_devices.SetWebcams(opened, nCount);
    PrintMessage("m_bWebcamState(%d, %d)\n", std::max(0, nCount), static_cast<int>(opened.size()));
    return 0;
}

void CMainFrame::UpdateCameraLayer(CFrameLayers& layers)
{
    if (m_panel.GetBackgroundMode() != kCameraBackground || !m_devices.HasWebcam()) {
        m_recorder.CloseCamera();
        return;
    }
    if (!m_recorder.Camera()) {
        auto pCamera = std::make_unique<CFrameGrabber>();
        const int nDevice = m_devices.ChosenWebcam();
        if (pCamera->OpenCaptureDevice(nDevice, 0) != 1 || FAILED(pCamera->Run())) {
            PrintMessage("Camera layer : camera %d does not open\n", nDevice);
            m_devices.ForgetWebcams();
            return;
        }
        m_recorder.SetCamera(std::move(pCamera));
    }
    layers.pCamera = m_recorder.Camera();
    m_screenState.m_nBackgroundMode = kScreenCamera;
}
