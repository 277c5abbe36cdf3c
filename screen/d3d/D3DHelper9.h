#pragma once
// The drawing device of one screen window with its fonts, its text sprite and its quad buffer, and
// the texture record that the decoders, the video streams and the overlays write into. Each screen
// window owns its own helper. User-interface thread only.
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "screen/d3d/ScreenDevice.h"

class QWidget;

// One vertex of the screen-space quad: x, y, z, rhw, diffuse ARGB, u, v (28 bytes).
struct QuadVertex {
    float x, y, z, rhw;
    DWORD dwDiffuse;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 28);
constexpr DWORD kQuadFvf = 0x144;
constexpr int kQuadVertexCount = 6;

// Formats of DrawText.
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;

// A bold font of a given cell height and average width (0 = natural), drawn with QPainter. It keeps
// the last text it rendered as a coverage mask and its tinted copies, so the many offset draws of an
// outlined text cost one glyph rendering.
class CScreenFont {
public:
    CScreenFont(int nHeight, int nWidth, int nWeight, const QString& strFace);
    // format DT_CALCRECT: sets pRect to the text's extent from its left top and draws nothing.
    HRESULT DrawText(QPainter* pPainter, const QString& strText, ScreenRect* pRect, UINT nFormat, DWORD dwArgb);
    const QFont& Font() const { return m_font; }
    int Height() const { return m_nHeight; }
    int Width() const { return m_nWidth; }
    // Where DrawText at (0, 0) puts pixels.
    QRect DrawnRect(const QString& strText) const;

    // What one outlined text drawn at one place looks like: the same draws over the same pixels
    // give the same pixels, so a frame that has them again takes the kept result.
    struct DrawnKey {
        QString strText;
        QPoint at;
        QPoint shadow;  // offset, (0, 0) without a shadow
        DWORD dwShadow = 0, dwOutline = 0, dwText = 0;
        int nOutline = 0;
        bool operator==(const DrawnKey&) const = default;
    };
    // Writes the kept result into the box of the target when the box holds what it held before
    // that draw; false when nothing is kept for it.
    bool RestoreDrawn(QImage& target, const DrawnKey& key, const QRect& box);
    void KeepDrawn(const DrawnKey& key, const QRect& box, QImage before, QImage after);

private:
    const QImage& Tinted(const QString& strText, DWORD dwArgb);

    QFont m_font;
    int m_nHeight;
    int m_nWidth;
    QString m_strMaskText;
    QImage m_mask;  // white text, premultiplied
    QHash<DWORD, QImage> m_tinted;
    struct Drawn {
        DrawnKey key;
        QRect box;
        QImage before, after;
        quint64 nUsed = 0;
    };
    std::vector<Drawn> m_drawn;  // the last few texts drawn, each at its place
    quint64 m_nDrawnUses = 0;
};

// The text pass of a frame: one painter on the back buffer between Begin and End.
class CScreenSprite {
public:
    explicit CScreenSprite(CScreenDevice* pDevice) : m_pDevice(pDevice) {}
    HRESULT Begin();
    HRESULT End();
    // Draws what is pending; the pass stays open.
    HRESULT Flush() { return S_OK; }
    HRESULT OnResetDevice() { return S_OK; }
    QPainter* Painter() const { return m_pPainter; }
    bool IsOpen() const { return m_pPainter != nullptr; }
    CScreenDevice* Device() const { return m_pDevice; }

private:
    CScreenDevice* m_pDevice;
    QPainter* m_pPainter = nullptr;
};

// A texture record: level-0 size and the texture (null when its creation failed). Owned and freed
// by the window that asked for it.
struct CD3DTexture {
    UINT m_nWidth = 0;
    UINT m_nHeight = 0;
    std::unique_ptr<CScreenTexture> m_pTexture;
};

using CFontArray = std::vector<std::unique_ptr<CScreenFont>>;

class CD3DHelper9;
// The device check every screen window runs before drawing: true when the device may be drawn to; a
// device that is not reset yet is reset between fnLost and fnReset. A helper without a device gives false.
bool CheckScreenDevice(CD3DHelper9* pHelper, const std::function<void()>& fnLost, const std::function<void()>& fnReset);

class CD3DHelper9 {
public:
    CD3DHelper9() = default;
    ~CD3DHelper9();
    CD3DHelper9(const CD3DHelper9&) = delete;
    CD3DHelper9& operator=(const CD3DHelper9&) = delete;

