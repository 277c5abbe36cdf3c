#include "library/songindex/SongIndexWorker.h"

#include <map>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The builder's host on the build's thread: what it reads was read on the window's thread before
// the start; what it asks is kept (or, for the progress dialog, posted at once) for that thread.
class CRelayHost : public CSongIndexHost {
public:
    CRelayHost(HWND hWnd, CSongIndexHost& host, bool bProgress) : m_hWnd(hWnd), m_bProgress(bProgress)
    {
        m_strVersion = host.GetVersionText();
        for (const char* pszKey : {"QtrakPlaylist", "IndexStamp"})
            m_profile[QString::fromLatin1(pszKey)] = host.GetProfileString(QStringLiteral("ServerView"),
                                                                           QString::fromLatin1(pszKey));
        m_bTouch = host.IsTouchInterfaceEnabled();
        m_bTrellis = host.IsStartTrellis();
        m_nExchange = host.GetExchangeIndexSetting();
        m_recorders = host.GetRecorderList();
        m_strTitle = host.GetListTitle();
    }

    QString GetVersionText() const override { return m_strVersion; }
    QString GetProfileString(const QString& strSection, const QString& strKey) const override
    {
        const auto it = m_profile.find(strKey);
        return strSection == QLatin1String("ServerView") && it != m_profile.end() ? it->second : QString();
    }
    void WriteProfileString(const QString& strSection, const QString& strKey, const QString& strValue) override
    {
        if (strSection == QLatin1String("ServerView"))
            m_profile[strKey] = strValue;
        Keep([=](CSongIndexHost& h) { h.WriteProfileString(strSection, strKey, strValue); });
    }
    bool IsTouchInterfaceEnabled() const override { return m_bTouch; }
    bool IsStartTrellis() const override { return m_bTrellis; }
    int GetExchangeIndexSetting() const override { return m_nExchange; }
    QStringList GetRecorderList() const override { return m_recorders; }
    void SetRecorderList(const QStringList& list) override
    {
        m_recorders = list;
        Keep([list](CSongIndexHost& h) { h.SetRecorderList(list); });
    }
    void LoadFavoriteIndex(const QString& strListFile) override
    {
        Keep([strListFile](CSongIndexHost& h) { h.LoadFavoriteIndex(strListFile); });
    }
    void ClearUploadedMedia() override
    {
        Keep([](CSongIndexHost& h) { h.ClearUploadedMedia(); });
    }
    QString GetListTitle() const override { return m_strTitle; }
    void OpenSortProgress() override
    {
        Post([](CSongIndexHost& h) { h.OpenSortProgress(); });
    }
    void ShowSortProgress(int nPercent, const QString& strText) override
    {
        Post([nPercent, strText](CSongIndexHost& h) { h.ShowSortProgress(nPercent, strText); });
    }
    void CloseSortProgress() override
    {
        Post([](CSongIndexHost& h) { h.CloseSortProgress(); });
    }

    std::vector<CSongIndexWorker::HostCall> TakeCalls() { return std::move(m_calls); }

private:
    void Keep(CSongIndexWorker::HostCall fn) { m_calls.push_back(std::move(fn)); }
    void Post(CSongIndexWorker::HostCall fn)
    {
        if (!m_bProgress)
            return;
        platform::PostMessage(m_hWnd, CSongIndexWorker::ProgressMessage(), 0, 0,
                              platform::MakePayload<CSongIndexWorker::HostCall>(std::move(fn)));
    }

    HWND m_hWnd;
    bool m_bProgress;
    QString m_strVersion, m_strTitle;
    std::map<QString, QString> m_profile;
    bool m_bTouch = false, m_bTrellis = false;
    int m_nExchange = 0;
    QStringList m_recorders;
    std::vector<CSongIndexWorker::HostCall> m_calls;
};

}  // namespace

UINT CSongIndexWorker::ProgressMessage()
{
    static const UINT n = platform::RegisterWindowMessage(QStringLiteral("KT420SongIndexProgress"));
    return n;
}

UINT CSongIndexWorker::BuiltMessage()
{
    static const UINT n = platform::RegisterWindowMessage(QStringLiteral("KT420SongIndexBuilt"));
    return n;
}

void CSongIndexWorker::Start(HWND hWnd, CSongIndexRows rows, const QString& strListFile, BOOL bForce,
                             CSongIndexHost& host, const CSongIndexBuilder& config)
{
    Wait();
    // Progress is shown for a build someone asked for (a list loaded, saved or set up anew); the
    // start's build leaves the window alone.
    auto pHost = std::make_unique<CRelayHost>(hWnd, host, bForce != FALSE);
    auto pBuilder = std::make_unique<CSongIndexBuilder>(config.Tables(), pHost.get());
    pBuilder->m_strConverterScript = config.m_strConverterScript;
    pBuilder->m_strNodeProgram = config.m_strNodeProgram;
    pBuilder->m_msConverterTimeout = config.m_msConverterTimeout;
    m_thread = std::thread([hWnd, rows = std::move(rows), strListFile, bForce, pHost = std::move(pHost),
                            pBuilder = std::move(pBuilder)]() mutable {
        Built built;
        built.strSongbook = pBuilder->BuildSongIndexFromRows(rows, strListFile, bForce);
        built.state = pBuilder->State();
        built.hostCalls = pHost->TakeCalls();
        // The records' copy is freed here, not on the window's thread.
        rows = CSongIndexRows();
#if defined(__GLIBC__)
        // The build's buffers are hundreds of megabytes freed between the list's records; without
        // this the allocator keeps most of those pages, and a start that built the files stays heavier.
        malloc_trim(0);
#endif
        platform::PostMessage(hWnd, BuiltMessage(), 0, 0, platform::MakePayload<Built>(std::move(built)));
    });
}

void CSongIndexWorker::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
