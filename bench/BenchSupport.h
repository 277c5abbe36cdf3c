#pragma once
// What several benchmark programs share: a headless application with a data root of its own, and a
// music-like test signal.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/DataRoot.h"

namespace bench {

// The application object (offscreen unless the caller chose a platform); logs and settings of the
// run stay in a data root of its own.
inline QApplication* App()
{
    static int argc = 1;
    static char arg0[] = "bench";
    static char* argv[] = {arg0, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QTemporaryDir s_root(QDir::tempPath() + QStringLiteral("/kt420bench-XXXXXX"));
    if (!std::getenv("KT420_HOME") && s_root.isValid()) {
        setenv("KT420_HOME", s_root.path().toUtf8().constData(), 1);
        platform::ResetDataRoot();
    }
    static QApplication* s_pApp = new QApplication(argc, argv);
    return s_pApp;
}

// Interleaved 16-bit stereo: a few drifting partials with noise, so the overlap search has real work.
inline std::vector<std::int16_t> MusicLikeStereo(int nRate, int nSeconds)
{
    std::vector<std::int16_t> s(static_cast<size_t>(nRate) * nSeconds * 2);
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0, 600);
    for (size_t i = 0; i < s.size() / 2; ++i) {
        const double t = static_cast<double>(i) / nRate;
        const double f = 220 + 30 * std::sin(t * 0.7);
        const double l = 6000 * std::sin(2 * M_PI * f * t) + 3000 * std::sin(2 * M_PI * 2.5 * f * t) + noise(rng);
        const double r = 5000 * std::sin(2 * M_PI * 1.5 * f * t + 0.3) + 2500 * std::sin(2 * M_PI * 660 * t) + noise(rng);
        s[2 * i] = static_cast<std::int16_t>(std::clamp(l, -32768.0, 32767.0));
        s[2 * i + 1] = static_cast<std::int16_t>(std::clamp(r, -32768.0, 32767.0));
    }
    return s;
}

}  // namespace bench
