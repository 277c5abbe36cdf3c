#include "mainframe/FrameDrawScreen.h"

#include <cstdlib>

#include "score/ScoreCtrl.h"
#include "screen/cdg/TctDecode.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/DrawSecondary.h"

bool CDrawScreenLayers::IsReady() const
{
    return m_pScreen && m_pScreen->GetD3DHelper() && !m_pScreen->isMinimized();
}

void CDrawScreenLayers::RenderLayers(const CFrameLayers& layers)
{
    if (layers.pCdgDecoder) {
        // A new song's picture gets a fresh texture of the decoder's frame.
        if (layers.pCdgDecoder != m_pLastPicture || !m_pScreen->LyricTexture()) {
            BITMAPINFOHEADER bih{};
            bih.biSize = 40;
            bih.biWidth = CTctDecode::kWidth;
            bih.biHeight = CTctDecode::kHeight;
            bih.biPlanes = 1;
            bih.biBitCount = 32;
            m_pScreen->CreateLyricTexture(bih, TRUE);
            m_pLastPicture = layers.pCdgDecoder;
        }
        if (CD3DTexture* pTexture = m_pScreen->LyricTexture(); pTexture && pTexture->m_pTexture)
            layers.pCdgDecoder->DrawToTexture(&pTexture->m_pTexture->Image(), layers.bCdgTransparent);
    } else if (layers.pScore) {
        if (layers.pScore != m_pLastPicture || !m_pScreen->LyricTexture()) {
            if (const tagScoreBitmapInfo* pInfo = layers.pScore->GetBitmapInfo()) {
                BITMAPINFOHEADER bih{};
                bih.biSize = 40;
                bih.biWidth = pInfo->biWidth;
                bih.biHeight = pInfo->biHeight;
                bih.biPlanes = 1;
                bih.biBitCount = 32;
                // Lyrics alone show the screen's background around them; notation has its own paper.
                m_pScreen->CreateLyricTexture(bih, layers.pScore->WantsAlpha() ? TRUE : FALSE);
                m_pLastPicture = layers.pScore;
            }
        }
        const tagScoreBitmapInfo* pInfo = layers.pScore->GetBitmapInfo();
        if (CD3DTexture* pTexture = m_pScreen->LyricTexture(); pInfo && pTexture && pTexture->m_pTexture) {
            // The copy writes the score's whole picture: only into a texture of its size.
            QImage& image = pTexture->m_pTexture->Image();
            if (image.width() == std::abs(pInfo->biWidth) && image.height() == std::abs(pInfo->biHeight))
                layers.pScore->CopyToTexture(image.bits(), static_cast<int>(image.bytesPerLine()));
        }
    }
    m_pScreen->Render();
    if (m_pSecondary && m_pSecondary->isVisible() && !m_pSecondary->IsBusy())
        m_pSecondary->PresentSurface(m_pScreen->GetCopySurface());
}
