// Opens one of the rip and search dialogs for a person to try: kt_disc_dialogs capture|encoder|search
// (the settings go to the data root of KT420_HOME, as in the program).
#include <QApplication>
#include <QTextStream>

#include <cstdio>

#include "disc/dvd/Dvd.h"
#include "disc/tools/FileCapture.h"
#include "disc/tools/FileEncoder.h"
#include "disc/tools/FileSearch.h"
#include "platform/DataRoot.h"
#include "shell/IniFile.h"

// Shows one modal dialog, prints what it left in its job parameters, and returns 0 whichever way
// the dialog was closed.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // With no argument the search dialog opens. A word other than capture or encoder opens it too,
    // because the last branch takes whatever is left.
    const QString strWhich = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("search");
    CIniFile ini(platform::DataRoot() + QStringLiteral("/KT420Mini.ini"));
    SetAppIniFile(&ini);
    NamingFields sample;
    sample.strTitle = QStringLiteral("Song");
    sample.strArtist = QStringLiteral("Band");
    sample.strAlbum = QStringLiteral("Record");
    sample.strFileName = QStringLiteral("Track01.cda");
    sample.nTrack = 1;
    int nResult = 0;
    if (strWhich == QLatin1String("capture")) {
        CFileCapture dlg;
        // The dialog is handed the address of a local object, so sample is declared before it and
        // outlives it.
        dlg.m_pSampleRow = &sample;
        nResult = dlg.exec();
        // The parameters are printed after a cancel as well as after an accept; the result number
        // tells the two apart.
        std::printf("result %d, folder %s, pattern %s, bitrate %u\n", nResult,
                    qUtf8Printable(dlg.m_jobParams.DestFolder()), qUtf8Printable(dlg.m_jobParams.NamingPattern()),
                    unsigned(dlg.m_jobParams.dwBitrate));
    } else if (strWhich == QLatin1String("encoder")) {
        CDVD dvd;
        dvd.m_bDvd = 1;
        // The count has to match the entries filled in below: two streams, at indexes 0 and 1.
        dvd.m_nAudioStreams = 2;
        dvd.m_audioStreams[0] = QStringLiteral("audio stream: 0 format: ac3 (5.1) language: en aid: 128.");
        dvd.m_audioStreams[1] = QStringLiteral("audio stream: 1 format: ac3 (stereo) language: de aid: 129.");
        CFileEncoder dlg;
        dlg.m_pSampleRow = &sample;
        dlg.m_pDvd = &dvd;
        dlg.m_jobItems = {QStringLiteral("Title_01.dvd"), QStringLiteral("Title_02.dvd")};
        // Stands in for the test run: the arguments are printed, joined by spaces, and no program
        // is started.
        dlg.m_fnRunTest = [](const QStringList& args) {
            std::printf("test: %s\n", qUtf8Printable(args.join(QLatin1Char(' '))));
        };
        nResult = dlg.exec();
        std::printf("result %d, folder %s, pattern %s, audio %u\n", nResult,
                    qUtf8Printable(dlg.m_jobParams.DestFolder()), qUtf8Printable(dlg.m_jobParams.NamingPattern()),
                    unsigned(dlg.m_jobParams.dwAudioTrack));
    } else {
        CFileSearch dlg;
        nResult = dlg.exec();
    }
    // ini is a local of main, so the registered pointer is cleared before the object goes away.
    SetAppIniFile(nullptr);
    return 0;
}
