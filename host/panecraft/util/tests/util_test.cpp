/*
 * Checks that handle actions run exactly once, that late cells reject a second set and conflicting
 * borrows, and that ok_log reports an error with the caller's position. Broken contracts end the
 * process, so those cases are death tests.
 */
#include "host/panecraft/util/handle.h"
#include "host/panecraft/util/late.h"
#include "host/panecraft/util/ok_log.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QtGlobal>

namespace panecraft {
namespace {

struct TextError {
    std::string text;
    std::string to_string() const { return text; }
};

TEST(Handle, RunsItsActionOnceUnlessDetached) {
    int runs = 0;
    {
        Handle handle([&] { ++runs; });
        Handle moved = std::move(handle);
        EXPECT_TRUE(moved.is_armed());
        EXPECT_FALSE(handle.is_armed());
    }
    // Both handles are gone, yet only the moved-to one still held the action.
    EXPECT_EQ(runs, 1);
    {
        Handle handle([&] { ++runs; });
        handle.detach();
    }
    EXPECT_EQ(runs, 1);
    Handle replaced([&] { runs += 10; });
    replaced = Handle([&] { runs += 100; });  // the replaced action runs now
    // 1 from before plus 10 from the replaced action; the 100 is added only when replaced is
    // destroyed at the end of the test.
    EXPECT_EQ(runs, 11);
}

TEST(LateCells, SetOnceAndCheckedAccess) {
    LateRefCell<int> cell;
    EXPECT_FALSE(cell.is_set());
    cell.set(4);
    {
        // Shared borrows may overlap; the braces release both before the exclusive borrow below.
        auto a = cell.borrow();
        auto b = cell.borrow();
        EXPECT_EQ(*a + *b, 8);
    }
    *cell.borrow_mut() = 5;
    EXPECT_EQ(*cell.borrow(), 5);
    EXPECT_DEATH(cell.set(6), "Value already set");
    EXPECT_DEATH(
        {
            auto reading = cell.borrow();
            auto writing = cell.borrow_mut();
        },
        "already borrowed");
    Late<std::string> late;
    late.set("x");
    EXPECT_EQ(late.get(), "x");
    EXPECT_DEATH(late.set("y"), "Late variable can only be set once.");
}

TEST(OkLog, LogsTheErrorWithItsSourcePositionAndDropsIt) {
    // Static because a message handler is a plain function pointer, so its lambda can't capture.
    static QStringList warnings;
    warnings.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg) warnings << text;
    });
    const auto ok = ok_log(std::expected<int, TextError>(3));
    const auto failed = ok_log(std::expected<int, TextError>(std::unexpected(TextError{"disk full"})));
    // Must stay directly below the failing call, whose line it computes.
    const int line = __LINE__ - 1;
    qInstallMessageHandler(previous);
    EXPECT_EQ(ok, 3);
    EXPECT_FALSE(failed.has_value());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Unexpected error disk full at ")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("util_test.cpp:%1:").arg(line))) << warnings[0].toStdString();
}

}  // namespace
}  // namespace panecraft
