#pragma once
// The cloud worker: runs the queued cloud requests one at a time as runs of the cloud script, reads
// each reply and hands the results on (to the frame, to the web clients, and as cloud commands into
// the frame's own web-command handler). It keeps the "ptk" login state: a request made without a
// session logs in first and runs once the login reply is read.
//
// The object lives on the worker thread (the frame moves it there), where its child runs, replies and
// partial-file removals are served; PostCloudRequest, Cancel and the synchronous runs may be called
// from any thread. What it does to the frame goes through ICloudFrame, whose implementation posts to
// the user-interface thread. The catalogue logins are taken on the caller's thread when a request is
// queued, so the worker never reads the views.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "remote/cloud/CloudCommand.h"

class QProcess;
class QThread;

class ICloudFrame {
public:
    virtual ~ICloudFrame() = default;
    virtual bool IsOnline() const { return true; }                            // CTunedeckApp::m_bOnline
    virtual bool CanLogin(const QString& strCompany) const { return false; }  // CCloudView::CanAutoLogin
    virtual CloudCredentials GetCredentials(const QString& strCompany) const { return {}; }
    // A request whose view cannot log in: its catalogue counts as loaded, its list is emptied and
    // the next missing catalogue is asked for.
    virtual void OnCatalogSkipped(const QString& strCompany) {}
    // WM_CLOUD_RESULT: "cancel" (0), "result" (0/1), "error" (its JSON).
    virtual void PostCloudResult(const QString& strEvent, int nValue, const QByteArray& errorJson = QByteArray()) {}
    // CMainFrame::SendWebCommandJson.
    virtual void SendWebCommandJson(const std::string& strOperation, const std::string& strJson) {}
    // UPM_WEBSOCKET_FRAME with wParam 0: a cloud command for the frame's own handler.
    virtual void PostCloudCommand(const std::string& strJson) {}
    virtual void SetCloudReconnectTimer(int nMinutes) {}
};

class CCloudWorker : public QObject {
    Q_OBJECT
public:
    CCloudWorker(ICloudFrame* pFrame, CloudConfig cfg, QObject* pParent = nullptr);
    ~CCloudWorker() override;

    // Queues a request ("%s|%s|%d|%s": company, request, number, client id) when online and the
    // catalogue's view can log in. Any thread. Returns 0.
    int PostCloudRequest(const QString& strRequest, const QString& strCompany, const std::string* pJson);

    // Synchronous runs for the login dialog, done on the worker's thread; a caller on another thread
    // serves its own events until the run is over.
    bool TestCloudLogin(const QString& strCompany, const CloudCredentials& cred, QString& strError);
    void CloudLogout();
    // Deciphers a downloaded song with its catalogue's login, on the caller's thread (the song is
    // opened when it returns); the script's output, which names the deciphered file.
    QString DecodeCloudSong(const QString& strFile) const;
    // Ends a running child and hands the object to the thread that will delete it. Called on the
    // worker's own thread before that thread ends.
    void Shutdown(QThread* pOwner);

    // State, for the frame and tests.
    int GetQueuedCount() const;
    QStringList GetQueuedLines() const;
    bool IsLoggedIn() const { return m_bCloudLoggedIn.load(); }
    bool HasSession() const;
    int GetRequestId() const;
    bool IsBusy() const { return m_bBusy.load(); }

    // Limits (tests shorten them): a "song" or "link" request, and any other run.
    int m_msSongLimit = 10000;
    int m_msOtherLimit = 5 * 60 * 1000;

public slots:
    // Starts the next queued request when no child runs (the "Thread cloud Event").
    void ProcessNext();
    // The Cancel button of the progress dialog (any thread).
    void Cancel();

signals:
    // One child run has been handled (reply read, timed out or cancelled).
    void RequestDone();

private:
    void StartChild(const CloudCommand& cmd);
    void OnChildDone();
    void OnTimeLimit();
    void StopChild(bool bTimeout);
    void HandleReply(const QString& strOutput);
    void TakeSession(const Json::Value& reply);
    void PostCatalogCommand(const QString& strType, const Json::Value& result, const std::string& strFile);
    void SendToClient(Json::Value data, bool bResult);
    QString RunSync(const CloudCommand& cmd);
    void Wake();
    // fn on the worker's thread; returns when it ran.
    void RunOnWorkerThread(const std::function<void()>& fn);
    void LogoutNow();
    bool TestLoginNow(const QString& strCompany, const CloudCredentials& cred, QString& strError);
    CloudCredentials CredentialsFor(const QString& strCompany) const;

    ICloudFrame* m_pFrame;
    CloudConfig m_cfg;
    mutable std::mutex m_csRequests;  // guards the request lines and the session
    QStringList m_arrCloudRequests;
    QString m_strCloudSessionToken;
    int m_nCloudRequestId = 0;
    std::atomic<bool> m_bCloudLoggedIn{false};
    std::map<QString, CloudCredentials> m_credentials;  // by company, as the last request found them

    QProcess* m_pChild = nullptr;
    std::atomic<bool> m_bBusy{false};
    QTimer m_timeLimit;
    QByteArray m_output;
    // The current request (until the next one starts).
    QString m_strCompany, m_strType, m_strClientId;
    int m_nNumber = 0;
};
