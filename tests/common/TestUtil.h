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
bool WriteAll(const QString& strPath, const QByteArray& bytes);

}  // namespace kttest
