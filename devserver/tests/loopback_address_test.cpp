/*
 * Pins which listen addresses parseListenAddress takes, namely numeric loopback hosts with a port,
 * and that a refusal carries an error text.
 */
#include "devserver/loopback_address.h"

#include <gtest/gtest.h>

namespace devserver {
namespace {

TEST(ParseListenAddress, AcceptsOnlyLoopbackHosts) {
    struct Case {
        const char* text;
        bool accepted;
        quint16 port;
    };
    const Case cases[] = {
        {"127.0.0.1:0", true, 0},       {"127.8.9.10:8080", true, 8080}, {"[::1]:4000", true, 4000},
        {"0.0.0.0:80", false, 0},       {"192.168.1.2:80", false, 0},    {"[::]:80", false, 0},
        {"localhost:80", false, 0},     {"127.0.0.1", false, 0},         {"127.0.0.1:70000", false, 0},
        {"127.0.0.1:abc", false, 0},    {"::1:80", false, 0},            {"10.0.0.1:0", false, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = parseListenAddress(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.has_value(), c.accepted) << c.text;
        // The port column counts only for accepted rows; in the others its 0 is a filler.
        if (parsed) {
            EXPECT_EQ(parsed->port, c.port) << c.text;
        } else {
            EXPECT_FALSE(parsed.error().isEmpty()) << c.text;
        }
    }
}

TEST(ParseListenAddress, ExplainsARefusedAddress) {
    const auto parsed = parseListenAddress(QStringLiteral("192.168.1.2:80"));
    ASSERT_FALSE(parsed);
    EXPECT_TRUE(parsed.error().contains(QLatin1String("only loopback"))) << parsed.error().toStdString();
}

}  // namespace
}  // namespace devserver
