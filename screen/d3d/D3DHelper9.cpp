#include "screen/d3d/D3DHelper9.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "shell/Log.h"

namespace {

// Each quad a scene of its own, as the screens draw their layers one over the other.
struct SceneGuard {
    CScreenDevice* pDevice;
    bool bOk;
    explicit SceneGuard(CScreenDevice* p) : pDevice(p), bOk(SUCCEEDED(p->BeginScene())) {}
    ~SceneGuard()
    {
        if (bOk)
            pDevice->EndScene();
    }
};

}  // namespace

// ---- font ------------------------------------------------------------------------------------------

CScreenFont::CScreenFont(int nHeight, int nWidth, int nWeight, const QString& strFace)
    : m_nHeight(nHeight), m_nWidth(nWidth)
{
    m_font.setFamily(strFace);
    m_font.setWeight(nWeight >= 700 ? QFont::Bold : QFont::Normal);
    m_font.setItalic(false);
    m_font.setStyleStrategy(QFont::PreferAntialias);
    // The height asked for is the cell height (ascent + descent); Qt sizes by the em.
    QFont probe = m_font;
    probe.setPixelSize(100);
    const QFontMetrics fmProbe(probe);
    const int nCell = qMax(1, fmProbe.ascent() + fmProbe.descent());
    const int nPixel = qMax(1, static_cast<int>(std::lround(std::abs(nHeight) * 100.0 / nCell)));
    m_font.setPixelSize(nPixel);
    if (nWidth > 0) {
        const int nNatural = qMax(1, QFontMetrics(m_font).averageCharWidth());
        m_font.setStretch(qBound(1, nWidth * 100 / nNatural, 4000));
    }
}

const QImage& CScreenFont::Tinted(const QString& strText, DWORD dwArgb)
{
    if (strText != m_strMaskText || m_mask.isNull()) {
        m_tinted.clear();
        m_strMaskText = strText;
        const QFontMetrics fm(m_font);
        const int nPad = fm.height() / 2 + 1;
        const int w = qMax(1, fm.horizontalAdvance(strText) + 2 * nPad);
        const int h = qMax(1, fm.height() + nPad);
        m_mask = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        m_mask.fill(Qt::transparent);
        QPainter p(&m_mask);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setFont(m_font);
        p.setPen(Qt::white);
        p.drawText(QPointF(nPad, fm.ascent()), strText);
    }
    auto it = m_tinted.find(dwArgb);
    if (it != m_tinted.end())
        return *it;
    if (m_tinted.size() > 16)
        m_tinted.clear();
    QImage tinted = m_mask;
    {
        QPainter p(&tinted);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), QColor::fromRgba(dwArgb));
    }
    return *m_tinted.insert(dwArgb, tinted);
}

QRect CScreenFont::DrawnRect(const QString& strText) const
{
    const QFontMetrics fm(m_font);
    const int nPad = fm.height() / 2 + 1;
    return QRect(-nPad, 0, qMax(1, fm.horizontalAdvance(strText) + 2 * nPad), qMax(1, fm.height() + nPad));
}

bool CScreenFont::RestoreDrawn(QImage& target, const DrawnKey& key, const QRect& box)
{
    const auto it = std::find_if(m_drawn.begin(), m_drawn.end(),
                                 [&](const Drawn& d) { return d.box == box && d.key == key; });
    if (it == m_drawn.end() || it->before.format() != target.format())
        return false;
    const size_t nRow = static_cast<size_t>(box.width()) * 4;
    for (int y = 0; y < box.height(); ++y) {
        if (std::memcmp(it->before.constScanLine(y), target.constScanLine(box.top() + y) + box.left() * 4, nRow) != 0)
            return false;
    }
    for (int y = 0; y < box.height(); ++y)
        std::memcpy(target.scanLine(box.top() + y) + box.left() * 4, it->after.constScanLine(y), nRow);
    it->nUsed = ++m_nDrawnUses;
    return true;
}

void CScreenFont::KeepDrawn(const DrawnKey& key, const QRect& box, QImage before, QImage after)
{
    // Enough for the texts of one frame in one font (a queue shows up to eight numbers).
    constexpr size_t kKept = 12;
    auto it = std::find_if(m_drawn.begin(), m_drawn.end(),
                           [&](const Drawn& d) { return d.box == box && d.key == key; });
    if (it == m_drawn.end() && m_drawn.size() < kKept)
        it = m_drawn.insert(m_drawn.end(), Drawn{});
    else if (it == m_drawn.end())
        it = std::min_element(m_drawn.begin(), m_drawn.end(),
                              [](const Drawn& a, const Drawn& b) { return a.nUsed < b.nUsed; });
    *it = Drawn{key, box, std::move(before), std::move(after), ++m_nDrawnUses};
}

