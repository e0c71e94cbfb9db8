/*
 * Checks what callers can read from the kit exception types, and the one line of text
 * describeException makes from these and from foreign errors.
 */
#include "kit/async/exception.h"

#include <gtest/gtest.h>

namespace {

TEST(Exception, TypeNamesAreStableAndMessagesKeptAsGiven) {
    // The umlaut and the quotes show that what() is UTF-8 and that nothing is escaped.
    const QString text = QStringLiteral("Käse \"x\"");
    struct Case {
        std::exception_ptr error;
        QString typeName;
    };
    // Holding the errors as exception_ptr lets one table mix the types, and rethrowing keeps the
    // dynamic type that typeName() reports.
    const Case cases[] = {
        {std::make_exception_ptr(kit::Exception(text)), QStringLiteral("Exception")},
        {std::make_exception_ptr(kit::StateError(text)), QStringLiteral("StateError")},
        {std::make_exception_ptr(kit::ArgumentError(std::nullopt, QStringLiteral("n"), text)),
         QStringLiteral("ArgumentError")},
        {std::make_exception_ptr(kit::FormatException(text, QStringLiteral("src"), 3)),
         QStringLiteral("FormatException")},
    };
    for (const auto& c : cases) {
        try {
            std::rethrow_exception(c.error);
        } catch (const kit::Exception& e) {
            EXPECT_EQ(e.typeName(), c.typeName);
            EXPECT_EQ(e.message(), text);
            EXPECT_STREQ(e.what(), text.toUtf8().constData());
        }
        // The text is the type name, a colon, a space and the message, so a StateError("x") gives
        // "StateError: x".
        EXPECT_EQ(kit::describeException(c.error), c.typeName + QStringLiteral(": ") + text);
    }
}

TEST(Exception, ArgumentErrorCarriesValueAndName) {
    const kit::ArgumentError e(QStringLiteral("2024-1-1"), QStringLiteral("date"),
                               QStringLiteral("Expected format 'yyyy-mm-dd'"));
    // Value and name are kept beside the message and are not worked into it.
    EXPECT_EQ(e.invalidValue(), QStringLiteral("2024-1-1"));
    EXPECT_EQ(e.name(), QStringLiteral("date"));
    EXPECT_EQ(e.message(), QStringLiteral("Expected format 'yyyy-mm-dd'"));
}

TEST(Exception, DescribesForeignErrors) {
    EXPECT_EQ(kit::describeException(std::make_exception_ptr(std::runtime_error("plain"))), QStringLiteral("plain"));
    // An int can be thrown too, but it has no what() to quote.
    EXPECT_EQ(kit::describeException(std::make_exception_ptr(42)), QStringLiteral("unknown error"));
    // Rethrowing a null exception_ptr is undefined, so null needs an answer of its own.
    EXPECT_EQ(kit::describeException(nullptr), QStringLiteral("no error"));
}

}  // namespace
