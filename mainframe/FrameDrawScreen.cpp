#include "mainframe/FrameDrawScreen.h"

#include "screen/cdg/TctDecode.h"
#include "screen/d3d/DrawScreen.h"

bool CDrawScreenLayers::IsReady() const
{
    return m_pScreen && m_pScreen->GetD3DHelper() && !m_pScreen->isMinimized();
}

void CDrawScreenLayers::RenderLayers(const CFrameLayers& layers)
{
    if (layers.pCdgDecoder) {
        // A new song's picture gets a fresh texture of the decoder's frame.
        if (layers.pCdgDecoder != m_pLastDecoder || !m_pScreen->LyricTexture()) {
            BITMAPINFOHEADER bih{};
            bih.biSize = 40;
            bih.biWidth = CTctDecode::kWidth;
            bih.biHeight = CTctDecode::kHeight;
            bih.biPlanes = 1;
            bih.biBitCount = 32;
            m_pScreen->CreateLyricTexture(bih, TRUE);
            m_pLastDecoder = layers.pCdgDecoder;
        }
        if (CD3DTexture* pTexture = m_pScreen->LyricTexture(); pTexture && pTexture->m_pTexture)
            layers.pCdgDecoder->DrawToTexture(&pTexture->m_pTexture->Image(), layers.bCdgTransparent);
    }
    m_pScreen->Render();
}