HRESULT CScreenFont::DrawText(QPainter* pPainter, const QString& strText, ScreenRect* pRect, UINT nFormat, DWORD dwArgb)
{
    if (!pRect)
        return D3DERR_INVALIDCALL;
    const QFontMetrics fm(m_font);
    if (nFormat & DT_CALCRECT) {
        pRect->right = pRect->left + fm.horizontalAdvance(strText);
        pRect->bottom = pRect->top + fm.height();
        return S_OK;
    }
    if (!pPainter)
        return D3DERR_INVALIDCALL;
    if (strText.isEmpty() || (dwArgb >> 24) == 0)
        return S_OK;
    const QImage& img = Tinted(strText, dwArgb);
    const int nPad = fm.height() / 2 + 1;
    pPainter->drawImage(QPoint(pRect->left - nPad, pRect->top), img);
    return S_OK;
}

// ---- sprite ----------------------------------------------------------------------------------------

HRESULT CScreenSprite::Begin()
{
    if (!m_pDevice || m_pPainter)
        return D3DERR_INVALIDCALL;
    m_pPainter = m_pDevice->Painter();
    if (!m_pPainter)
        return E_FAIL;
    m_pPainter->save();
    m_pPainter->resetTransform();  // scaling (1, 1) at (0, 0)
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return S_OK;
}

HRESULT CScreenSprite::End()
{
    if (!m_pPainter)
        return D3DERR_INVALIDCALL;
    m_pPainter->restore();
    m_pPainter = nullptr;
    m_pDevice->EndPaint();
    return S_OK;
}

// ---- helper ----------------------------------------------------------------------------------------

CD3DHelper9::~CD3DHelper9()
{
    for (auto& pFont : m_arrFonts)
        pFont.reset();
    m_pQuad.reset();
    if (m_pSprite && m_pSprite->IsOpen())
        m_pSprite->End();
    m_pSprite.reset();
    m_pDevice.reset();
    m_arrFonts.clear();
}

HRESULT CD3DHelper9::Create(QWidget* pWindow, const ScreenRect* /*pRect*/)
{
    QScreen* pPrimary = QGuiApplication::primaryScreen();
    if (!pWindow || !pPrimary)
        return E_FAIL;
    // Adapter 0 whichever monitor the window is on.
    const QSize size = pPrimary->size();
    m_d3ddm.nWidth = static_cast<UINT>(size.width());
    m_d3ddm.nHeight = static_cast<UINT>(size.height());
    m_d3ddm.nRefreshRate = static_cast<UINT>(std::lround(pPrimary->refreshRate()));
    m_d3ddm.eFormat = D3DFMT_X8R8G8B8;
    m_pWindow = pWindow;
    DebugLog("CD3DHelper9::GetClientRect(%d, %d)\n", pWindow->width(), pWindow->height());

    m_d3dpp = ScreenPresentParameters{};
    m_d3dpp.bDiscard = TRUE;
    m_d3dpp.bWindowed = TRUE;
    if (FAILED(CScreenDevice::Create(pWindow, m_d3dpp, m_pDevice)))
        return E_FAIL;

    ScreenViewport vp;
    m_pDevice->GetViewport(&vp);
    m_rcViewport = {0, 0, static_cast<LONG>(vp.nWidth), static_cast<LONG>(vp.nHeight)};
    m_arrFonts.clear();
    m_arrFonts.resize(3);
    // No drawing uses an effect file; none is loaded.
    const HRESULT hrEffect = E_FAIL;
    DebugLog("CD3DHelper9::GetViewport(%d, %d), hResult %xh\n", static_cast<int>(vp.nWidth),
             static_cast<int>(vp.nHeight), static_cast<unsigned>(hrEffect));
    return S_OK;
}

HRESULT CD3DHelper9::CreateFont(int nSlot, int nHeight, int nWidth)
{
    if (!m_pDevice)
        return E_FAIL;
    if (nSlot < 0 || nSlot >= static_cast<int>(m_arrFonts.size()) || nSlot > 2)
        return S_OK;
    m_arrFonts[static_cast<size_t>(nSlot)] = std::make_unique<CScreenFont>(nHeight, nWidth, 700,
                                                                           QStringLiteral("Arial"));
    return S_OK;
}

