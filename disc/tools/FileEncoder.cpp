/*
 * A test run and the final OK share the radio state, which ReadAudioChoice copies into
 * m_nAudioChoice before either uses it. The caller sets the disc model and the job items first;
 * OnInitDialog then loads the stored choices and fills the item list and the audio radios from
 * them. OnTest turns the selected item into an argument list and hands it to m_fnRunTest, or logs
 * why it was refused. accept() completes the job parameters and writes the ini section once the
 * folder check has passed.
 */
#include "disc/tools/FileEncoder.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QRegularExpression>
#include <QStandardPaths>

#include "disc/dvd/ChildProcess.h"
#include "disc/dvd/Dvd.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"

const CRipDialog::Layout CFileEncoder::kLayout = {
    "FileEncoder", IDC_BROWSE, {1097, 1098, 1099, 1100, 1191, 1101, 1102}, ".avi", false, "Artist", "Album",
};

namespace {

CIniFile& Ini()
{
    return *GetAppIniFile();
}

constexpr DWORD kRadioStyle = 0x9;  // auto radio button

}  // namespace

QString CFileEncoder::FindPlayer()
{
    const QString strOnPath = QStandardPaths::findExecutable(QStringLiteral("mplayer"));
    if (!strOnPath.isEmpty())
        return strOnPath;
    return GetScreenRecorderFfmpegPath(QStringLiteral("mplayer"));
}

// The result holds one element per argument, so blanks in item names or folders need no quoting.
// The tests run from the general to the particular: a player, an item known to the disc, then the
// form of the name for the disc type.
QStringList CFileEncoder::BuildTestCommand(const CDVD& dvd, const QString& strItem, int nAudioChoice,
                                           const QString& strPlayer, QString* pstrError)
{
    // An empty list is the sign of refusal that OnTest looks for; the reason is optional, so a
    // null pstrError is allowed.
    auto fail = [pstrError](const QString& strWhy) {
        if (pstrError)
            *pstrError = strWhy;
        return QStringList();
    };
    if (strPlayer.isEmpty())
        return fail(QStringLiteral("no media player"));
    // While the disc model has no item names this test is skipped, and the checks on the form of
    // the name decide alone.
    if (!dvd.m_itemNames.isEmpty() && !dvd.m_itemNames.contains(strItem))
        return fail(QStringLiteral("not an item of the disc"));
    QStringList argv{strPlayer};
    if (dvd.m_bDvd) {
        // The item names what the player is told to play: only the names the disc model makes.
        static const QRegularExpression kDvdItem(
            QStringLiteral("^Title_\\d{2,3}( Angle_\\d+)?( Chapter_\\d{2,3})?\\.dvd$"));
        if (!kDvdItem.match(strItem).hasMatch())
            return fail(QStringLiteral("not a DVD item name"));
        argv << QStringLiteral("-dvd-device") << dvd.GetPlayDevice();
        int nTitle = 0;
        const QStringList args = dvd.BuildPlayArguments(strItem, &nTitle);
        if (nTitle != 0)
            argv << args;
        // Choice 0 adds nothing and leaves the stream to the player; choice 2 adds "-aid 130".
        if (nAudioChoice != 0)
            argv << QStringLiteral("-aid") << QString::number(128 + nAudioChoice);
        return argv;
    }
    // Video CD: the item without its last four characters names the track file in the video folder.
    const QString strBase = strItem.left(qMax<qsizetype>(0, strItem.size() - 4));
    // Separators and a leading dot are refused so that the track lies directly in the video
    // folder: "../Track01.avi" does not get through.
    if (strBase.isEmpty() || strBase.contains(QLatin1Char('/')) || strBase.contains(QLatin1Char('\\')) ||
        strBase.startsWith(QLatin1Char('.')))
        return fail(QStringLiteral("not a Video CD item name"));
    const QString strFolder = QDir::fromNativeSeparators(dvd.m_strVideoFolder);
    const QString strTrack = QFileInfo(QDir(strFolder).filePath(strBase + QStringLiteral(".DAT"))).absoluteFilePath();
    argv << strTrack;
    return argv;
}

CFileEncoder::CFileEncoder(QWidget* pParent) : CRipDialog(kLayout, QStringLiteral("Disc Encoder"), pParent)
{
    setObjectName(QStringLiteral("CFileEncoder"));
    auto* pGroup = new QGroupBox(this);
    auto* pGrid = new QGridLayout(pGroup);
    m_pItems = new CColorComboBox(pGroup);
    auto* pTest = new CColorButton(QStringLiteral("Test"), pGroup);
    pGrid->addWidget(m_pItems, 0, 0, 1, 3);
    pGrid->addWidget(pTest, 0, 3);
    for (int i = 0; i < kAudioRadios; ++i) {
        m_pAudio[i] = new CAdvCheckBox(QString(), kRadioStyle, pGroup);
        m_pAudio[i]->m_nGroup = 1;
        pGrid->addWidget(m_pAudio[i], 1, i);
        // The radio ids run on from IDC_AUDIO1, so radio i must keep the id 1055 + i.
        m_controls[IDC_AUDIO1 + i] = m_pAudio[i];
    }
    m_pTopLayout->addWidget(pGroup);
    m_controls[IDC_ITEMS] = m_pItems;
    m_controls[IDC_TEST] = pTest;
    connect(pTest, &QAbstractButton::clicked, this, &CFileEncoder::OnTest);
    // m_pDvd is looked up when the test runs, since the caller sets it after construction. argv
    // must not be empty because its first element is the program; OnTest ensures this. A failed
    // start is logged, and whatever lines were collected are still added.
    m_fnRunTest = [this](const QStringList& argv) {
        QStringList lines;
        auto pRecord = std::make_unique<CChildProcess>(argv, QFileInfo(argv.first()).absolutePath());
        if (!CChildProcess::RunAndCollect(std::move(pRecord), &lines))
            PrintMessage("CFileEncoder : the media player did not run (%s)\n", qUtf8Printable(argv.first()));
        if (m_pDvd)
            m_pDvd->m_identifyLines << lines;
    };
}

