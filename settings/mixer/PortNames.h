#pragma once
// The serial ports as a person on this system knows them: a stored "COMn" shows as the device it
// stands for ("/dev/ttyS<n-1>"); the setting keeps its own word.
#include <QString>
#include <QStringList>

class QComboBox;

// "COM1" -> "/dev/ttyS0"; a device path or any other name as it is.
QString ShownPortName(const QString& strPort);
// Fills the box with the ports, each shown by its device and keeping its stored name as the item's data,
// and makes the box wide enough for the longest.
void FillPortBox(QComboBox* pBox, const QStringList& arrPorts);
// The stored name of the chosen port (the shown text of a box filled some other way).
QString ChosenPort(const QComboBox* pBox);
// The entry of the stored name; -1 when the box has none.
int FindPort(const QComboBox* pBox, const QString& strPort);