HRESULT CD3DHelper9::OnResetDevice()
{
    if (!m_pDevice)
        return E_FAIL;
    m_pSprite = std::make_unique<CScreenSprite>(m_pDevice.get());
    m_pQuad = std::make_unique<std::array<QuadVertex, kQuadVertexCount>>();
    ScreenViewport vp;
    m_pDevice->GetViewport(&vp);
    m_rcViewport = {0, 0, static_cast<LONG>(vp.nWidth), static_cast<LONG>(vp.nHeight)};
    return m_pSprite->OnResetDevice();
}

void CD3DHelper9::OnLostDevice()
{
    if (m_pSprite && m_pSprite->IsOpen())
        m_pSprite->End();
    m_pSprite.reset();
    m_pQuad.reset();
}

HRESULT CD3DHelper9::CreateTexture(UINT nWidth, UINT nHeight, D3DFORMAT eFormat, std::unique_ptr<CD3DTexture>* ppRecord)
{
    if (!m_pDevice || !ppRecord)
        return E_FAIL;
    auto pRecord = std::make_unique<CD3DTexture>();
    pRecord->m_nWidth = nWidth;
    pRecord->m_nHeight = nHeight;
    const HRESULT hr = m_pDevice->CreateTexture(nWidth, nHeight, eFormat, pRecord->m_pTexture);
    *ppRecord = std::move(pRecord);
    return hr;
}

HRESULT CD3DHelper9::DrawTexture(const CD3DTexture* pRecord)
{
    if (!m_pDevice || !pRecord)
        return E_FAIL;
    return DrawTextureRect(pRecord->m_pTexture.get(), nullptr, nullptr, kFilterLinear);
}

namespace {
// Rows a single draw covers at most (the raster engine splits only fills of about 96 rows or more).
constexpr int kRowsPerBand = 64;

// Over an image with no transform, clip or opacity, an image drawn stretched to whole pixels gives the
// pixels of a copy stretched beforehand and then drawn unscaled (edge smoothing has no edge to smooth
// on a target of whole pixels, so the back buffer's painter qualifies too).
bool CanDrawStretchedCopy(const QPainter& p, const QImage& img)
{
    return (img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_ARGB32_Premultiplied) &&
           p.device() && p.device()->devType() == QInternal::Image && !p.hasClipping() && p.transform().isIdentity() &&
           p.opacity() >= 1.0;
}
}  // namespace

