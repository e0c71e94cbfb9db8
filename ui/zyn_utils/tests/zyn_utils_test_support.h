#pragma once

#include "kit/async/exception.h"
#include "kit/testing/qstring_printer.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>

namespace zyn::testing {

// Sets the TZ environment variable for the scope's lifetime and restores the previous value.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone) : previous_(readTz()) { apply(QByteArray(zone)); }
    ~TimeZoneScope() { apply(previous_); }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    static std::optional<QByteArray> readTz() {
        if (!qEnvironmentVariableIsSet("TZ")) return std::nullopt;
        return qgetenv("TZ");
    }
    static void apply(const std::optional<QByteArray>& zone) {
        if (zone) {
            qputenv("TZ", *zone);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    std::optional<QByteArray> previous_;
};

// Runs `call` and checks that it throws kit::ArgumentError with the given value, name and message.
inline void expectArgumentError(const std::function<void()>& call, const std::optional<QString>& value,
                                const QString& name, const QString& message) {
    try {
        call();
        ADD_FAILURE() << "expected kit::ArgumentError: " << message.toStdString();
    } catch (const kit::ArgumentError& error) {
        EXPECT_EQ(error.invalidValue(), value);
        EXPECT_EQ(error.name(), name);
        EXPECT_EQ(error.message(), message);
    }
}

}  // namespace zyn::testing
