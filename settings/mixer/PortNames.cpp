/*
 * Translates between the port names kept in the settings and the device paths shown in a combo
 * box, where an item's data holds the stored name and its text the path.
 */
#include "settings/mixer/PortNames.h"

#include <QComboBox>

#include <algorithm>

QString ShownPortName(const QString& strPort)
{
    const QString name = strPort.trimmed();
    if (!name.startsWith(QLatin1String("COM")))
        return name;
    bool bOk = false;
    const int n = name.mid(3).toInt(&bOk);
    // "COM3" becomes "/dev/ttyS2"; "COM0", "COM257" or "COMX" comes back as it is, apart from
    // trimmed blanks.
    return bOk && n >= 1 && n <= 256 ? QStringLiteral("/dev/ttyS%1").arg(n - 1) : name;
}

void FillPortBox(QComboBox* pBox, const QStringList& arrPorts)
{
    int nWidest = 0;
    for (const QString& strPort : arrPorts) {
        pBox->addItem(ShownPortName(strPort), strPort);
        nWidest = std::max(nWidest, pBox->fontMetrics().horizontalAdvance(ShownPortName(strPort)));
    }
    // A device path is longer than the old port word: the closed box shows it whole.
    pBox->setMinimumWidth(std::max(pBox->minimumWidth(), nWidest + 36));
}

QString ChosenPort(const QComboBox* pBox)
{
    const QVariant data = pBox->currentData();
    return data.isValid() ? data.toString() : pBox->currentText();
}

int FindPort(const QComboBox* pBox, const QString& strPort)
{
    const int n = pBox->findData(strPort);
    // The data is searched first, as the shown text can differ from a stored "COMn".
    return n >= 0 ? n : pBox->findText(strPort);
}