    // The device for the window; the rectangle has no effect on it.
    HRESULT Create(QWidget* pWindow, const ScreenRect* pRect = nullptr);
    HRESULT CreateFont(int nSlot, int nHeight, int nWidth);
    HRESULT OnResetDevice();
    void OnLostDevice();
    HRESULT CreateTexture(UINT nWidth, UINT nHeight, D3DFORMAT eFormat, std::unique_ptr<CD3DTexture>* ppRecord);
    HRESULT DrawTexture(const CD3DTexture* pRecord);
    HRESULT DrawTextureRect(CScreenTexture* pTexture, const ScreenRect* pDest, const ScreenRect* pSource, int nFilter);
    // The bottom of a frame: the back buffer cleared to the colour and each texture drawn whole over its
    // destination one over the other, the pixels of Clear and DrawTextureRect of each. While the layers
    // are drawn alike frame after frame, they come from a composition of them kept from the frame
    // before and made again only in the rows that changed.
    struct Layer {
        CScreenTexture* pTexture = nullptr;
        std::optional<ScreenRect> rcDest;  // none: the viewport
        int nFilter = 1;
        std::optional<ScreenRect> rcSource;  // none: the whole texture
    };
    HRESULT ClearAndDrawLayers(QRgb argb, const std::vector<Layer>& layers);
    HRESULT Present();

    CScreenDevice* GetD3Device() const { return m_pDevice.get(); }
    ScreenPresentParameters& PresentParameters() { return m_d3dpp; }
    const ScreenDisplayMode& DisplayMode() const { return m_d3ddm; }
    const ScreenRect& Viewport() const { return m_rcViewport; }
    BOOL IsDeviceLost() const { return m_bDeviceLost; }
    CFontArray& Fonts() { return m_arrFonts; }
    CScreenSprite* Sprite() const { return m_pSprite.get(); }
    // The quad vertices as the last draw wrote them; null while the buffer does not exist.
    const std::array<QuadVertex, kQuadVertexCount>* QuadBuffer() const { return m_pQuad.get(); }
    QWidget* Window() const { return m_pWindow; }

private:
    ScreenDisplayMode m_d3ddm;
    ScreenPresentParameters m_d3dpp;
    std::unique_ptr<CScreenDevice> m_pDevice;
    QWidget* m_pWindow = nullptr;
    ScreenRect m_rcViewport;
    BOOL m_bDeviceLost = 0;
    std::unique_ptr<std::array<QuadVertex, kQuadVertexCount>> m_pQuad;
    CFontArray m_arrFonts;
    std::unique_ptr<CScreenSprite> m_pSprite;
    // The last textures drawn stretched over the whole of their places, and each stretch once it came twice.
    struct StretchedCopy {
        qint64 nSourceKey = 0;
        QRect rcTarget;
        QRectF rcSource;
        bool bSmooth = false;
        QImage::Format eFormat = QImage::Format_Invalid;
        QImage image;
        QImage source;  // a small texture's pixels, to tell a rewrite with the same ones
        quint64 nUsed = 0;
        quint64 nSerial = 0;                  // tells this copy from the ones before it in the slot
        int nDirtyTop = 0, nDirtyBottom = 0;  // rows written since the kept composition took them
    };
    std::array<StretchedCopy, 4> m_stretched;
    quint64 m_nStretchDraws = 0;
    quint64 m_nCopySerials = 0;
    // The stretched copy to draw, or null when the texture is to be drawn as it is.
    StretchedCopy* StretchedCopyOf(const QImage& img, const QRect& rcTarget, const QRectF& rcSource, bool bSmooth,
                                   const ScreenRowChanges* pChanges = nullptr);
    // The composition of ClearAndDrawLayers and what each of its layers was when it was made.
    struct KeptLayer {
        const void* pSource = nullptr;  // the stretched copy's slot or the image drawn as it is
        quint64 nVersion = 0;
        QRect rcTarget;
    };
    QImage m_layers;
    QRgb m_layersClear = 0;
    std::vector<KeptLayer> m_keptLayers;
    struct LayerChange {
        quint64 nGeneration;
        int nTop, nBottom;
    };
    quint64 m_nLayersGeneration = 0;
    std::vector<LayerChange> m_layerChanges;  // the last few compositions' changed rows
};

// Colour as float r, g, b, a in 0..1.
struct TextColour {
    float r = 0, g = 0, b = 0, a = 0;
    DWORD ToArgb() const;
};

// The text state of one pass of outlined texts.
class CD3DTextItem {
public:
    void Init(CFontArray* pFonts, CScreenSprite* pSprite);
    void Begin();
    HRESULT Measure(ScreenRect* pRect, const QString& strText);
    HRESULT DrawAt(int x, int y, const QString& strText);
    HRESULT Draw(const ScreenRect& rect, const QString& strText);
    static void FillRect(CScreenDevice* pDevice, CScreenSprite* pSprite, const ScreenRect& rect, DWORD dwArgb);

    CFontArray* m_pFonts = nullptr;
    CScreenSprite* m_pSprite = nullptr;
    TextColour m_colText;
    TextColour m_colOutline;
    TextColour m_colShadow;
    int m_nOutline = 0;
    int m_bShadow = 0;
    int m_nFont = 0;
    DWORD m_dwBegin = 0;
};

// What the outline rings draw: for each ring j, its radius and its alpha factor.
float OutlineRingAlphaScale(int nRing);
