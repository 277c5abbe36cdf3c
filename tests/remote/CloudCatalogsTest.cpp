#include <gtest/gtest.h>

#include "remote/cloud/CloudCatalogs.h"

TEST(CloudCatalogs, NextMissingCatalogue)
{
    struct Case {
        int nEnable, nLoaded;
        bool bChanged;
        const char* posted;
        bool bResult;
        bool bRebuilt;
    };
    const Case cases[] = {
        {0, 0, true, "", false, false},
        {3, 0, false, "kca", false, false},  // both enabled, neither loaded: kca
                                             // only
        {3, 1, false, "ptk", false, false},
        {2, 0, false, "ptk", false, false},
        {3, 3, true, "", false, true},
        {3, 3, false, "", false, false},
        {1, 3, true, "", false, true},
    };
    for (const Case& c : cases) {
        CloudCatalogState s{c.nEnable, c.nLoaded, c.bChanged};
        QString posted;
        bool bRebuilt = false;
        const bool r = cloud::RequestMissingCloudCatalogs(
            s, [&](const QString& t) { posted += t; }, [&] { bRebuilt = true; });
        EXPECT_EQ(posted, QLatin1String(c.posted)) << c.nEnable << "/" << c.nLoaded;
        EXPECT_EQ(r, c.bResult);
        EXPECT_EQ(bRebuilt, c.bRebuilt);
        if (c.nEnable && (c.nLoaded & c.nEnable) == c.nEnable) {
            EXPECT_FALSE(s.bChanged);
        }
    }
}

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
