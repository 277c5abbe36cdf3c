/*
 * Answers the preference pages' requests from the local system: device lists, prompts, the
 * start-up entry, marker files and a web request. Each method works on its own; the shared state
 * is the parent window for the dialogs, the device folder and the request timeout. The prompts and
 * the web request block the caller until they finish.
 */
#include "settings/prefs/PrefsSystemServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

#include <curl/curl.h>

#include "platform/PortAudioDevice.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/ProcessHelpers.h"

bool IsFourDigitCode(const QString& strCode)
{
    // Compiled on the first call and reused afterwards. "0420" matches, while "420" and "42a0" do
    // not.
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}$"));
    return re.match(strCode).hasMatch();
}

QStringList CPrefsSystemServices::SoundOutputNames()
{
    return platform::PortAudioDevice::ListOutputDevices();
}

QStringList CPrefsSystemServices::SoundCaptureNames()
{
    return platform::PortAudioDevice::ListCaptureDevices();
}

QStringList CPrefsSystemServices::CameraNames()
{
    QList<int> numbers;
    const QDir dir(m_strDeviceFolder);
    // Device nodes are not regular files, so they are listed only with QDir::System; QDir::Files
    // admits plain files as well.
    for (const QString& strName : dir.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files)) {
        bool bOk = false;
        // Skips the five letters of "video". A name whose rest is not a number is left out.
        const int n = strName.mid(5).toInt(&bOk);
        if (bOk)
            numbers.append(n);
    }
    // Sorting by number puts video2 before video10, which name order would reverse.
    std::sort(numbers.begin(), numbers.end());
    QStringList list;
    // The prefix stays three characters wide because only the last two digits are used: 102 gives
    // "02 ", while the path keeps the full number.
    for (int n : numbers)
        list.append(QString::asprintf("%02d ", n % 100) + dir.filePath(QStringLiteral("video%1").arg(n)));
    return list;
}

std::optional<QString> CPrefsSystemServices::AskPassword(int nMode)
{
    const QString strPrompt = nMode == 4 ? QStringLiteral(">>> New Setting Password <<<")
                                         : QStringLiteral(">>> Current Setting Password <<<");
    // Asks again until the entry is valid or the user cancels.
    for (;;) {
        bool bOk = false;
        const QString strCode = QInputDialog::getText(m_pParent, QStringLiteral("Password"), strPrompt,
                                                      QLineEdit::Password, QString(), &bOk);
        if (!bOk)
            return std::nullopt;
        if (IsFourDigitCode(strCode))
            return strCode;
        MessageBox(QStringLiteral("The password is four digits (0-9)."));
    }
}

void CPrefsSystemServices::MessageBox(const QString& strText)
{
    QMessageBox::information(m_pParent, QCoreApplication::applicationName(), strText);
}

void CPrefsSystemServices::CreateStartupShortcut()
{
    if (!::CreateStartupShortcut(QCoreApplication::applicationFilePath()))
        PrintMessage("Preferences: the start-up entry could not be written\n");
}

// The leading :: selects the global function; without it the method would call itself.
void CPrefsSystemServices::DeleteStartupShortcut()
{
    ::DeleteStartupShortcut();
}

namespace {
// Without a write function libcurl prints the body to standard output. Returning less than the
// full size would abort the transfer.
size_t DiscardBody(char*, size_t nSize, size_t nCount, void*)
{
    return nSize * nCount;
}
}  // namespace

bool CPrefsSystemServices::HttpGet(const QString& strUrl, const QString& strAgent)
{
    CURL* pCurl = curl_easy_init();
    if (!pCurl)
        return false;
    const QByteArray url = strUrl.toUtf8();
    const QByteArray agent = strAgent.toUtf8();
    curl_easy_setopt(pCurl, CURLOPT_URL, url.constData());
    curl_easy_setopt(pCurl, CURLOPT_USERAGENT, agent.constData());
    // Other schemes, such as file, make the request fail.
    curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "http,https");
    // libcurl expects a long here, which is why the member has that type.
    curl_easy_setopt(pCurl, CURLOPT_TIMEOUT, m_nHttpTimeout);
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    // Turns HTTP statuses of 400 and above into errors, so they return false too.
    curl_easy_setopt(pCurl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, DiscardBody);
    const CURLcode rc = curl_easy_perform(pCurl);
    if (rc != CURLE_OK)
        PrintMessage("Preferences: mail request failed: %s\n", curl_easy_strerror(rc));
    curl_easy_cleanup(pCurl);
    return rc == CURLE_OK;
}

bool CPrefsSystemServices::DurationNoneMarkerExists()
{
    return QFile::exists(GetDocumentsAppPath(QStringLiteral("Duration-none.txt"))) ||
           QFile::exists(GetDocumentsAppPath(QStringLiteral("Duration-none.txt.txt")));
}

bool CPrefsSystemServices::TrellisInstalled()
{
    return QFile::exists(GetSystemDriveAppPath(QStringLiteral("Lyriva/Trellis.exe")));
}