bool CFileEncoder::IsDvd() const
{
    // Without a disc model the dialog behaves as for a Video CD.
    return m_pDvd && m_pDvd->m_bDvd;
}

void CFileEncoder::OnInitDialog()
{
    m_jobParams.Zero();
    m_nAudioChoice = 0;
    const QString strSection = SectionName();
    m_strFileName = Ini().ReadString(strSection, QStringLiteral("strFileName"), QString());
    m_bSubDir = Ini().ReadString(strSection, QStringLiteral("bSubDir"), QStringLiteral("0")).toInt();
    m_bNameAdvanced = Ini().ReadString(strSection, QStringLiteral("bNameAdvanced"), QStringLiteral("0")).toInt();
    m_strBaseFolder = Ini().ReadString(strSection, QStringLiteral("strBrowsePath"), QString());
    // A stored folder that has since been removed or renamed is dropped, not offered again.
    if (!m_strBaseFolder.isEmpty() && !QFileInfo(m_strBaseFolder).isDir())
        m_strBaseFolder.clear();
    // An empty pattern gets the default in simple mode; in advanced mode it stays empty.
    if (m_strFileName.isEmpty() && m_bNameAdvanced == 0)
        m_strFileName = QStringLiteral("{Filename}");
    // A missing or non-numeric setting reads as 0, so it ends up as 1 too. This has to happen
    // before ShowSubDirRule.
    if (m_bSubDir == 0)
        m_bSubDir = 1;

    ShowSubDirRule();
    SetBox(IDC_ADVANCED, m_bNameAdvanced != 0);
    ShowNameParts();

    m_pItems->clear();
    m_pItems->addItems(m_jobItems);
    // Index -1 marks an empty list, and OnTest does nothing then.
    m_pItems->setCurrentIndex(m_jobItems.isEmpty() ? -1 : 0);

    for (int i = 0; i < kAudioRadios; ++i) {
        if (IsDvd() && i < m_pDvd->m_nAudioStreams) {
            const QString& strLine = m_pDvd->m_audioStreams[i];
            // The label is what follows "format:", a mark of seven characters, hence the + 7; a
            // line without the mark is shown whole. Streams beyond the fourth have no radio.
            const qsizetype nAt = strLine.indexOf(QLatin1String("format:"));
            m_pAudio[i]->setText(QStringLiteral("Audio ") + (nAt >= 0 ? strLine.mid(nAt + 7) : strLine));
            m_pAudio[i]->setEnabled(true);
        } else {
            m_pAudio[i]->setText(QString());
            m_pAudio[i]->setEnabled(false);
        }
        // On a DVD the first radio starts out selected, as m_nAudioChoice was reset to 0 above.
        m_pAudio[i]->SetState(IsDvd() && i == m_nAudioChoice ? 1 : 0);
    }
    UpdateData(false);
}

// Disabled radios do not count, so on a Video CD, or a DVD without listed streams, the earlier
// value stays, which is 0 after OnInitDialog.
void CFileEncoder::ReadAudioChoice()
{
    for (int i = 0; i < kAudioRadios; ++i)
        if (m_pAudio[i]->m_nState == 1 && m_pAudio[i]->isEnabled())
            m_nAudioChoice = i;
}

void CFileEncoder::OnTest()
{
    if (!m_pDvd || m_pItems->currentIndex() < 0)
        return;
    ReadAudioChoice();
    QString strError;
    const QString strItem = m_pItems->currentText();
    const QStringList argv = BuildTestCommand(*m_pDvd, strItem, m_nAudioChoice, FindPlayer(), &strError);
    if (argv.isEmpty()) {
        PrintMessage("CFileEncoder : no test of %s: %s\n", qUtf8Printable(strItem), qUtf8Printable(strError));
        return;
    }
    m_fnRunTest(argv);
}

void CFileEncoder::accept()
{
    UpdateData(true);
    ReadAudioChoice();
    // On a failed check the dialog stays open and nothing is written to the ini file.
    if (!CheckAndFillFolders())
        return;
    m_jobParams.dwSampleRate = 0;
    m_jobParams.dwBitrate = 0;
    m_jobParams.dwJobKind = ENCODE_JOB_DISC_VIDEO;
    m_jobParams.dwDvd = IsDvd() ? 1 : 0;
    m_jobParams.dwAudioTrack = DWORD(m_nAudioChoice);

    // The audio choice is not stored, as it belongs to the disc at hand; the next opening starts
    // at stream 0 again.
    const QString strSection = SectionName();
    Ini().WriteString(strSection, QStringLiteral("strFileName"), m_strFileName);
    Ini().WriteString(strSection, QStringLiteral("bSubDir"), QString::number(m_bSubDir));
    Ini().WriteString(strSection, QStringLiteral("bNameAdvanced"), QString::number(m_bNameAdvanced));
    Ini().WriteString(strSection, QStringLiteral("strBrowsePath"), m_strBaseFolder);
    QDialog::accept();
}
