#pragma once
// Moves the preference values between the application's setting members and the pages' record:
// the frame loads the record before the preferences open and stores it back after OK. Values the
// application object does not hold (the frame's own members) are left to the frame.
class CTunedeckApp;
struct CPrefsSettings;

void LoadPrefsFromApp(CPrefsSettings& s, const CTunedeckApp& app);
void StorePrefsToApp(const CPrefsSettings& s, CTunedeckApp& app);
