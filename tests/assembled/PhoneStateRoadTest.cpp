// What a phone reads of the player's state: with no song open the control panel's banner, then the
// play state of the song that plays.
#include <QJsonDocument>
#include <QJsonObject>

#include "assembled/RemoteRoad.h"

using namespace assembled;

namespace {

class PhoneStateRoad : public BackEndRoad {};

// The texts of "state" the phone was told, in order.
QStringList States(const QStringList& heard)
{
    QStringList out;
    for (const QString& s : heard) {
        const QJsonObject o = QJsonDocument::fromJson(s.toUtf8()).object();
        const QJsonObject d = o.value("data").toObject();
        if (d.value("type").toString() == QLatin1String("play") && d.contains("state"))
            out << d.value("state").toString();
    }
    return out;
}

// The same letters in a turned order: the banner scrolls on the panel.
bool IsBannerText(const QString& s)
{
    QString a = s, b = QStringLiteral("WELCOME TO ZEMO SING ALONG");
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

TEST_F(PhoneStateRoad, APhoneReadsThePanelsBannerUntilASongPlays)
{
    PrepareBackEnd({{101, "Blue Harbour", "The Testers", 30.0}});
    StartLinked();
    QWebSocket phone;
    QStringList heard;
    QObject::connect(&phone, &QWebSocket::textMessageReceived, [&](const QString& s) { heard << s; });
    ASSERT_TRUE(OpenPhone(phone));
    ASSERT_TRUE(RunUntil(
        [&] {
            const QStringList states = States(heard);
            return !states.isEmpty() && IsBannerText(states.last());
        },
        20000))
        << States(heard).join(" / ").toStdString();
    Type("101");
    Press(Qt::Key_Return);
    EXPECT_TRUE(RunUntil([&] { return States(heard).contains(QStringLiteral("Play")); }, 20000))
        << States(heard).join(" / ").toStdString();
    phone.close();
    EXPECT_EQ(StopPlayer(), 0);
}

}  // namespace
