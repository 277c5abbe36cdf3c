/*
 * Runs the main karaoke screen window: it chooses a monitor, restores and saves the window's
 * place, and turns mouse, key, focus and resize events into drags, full-screen toggles and device
 * resets. CreateScreen sets the order: monitors are detected first, the window gets its size and
 * place, OnInitDialog applies the saved position and creates the drawing device, and only then is
 * the window shown. Later size changes write the client size into the present parameters and
 * schedule a reset, while paintEvent just copies the device's front buffer. The application frame
 * is reached through one global pointer that may be null, so its users test it. The placement text
 * codec and the capture region update complete the code.
 */
#include "screen/d3d/DrawScreen.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "platform/RegistryStore.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/controls/AccessibleText.h"

namespace {

IScreenFrame*& FramePointer()
{
    // One pointer for the whole process, null until SetScreenFrame is called. It is a plain
    // pointer and deletes nothing.
    static IScreenFrame* s_pFrame = nullptr;
    return s_pFrame;
}

QString SettingsPath()
{
    if (CIniFile* p = GetAppIniFile())
        return p->GetPath();
    return GetDocumentsAppPath(QStringLiteral("KT420Mini.ini"));
}

constexpr int kIconSize = 32;  // the system's icon width and height

// Appends the value as four bytes, lowest first, whatever the byte order of the machine: 44
// becomes 2C 00 00 00. The unsigned cast keeps the shifts well defined for negative coordinates.
void PutLong(QByteArray& b, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}

// Reverses PutLong. The caller must make sure that four bytes exist from nOffset on;
// DecodePlacementStruct does so by checking the size first.
int32_t GetLong(const QByteArray& b, int nOffset)
{
    uint32_t v = 0;
    // The step through uint8_t matters where char is signed: a byte such as 0xF0 would otherwise
    // be extended with ones and overwrite the higher bytes.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(b[nOffset + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

}  // namespace

void SetScreenFrame(IScreenFrame* pFrame)
{
    FramePointer() = pFrame;
}

IScreenFrame* GetScreenFrame()
{
    return FramePointer();
}

// Writes eleven 32-bit values, 44 bytes, and one checksum byte as 90 upper-case hex digits. The
// field order must match the offsets in DecodePlacementStruct, and nLength must be 44, or the text
// is refused when read back.
QString EncodePlacementStruct(const ScreenPlacement& wp)
{
    QByteArray b;
    PutLong(b, static_cast<int32_t>(wp.nLength));
    PutLong(b, static_cast<int32_t>(wp.nFlags));
    PutLong(b, static_cast<int32_t>(wp.nShowCmd));
    for (LONG v : {wp.ptMinX, wp.ptMinY, wp.ptMaxX, wp.ptMaxY, wp.rcNormal.left, wp.rcNormal.top, wp.rcNormal.right,
                   wp.rcNormal.bottom})
        PutLong(b, v);
    // The checksum is the sum of the 44 bytes modulo 256. It is taken before the checksum byte
    // itself is appended.
    uint8_t nSum = 0;
    for (char c : b)
        nSum = static_cast<uint8_t>(nSum + static_cast<uint8_t>(c));
    b.append(static_cast<char>(nSum));
    return QString::fromLatin1(b.toHex().toUpper());
}

// Leaves wp untouched unless every check passes, so a caller can fill it with a fallback first, as
// OnInitDialog does.
bool DecodePlacementStruct(const QString& strText, ScreenPlacement& wp)
{
    const QString t = strText.trimmed();
    if (t.size() != 90)
        return false;
    // QByteArray::fromHex skips characters it does not know instead of failing, so they are
    // refused here. A digit from another script passes isDigit but is lost in the conversion, and
    // the size check of 45 bytes then catches it.
    for (QChar c : t) {
        if (!c.isDigit() && !(c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')))
            return false;
    }
    const QByteArray b = QByteArray::fromHex(t.toLatin1());
    if (b.size() != 45)
        return false;
    uint8_t nSum = 0;
    for (int i = 0; i < 44; ++i)
        nSum = static_cast<uint8_t>(nSum + static_cast<uint8_t>(b[i]));
    if (nSum != static_cast<uint8_t>(b[44]) || GetLong(b, 0) != 44)
        return false;
    ScreenPlacement r;
    r.nLength = 44;
    r.nFlags = static_cast<UINT>(GetLong(b, 4));
    r.nShowCmd = static_cast<UINT>(GetLong(b, 8));
    r.ptMinX = GetLong(b, 12);
    r.ptMinY = GetLong(b, 16);
    r.ptMaxX = GetLong(b, 20);
    r.ptMaxY = GetLong(b, 24);
    r.rcNormal = {GetLong(b, 28), GetLong(b, 32), GetLong(b, 36), GetLong(b, 40)};
    // A record with a good checksum is still refused when its rectangle is empty, because it could
    // not give the window a size.
    if (r.rcNormal.IsEmpty())
        return false;
    wp = r;
    return true;
}

QString CDrawScreen::NumberEntryText() const
{
    IScreenFrame* pFrame = GetScreenFrame();
    if (!pFrame)
        return QString();
    const ScreenFrameState& s = pFrame->ScreenState();
    QStringList parts{pFrame->GetSelectPrompt(), pFrame->FormatSongNumber(s.m_nSelectedNumber)};
    // The song text is a list of fields separated by bars, and only the first is shown. Without a
    // selected number the text is left out, and the empty parts are removed so that the join
    // leaves no double spaces.
    if (s.m_nSelectedNumber > 0)
        parts << s.m_strSongText.section(QLatin1Char('|'), 0, 0);
    parts.removeAll(QString());
    return parts.join(u' ');
}

// Gives the queue length, up to eight entries, and the number of those left over. Ten queued songs
// give "10", eight numbers and "+2"; an empty queue gives just "00".
QStringList CDrawScreen::ReserveListTexts(const ScreenFrameState& s)
{
    const int nCount = static_cast<int>(s.m_arrQueuedNumbers.size());
    QStringList texts{QString::asprintf("%02d", nCount)};
    // Entries are cut to the digits the song book needs: a highest number of 99999 keeps five
    // characters, 100000 keeps six.
    const int nKeep = QString::number(s.m_nHighestSongNumber).size() >= 6 ? 6 : 5;
    for (int i = 0; i < qMin(nCount, 8); ++i) {
        const uint32_t n = s.m_arrQueuedNumbers[static_cast<size_t>(i)];
        // Bits 24 to 27 hold a disc number and the low 24 bits the song on it. 0x0200007B is disc
        // 2, song 123, and gives "D2123"; the plain number 1234 gives "001234", which is cut to
        // "01234" when five characters are kept.
        const uint32_t nDisc = (n >> 24) & 0x0F;
        QString str = nDisc ? QString::asprintf("D%u%03u", nDisc, n & 0xFFFFFF) : QString::asprintf("%06u", n);
        if (str.size() > nKeep)
            str = str.right(nKeep);
        texts << str;
    }
    if (nCount > 8)
        texts << QString::asprintf("+%d", nCount - 8);
    return texts;
}

QString CDrawScreen::ReserveListText() const
{
    IScreenFrame* pFrame = GetScreenFrame();
    if (!pFrame)
        return QString();
    const ScreenFrameState& s = pFrame->ScreenState();
    if (!s.m_bProgramMode || !s.m_bReserveMode)
        return QString();
    return ReserveListTexts(s).join(u' ');
}

CDrawScreen::CDrawScreen() : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    // With these two attributes Qt does not clear the window before painting, so paintEvent has to
    // cover the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // A pointer passing over the screen is noted even with no button down: a resting one is parked.
    setMouseTracking(true);
    setModal(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);  // the black background brush
    setPalette(pal);
    CreateMessageWindow(this, {QStringLiteral("CDrawScreen"), QStringLiteral("CDG Screen"), true});
    // The callback reads the state when an accessibility client asks, so the answers follow the
    // screen without being pushed. The value is the current lyric line, empty while no
    // m_fnLyricLine is set.
    ctl::SetAccessibleText(this, QAccessible::Canvas, [this](QAccessible::Text t) {
        switch (t) {
        case QAccessible::Name: return windowTitle();
        case QAccessible::Value: return m_fnLyricLine ? m_fnLyricLine() : QString();
        case QAccessible::Description: {
            QStringList lines{NumberEntryText(), ReserveListText()};
            lines.removeAll(QString());
            return lines.join(u'\n');
        }
        default: return QString();
        }
    });
    // Passing this as the context object ends the connection when the window is destroyed, so the
    // lambda cannot run on a dead screen.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState s) { OnActivateApp(s == Qt::ApplicationActive); });
}

CDrawScreen::~CDrawScreen()
{
    // The textures are released before m_pD3DHelper, which owns the drawing device; keep that
    // order when adding a texture.
    m_pCdgTexture.reset();
    m_pPicTexture.reset();
    m_pVideoTexture.reset();
    for (auto& p : m_pTextTexture)
        p.reset();
    m_pImageTexture.reset();
    m_pCameraTexture.reset();
    m_pBmpTexture.reset();
    m_pBlackTexture.reset();
    m_pCopySurface.reset();
    m_pD3DHelper.reset();
    m_pMonitors.reset();
    DestroyMessageWindow();
}

// Returns 1 on success and 0 when OnInitDialog fails. With no usable monitor rectangle the
// template is chosen for a height of 540 and the window is not moved.
int CDrawScreen::CreateScreen()
{
    const ScreenRect rc = DetectMonitors();
    int h = rc.Height();
    if (rc.Width() == 0 || rc.Height() == 0)
        h = 540;
    const ScreenTemplate tpl = ScreenTemplateForHeight(h);
    m_nTemplate = tpl.nId;
    m_bVisible = TRUE;
    resize(tpl.nWidth, tpl.nHeight);
    // Centred on the chosen monitor until a saved position says otherwise.
    if (!rc.IsEmpty())
        move(rc.left + qMax(0, (rc.Width() - tpl.nWidth) / 2), rc.top + qMax(0, (rc.Height() - tpl.nHeight) / 2));
    if (const CMonitor* pMonitor = m_pMonitors ? m_pMonitors->GetMonitor(m_nTargetMonitor) : nullptr) {
        if (pMonitor->Desc().pScreen)
            setScreen(pMonitor->Desc().pScreen);
    }
    if (!OnInitDialog())
        return 0;
    if (m_bVisible)
        show();
    return 1;
}

bool CDrawScreen::OnInitDialog()
{
    setWindowTitle(QStringLiteral("CDG Screen"));
    DebugLog("CDrawScreen bSecondary %d (%d, %d)\n", m_bSecondary, width(), height());
    const QString strIni = SettingsPath();
    if (GetPrivateProfileInt(QStringLiteral("Settings"), QStringLiteral("SavePosition"), 1, strIni) != 0) {
        const QString sec = QStringLiteral("CDrawScreen");
        const int nTop = GetPrivateProfileInt(sec, QStringLiteral("WndTop"), -1, strIni);
        const int nLeft = GetPrivateProfileInt(sec, QStringLiteral("WndLeft"), -1, strIni);
        const int nBottom = GetPrivateProfileInt(sec, QStringLiteral("WndBottom"), -1, strIni);
        const int nRight = GetPrivateProfileInt(sec, QStringLiteral("WndRight"), -1, strIni);
        // All four edges must be present, -1 standing for a missing one; otherwise the centred
        // place from CreateScreen stays.
        if (nTop != -1 && nLeft != -1 && nBottom != -1 && nRight != -1) {
            QScreen* pPrimary = QGuiApplication::primaryScreen();
            const int cx = pPrimary ? pPrimary->geometry().width() : 1024;
            const int cy = pPrimary ? pPrimary->geometry().height() : 768;
            DebugLog("x %d (%d, %d)\n", nLeft, cx, kIconSize);
            DebugLog("y %d (%d, %d)\n", nTop, cy, kIconSize);
            DebugLog("CDrawScreen (%d, %d, %d, %d)\n", nLeft, nTop, nRight, nBottom);
            ScreenPlacement wp;
            // The left top corner is held at least 32 pixels inside the right and bottom of the
            // primary screen: with a width of 1920, left is at most 1888. This rectangle is the
            // fallback, since a readable WP record replaces all of wp, including these limits.
            // Only the rectangle is applied, so a saved full-screen state is not restored here.
            wp.rcNormal = {qMin(nLeft, cx - kIconSize), qMin(nTop, cy - kIconSize), nRight, nBottom};
            QString strWp;
            GetPrivateProfileString(sec, QStringLiteral("WP"), QString(), strWp, 1024, strIni);
            if (!strWp.isEmpty() && !DecodePlacementStruct(strWp, wp))
                PrintMessage("CDrawScreen: stored WP placement is not readable, ignored\n");
            if (!wp.rcNormal.IsEmpty())
                setGeometry(wp.rcNormal.left, wp.rcNormal.top, wp.rcNormal.Width(), wp.rcNormal.Height());
        }
    }
    if (!m_bVisible)
        hide();

    m_pD3DHelper = std::make_unique<CD3DHelper9>();
    const HRESULT hr = m_pD3DHelper->Create(this);
    DebugLog("CDrawScreen::InitD3D(%x), GetD3Device=%p\n", static_cast<unsigned>(hr),
             static_cast<void*>(m_pD3DHelper->GetD3Device()));
    if (SUCCEEDED(hr))
        OnResetDevice();
    // Set even when the device could not be created; the resize path tests the device separately.
    // Until now resizeEvent has skipped the device work, so the sizing during start-up schedules
    // no reset.
    m_bInitialised = true;
    return true;
}

void CDrawScreen::SavePosition() const
{
    const QString strIni = SettingsPath();
    const QString sec = QStringLiteral("CDrawScreen");
    // In full screen the place from before the toggle is saved, so the next start does not open a
    // normal window of the monitor's size.
    const QRect g = m_bFullScreen && m_rcNormal.isValid() ? m_rcNormal : geometry();
    WritePrivateProfileString(sec, QStringLiteral("WndTop"), QString::number(g.top()), strIni);
    WritePrivateProfileString(sec, QStringLiteral("WndLeft"), QString::number(g.left()), strIni);
    // Bottom and right are stored as the edge just past the window. QRect::bottom() would be one
    // less: top 100 and height 540 must give 640, not 639, for the height to come back unchanged.
    WritePrivateProfileString(sec, QStringLiteral("WndBottom"), QString::number(g.top() + g.height()), strIni);
    WritePrivateProfileString(sec, QStringLiteral("WndRight"), QString::number(g.left() + g.width()), strIni);
    ScreenPlacement wp;
    wp.nShowCmd = m_bFullScreen ? 3 : 1;
    wp.rcNormal = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    WritePrivateProfileString(sec, QStringLiteral("WP"), EncodePlacementStruct(wp), strIni);
    // DetectMonitors reads this name back as the wanted monitor.
    if (QScreen* pScreen = screen())
        WritePrivateProfileString(sec, QStringLiteral("WndName"), pScreen->name(), strIni);
}

// Rebuilds the monitor list and returns the rectangle of the target monitor. Pointers taken from
// the earlier m_pMonitors are invalid after this call.
ScreenRect CDrawScreen::DetectMonitors()
{
    m_pMonitors.reset();
    m_arrMonitorInfo.clear();
    m_arrEdid.clear();
    const QList<MonitorDesc> monitors = EnumDisplayMonitors();
    // The desktop reports what the connector and EDID tools told: one entry per active monitor.
    for (const MonitorDesc& d : monitors) {
        m_arrEdid.append(d.strDevice + QLatin1Char(',') + d.strModel + QLatin1Char(',') + d.strSerial);
        m_arrMonitorInfo.append(MonitorInfoEntry(d));
        PrintMessage("MOINTOR %d : %s\n", static_cast<int>(m_arrMonitorInfo.size() - 1),
                     qUtf8Printable(m_arrMonitorInfo.last()));
    }
    m_pMonitors = std::make_unique<CMonitors>(monitors);
    m_nPanelMonitor = 0;
    m_nTargetMonitor = 0;
    m_nMonitorCount = m_pMonitors->GetCount();
    for (int j = 0; j < m_nMonitorCount; ++j) {
        if (m_pMonitors->GetMonitor(j)->Desc().bPrimary)
            m_nTargetMonitor = j;  // without a wanted monitor the primary one
    }
    QString strWanted = ReadIniString(QStringLiteral("CDrawScreen"), QStringLiteral("WndName"),
                                      QStringLiteral("\\\\.\\DISPLAY2"));
    if (m_nMonitorCount > 1) {
        const QString strPanel = FindPanelDevice(m_arrMonitorInfo);
        const QString strHdmi = FindHdmiDevice(m_arrMonitorInfo, strPanel);
        PrintMessage("HDMI = %s, PANEL = %s\n", qUtf8Printable(strHdmi), qUtf8Printable(strPanel));
        // An HDMI output is the venue's screen. The other guesses give way to a wanted monitor
        // that exists: the desktop names its outputs reliably, so the setting can be trusted.
        bool bWantedExists = false;
        for (int j = 0; j < m_nMonitorCount; ++j)
            bWantedExists = bWantedExists || m_pMonitors->GetMonitor(j)->Desc().strDevice == strWanted;
        // With "DP-1" wanted and present, a find of "HDMI-1" replaces it but a find of "DP-2" does
        // not; "DP-2" is taken only when "DP-1" is absent.
        if (!strHdmi.isEmpty() && (strHdmi.startsWith(QLatin1String("HDMI"), Qt::CaseInsensitive) || !bWantedExists))
            strWanted = strHdmi;
        for (int j = 0; j < m_nMonitorCount; ++j) {
            const QString strName = m_pMonitors->GetMonitor(j)->Desc().strDevice;
            // The target is tested first, so a monitor that is both wanted and panel counts as the
            // target. If no name matches, the target stays the primary monitor and the panel index
            // stays 0.
            if (strName == strWanted)
                m_nTargetMonitor = j;
            else if (strName == strPanel)
                m_nPanelMonitor = j;
        }
        m_bSecondary = TRUE;
    }
    PrintMessage("CMonitors::GetMonitorCount() %s, hdmi %d, panel %d, counter %d\n", qUtf8Printable(strWanted),
                 m_nTargetMonitor, m_nPanelMonitor, m_nMonitorCount);
    ScreenRect rc;
    GetMonitorRect(m_nTargetMonitor, rc);
    return rc;
}

bool CDrawScreen::IsPrimaryMonitor(const QString& strDevice) const
{
    return IsPrimaryMonitorEntry(m_arrMonitorInfo, strDevice);
}

// Leaves rc as it was for an index out of range or before detection, so the caller must initialise
// it.
void CDrawScreen::GetMonitorRect(int n, ScreenRect& rc) const
{
    if (!m_pMonitors || n < 0 || n >= m_nMonitorCount)
        return;
    if (const CMonitor* p = m_pMonitors->GetMonitor(n))
        rc = p->Desc().rcMonitor;
}

QString CDrawScreen::GetMonitorDeviceName(int n) const
{
    if (!m_pMonitors || n < 0 || n >= m_nMonitorCount)
        return QString();
    const CMonitor* p = m_pMonitors->GetMonitor(n);
    return p ? p->Desc().strDevice : QString();
}

void CDrawScreen::RunPortprobe()
{
    // The desktop re-reads its outputs itself; there is no connector tool to run here.
    PrintMessage("RunPortprobe: outputs are read from the desktop\n");
}

HRESULT CDrawScreen::MoveToMainMonitor(QWidget* pMainWnd)
{
    if (!m_pMonitors)
        return E_FAIL;
    // Full screen is left first, so that the new geometry is given to a normal window. The window
    // then takes half the width and height of the monitor, at its left top corner.
    if (m_bFullScreen)
        ToggleTopmost();
    QScreen* pScreen = pMainWnd ? pMainWnd->screen() : QGuiApplication::primaryScreen();
    for (int j = 0; j < m_nMonitorCount; ++j) {
        const MonitorDesc& d = m_pMonitors->GetMonitor(j)->Desc();
        if ((pScreen && d.pScreen == pScreen) || (!pScreen && d.bPrimary)) {
            m_nTargetMonitor = j;
            const ScreenRect& rc = d.rcMonitor;
            if (d.pScreen)
                setScreen(d.pScreen);
            setGeometry(rc.left, rc.top, rc.Width() / 2, rc.Height() / 2);
            break;
        }
    }
    return 0;
}

// Changes only the parameters. They count at the next device reset, which is why the callers
// schedule one straight after.
void CDrawScreen::ApplyClientSizeToPresent()
{
    if (!m_pD3DHelper || !m_pD3DHelper->GetD3Device())
        return;
    const QSize client = ClientPixelSize(this);
    m_pD3DHelper->PresentParameters().nBackBufferWidth = static_cast<UINT>(client.width());
    m_pD3DHelper->PresentParameters().nBackBufferHeight = static_cast<UINT>(client.height());
}

void CDrawScreen::ToggleTopmost()
{
    if (m_bFullScreen) {
        DebugLog("Losing topmost property.\n");
        showNormal();
        if (m_rcNormal.isValid())
            setGeometry(m_rcNormal);
        m_bFullScreen = FALSE;
    } else {
        DebugLog("Getting topmost property.\n");
        // Must be read before showFullScreen, because afterwards geometry() would be the
        // full-screen rectangle and the way back would be lost.
        m_rcNormal = geometry();
        showFullScreen();
        m_bFullScreen = TRUE;
    }
    update();
    if (m_pD3DHelper && m_pD3DHelper->GetD3Device()) {
        ApplyClientSizeToPresent();
        ScheduleDeviceReset();
    }
}

// Only counts the request and wakes the renderer; the mouse handler that calls it does not change
// the window state itself.
void CDrawScreen::RequestToggleTopmost()
{
    ++m_nPendingToggle;
    SignalRender();
}

void CDrawScreen::SignalRender() const
{
    if (IScreenFrame* pFrame = GetScreenFrame())
        pFrame->SetRenderEvent();
}

// ---- window messages -------------------------------------------------------------------------------

void CDrawScreen::OnLButtonDown(const QPoint& ptScreen)
{
    if (m_bFullScreen)
        return;
    // Both start values are kept in screen coordinates. Positions relative to the window would
    // shift as the window follows the pointer.
    m_bDragging = TRUE;
    m_rcDragStart = geometry();
    m_ptDragStart = ptScreen;
}

void CDrawScreen::OnMouseMove(const QPoint& ptScreen)
{
    if (m_bDragging) {
        const QPoint d = ptScreen - m_ptDragStart;
        // The place is worked out from the start of the drag, not from the last move, so no error
        // adds up: a window at (100, 100) pressed at (300, 200) stands at (110, 95) when the
        // pointer is at (310, 195).
        move(m_rcDragStart.topLeft() + d);
        update();
    }
    // The first event after parking ends the parked state. If it reports the parked position
    // itself, it is not counted as a movement, so the time of the last move stays as it was.
    if (m_bParked) {
        m_bParked = false;
        if (ptScreen == m_ptParked)
            return;
    }
    m_bMouseMoved = 1;
    m_dwMouseMoveTime = ScreenTimeMs();
}

void CDrawScreen::OnLButtonUp()
{
    if (m_bDragging) {
        m_bDragging = FALSE;
        SignalRender();
        // The window may have moved, so the capture region has to follow it. A release without a
        // drag skips this.
        if (IScreenFrame* pFrame = GetScreenFrame())
            pFrame->UpdateCaptureRegion();
    }
    update();
}

void CDrawScreen::OnLButtonDblClk()
{
    RequestToggleTopmost();
}

void CDrawScreen::OnExitSizeMove()
{
    if (m_pD3DHelper && m_pD3DHelper->GetD3Device()) {
        ApplyClientSizeToPresent();
        ScheduleDeviceReset();
    }
}

void CDrawScreen::OnActivateApp(bool bActive)
{
    // Only losing the activation gives up the device; the renderer is woken in both directions.
    if (!bActive && m_pD3DHelper && m_pD3DHelper->GetD3Device())
        HandleDeviceLost();
    SignalRender();
}

void CDrawScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const CScreenDevice* pDevice = m_pD3DHelper ? m_pD3DHelper->GetD3Device() : nullptr;
    if (pDevice && !pDevice->FrontBuffer().isNull()) {
        // The front buffer is stretched to the window, so the picture fills it even while its size
        // still differs from the client size before a reset.
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(rect(), pDevice->FrontBuffer());
    } else {
        p.fillRect(rect(), Qt::black);
    }
}

void CDrawScreen::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(e->globalPosition().toPoint());
}

