// The songbook the touch lists and the web back end publish sorts Chinese and Japanese songs by how
// their titles and artists are read: the reading tables the build ships give the Chinese songs
// pinyin and zhuyin, the shipped converter gives the Japanese songs kana readings.
#include "assembled/AssembledPlayer.h"

#include <QCoreApplication>
#include <QFile>

#include "lists/ItemLine.h"
#include "shell/SongListTextFile.h"

using namespace assembled;

namespace {

struct Song {
    const char* title;
    const char* artist;
    const char* lang;
};

// In list order; the songs of each language are neither in reading order nor in character order.
const Song kSongs[] = {
    {"中国", "王菲", "chi"},
    {"Hello", "Adele", "eng"},
    {"桜", "森山", "jpn"},
    {"月亮", "鄧麗君", "zht"},
    {"北京", "刘欢", "chi"},
    {"夜に駆ける", "YOASOBI", "jpn"},
    {"大海", "張學友", "zht"},
    {"好人", "王菲", "chi"},
    {"愛を込めて", "あいみょん", "jpn"},
    {"天空", "王菲", "zht"},
    {"爱你", "邓丽君", "chi"},
    {"レモン", "中島みゆき", "jpn"},
    {"媽媽", "鄧麗君", "zht"},
    {"川の流れのように", "美空ひばり", "jpn"},
    {"海の声", "森山", "jpn"},
};

QStringList U(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* s : texts)
        out << QString::fromUtf8(s);
    return out;
}

