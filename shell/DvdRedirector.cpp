/*
 * Turns the player's console text into the atomic fields its owner polls. WriteStdOut joins chunks
 * into lines and hands each complete one to ParseLine, which moves through the stages: title
 * named, video format known, then progress counts. After each chunk the played frames are compared
 * with the total to detect the end of the chapter.
 */
#include "shell/DvdRedirector.h"

#include "platform/CodePage.h"

// Closes while the overrides and m_strPending still exist; by the time the base destructor runs
// they are gone.
CDvdRedirector::~CDvdRedirector()
{
    Close();
}

void CDvdRedirector::WriteStdOut(const char* pszOutput)
{
    QString text = platform::DecodeCodePage(QByteArray(pszOutput), CP_ACP);
    // A status line redrawn with a bare carriage return becomes a line of its own, and a CR LF
    // pair collapses to one break. Text after the last break waits in m_strPending for the next
    // chunk.
    text.replace(u'\r', u'\n');
    text.replace(QLatin1String("\n\n"), QLatin1String("\n"));
    m_strPending += text;
    for (qsizetype n = m_strPending.indexOf(u'\n'); n >= 0; n = m_strPending.indexOf(u'\n')) {
        const QString line = m_strPending.left(n);
        m_strPending.remove(0, n + 1);
        ParseLine(line);
    }
    const int nTotal = m_nTotalFrames.load();
    // A total of 0 means no length is known, and then only "Exiting..." ends the title.
    if (m_nPlayState.load() != 3 && nTotal != 0 && m_nFramesPlayed.load() >= nTotal)
        m_nPlayState = 3;
}

void CDvdRedirector::ParseLine(const QString& strLine)
{
    // Accepted in every stage, so a further title starts the parsing afresh.
    if (strLine.left(8).compare(QLatin1String("Playing "), Qt::CaseInsensitive) == 0)
        m_nParseStage = 1;
    if (m_nParseStage.load() == 1 && strLine.startsWith(QLatin1String("VIDEO:"))) {
        QString rest = strLine.mid(6);
        while (rest.startsWith(u' ') || rest.startsWith(u'\t'))
            rest.remove(0, 1);
        if (rest.startsWith(QLatin1String("MPEG2")))
            m_bMpeg2 = 1;
        else if (rest.startsWith(QLatin1String("MPEG1")))
            m_bMpeg2 = 0;
        // The rate stands behind the closing parenthesis; without one it stays empty and reads as
        // 0, which also makes the total 0.
        const qsizetype nParen = rest.indexOf(u')');
        QString rate = nParen >= 0 ? rest.mid(nParen + 1) : QString();
        rate = rate.trimmed();
        // The number at the start of the text ("29.970 fps").
        qsizetype nEnd = 0;
        while (nEnd < rate.size() && (rate[nEnd].isDigit() || rate[nEnd] == u'.'))
            ++nEnd;
        const double dRate = rate.left(nEnd).toDouble();
        m_dFrameRate = dRate;
        // Computed once per title, from the chapter length known at this moment: 10 seconds at
        // 29.970 give 299 frames, the fraction being dropped.
        m_nTotalFrames = static_cast<int>(m_nChapterSeconds.load() * dRate);
        m_nParseStage = 2;
        return;
    }
    if (m_nParseStage.load() == 2) {
        if (strLine.left(10) == QLatin1String("Exiting...")) {
            m_nPlayState = 3;
        } else if (strLine.startsWith(QLatin1String("A:"))) {
            // The frame count follows the first slash: "A: 4.0 120/ 118" gives 118.
            const qsizetype nSlash = strLine.indexOf(u'/');
            if (nSlash >= 0) {
                QString rest = strLine.mid(nSlash + 1);
                while (rest.startsWith(u' '))
                    rest.remove(0, 1);
                qsizetype nEnd = 0;
                while (nEnd < rest.size() && rest[nEnd].isDigit())
                    ++nEnd;
                m_nFramesPlayed = rest.left(nEnd).toInt();
            }
        }
    }
}

void CDvdRedirector::WriteStdError(const char* pszError)
{
    // The leading break closes a half-received line, so the error text is not glued to a status
    // line.
    WriteStdOut("\r\nError message: ");
    WriteStdOut(pszError);
}
