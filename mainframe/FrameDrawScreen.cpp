/*
 * Draws one karaoke frame from the layers the playback side hands over. RenderLayers first brings
 * the screen's lyrics, video and camera textures up to date, then lets the screen compose them and
 * passes a copy of the result to the preview and the secondary window. Textures are kept between
 * frames and remade on a change of source or size, depending on the layer; the remembered picture
 * and video pointers serve that test.
 */
#include "mainframe/FrameDrawScreen.h"

#include <cstdlib>

#include "engines/capture/FrameGrabber.h"
#include "engines/video/VideoStream.h"
#include "score/ScoreCtrl.h"
#include "screen/cdg/TctDecode.h"
#include "screen/d3d/DrawDialog.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/DrawSecondary.h"

bool CDrawScreenLayers::IsReady() const
{
    // RenderLayers uses the screen pointer unchecked, so it may be called only after this has
    // returned true.
    return m_pScreen && m_pScreen->GetD3DHelper() && !m_pScreen->isMinimized();
}

bool CDrawScreenLayers::IsFrameBlack() const
{
    return m_pScreen && m_pScreen->IsFrameBlack();
}

void CDrawScreenLayers::ScheduleDeviceReset()
{
    if (m_pScreen)
        m_pScreen->ScheduleDeviceReset();
}

void CDrawScreenLayers::SetPreview(CDrawDialog* pPreview)
{
    m_pPreview = pPreview;
}

void CDrawScreenLayers::RenderLayers(const CFrameLayers& layers)
{
    // Leaves before any texture or remembered pointer is touched; the preview and secondary window
    // get no copy either.
    if (layers.bOutsidePicture)
        return;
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
            // Kept as a bare address for comparison and never dereferenced. Decoder and score
            // share it because they share one lyrics texture, so a switch between them remakes it.
            m_pLastPicture = layers.pCdgDecoder;
        }
        if (CD3DTexture* pTexture = m_pScreen->LyricTexture(); pTexture && pTexture->m_pTexture)
            layers.pCdgDecoder->DrawToTexture(&pTexture->m_pTexture->Image(), layers.bCdgTransparent);
    } else if (layers.pScore) {
        if (layers.pScore != m_pLastPicture || !m_pScreen->LyricTexture()) {
            // Without bitmap info the remembered picture stays unchanged, so the next frame tries
            // again.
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
    if (layers.pVideo)
        DrawVideo(*layers.pVideo, layers.nPosition);
    if (layers.pCamera)
        DrawCamera(*layers.pCamera);
    // Has to follow the texture updates above and precede the copies below, which hand on the
    // frame composed here.
    m_pScreen->Render();
    if (m_pPreview && m_pPreview->GetD3DHelper() && !m_pPreview->IsBusy())
        m_pPreview->PresentSurface(m_pScreen->GetCopySurface());
    if (m_pSecondary && m_pSecondary->isVisible() && !m_pSecondary->IsBusy())
        m_pSecondary->PresentSurface(m_pScreen->GetCopySurface());
}

void CDrawScreenLayers::DrawVideo(CVideoStream& video, DWORD nPosition)
{
    VideoFrameHeader header;
    video.GetBitmapInfoHeader(&header);
    const int nWidth = header.biWidth, nHeight = std::abs(header.biHeight);
    if (nWidth <= 0 || nHeight <= 0)
        return;
    bool bNewTexture = false;
    CD3DTexture* pTexture = m_pScreen->VideoTexture();
    // A 640x480 clip followed by a 1280x720 one fails the size test; two clips of equal size are
    // told apart by address.
    if (&video != m_pLastVideo || !pTexture || static_cast<int>(pTexture->m_nWidth) != nWidth ||
        static_cast<int>(pTexture->m_nHeight) != nHeight) {
        BITMAPINFOHEADER bih{};
        bih.biSize = 40;
        bih.biWidth = nWidth;
        // A negative height marks rows stored top to bottom.
        bih.biHeight = -nHeight;
        bih.biPlanes = 1;
        bih.biBitCount = 32;
        m_pScreen->CreateVideoTexture(bih);
        m_pLastVideo = &video;
        pTexture = m_pScreen->VideoTexture();
        bNewTexture = true;
    }
    const int nNew = video.SetPosition(static_cast<LONGLONG>(nPosition));
    // A result other than 1 leaves the texture with the picture it already holds, which saves a
    // copy; a texture just made has nothing of this video yet and is filled regardless.
    if (pTexture && pTexture->m_pTexture && (nNew == 1 || bNewTexture))
        video.DrawFrame(&pTexture->m_pTexture->Image());
}

void CDrawScreenLayers::DrawCamera(CFrameGrabber& camera)
{
    const CFakeCallback* pFrames = camera.Callback();
    if (!pFrames || !pFrames->m_bHaveFrame)
        return;
    const int nWidth = pFrames->m_header.biWidth, nHeight = std::abs(pFrames->m_header.biHeight);
    CD3DTexture* pTexture = m_pScreen->CameraTexture();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // Size alone decides here: the picture is copied in on every call, so another camera of the
    // same size needs no new texture.
    if (!pTexture || static_cast<int>(pTexture->m_nWidth) != nWidth ||
        static_cast<int>(pTexture->m_nHeight) != nHeight) {
        BITMAPINFOHEADER bih{};
        bih.biSize = 40;
        bih.biWidth = nWidth;
        bih.biHeight = pFrames->m_header.biHeight;
        bih.biPlanes = 1;
        bih.biBitCount = 32;
        m_pScreen->CreateCameraTexture(bih);
        pTexture = m_pScreen->CameraTexture();
    }
    if (pTexture && pTexture->m_pTexture)
        camera.CopyToTexture(&pTexture->m_pTexture->Image());
}
