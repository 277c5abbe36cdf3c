#include <gtest/gtest.h>

#include "remote/cloud/CloudCatalogs.h"

TEST(CloudCatalogs, LoginReportCarriesNoSecretAndNeedsTls)
{
    const QString url = cloud::LoginReportUrl(QStringLiteral("https"), QStringLiteral("upd.example.org"),
                                              QStringLiteral("kca"));
    EXPECT_EQ(url, QStringLiteral("https://upd.example.org/patchwell/cloud/index.php?model=kt420mini&method=login"
                                  "&data=%7B%22company%22:%22Karaoke%20Cloud%22%7D"));
    EXPECT_TRUE(cloud::LoginReportUrl(QStringLiteral("http"), QStringLiteral("upd.example.org"), QStringLiteral("kca"))
                    .isEmpty());
    EXPECT_TRUE(cloud::LoginReportUrl(QStringLiteral("https"), QStringLiteral("x"), QStringLiteral("zzz")).isEmpty());
    EXPECT_TRUE(cloud::LoginReportUrl(QStringLiteral("https"), QString(), QStringLiteral("kca")).isEmpty());

    EXPECT_TRUE(cloud::ReadLoginReport("junk {\"result\":\r\ntrue} tail"));
    for (const char* bad : {"", "{}", "{\"result\":1}", "{\"result\":false}", "} {", "{\"result\":true"})
        EXPECT_FALSE(cloud::ReadLoginReport(bad)) << bad;
}