CD3DHelper9::StretchedCopy* CD3DHelper9::StretchedCopyOf(const QImage& img, const QRect& rcTarget,
                                                         const QRectF& rcSource, bool bSmooth,
                                                         const ScreenRowChanges* pChanges)
{
    // Textures up to this size are kept to tell a rewrite with the same pixels.
    constexpr qsizetype kComparedBytes = 1 << 20;
    // A slot per place (the background and the lyrics are drawn each frame), else the least recently used.
    const auto inPlace = [&](const StretchedCopy& e) {
        return e.rcTarget == rcTarget && e.rcSource == rcSource && e.bSmooth == bSmooth && e.eFormat == img.format();
    };
    auto it = std::find_if(m_stretched.begin(), m_stretched.end(), inPlace);
    if (it == m_stretched.end())
        it = std::min_element(m_stretched.begin(), m_stretched.end(),
                              [](const StretchedCopy& a, const StretchedCopy& b) { return a.nUsed < b.nUsed; });
    StretchedCopy& c = *it;
    c.nUsed = ++m_nStretchDraws;
    const bool bPlace = inPlace(c);
    // The source rows that differ from the kept pixels (none when the image was not written since).
    std::vector<ScreenRowChanges::Rows> changed;
    // The writer may tell them instead (a copy of a frame that knows its rows changed from the one before).
    const bool bTold = bPlace && pChanges && pChanges->Describes(img) && c.nSourceKey != 0 &&
                       pChanges->nSinceKey == c.nSourceKey && c.nSourceKey != img.cacheKey();
    if (bTold) {
        for (const ScreenRowChanges::Rows& r : pChanges->rows) {
            const int nTop = std::clamp(r.nTop, 0, img.height()), nBottom = std::clamp(r.nBottom, 0, img.height());
            if (nTop < nBottom)
                changed.push_back({nTop, nBottom});
        }
    }
    const bool bCompared = !bTold && bPlace && !c.source.isNull() && c.source.size() == img.size();
    if (bCompared && c.nSourceKey != img.cacheKey()) {
        int nFirstRow = img.height(), nEndRow = 0;
        const size_t nRow = static_cast<size_t>(img.width()) * 4;
        for (int y = 0; y < img.height(); ++y) {
            if (std::memcmp(c.source.constScanLine(y), img.constScanLine(y), nRow) != 0) {
                nFirstRow = std::min(nFirstRow, y);
                nEndRow = y + 1;
            }
        }
        if (nFirstRow < nEndRow)
            changed.push_back({nFirstRow, nEndRow});
    }
    int nChangedRows = 0;
    for (const ScreenRowChanges::Rows& r : changed)
        nChangedRows += r.nBottom - r.nTop;
    const bool bKnown = bCompared || bTold;
    const bool bSame = bPlace && (c.nSourceKey == img.cacheKey() || (bKnown && changed.empty()));
    // A copy is stretched again in part when fewer than half of its rows changed (the lyrics between
    // two frames); else the texture is drawn as it is.
    const bool bPartly = bKnown && nChangedRows * 2 <= img.height();
    if (!bSame && !bPartly) {
        // Seen once: drawn as it is, a copy is made only when it comes again (a video frame never does).
        c = StretchedCopy{img.cacheKey(),
                          rcTarget,
                          rcSource,
                          bSmooth,
                          img.format(),
                          QImage(),
                          img.sizeInBytes() <= kComparedBytes ? img.copy() : QImage(),
                          m_nStretchDraws};
        return nullptr;
    }
    c.nSourceKey = img.cacheKey();
    // Rows of the copy to stretch again: all of them for a new copy, else those whose filter taps
    // reach a changed source row (a margin of two source rows each side covers either filter).
    std::vector<ScreenRowChanges::Rows> targetRows;
    if (c.image.isNull()) {
        c.image = QImage(rcTarget.size(), img.format());
        c.image.fill(0);
        c.nSerial = ++m_nCopySerials;
        targetRows.push_back({0, rcTarget.height()});
    } else if (!bSame) {
        const double dScale = rcTarget.height() / rcSource.height();
        for (const ScreenRowChanges::Rows& r : changed) {
            const int nTop = std::max(0, static_cast<int>(std::floor((r.nTop - 2 - rcSource.top()) * dScale)));
            const int nBottom = std::min(rcTarget.height(),
                                         static_cast<int>(std::ceil((r.nBottom + 2 - rcSource.top()) * dScale)));
            if (nTop >= nBottom)
                continue;
            if (!targetRows.empty() && nTop <= targetRows.back().nBottom)
                targetRows.back().nBottom = std::max(targetRows.back().nBottom, nBottom);
            else
                targetRows.push_back({nTop, nBottom});
        }
    }
    if (!bSame && !c.source.isNull() && c.source.size() == img.size()) {
        for (const ScreenRowChanges::Rows& r : changed)
            for (int y = r.nTop; y < r.nBottom; ++y)
                std::memcpy(c.source.scanLine(y), img.constScanLine(y), static_cast<size_t>(img.width()) * 4);
    }
    if (!targetRows.empty()) {
        QPainter p(&c.image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform, bSmooth);
        // In bands of whole rows, as a draw in place is done: each row's pixels depend only on its
        // own position, so rows stretched again equal those of one stretch of the whole.
        for (const ScreenRowChanges::Rows& r : targetRows) {
            for (int y = r.nTop; y < r.nBottom; y += kRowsPerBand) {
                p.setClipRect(QRect(0, y, rcTarget.width() + 1, std::min(kRowsPerBand, r.nBottom - y)));
                p.drawImage(QRectF(0, 0, rcTarget.width(), rcTarget.height()), img, rcSource);
            }
        }
        const int nTop = targetRows.front().nTop, nBottom = targetRows.back().nBottom;
        c.nDirtyTop = c.nDirtyTop < c.nDirtyBottom ? std::min(c.nDirtyTop, nTop) : nTop;
        c.nDirtyBottom = std::max(c.nDirtyBottom, nBottom);
    }
    return &c;
}

