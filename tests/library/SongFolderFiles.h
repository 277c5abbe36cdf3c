#pragma once
// Small MP3+G songs for the library tests: an MP3 of a few silent frames, with or without an ID3v2
// tag giving its title and artist, and a ".cdg" beside it.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace songfolder {

inline QByteArray Mp3Bytes(const QByteArray& title = {}, const QByteArray& artist = {})
{
    auto frame = [](const char* id, const QByteArray& text) {
        const QByteArray data = QByteArray(1, '\0') + text;  // Latin-1 text
        QByteArray size(4, '\0');
        size[2] = static_cast<char>((data.size() >> 8) & 0xFF);
        size[3] = static_cast<char>(data.size() & 0xFF);
        return QByteArray(id, 4) + size + QByteArray(2, '\0') + data;
    };
    QByteArray out;
    if (!title.isEmpty() || !artist.isEmpty()) {
        const QByteArray body = frame("TIT2", title) + frame("TPE1", artist);
        QByteArray head("ID3\x03\x00\x00", 6);
        for (int shift : {21, 14, 7, 0})
            head += static_cast<char>((body.size() >> shift) & 0x7F);
        out = head + body;
    }
    // MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417 bytes a frame.
    QByteArray mpeg("\xFF\xFB\x90\x64", 4);
    mpeg += QByteArray(413, '\0');
    for (int i = 0; i < 8; ++i)
        out += mpeg;
    return out;
}

// Writes "<name>.mp3" and "<name>.cdg" in the folder (made when missing).
inline bool WritePair(const QString& strFolder, const QString& strName, const QByteArray& title = {},
                      const QByteArray& artist = {})
{
    QDir().mkpath(strFolder);
    QFile mp3(strFolder + u'/' + strName + QStringLiteral(".mp3"));
    QFile cdg(strFolder + u'/' + strName + QStringLiteral(".cdg"));
    if (!mp3.open(QIODevice::WriteOnly) || !cdg.open(QIODevice::WriteOnly))
        return false;
    return mp3.write(Mp3Bytes(title, artist)) > 0 && cdg.write(QByteArray(24 * 300, '\0')) > 0;
}

}  // namespace songfolder
