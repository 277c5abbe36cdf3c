#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

#include <zip.h>

#include "common/TestUtil.h"
#include "lists/SongList.h"
#include "remote/cloud/CloudCatalog.h"

namespace {

class FakeHost : public ICloudCatalogHost {
public:
    QString GetListLoadFile(const QString& c) const override { return saved.value(c); }
    void SetListLoadFile(const QString& c, const QString& p) override { saved[c] = p; }
    void PostCloudRequest(const QString& r, const QString& c) override { posted << r + u' ' + c; }
    QMap<QString, QString> saved;
    QStringList posted;
};

bool MakeZip(const QString& path, const char* entry, const QByteArray& data)
{
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!z)
        return false;
    zip_fileinfo info{};
    bool ok = zipOpenNewFileInZip64(z, entry, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0) == ZIP_OK &&
              zipWriteInFileInZip(z, data.constData(), static_cast<unsigned>(data.size())) == ZIP_OK &&
              zipCloseFileInZip(z) == ZIP_OK;
    return zipClose(z, nullptr) == ZIP_OK && ok;
}

void Write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

}  // namespace

TEST(CloudCatalog, KcaArchiveWithBomIsImported)
{
    const QString d = kttest::MakeTempFolder(QStringLiteral("catalog"));
    const QString file = d + QStringLiteral("/kca.cat");
    ASSERT_TRUE(MakeZip(file, "catalog", "\xEF\xBB\xBF[{\"ID\":5,\"Title\":\"T\",\"ArtistName\":\"A\"}]"));
    FakeHost host;
    CListFrameServices services;
    CSongList list(LIST_ID_CLOUD);
    list.SetServices(&services);
    CCloudCatalog view(&host, &list, QStringLiteral("kca"));
    EXPECT_EQ(view.LoadCatalog(&file), 1);
    EXPECT_EQ(view.GetStatusText(), QStringLiteral("My Server (+1)"));
    EXPECT_EQ(host.saved.value(QStringLiteral("kca")), file);
    EXPECT_EQ(list.GetListFileName(), file);
    EXPECT_EQ(list.ItemAt(0)->nCloudNumber, 5);
    // The saved file is used when no path is given.
    EXPECT_EQ(view.LoadCatalog(), 1);
}

TEST(CloudCatalog, FailuresEmptyTheListOrFetchAgain)
{
    const QString d = kttest::MakeTempFolder(QStringLiteral("catalog2"));
    FakeHost host;
    CListFrameServices services;
    CSongList list(LIST_ID_CLOUD);
    list.SetServices(&services);
    CCloudCatalog kca(&host, &list, QStringLiteral("kca"));
    const QString good = d + QStringLiteral("/good.cat");
    ASSERT_TRUE(MakeZip(good, "catalog", "[{\"ID\":1},{\"ID\":2}]"));
    ASSERT_EQ(kca.LoadCatalog(&good), 2);

    const QString broken = d + QStringLiteral("/broken.cat");
    Write(broken, "not a zip at all");
    EXPECT_EQ(kca.LoadCatalog(&broken), 0);
    EXPECT_FALSE(QFile::exists(broken));
    EXPECT_EQ(host.posted, QStringList{QStringLiteral("catalog kca")});

    const QString wrongEntry = d + QStringLiteral("/wrong.cat");
    ASSERT_TRUE(MakeZip(wrongEntry, "Catalog", "[{\"ID\":1}]"));
    EXPECT_EQ(kca.LoadCatalog(&wrongEntry), 0);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(host.saved.value(QStringLiteral("kca")).isEmpty());

    const QString missing = d + QStringLiteral("/none.cat");
    ASSERT_EQ(kca.LoadCatalog(&good), 2);
    EXPECT_EQ(kca.LoadCatalog(&missing), 0);
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST(CloudCatalog, PtkRowsAndLogin)
{
    const QString d = kttest::MakeTempFolder(QStringLiteral("catalog3"));
    const QString file = d + QStringLiteral("/ptk.txt");
    Write(file, "\xEF\xBB\xBF{\"items\":[[7,0,\"Title\",\"Artist\",\"3:00\",0,0,1999]]}");
    FakeHost host;
    CListFrameServices services;
    CSongList list(LIST_ID_CLOUD);
    list.SetServices(&services);
    CCloudCatalog ptk(&host, &list, QStringLiteral("ptk"));
    EXPECT_EQ(ptk.LoadCatalog(&file), 1);
    EXPECT_EQ(list.ItemAt(0)->nCloudNumber, 7);
    Write(file, "{broken");
    EXPECT_EQ(ptk.LoadCatalog(&file), 0);
    EXPECT_EQ(list.GetItemCount(), 0);

    EXPECT_FALSE(ptk.CanAutoLogin());
    ptk.m_strMail = QStringLiteral("u");
    ptk.m_strPassword = QStringLiteral("p");
    EXPECT_TRUE(ptk.CanAutoLogin());
    ptk.m_bServerAppend = false;
    EXPECT_FALSE(ptk.CanAutoLogin());
}
