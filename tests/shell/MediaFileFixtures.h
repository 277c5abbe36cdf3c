#pragma once
// Media files for the tag and media-information tests, made at test time with the ffmpeg command.
#include <QByteArray>
#include <QList>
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

// MP3 bytes made in code: an ID3v2.3 tag with text and comment frames, nFrames MPEG frames and an
// ID3v1 tag; the frames alone; and a run of sync-like bytes. The reader tests damage them; the fuzz
// targets start from them.
inline QList<QByteArray> SampleMp3Files(int nFrames)
{
    QByteArray frames;
    for (int i = 0; i < nFrames; ++i)
        frames += QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(413, '\0');
    const auto frame23 = [](const char* id, const QByteArray& data) {
        QByteArray size(4, '\0');
        size[3] = char(data.size());
        return QByteArray(id, 4) + size + QByteArray(2, '\0') + data;
    };
    const QByteArray body = frame23("TIT2", QByteArray("\x01\xFF\xFE"
                                                       "A\0",
                                                       5)) +
                            frame23("COMM", QByteArray("\x00"
                                                       "eng\0c",
                                                       6)) +
                            QByteArray(10, '\0');
    const QByteArray tag = QByteArray("ID3\x03\x00\x00\x00\x00\x00", 9) + char(body.size()) + body;
    QByteArray v1(128, '\0');
    v1.replace(0, 3, "TAG");
    return {tag + frames + v1, frames, QByteArray("\x00\x00", 2) + QByteArray(3000, '\xFF')};
}

}  // namespace mediafixture