HRESULT CD3DHelper9::DrawTextureRect(CScreenTexture* pTexture, const ScreenRect* pDest, const ScreenRect* pSource,
                                     int nFilter)
{
    if (!m_pDevice || !pTexture || !pTexture->IsValid())
        return E_FAIL;
    const ScreenRect dst = pDest ? *pDest : m_rcViewport;
    const float W = static_cast<float>(pTexture->Width());
    const float H = static_cast<float>(pTexture->Height());
    const ScreenRect src = pSource ? *pSource : ScreenRect{0, 0, static_cast<LONG>(W), static_cast<LONG>(H)};
    if (!m_pQuad)
        return E_FAIL;
    const float l = static_cast<float>(dst.left), t = static_cast<float>(dst.top);
    const float r = static_cast<float>(dst.right), b = static_cast<float>(dst.bottom);
    const float sl = src.left / W, st = src.top / H, sr = src.right / W, sb = src.bottom / H;
    auto& q = *m_pQuad;
    const DWORD white = 0xFFFFFFFFu;
    q[0] = {l, b, 0.5f, 1.0f, white, sl, sb};
    q[1] = {l, t, 0.5f, 1.0f, white, sl, st};
    q[2] = {r, b, 0.5f, 1.0f, white, sr, sb};
    q[3] = {r, t, 0.5f, 1.0f, white, sr, st};
    q[4] = {r, b, 0.5f, 1.0f, white, sr, sb};
    q[5] = {l, t, 0.5f, 1.0f, white, sl, st};

    SceneGuard scene(m_pDevice.get());
    if (!scene.bOk)
        return S_OK;
    if (r <= l || b <= t)
        return S_OK;
    QPainter* p = (m_pSprite && m_pSprite->IsOpen()) ? m_pSprite->Painter() : m_pDevice->Painter();
    if (!p)
        return S_OK;
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);  // source alpha over what is there
    p->setRenderHint(QPainter::SmoothPixmapTransform, nFilter != kFilterPoint);
    // The quad's corners as the strip's vertices 1 (left top) and 2 (right bottom) hold them.
    const QRectF target(q[1].x, q[1].y, q[2].x - q[1].x, q[2].y - q[1].y);
    const QRectF source(q[1].u * W, q[1].v * H, (q[2].u - q[1].u) * W, (q[2].v - q[1].v) * H);
    const QRectF whole(0, 0, W, H);
    const QRect targetPx = target.toRect();
    const StretchedCopy* pStretched = whole.contains(source) && source.width() > 0 && source.height() > 0 &&
                                              QRectF(targetPx) == target && source.size() != target.size() &&
                                              CanDrawStretchedCopy(*p, pTexture->Drawable())
                                          ? StretchedCopyOf(pTexture->Drawable(), targetPx, source,
                                                            nFilter != kFilterPoint, &pTexture->RowChanges())
                                          : nullptr;
    if (pStretched) {
        // A texture stretched the same way as the last time with the same pixels (the background
        // picture, the lyrics between changes) is drawn from the stretched copy made then.
        p->drawImage(targetPx.topLeft(), pStretched->image);
    } else if (whole.contains(source) && source.width() > 0 && source.height() > 0) {
        // In bands of rows: the raster engine hands a large fill to its thread pool and waits for
        // it, which on a busy machine costs far more than the fill itself; a band this high it does
        // on the calling thread. The clip only limits the rows, so the pixels are the same.
        const QRectF clipBounds = p->hasClipping() ? p->clipBoundingRect() : QRectF(target);
        const int nTop = static_cast<int>(std::floor(std::max(target.top(), clipBounds.top())));
        const int nBottom = static_cast<int>(std::ceil(std::min(target.bottom(), clipBounds.bottom())));
        for (int y = nTop; y < nBottom; y += kRowsPerBand) {
            p->save();
            p->setClipRect(QRect(static_cast<int>(std::floor(target.left())), y,
                                 static_cast<int>(std::ceil(target.width())) + 1, std::min(kRowsPerBand, nBottom - y)),
                           p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            p->drawImage(target, pTexture->Drawable(), source);
            p->restore();
        }
    } else if (source.width() > 0 && source.height() > 0) {
        // Coordinates beyond 0..1 repeat the texture (the wrapping address mode).
        QBrush brush(pTexture->Image());
        QTransform tx;
        tx.translate(target.left(), target.top());
        tx.scale(target.width() / source.width(), target.height() / source.height());
        tx.translate(-source.left(), -source.top());
        brush.setTransform(tx);
        p->fillRect(target, brush);
    }
    p->restore();
    m_pDevice->NoteDrawn(target.toAlignedRect());
    if (!(m_pSprite && m_pSprite->IsOpen()))
        m_pDevice->EndPaint();
    return S_OK;
}

