#pragma once
// Media files for the tag and media-information tests, made at test time with the ffmpeg command.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace mediafixture {

inline bool HaveFfmpeg()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

// Runs ffmpeg with the given arguments after "-hide_banner -loglevel error -y"; true on success.
inline bool RunFfmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
    if (!p.waitForFinished(120000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A sine tone of nSeconds encoded with the given codec arguments ("-c:a libmp3lame -b:a 128k ...").
inline bool MakeTone(const QString& strPath, double dSeconds, int nSampleRate, const QStringList& codec,
                     const QStringList& metadata = {})
{
    QStringList args = {"-f", "lavfi", "-i",
                        QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(nSampleRate).arg(dSeconds)};
    args += codec;
    for (const QString& m : metadata)
        args << "-metadata" << m;
    args << strPath;
    return RunFfmpeg(args);
}

}  // namespace mediafixture
