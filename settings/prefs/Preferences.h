#pragma once
// The preferences as the main frame opens them from "Setting": the five pages in their order (the
// fifth by the product model), the title "Setting" and the caption bar's "KT420 Mini". The frame
// fills the record, runs this and, after OK, copies the record back and writes the settings.
#include <memory>

#include "settings/prefs/PrefPages.h"
#include "settings/prefs/SAPrefsDialog.h"

struct CPrefsSettings;
class CPrefsFrameServices;

class CPreferences {
public:
    CPreferences(CPrefsSettings& settings, CPrefsFrameServices& services, QWidget* pParent = nullptr);
    ~CPreferences();

    // Runs the dialog modally; QDialog::Accepted after OK.
    int DoModal() { return m_dlg.DoModal(); }

    CSAPrefsDialog& Dialog() { return m_dlg; }
    CPage6 m_general;
    CPage1 m_layout;
    CPage2 m_screen;
    CPage3 m_sound;
    CPage4 m_browser;
    CPage5 m_touch;

private:
    CSAPrefsDialog m_dlg;
};
