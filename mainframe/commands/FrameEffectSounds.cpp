// The effect sounds: the bell the operator rings from the keyboard, a short wave file played once
// through the player's sound device over whatever plays.
#include <QFile>
#include <QFileInfo>

#include "engines/audio/SoundManager.h"
#include "mainframe/MainFrame.h"
#include "platform/DataRoot.h"
#include "shell/Log.h"
#include "shell/Paths.h"

namespace {
// The sounds the program ships in "Utility" beside itself.
const char* const kEffectSounds[] = {"BELL2.wav", "doorbell.wav"};
}  // namespace

void CMainFrame::InstallEffectSounds()
{
    const QString strShipped = platform::ProgramFolder() + QStringLiteral("/Utility/");
    for (const char* psz : kEffectSounds) {
        const QString strName = QString::fromLatin1(psz);
        const QString strTarget = GetDocumentsAppPath(QStringLiteral("Utility/") + strName);
        if (QFileInfo::exists(strTarget))
            continue;
        // Copied beside the target and renamed: a broken copy never stands for the sound.
        const QString strTemp = strTarget + QStringLiteral(".tmp");
        QFile::remove(strTemp);
        if (QFile::copy(strShipped + strName, strTemp) && QFile::rename(strTemp, strTarget))
            continue;
        QFile::remove(strTemp);
        PrintMessage("InstallEffectSounds : %s not installed from %s\n", qUtf8Printable(strTarget),
                     qUtf8Printable(strShipped));
    }
}

HRESULT CMainFrame::LoadEffectSound(const QString& strPath)
{
    if (m_pEffectSound) {
        m_pEffectSound->Stop();
        m_pEffectSound->Reset();
        m_pEffectSound.reset();
    }
    m_bEffectStopped = false;
    if (!m_pSoundManager)
        return E_FAIL;
    std::unique_ptr<CSound> pSound;
    if (FAILED(m_pSoundManager->CreateSound(&pSound, strPath)))
        return E_FAIL;
    m_pEffectSound = std::move(pSound);
    return S_OK;
}

HRESULT CMainFrame::ToggleEffectSound()
{
    if (!m_pEffectSound)
        return E_FAIL;
    if (m_pEffectSound->IsSoundPlaying() && !m_bEffectStopped) {
        m_bEffectStopped = true;
        return m_pEffectSound->Stop();
    }
    const HRESULT hr = m_pEffectSound->Play(0, 0);
    if (SUCCEEDED(hr))
        m_bEffectStopped = false;
    return hr;
}
