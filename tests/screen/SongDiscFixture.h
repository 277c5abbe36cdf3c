#pragma once
// Writes song-disc container files from their byte layout: the header in sector 0 of file 1,
// 64-byte entries from sector 2 x (table position), and each song's graphics then audio at
// start x 4096 of its container. Numbers are big-endian.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace disctest {

struct Entry {
    int nFileIndex = 0;      // container file number - 1
    uint32_t nStart = 0;     // 4096-byte units
    uint32_t nGraphics = 0;  // units, 10 bits
    uint32_t nAudio = 0;     // units, 24 bits
    QByteArray title;        // up to 32 bytes
    QByteArray artist;       // up to 16 bytes
};

inline void PutBE32(QByteArray& b, int nAt, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[nAt + i] = static_cast<char>(v >> (24 - 8 * i));
}

inline void PutBE24(QByteArray& b, int nAt, uint32_t v)
{
    for (int i = 0; i < 3; ++i)
        b[nAt + i] = static_cast<char>(v >> (16 - 8 * i));
}

inline QByteArray EntryBytes(const Entry& e)
{
    QByteArray b(64, '\0');
    b[0] = static_cast<char>((e.nFileIndex & 0x3F) | (((e.nGraphics >> 8) & 3) << 6));
    PutBE24(b, 1, e.nStart);
    b[4] = static_cast<char>(e.nGraphics & 0xFF);
    PutBE24(b, 5, e.nAudio);
    b.replace(16, qMin<int>(32, e.title.size()), e.title.left(32));
    b.replace(48, qMin<int>(16, e.artist.size()), e.artist.left(16));
    return b;
}

// Container files under construction, keyed by file number (1-based).
class Disc {
public:
    explicit Disc(uint32_t nTablePos = 1) : m_nTablePos(nTablePos) {}

    // Puts bytes at a 4096-byte unit of container k (grows the file).
    void PutData(int k, uint32_t nUnit, const QByteArray& bytes)
    {
        QByteArray& f = m_files[k];
        const qint64 nAt = static_cast<qint64>(nUnit) * 4096;
        if (f.size() < nAt + bytes.size())
            f.resize(nAt + bytes.size(), '\0');
        f.replace(nAt, bytes.size(), bytes);
    }
    void AddEntry(const Entry& e) { m_entries.push_back(e); }
    // Overrides the header's entry count (0 = the number of entries).
    void SetCount(uint32_t n) { m_nCount = n; }

    bool Write(const QString& strFolder)
    {
        QByteArray& f1 = m_files[1];
        const int nTable = static_cast<int>(m_nTablePos) * 4096;
        const int nEnd = nTable + static_cast<int>(m_entries.size()) * 64;
        if (f1.size() < nEnd)
            f1.resize(nEnd, '\0');
        if (f1.size() < 2048)
            f1.resize(2048, '\0');
        f1.replace(0, 32, QByteArray(32, '\0'));
        PutBE32(f1, 16, m_nCount ? m_nCount : static_cast<uint32_t>(m_entries.size()));
        PutBE32(f1, 24, m_nTablePos);
        for (size_t i = 0; i < m_entries.size(); ++i)
            f1.replace(nTable + static_cast<int>(i) * 64, 64, EntryBytes(m_entries[i]));
        for (const auto& [k, bytes] : m_files) {
            QFile out(QStringLiteral("%1/zmmd000%2.dat").arg(strFolder).arg(k));
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                return false;
        }
        return true;
    }

    std::map<int, QByteArray> m_files;

private:
    uint32_t m_nTablePos;
    uint32_t m_nCount = 0;
    std::vector<Entry> m_entries;
};

// A song disc of one song in the folder: its graphics and then its sound, each padded to whole units.
inline bool WriteOneSongDisc(const QString& strFolder, QByteArray graphics, QByteArray audio, const QByteArray& title,
                             const QByteArray& artist)
{
    audio.resize((audio.size() + 4095) / 4096 * 4096, '\0');
    graphics.resize((graphics.size() + 4095) / 4096 * 4096, '\0');
    Disc disc;
    Entry e;
    e.nStart = 2;
    e.nGraphics = static_cast<uint32_t>(graphics.size() / 4096);
    e.nAudio = static_cast<uint32_t>(audio.size() / 4096);
    e.title = title;
    e.artist = artist;
    disc.AddEntry(e);
    disc.PutData(1, 2, graphics + audio);
    return disc.Write(strFolder);
}

// Bytes that differ from unit to unit, so a wrong offset shows.
inline QByteArray Pattern(int nBytes, uint8_t nSeed)
{
    QByteArray b(nBytes, '\0');
    for (int i = 0; i < nBytes; ++i)
        b[i] = static_cast<char>((i * 7 + nSeed * 13 + (i >> 12)) & 0xFF);
    return b;
}

}  // namespace disctest
