#pragma once
// Shared parts of the control pane tests: a frame that records the posted panel commands and the
// actions it is asked for, and a settings file of the test's own.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "common/TestUtil.h"
#include "platform/WinTypes.h"
#include "settings/panel/PanelServices.h"
#include "shell/IniFile.h"

inline void PrintTo(const QString& str, std::ostream* os)
{
    *os << '"' << str.toStdString() << '"';
}

namespace paneltest {

struct Posted {
    WORD nCode;
    LPARAM lParam;
    int Flag() const { return LOWORD(static_cast<DWORD>(lParam)); }
    int Pos() const { return HIWORD(static_cast<DWORD>(lParam)); }
};

class CRecordingPanelFrame : public CPanelFrameServices {
public:
    std::vector<Posted> m_posted;
    QStringList m_arrCalls;
    bool m_bLightAuto = true;
    bool m_bContest = false;
    int m_nShownScore = 75;

    void PostPanelCommand(WORD nCode, LPARAM lParam) override { m_posted.push_back({nCode, lParam}); }
    void SelectVirtualFolder(int nKind, const QString& strSub) override
    {
        m_arrCalls.append(QStringLiteral("folder:%1:%2").arg(nKind).arg(strSub));
    }
    void SelectKaraokeFolder(const QString& strPath, int nNode) override
    {
        m_arrCalls.append(QStringLiteral("select:%1:%2").arg(strPath).arg(nNode));
    }
    void CommandString(const QString& strCommand, int nValue) override
    {
        m_arrCalls.append(QStringLiteral("cmd:%1:%2").arg(strCommand).arg(nValue));
    }
    bool IsLightAuto() const override { return m_bLightAuto; }
    bool IsContestEnabled() const override { return m_bContest; }
    int GetShownScore() const override { return m_nShownScore; }

    Posted Last() const { return m_posted.empty() ? Posted{0, -1} : m_posted.back(); }
    void Clear()
    {
        m_posted.clear();
        m_arrCalls.clear();
    }
};

// Points the program's settings file at a fresh file for one test, and back when it ends.
class CPanelTestIni {
public:
    explicit CPanelTestIni(const QString& strName)
        : m_ini(std::make_unique<CIniFile>(kttest::MakeTempFolder(strName) + "/KT420Mini.ini"))
    {
        SetAppIniFile(m_ini.get());
    }
    ~CPanelTestIni() { SetAppIniFile(nullptr); }
    CIniFile& File() { return *m_ini; }

private:
    std::unique_ptr<CIniFile> m_ini;
};

// Runs the event loop until pred holds or the limit passes.
inline bool WaitUntil(const std::function<bool()>& pred, int msLimit = 10000)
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

}  // namespace paneltest
