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
    m_arrWebcams.clear();
    QStringList names;
    const int nCount = EnumerateWebcams(names);
    m_nWebcamCount = std::max(0, nCount);
    for (int i = 0; i < names.size(); ++i) {
        // A camera that does not open is not offered.
        CFrameGrabber probe;
        if (probe.OpenCaptureDevice(i, 0) == 1 && names[i] != QLatin1String("screen-capture-recorder"))
            m_arrWebcams << QString::asprintf("%d : %s", i, qUtf8Printable(names[i]));
    }
    if (m_nWebcamDriverIndex < 0 || m_nWebcamDriverIndex >= m_arrWebcams.size())
        m_nWebcamDriverIndex = 0;
    // The video inputs of a recording: the screen recorder (ffmpeg's grab of the karaoke screen), then
    // the cameras; the recordings view offers "Audio+Camera" only with a camera behind the first.
    m_arrVideoInputs = QStringList{QStringLiteral("screen-capture-recorder")};
    for (const QString& s : m_arrWebcams)
        m_arrVideoInputs << s.mid(4);
    PrintMessage("m_bWebcamState(%d, %d)\n", std::max(0, nCount), static_cast<int>(m_arrWebcams.size()));
    return 0;
}

void CMainFrame::UpdateCameraLayer(CFrameLayers& layers)
{
    if (m_nBackgroundMode != kCameraBackground || m_arrWebcams.isEmpty()) {
        m_pCamera.reset();
        return;
    }
    if (!m_pCamera) {
        auto pCamera = std::make_unique<CFrameGrabber>();
        const int nDevice = m_arrWebcams.value(m_nWebcamDriverIndex).section(u' ', 0, 0).toInt();
        if (pCamera->OpenCaptureDevice(nDevice, 0) != 1 || FAILED(pCamera->Run())) {
            PrintMessage("Camera layer : camera %d does not open\n", nDevice);
            m_arrWebcams.clear();
            return;
        }
        m_pCamera = std::move(pCamera);
    }
    layers.pCamera = m_pCamera.get();
    m_screenState.m_nBackgroundMode = kScreenCamera;
}
