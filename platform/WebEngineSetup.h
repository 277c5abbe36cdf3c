#pragma once
// What the embedded web engine (Chromium inside Qt WebEngine) needs before it starts in this process.
namespace platform {

// Safe to call more than once. Called by main() before the QApplication exists (the shared GL
// contexts must be asked for then) and again just before the first web view is made (the
// environment is read when the engine starts):
// - as root (CI, a kiosk set-up) Chromium refuses to start with its sandbox, so it is switched off
//   there, and only there, unless QTWEBENGINE_DISABLE_SANDBOX is already set;
// - the pages' accessibility tree is built, so screen readers read the Homepage view's pages.
void PrepareWebEngine();

}  // namespace platform
