/*
 * Hands one settings record and one services object to the preference pages and registers five of
 * them with the dialog, which lists them in the order they are added.
 */
#include "settings/prefs/Preferences.h"

#include "settings/prefs/PrefsSettings.h"

CPreferences::CPreferences(CPrefsSettings& settings, CPrefsFrameServices& services, QWidget* pParent)
    : m_general(settings, services),
      m_layout(settings, services),
      m_screen(settings, services),
      m_sound(settings, services),
      m_browser(settings, services),
      m_touch(settings, services),
      m_dlg(pParent)
{
    m_dlg.AddPage(m_general, QStringLiteral("General"));
    m_dlg.AddPage(m_layout, QStringLiteral("Control Panel Layout"));
    m_dlg.AddPage(m_screen, QStringLiteral("CD+G Screen"));
    m_dlg.AddPage(m_sound, QStringLiteral("Sound Device"));
    // Both candidate pages exist as members; the model name decides which one joins the list here.
    if (settings.IsWebModel())
        m_dlg.AddPage(m_browser, QStringLiteral("Server & Browser"));
    else
        m_dlg.AddPage(m_touch, QStringLiteral("Server & Touch"));
    m_dlg.SetTitle(QStringLiteral("Setting"));
    m_dlg.SetConstantText(QStringLiteral("KT420 Mini"));
}

CPreferences::~CPreferences() = default;