QByteArray ReadBytes(const QString& strPath)
{
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ReadingRoad : public PlayerFixture {
protected:
    void StartWithSongbook()
    {
        QStringList lines;
        int n = 0;
        for (const Song& s : kSongs) {
            SongListRecord r;
            r.strIndex = QString::asprintf("%06d", ++n);
            r.strTitle = QString::fromUtf8(s.title);
            r.strArtist = QString::fromUtf8(s.artist);
            r.strFileName = QString::asprintf("%06d.mp3", n);
            r.strFolder = QStringLiteral("D:\\Karaoke\\Songs");
            r.strLanguage = QString::fromLatin1(s.lang);
            lines << FormatItemInfoLine(r);
        }
        const QString list = Folder("Library") + "/Library.txt";
        ASSERT_TRUE(SaveListFileLines(list, TRUE, 0, lines));
        SetIni("ListLoadFile", "CServerView", list);
        // The touch list on: the library is published for it as sorted language files.
        SetIni("Settings", "bTapboard", "1");
        ASSERT_TRUE(StartPlayer());
        ASSERT_TRUE(RunUntil([&] { return QFile::exists(Root() + "/index/sortable.zip"); }, 180000))
            << "no sortable songbook was written";
    }
    // The lines of a file of the sorted songbook.
    QStringList Sorted(const QString& strName) const
    {
        QStringList out;
        for (const QString& l : FileText(ReadBytes(Root() + "/index/temp/" + strName)).split(QStringLiteral("\r\n")))
            if (!l.isEmpty())
                out << l;
        return out;
    }
    static QStringList Fields(const QStringList& lines, std::initializer_list<int> fields)
    {
        QStringList out;
        for (const QString& l : lines) {
            const QStringList f = l.split(u'|');
            QStringList picked;
            for (int n : fields)
                picked << f.value(n);
            out << picked.join(u'|');
        }
        return out;
    }
    static QString LineOf(const QStringList& lines, const char* pszTitle)
    {
        for (const QString& l : lines)
            if (l.section(u'|', 1, 1) == QString::fromUtf8(pszTitle))
                return l;
        return QString();
    }
};

TEST_F(ReadingRoad, ChineseSongsSortByPinyinAndZhuyinAndJapaneseSongsByTheirKana)
{
    StartWithSongbook();

    // A fresh data folder got the tables the program ships.
    const QString shipped = QCoreApplication::applicationDirPath() + "/Utility/";
    for (const char* psz : {"dict-zi.js", "cjst.js"}) {
        const QByteArray bytes = ReadBytes(shipped + psz);
        EXPECT_GT(bytes.size(), 1000) << psz;
        EXPECT_EQ(ReadBytes(Root() + "/Utility/" + psz), bytes) << psz;
    }

    // The converter's input carries the Chinese sort readings, its answer the Japanese readings.
    const QStringList input = FileText(ReadBytes(Root() + "/index/convert_utf8.txt")).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(LineOf(input, "中国").endsWith(QStringLiteral("|lang=chi|ZHONG1GUO2|WANG2FEI1")));
    EXPECT_TRUE(LineOf(input, "月亮").endsWith(QString::fromUtf8("|lang=zht|ㄩㄝˋㄌㄧㄤˋ|ㄉㄥˋㄌㄧˊㄐㄩㄣ")));
    const QStringList answer = FileText(ReadBytes(Root() + "/index/sortable_utf8.txt")).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(LineOf(answer, "桜").endsWith(QString::fromUtf8("|lang=jpn|さくら|もりやま")))
        << qPrintable(LineOf(answer, "桜"));
    EXPECT_TRUE(LineOf(answer, "レモン").endsWith(QString::fromUtf8("|lang=jpn|れもん|なかじまみゆき")));
    EXPECT_TRUE(LineOf(answer, "Hello").endsWith(QStringLiteral("|lang=eng")));

    // Simplified and traditional songs together, by pinyin; each line with all readings of its title
    // and artist.
    const QStringList chi = Sorted("chi_title.txt");
    EXPECT_EQ(Fields(chi, {1}), U({"爱你", "北京", "大海", "好人", "媽媽", "天空", "月亮", "中国"}));
    EXPECT_EQ(Fields({LineOf(chi, "中国")}, {9, 10}), QStringList{"ZHONG1,ZHONG4 GUO2|WANG2,WANG4 FEI1,FEI3"});
    EXPECT_EQ(Fields({LineOf(chi, "大海")}, {9}), QStringList{"DA4,DAI4,TAI4 HAI3"});

    // Traditional songs by zhuyin, artists too.
    const QStringList zht = Sorted("zht_title.txt");
    EXPECT_EQ(Fields(zht, {1}), U({"媽媽", "大海", "天空", "月亮"}));
    EXPECT_EQ(Fields({LineOf(zht, "月亮")}, {9, 10}), U({"ㄩㄝˋ ㄌㄧㄤˋ|ㄉㄥˋ ㄌㄧˊ ㄐㄩㄣ"}));
    EXPECT_EQ(Fields(Sorted("zht_artist_tit.txt"), {0, 3}),
              U({"(2)|ㄉㄥˋ ㄌㄧˊ ㄐㄩㄣ", "(1)|ㄓㄤ ㄒㄩㄝˊ ㄧㄡˇ", "(1)|ㄨㄤˊ ㄈㄟ"}));

    // Japanese songs by their kana, katakana among hiragana; artists by theirs, with the reading shown.
    EXPECT_EQ(Fields(Sorted("jpn_title.txt"), {1}),
              U({"愛を込めて", "海の声", "川の流れのように", "桜", "夜に駆ける", "レモン"}));
    EXPECT_EQ(Sorted("jpn_artist_tit.txt"),
              U({"(1)|YOASOBI|0|YOASOBI|lang=jpn", "(1)|あいみょん|1|あいみょん|lang=jpn",
                 "(1)|中島みゆき|2|なかじまみゆき|lang=jpn", "(1)|美空ひばり|3|みそらひばり|lang=jpn",
                 "(2)|森山|4|もりやま|lang=jpn"}));
    EXPECT_EQ(Fields(Sorted("jpn_artist.txt"), {1}),
              U({"夜に駆ける", "愛を込めて", "レモン", "川の流れのように", "海の声", "桜"}));
}

}  // namespace
