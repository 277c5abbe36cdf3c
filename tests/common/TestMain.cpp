// Every test program runs in its own temporary data root, with a QApplication on the offscreen
// platform so that widget tests need no display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

#include "platform/DataRoot.h"
#include "platform/WebEngineSetup.h"

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/kt420test-XXXXXX"));
    if (!root.isValid())
        return 2;
    setenv("KT420_HOME", root.path().toUtf8().constData(), 1);
    platform::ResetDataRoot();

    platform::PrepareWebEngine();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
