#pragma once
// Shared parts of the mixer link tests: a frame that records what the link tells it, a settings
// file of the test's own, and a wait that runs the event loop.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "settings/mixer/MixerFrameServices.h"
#include "shell/IniFile.h"
#include "common/TestUtil.h"

#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& str, std::ostream* os)
{
    *os << '"' << str.toStdString() << '"';
}

namespace mixertest {

class CRecordingFrame : public CMixerFrameServices {
public:
    QStringList m_arrCalls;
    QList<int> m_arrUpdates;
    QStringList m_arrErrors;

    void PostMixerUpdate(int nParam) override
    {
        m_arrUpdates.append(nParam);
        m_arrCalls.append(QStringLiteral("update:%1").arg(nParam));
    }
    void SendWebMixerState(const QString& strState) override { m_arrCalls.append("web:" + strState); }
    QString FormatDeviceState(const QString& strName) override
    {
        m_arrCalls.append("format:" + strName);
        return QStringLiteral("state-of-") + strName;
    }
    void SendToTapboard(int nCode, const QString& strText, DWORD dwWindows) override
    {
        m_arrCalls.append(QStringLiteral("tap:%1:%2:%3").arg(nCode).arg(strText).arg(dwWindows, 0, 16));
    }
    void SendServerState() override { m_arrCalls.append(QStringLiteral("server")); }
    void SetRenderEvent() override { m_arrCalls.append(QStringLiteral("render")); }
    void ShowErrorBox(const QString& strText) override { m_arrErrors.append(strText); }
};

// Points the program's settings file at a fresh file for one test, and back when it ends.
class CTestIni {
public:
    explicit CTestIni(const QString& strName)
        : m_ini(std::make_unique<CIniFile>(kttest::MakeTempFolder(strName) + "/KT420Mini.ini"))
    {
        SetAppIniFile(m_ini.get());
    }
    ~CTestIni() { SetAppIniFile(nullptr); }
    void Write(const QString& key, const QString& value) { m_ini->WriteString("Mixer-Settings", key, value); }
    CIniFile& File() { return *m_ini; }

private:
    std::unique_ptr<CIniFile> m_ini;
};

inline bool WaitFor(const std::function<bool()>& pred, int msLimit = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > msLimit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the event loop for a while (to see that nothing more happens).
inline void Pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace mixertest
