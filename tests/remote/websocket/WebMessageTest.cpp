#include <gtest/gtest.h>

#include <string>

#include "lists/ItemInfo.h"
#include "remote/websocket/WebMessage.h"

namespace {

_ITEMINFO QueueItem(const QString& number)
{
    _ITEMINFO item = itemlist::MakeItem();
    item.llUniqueId = 5000000000LL;                          // above 2^32
    item.nSettings[SET_PITCH] = static_cast<SHORT>(0x00FE);  // -2 in the low byte
    item.nSettings[SET_TEMPO] = 3;
    itemlist::SetText(item.szSourceTag, number);
    itemlist::SetText(item.szTitle, QStringLiteral("Rock & Roll/Live"));
    itemlist::SetText(item.szArtist, QStringLiteral("A<B>"));
    itemlist::SetText(item.szCustomer, QStringLiteral("Ann"));
    itemlist::SetText(item.szAlbum, QStringLiteral("Al"));
    itemlist::SetText(item.szFileName, QStringLiteral("a.mp3"));
    itemlist::SetText(item.szFolder, QStringLiteral("/songs"));
    return item;
}

}  // namespace

TEST(WebMessageWriters, InsertOfLocalFileCarriesAlbumFileAndPath)
{
    const std::string text = webmsg::QueueInsertText(QueueItem(QStringLiteral("LocalData")));
    EXPECT_EQ(text,
              "{\"clientId\":\"localhost\",\"data\":{\"album\":\"Al\",\"artist\":\"A&lt;B&gt;\",\"customer\":\"Ann\","
              "\"file\":\"a.mp3\",\"id\":5000000000,\"number\":\"LocalData\",\"path\":\"&#x2F;songs\",\"pitch\":-2,"
              "\"rank\":99,\"tempo\":3,\"title\":\"Rock &amp; Roll&#x2F;Live\"},\"id\":5000000000,\"key\":\"queue\","
              "\"operation\":\"insert\"}\n");
}

TEST(WebMessageWriters, ExtraMembersOnlyForDiskAndLocalInserts)
{
    struct Case {
        const char* number;
        bool bInsert;
        bool bExtra;
    } cases[] = {
        {"LocalData", true, true},   {"Diskdata", true, true},   {"012345", true, false},
        {"LocalData", false, false}, {"Diskdata", false, false}, {"localdata", true, false},
    };
    for (const auto& c : cases) {
        const _ITEMINFO item = QueueItem(QString::fromLatin1(c.number));
        const std::string text = c.bInsert ? webmsg::QueueInsertText(item) : webmsg::QueueDeleteText(item);
        Json::Value root;
        ASSERT_TRUE(webmsg::ParseJson(QByteArray::fromStdString(text), root)) << text;
        EXPECT_EQ(root["operation"].asString(), c.bInsert ? "insert" : "delete");
        for (const char* name : {"album", "file", "path"})
            EXPECT_EQ(root["data"].isMember(name), c.bExtra) << c.number << " " << name;
        EXPECT_EQ(root["data"]["number"].asString(), c.number);
        EXPECT_EQ(root["id"].asInt64(), 5000000000LL);
        EXPECT_EQ(text.back(), '\n');
    }
}

TEST(WebMessageWriters, OrderIsAnArrayOfIdsWithoutId)
{
    EXPECT_EQ(webmsg::QueueOrderText({3, 1, 4294967297LL}),
              "{\"clientId\":\"localhost\",\"data\":[3,1,4294967297],\"key\":\"queue\",\"operation\":\"order\"}\n");
    EXPECT_EQ(webmsg::QueueOrderText({}),
              "{\"clientId\":\"localhost\",\"data\":[],\"key\":\"queue\",\"operation\":\"order\"}\n");
}

TEST(WebMessageWriters, TextIsUtf8AndUpperCaseNamesSortFirst)
{
    Json::Value data(Json::objectValue);
    data["b"] = webmsg::Utf8Value(QStringLiteral("Caf\u00e9 \u6b4c"));
    data["Z"] = 1;
    data["a"] = "x\"y";
    const std::string text = webmsg::CommandText("text", data);
    EXPECT_EQ(text,
              "{\"clientId\":\"localhost\",\"data\":{\"Z\":1,\"a\":\"x\\\"y\",\"b\":\"Caf\xc3\xa9 \xe6\xad\x8c\"},"
              "\"key\":\"command\",\"operation\":\"text\"}\n");
}

TEST(WebMessageReader, ReadsTheEnvelope)
{
    WebMessage msg;
    ASSERT_TRUE(webmsg::ParseWebMessage(
        "{\"clientId\":\"b1\",\"key\":\"queue\",\"operation\":\" insert \",\"id\":7,\"data\":{\"id\":7}}\r\n", msg));
    EXPECT_EQ(msg.strClientId, "b1");
    EXPECT_EQ(msg.strKey, "queue");
    EXPECT_EQ(msg.strOperation, "insert");
    EXPECT_TRUE(msg.bHasId);
    EXPECT_EQ(msg.llId, 7);
    EXPECT_EQ(webmsg::GetInt64(msg.data, "id"), 7);
}

TEST(WebMessageReader, WrongTypesReadAsAbsent)
{
    WebMessage msg;
    ASSERT_TRUE(webmsg::ParseWebMessage(
        "{\"clientId\":5,\"key\":[1],\"operation\":{},\"id\":\"12\",\"data\":{\"n\":\"x\",\"b\":\"yes\"}}", msg));
    EXPECT_EQ(msg.strClientId, "");
    EXPECT_EQ(msg.strKey, "");
    EXPECT_EQ(msg.strOperation, "");
    EXPECT_FALSE(msg.bHasId);
    EXPECT_EQ(webmsg::GetInt(msg.data, "n", -1), -1);
    EXPECT_EQ(webmsg::GetBool(msg.data, "b", true), true);
    EXPECT_EQ(webmsg::GetString(Json::Value(3), "x", "d"), "d");  // not an object
    EXPECT_EQ(webmsg::GetInt(Json::Value(Json::arrayValue), "x", 9), 9);
}

TEST(WebMessageReader, RefusesWhatIsNotOneJsonObject)
{
    const QByteArray deep = QByteArray(2000, '[') + QByteArray(2000, ']');
    QByteArray huge = "{\"clientId\":\"";
    huge += QByteArray(kWebMessageMaxBytes, 'x');
    huge += "\"}";
    const QByteArray cases[] = {"",   "{",        "not json", "[1,2]", "\"text\"",
                                "42", "{\"a\":}", deep,       huge,    QByteArray("{\"a\":\"\xff\xfe\"")};
    for (const QByteArray& text : cases) {
        WebMessage msg;
        std::string strError;
        EXPECT_FALSE(webmsg::ParseWebMessage(text, msg, &strError)) << text.left(40).toStdString();
        EXPECT_FALSE(strError.empty()) << text.left(40).toStdString();
        EXPECT_TRUE(msg.data.isNull());
    }
}