void CDrawScreen::mouseMoveEvent(QMouseEvent* e)
{
    OnMouseMove(e->globalPosition().toPoint());
}

void CDrawScreen::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonUp();
}

// QWidget's own handler would pass a double click on as a press. This one does not, so the second
// click starts no drag and its release finds none to end.
void CDrawScreen::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDblClk();
}

void CDrawScreen::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // A resize by the frame or by the window manager ends like a finished size-move.
    if (m_bInitialised && !m_bDragging)
        OnExitSizeMove();
}

void CDrawScreen::keyPressEvent(QKeyEvent* e)
{
    // Enter and Escape never close the screen.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    // Calls QWidget and not QDialog, so the dialog's own key handling is bypassed for the other
    // keys too.
    QWidget::keyPressEvent(e);
}

void CDrawScreen::focusInEvent(QFocusEvent* e)
{
    m_bKeyboardFocus = TRUE;
    QDialog::focusInEvent(e);
}

void CDrawScreen::focusOutEvent(QFocusEvent* e)
{
    m_bKeyboardFocus = FALSE;
    QDialog::focusOutEvent(e);
}

// ---- capture region --------------------------------------------------------------------------------

void UpdateCaptureRegion(const CDrawScreen* pScreen, bool bCaptureScreenWindow)
{
    using platform::RegistryRoot;
    const QString strKey = QStringLiteral("Software\\screen-capture-recorder");
    DWORD x = 0, y = 0, w = 0, h = 0;
    platform::RegReadDword(RegistryRoot::CurrentUser, strKey, QStringLiteral("start_x"), x);
    platform::RegReadDword(RegistryRoot::CurrentUser, strKey, QStringLiteral("start_y"), y);
    platform::RegReadDword(RegistryRoot::CurrentUser, strKey, QStringLiteral("capture_width"), w);
    platform::RegReadDword(RegistryRoot::CurrentUser, strKey, QStringLiteral("capture_height"), h);
    QRect region;
    if (QScreen* pPrimary = QGuiApplication::primaryScreen())
        region = pPrimary->geometry();
    if (pScreen && (pScreen->IsMultiMonitor() || bCaptureScreenWindow))
        region = pScreen->frameGeometry();
    if (region.isEmpty())
        return;
    // The margins take 12 pixels off the width and 14 off the height: 1920 x 1080 at (0, 0)
    // becomes 1908 x 1066 at (6, 7). A smaller region can become empty here, hence the second
    // test.
    region.adjust(6, 7, -6, -7);
    if (region.isEmpty())
        return;
    // A monitor left of the primary one gives negative coordinates, which wrap into the unsigned
    // value: -1914 is stored as 0xFFFFF886. The comparison below still works because both sides
    // are unsigned.
    const DWORD nx = static_cast<DWORD>(region.left()), ny = static_cast<DWORD>(region.top());
    const DWORD nw = static_cast<DWORD>(region.width()), nh = static_cast<DWORD>(region.height());
    if (nx != x || ny != y || nw != w || nh != h) {
        platform::RegWriteDword(RegistryRoot::CurrentUser, strKey, QStringLiteral("start_x"), nx);
        platform::RegWriteDword(RegistryRoot::CurrentUser, strKey, QStringLiteral("start_y"), ny);
        platform::RegWriteDword(RegistryRoot::CurrentUser, strKey, QStringLiteral("capture_width"), nw);
        platform::RegWriteDword(RegistryRoot::CurrentUser, strKey, QStringLiteral("capture_height"), nh);
    }
}