HRESULT CD3DHelper9::ClearAndDrawLayers(QRgb argb, const std::vector<Layer>& layers)
{
    if (!m_pDevice)
        return E_FAIL;
    const QImage& back = std::as_const(*m_pDevice).BackBuffer();
    const auto drawEach = [&] {
        const HRESULT hr = m_pDevice->Clear(argb);
        for (const Layer& l : layers)
            DrawTextureRect(l.pTexture, l.rcDest ? &*l.rcDest : nullptr, l.rcSource ? &*l.rcSource : nullptr,
                            l.nFilter);
        return hr;
    };
    if (!m_pQuad || back.isNull() || back.format() != QImage::Format_RGB32)
        return drawEach();

    // Each layer as it is drawn: its stretched copy, or the image itself when drawn unscaled.
    struct Drawn {
        const QImage* pImage;
        KeptLayer kept;
        StretchedCopy* pCopy;
    };
    std::vector<Drawn> drawn;
    for (const Layer& l : layers) {
        if (!l.pTexture || !l.pTexture->IsValid())
            continue;  // DrawTextureRect draws nothing for it
        const ScreenRect dst = l.rcDest.value_or(m_rcViewport);
        const QRect target(dst.left, dst.top, dst.Width(), dst.Height());
        if (dst.IsEmpty())
            continue;
        const ScreenRect whole{0, 0, static_cast<LONG>(l.pTexture->Width()), static_cast<LONG>(l.pTexture->Height())};
        if (l.rcSource && *l.rcSource != whole)
            return drawEach();
        const QImage& img = l.pTexture->Drawable();
        if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32_Premultiplied)
            return drawEach();
        if (target.size() == img.size()) {
            drawn.push_back({&img, {img.constBits(), static_cast<quint64>(img.cacheKey()), target}, nullptr});
            continue;
        }
        StretchedCopy* pCopy = StretchedCopyOf(img, target, QRectF(img.rect()), l.nFilter != kFilterPoint,
                                               &l.pTexture->RowChanges());
        if (!pCopy)
            return drawEach();  // seen for the first time: drawn as it is
        drawn.push_back({&pCopy->image, {pCopy, pCopy->nSerial, target}, pCopy});
    }

    // The rows of the kept composition to make again: all when a layer is another one or moved.
    bool bAll = m_layers.size() != back.size() || m_layersClear != argb || m_keptLayers.size() != drawn.size();
    int nTop = back.height(), nBottom = 0;
    for (size_t i = 0; i < drawn.size() && !bAll; ++i) {
        const KeptLayer& k = m_keptLayers[i];
        const KeptLayer& d = drawn[i].kept;
        bAll = k.pSource != d.pSource || k.nVersion != d.nVersion || k.rcTarget != d.rcTarget;
        if (drawn[i].pCopy && drawn[i].pCopy->nDirtyTop < drawn[i].pCopy->nDirtyBottom) {
            nTop = std::min(nTop, d.rcTarget.top() + drawn[i].pCopy->nDirtyTop);
            nBottom = std::max(nBottom, d.rcTarget.top() + drawn[i].pCopy->nDirtyBottom);
        }
    }
    if (bAll) {
        if (m_layers.size() != back.size())
            m_layers = QImage(back.size(), QImage::Format_RGB32);
        nTop = 0;
        nBottom = back.height();
    }
    nTop = std::max(0, nTop);
    nBottom = std::min(back.height(), nBottom);
    if (nTop < nBottom) {
        // An opaque first layer over all of these rows writes every pixel the fill would.
        const bool bCovered = !drawn.empty() && drawn[0].pImage->format() == QImage::Format_RGB32 &&
                              drawn[0].kept.rcTarget.contains(QRect(0, nTop, m_layers.width(), nBottom - nTop));
        const QRgb fill = argb | 0xFF000000u;
        for (int y = nTop; y < nBottom && !bCovered; ++y)
            std::fill_n(reinterpret_cast<QRgb*>(m_layers.scanLine(y)), m_layers.width(), fill);
        QPainter p(&m_layers);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // In bands of rows as the draws in place are made; an unscaled draw's pixels depend only on
        // the pixels under them, so the rows made again equal those of the whole.
        for (int y = nTop; y < nBottom; y += kRowsPerBand) {
            p.setClipRect(QRect(0, y, m_layers.width(), std::min(kRowsPerBand, nBottom - y)));
            for (const Drawn& d : drawn)
                p.drawImage(d.kept.rcTarget.topLeft(), *d.pImage);
        }
    }
    m_layersClear = argb;
    m_keptLayers.clear();
    for (Drawn& d : drawn) {
        m_keptLayers.push_back(d.kept);
        if (d.pCopy)
            d.pCopy->nDirtyTop = d.pCopy->nDirtyBottom = 0;
    }
    // Each composition a generation, with the rows it changed, for the back buffers that hold an
    // earlier one.
    ++m_nLayersGeneration;
    if (bAll)
        m_layerChanges.clear();
    m_layerChanges.push_back({m_nLayersGeneration, nTop, nBottom});
    if (m_layerChanges.size() > 4)
        m_layerChanges.erase(m_layerChanges.begin());
    const auto changedSince = [this](quint64 nSince, int& nFrom, int& nTo) {
        if (m_layerChanges.empty() || m_layerChanges.front().nGeneration > nSince + 1 || nSince > m_nLayersGeneration)
            return false;  // that composition is gone
        nFrom = m_layers.height();
        nTo = 0;
        for (const LayerChange& c : m_layerChanges) {
            if (c.nGeneration > nSince && c.nTop < c.nBottom) {
                nFrom = std::min(nFrom, c.nTop);
                nTo = std::max(nTo, c.nBottom);
            }
        }
        return true;
    };
    return m_pDevice->ClearWithChanges(m_layers, m_nLayersGeneration, changedSince);
}

