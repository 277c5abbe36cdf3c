/*
 * Checks event reporting and the version block read from a program file. A log that has not been
 * given a source name refuses reports; once registered, it turns a type, category, event number
 * and texts into one syslog message, which a recording subclass captures. The version tests load
 * the block of the running test program itself, then try files that have none. The choice of a
 * translation is tested as a static function of a list and the user's language, so it needs no
 * file.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <syslog.h>

#include "shell/EventLog.h"
#include "shell/Version.h"

namespace {

// Overriding Emit diverts the finished priority and message into entries, so Report's own checks
// and formatting still run while nothing reaches syslog.
class RecordingEventLog : public CEventLog {
public:
    QList<QPair<int, QByteArray>> entries;

protected:
    void Emit(int nPriority, const QByteArray& message) override { entries.append({nPriority, message}); }
};

TEST(EventLog, ReportWithoutSourceFails)
{
    RecordingEventLog log;
    // Register has not been called, so Report must return false before it gets as far as Emit.
    EXPECT_FALSE(log.Report(EVENTLOG_INFORMATION_TYPE, 0, 0x20000001, QStringLiteral("a")));
    EXPECT_TRUE(log.entries.isEmpty());
}

TEST(EventLog, TextsEndAtTheFirstEmptyOne)
{
    RecordingEventLog log;
    EXPECT_TRUE(log.Register(QStringLiteral("KT420Mini")));
    // The empty second text ends the list: "b" is dropped and the message ends in ": a".
    EXPECT_TRUE(
        log.Report(EVENTLOG_INFORMATION_TYPE, 0, 0x20000001, QStringLiteral("a"), QString(), QStringLiteral("b")));
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries[0].first, LOG_INFO);
    const QByteArray& m = log.entries[0].second;
    EXPECT_TRUE(m.contains("event 0x20000001 category 0"));
    EXPECT_TRUE(m.endsWith(": a")) << m.constData();
    EXPECT_FALSE(m.contains("b"));
    if (!CurrentUserName().isEmpty()) {
        EXPECT_TRUE(m.contains("user " + CurrentUserName().toUtf8()));
    }

    // The list form joins its texts with "; ", so x and y end the message as ": x; y".
    EXPECT_TRUE(log.Report(EVENTLOG_ERROR_TYPE, 2, 7, QStringList{"x", "y"}));
    EXPECT_EQ(log.entries[1].first, LOG_ERR);
    EXPECT_TRUE(log.entries[1].second.endsWith(": x; y"));
}

TEST(EventLog, RealSyslogReportSucceeds)
{
    CEventLog log;
    log.Register(QStringLiteral("KT420Mini-test"));
    EXPECT_TRUE(log.Report(EVENTLOG_INFORMATION_TYPE, 0, 0x20000001, QStringLiteral("KT420Mini - test")));
}

TEST(FileVersionInfo, OwnProgramFileHasTheBuildVersion)
{
    CFileVersionInfo info;
    ASSERT_TRUE(info.Create(QCoreApplication::applicationFilePath()));
    EXPECT_EQ(info.GetFileVersion(), QStringLiteral(KT_VERSION_STRING));
    EXPECT_EQ(info.GetProductVersion(), GetBuildVersionString());
    EXPECT_FALSE(info.GetCompanyName().isEmpty());
    EXPECT_FALSE(info.GetFileDescription().isEmpty());
    EXPECT_EQ(info.GetFixedInfo().dwSignature, 0xFEEF04BDu);
    // The high 16 bits hold the major number and the low 16 the minor: 3.5 would be 0x00030005.
    EXPECT_EQ(info.GetFixedInfo().dwFileVersionMS >> 16, static_cast<DWORD>(KT_VERSION_MAJOR));
    EXPECT_EQ(info.GetFixedInfo().dwFileVersionMS & 0xFFFF, static_cast<DWORD>(KT_VERSION_MINOR));
    EXPECT_TRUE(info.GetSpecialBuild().isEmpty());
}

TEST(FileVersionInfo, OtherFilesHaveNoneAndLeaveTheObjectReset)
{
    CFileVersionInfo info;
    ASSERT_TRUE(info.Create(QCoreApplication::applicationFilePath()));
    // The object is already filled by the successful Create above, which is what shows that a
    // failing one clears the old names and the signature.
    EXPECT_FALSE(info.Create(QStringLiteral("/bin/sh")));
    EXPECT_TRUE(info.GetCompanyName().isEmpty());
    EXPECT_EQ(info.GetFixedInfo().dwSignature, 0u);
    EXPECT_FALSE(info.Create(QStringLiteral("/no/such/file")));
}

TEST(FileVersionInfo, TranslationChoice)
{
    // 0x0409 04B0 only, user 0x0809: the low-byte rule picks it.
    EXPECT_EQ(CFileVersionInfo::ChooseTranslation({0x04B00409}, 0x0809), 0);
    // 0x0000 and 0x0009, no match for the user: the 0x0000 entry.
    EXPECT_EQ(CFileVersionInfo::ChooseTranslation({0x04B00009, 0x04B00000}, 0x0412), 1);
    // Exact match wins over an earlier primary-language match.
    EXPECT_EQ(CFileVersionInfo::ChooseTranslation({0x04B00409, 0x04B00809}, 0x0809), 1);
    // Nothing matches: the first entry.
    EXPECT_EQ(CFileVersionInfo::ChooseTranslation({0x04B00412, 0x04B00411}, 0x0407), 0);
    // An empty list has no index to return, hence -1 and not 0.
    EXPECT_EQ(CFileVersionInfo::ChooseTranslation({}, 0x0409), -1);
}

}  // namespace
