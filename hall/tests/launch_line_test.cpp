/*
 * Checks the dollar-terminated launch line built from LaunchSettings. With only account, key and
 * server port set, the exact thirteen fields and their defaults are checked. With a proxy and
 * other titles set, fields 5 to 12 are checked as LaunchFields returns them. A dollar inside the
 * proxy password must make LaunchLine return an empty string.
 */
#include <gtest/gtest.h>

#include "launch_line.h"

namespace qfpy::hall {
namespace {

TEST(LaunchLine, ThirteenFieldsInTheirOrderEachEndedByADollar)
{
    LaunchSettings direct;
    direct.account = "player1";
    direct.key = "player1:1:0:99:abc";
    direct.serverPort = 7021;
    EXPECT_EQ(LaunchLine(direct), "player1$player1:1:0:99:abc$127.0.0.1$7021$松风山居$0$$1080$$$1$松风山居$qfpy$");

    LaunchSettings proxied = direct;
    proxied.proxyHost = "127.0.0.1";
    proxied.proxyPort = 1090;
    proxied.proxyUser = "proxyuser";
    proxied.proxyPassword = "proxypass";
    proxied.hallTitle = "另一个大厅";
    proxied.windowCaption = "牌桌";
    const auto fields = LaunchFields(proxied);
    // Setting a proxy host turns field 5 from 0 to 5. Fields 6 to 9 then carry the proxy host,
    // port, user and password, where the direct line had an empty host, port 1080 and empty
    // credentials.
    EXPECT_EQ(fields[5], "5");
    EXPECT_EQ(fields[6], "127.0.0.1");
    EXPECT_EQ(fields[7], "1090");
    EXPECT_EQ(fields[8], "proxyuser");
    EXPECT_EQ(fields[9], "proxypass");
    EXPECT_EQ(fields[10], "1");
    EXPECT_EQ(fields[11], "另一个大厅");
    EXPECT_EQ(fields[12], "牌桌");

    // A "$" inside a field would shift every later field: no line at all.
    LaunchSettings broken = direct;
    broken.proxyPassword = "pa$$";
    EXPECT_EQ(LaunchLine(broken), "");
}

} // namespace
} // namespace qfpy::hall