HRESULT CD3DHelper9::Present()
{
    if (!m_pDevice)
        return E_FAIL;
    const HRESULT hr = m_pDevice->Present();
    if (hr == D3DERR_DEVICELOST)
        DebugLog("D3DERR_DEVICELOST\n");
    else if (hr == D3DERR_DRIVERINTERNALERROR)
        DebugLog("D3DERR_DRIVERINTERNALERROR\n");
    m_bDeviceLost = hr == D3DERR_DEVICELOST ? 1 : 0;
    return hr;
}

// ---- text item -------------------------------------------------------------------------------------

DWORD TextColour::ToArgb() const
{
    auto channel = [](float f) -> DWORD {
        if (f >= 1.0f)
            return 255;
        if (f <= 0.0f)
            return 0;
        return static_cast<DWORD>(f * 255.0f + 0.5f);
    };
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

float OutlineRingAlphaScale(int nRing)
{
    switch (nRing) {
    case 0: return 0.1f;
    case 1: return 0.2f;
    case 2: return 0.4f;
    default: return 1.0f;
    }
}

void CD3DTextItem::Init(CFontArray* pFonts, CScreenSprite* pSprite)
{
    m_pFonts = pFonts;
    m_pSprite = pSprite;
    m_colText = {1, 1, 1, 1};
    m_colOutline = {0, 0, 1, 1};
    m_colShadow = {0, 0, 0, 0.3f};
    m_nOutline = 3;
    m_bShadow = 1;
    m_nFont = 1;
}

void CD3DTextItem::Begin()
{
    m_dwBegin = ScreenTimeMs();
    if (m_pSprite && !m_pSprite->IsOpen())
        m_pSprite->Begin();
}

HRESULT CD3DTextItem::Measure(ScreenRect* pRect, const QString& strText)
{
    if (!m_pFonts || m_nFont < 0 || m_nFont >= static_cast<int>(m_pFonts->size()) ||
        !(*m_pFonts)[static_cast<size_t>(m_nFont)] || !pRect)
        return S_OK;
    *pRect = {0, 0, 0, 0};
    return (*m_pFonts)[static_cast<size_t>(m_nFont)]->DrawText(nullptr, strText.left(511), pRect,
                                                               DT_CALCRECT | DT_NOCLIP, m_colText.ToArgb());
}

HRESULT CD3DTextItem::DrawAt(int x, int y, const QString& strText)
{
    return Draw(ScreenRect{x, y, 0, 0}, strText);
}

HRESULT CD3DTextItem::Draw(const ScreenRect& rect, const QString& strText)
{
    if (!m_pFonts || m_nFont < 0 || m_nFont >= static_cast<int>(m_pFonts->size()) ||
        !(*m_pFonts)[static_cast<size_t>(m_nFont)])
        return E_INVALIDARG;
    CScreenFont* pFont = (*m_pFonts)[static_cast<size_t>(m_nFont)].get();
    QPainter* p = m_pSprite ? m_pSprite->Painter() : nullptr;
    const QString strDraw = strText.left(511);
    auto drawAt = [&](LONG dx, LONG dy, DWORD dwArgb) {
        ScreenRect rc{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
        return pFont->DrawText(p, strDraw, &rc, DT_NOCLIP, dwArgb);
    };
    static constexpr int kOffsets[3][2] = {{3, 5}, {5, 7}, {7, 9}};
    const bool bSlot = m_nFont >= 0 && m_nFont <= 2;
    const QPoint shadow = m_bShadow && bSlot ? QPoint(kOffsets[m_nFont][0], kOffsets[m_nFont][1]) : QPoint();
    const DWORD dwOutline = m_colOutline.ToArgb();

    // The some fifty draws of an outlined text are made once; while the pixels under it stay the
    // same, later frames take their result (the same draws over the same pixels give the same pixels).
    QImage* pTarget = p && p->device() && p->device()->devType() == QInternal::Image && !p->hasClipping() &&
                              p->transform().isIdentity() && p->opacity() >= 1.0 &&
                              p->compositionMode() == QPainter::CompositionMode_SourceOver
                          ? static_cast<QImage*>(p->device())
                          : nullptr;
    if (pTarget && (pTarget->depth() != 32 || !pTarget->isDetached()))
        pTarget = nullptr;  // a shared image would be copied by the writes, away from the painter
    CScreenFont::DrawnKey key;
    const int nReach = qMax(0, m_nOutline);
    const QRect rcText = pFont->DrawnRect(strDraw).translated(rect.left, rect.top);
    const QRect rcDrawn = rcText.adjusted(-nReach, -nReach, nReach, nReach) | rcText.translated(shadow);
    if (p && m_pSprite && m_pSprite->Device())
        m_pSprite->Device()->NoteDrawn(rcDrawn);
    QRect box;
    QImage before;
    if (pTarget) {
        box = rcDrawn & pTarget->rect();
        key = {strDraw,   QPoint(rect.left, rect.top), shadow,    m_bShadow ? m_colShadow.ToArgb() : 0u,
               dwOutline, m_colText.ToArgb(),          m_nOutline};
        if (box.isEmpty())
            pTarget = nullptr;
        else if (pFont->RestoreDrawn(*pTarget, key, box))
            return S_OK;
        else
            before = pTarget->copy(box);
    }

    HRESULT hr = S_OK;
    if (m_bShadow) {
        if (FAILED(hr = drawAt(shadow.x(), shadow.y(), m_colShadow.ToArgb())))
            return hr;
    }
    for (int j = 0; j < m_nOutline; ++j) {
        const int nRadius = m_nOutline - j;
        TextColour c = m_colOutline;
        if (dwOutline > 1)
            c.a *= OutlineRingAlphaScale(j);
        const DWORD dwRing = c.ToArgb();
        for (int dy = -nRadius; dy <= nRadius; ++dy) {
            for (int dx = -nRadius; dx <= nRadius; ++dx) {
                if (std::abs(dx) != nRadius && std::abs(dy) != nRadius)
                    continue;  // only the border of the square
                if (FAILED(hr = drawAt(dx, dy, dwRing)))
                    return hr;
            }
        }
    }
    hr = drawAt(0, 0, m_colText.ToArgb());
    if (pTarget && SUCCEEDED(hr))
        pFont->KeepDrawn(key, box, std::move(before), pTarget->copy(box));
    return hr;
}

void CD3DTextItem::FillRect(CScreenDevice* pDevice, CScreenSprite* pSprite, const ScreenRect& rect, DWORD dwArgb)
{
    if (!pDevice)
        return;
    if (pSprite)
        pSprite->Flush();
    QPainter* p = (pSprite && pSprite->IsOpen()) ? pSprite->Painter() : pDevice->Painter();
    if (!p)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), QColor::fromRgba(dwArgb));
    p->restore();
    pDevice->NoteDrawn(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
    if (!(pSprite && pSprite->IsOpen()))
        pDevice->EndPaint();
}

bool CheckScreenDevice(CD3DHelper9* pHelper, const std::function<void()>& fnLost, const std::function<void()>& fnReset)
{
    if (pHelper && !pHelper->IsDeviceLost() && pHelper->GetD3Device())
        return true;
    CScreenDevice* pDevice = pHelper ? pHelper->GetD3Device() : nullptr;
    if (!pDevice)
        return false;
    switch (pDevice->TestCooperativeLevel()) {
    case D3DERR_DEVICELOST: QThread::msleep(100); return false;
    case D3DERR_DEVICENOTRESET:
        fnLost();
        if (SUCCEEDED(pDevice->Reset(pHelper->PresentParameters()))) {
            fnReset();
            return true;
        }
        QThread::msleep(100);
        return false;
    case D3DERR_DRIVERINTERNALERROR: DebugLog("pDevice->Reset D3DERR_DRIVERINTERNALERROR!!\n"); return false;
    default: return true;
    }
}
