// A simulated mixer to run the player against: "kt_mixer_sim serial" prints the terminal to put in
// [Mixer-Settings] SerialPort; "kt_mixer_sim tcp" prints the loopback port for ClientPort.
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

#include "peers/SimMixer.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("serial");
    QTextStream out(stdout);
    if (mode == QLatin1String("tcp")) {
        CSimTcpMixer mixer;
        for (int i = 0; i < 6; ++i)
            mixer.m_anValues[i] = 80;
        out << "ClientPort=Enable, " << mixer.Port() << ": 127.0.0.1\n" << Qt::flush;
        return app.exec();
    }
    CSimSerialMixer mixer;
    if (!mixer.IsOpen()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    mixer.m_anRaw = {40, 20, 31, 33, 37, 25, 41, 31, 31, 31, 31, 31, 54, 46, 0, 0, 0, 0, 7, 0};
    out << "SerialPort=Enable, " << mixer.SlaveName() << ": baud=38400 data=8 parity=0 stop=0 flow=0\n" << Qt::flush;
    return app.exec();
}
