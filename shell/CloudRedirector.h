#pragma once
// The cloud worker's child: collects everything the child writes as text (CRLF line ends), and
// shows it in an optional text box.
#include <QPointer>
#include <QPlainTextEdit>
#include <QString>
#include <QStringDecoder>

#include <mutex>

#include "shell/Redirector.h"

class CCloudRedirector : public CRedirector {
public:
    CCloudRedirector() = default;
    ~CCloudRedirector() override;

    // The collected output so far.
    QString GetOutput() const;
    void ClearOutput();

    QPointer<QPlainTextEdit> m_pEdit;
    // The owner's bookkeeping of a request (start time, time-out); not used by the class.
    std::atomic<int> m_nRequestStart{0};
    std::atomic<int> m_nRequestTimeout{0};

protected:
    void WriteStdOut(const char* pszOutput) override;
    void WriteStdError(const char* pszError) override;

private:
    mutable std::mutex m_mutex;
    QString m_strOutput;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    bool m_bPendingCR = false;
};
