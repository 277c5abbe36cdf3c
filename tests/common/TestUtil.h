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

// True when the text holds the code as a word of its own. A stored digest is random hex, which holds
// any four digits now and then inside a longer run; the code itself would stand alone.
bool HoldsCode(const QString& strText, const QString& strCode);

}  // namespace kttest
