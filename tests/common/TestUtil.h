#pragma once
// Helpers shared by the test suites.
#include <QByteArray>
#include <QString>

namespace kttest {

// The temporary data root of this test run (KT420_HOME), removed when the run ends.
QString DataRoot();

// A fresh, empty folder under the data root for one test.
QString MakeTempFolder(const QString& strName);

QByteArray ReadAll(const QString& strPath);

// A wait's upper limit for this build: KT_TEST_WAIT_SCALE (1 to 20) times msLimit. A sanitizer build on
// a loaded machine runs several times slower, and a limit only costs time when the wait fails.
int WaitLimitMs(int msLimit);
bool WriteAll(const QString& strPath, const QByteArray& bytes);

}  // namespace kttest
