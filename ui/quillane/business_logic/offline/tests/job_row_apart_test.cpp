// The jobs table's row type and the queue's Job share their name. This file sees only the row;
// its executable also runs the queue's jobs (recovering_persistent_job_queue_test.cpp), so each
// type's constructors and destructor must stay its own when both are linked into one program.
// It compiles in a unit of its own: a unit that saw both types would be refused by the compiler.
#include "ui/quillane/database/job.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(JobRowBesideQueuedJobs, DestroyingARowReleasesItsTextsAndArguments) {
    QString id = QString::number(7'000'000'000LL);
    QString name = QStringLiteral("SendEvent").repeated(2);
    kit::Json arguments = kit::Json::object();
    arguments["event"] = "x";
    ASSERT_TRUE(id.isDetached());
    ASSERT_TRUE(name.isDetached());
    {
        const Job row{id, name, arguments, {8, 0.25}, zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1)};
        EXPECT_FALSE(id.isDetached());
        EXPECT_FALSE(name.isDetached());
        EXPECT_EQ(row.arguments, arguments);
    }
    // The row's destructor gave back its share of both texts.
    EXPECT_TRUE(id.isDetached());
    EXPECT_TRUE(name.isDetached());
}

TEST(JobRowBesideQueuedJobs, ARowCopiedAndMovedKeepsItsFields) {
    const Job row{QStringLiteral("j1"), QStringLiteral("sync"), kit::Json::object(), {3, 1.0},
                  zyn::UtcDateTime::fromMicrosecondsSinceEpoch(2)};
    Job copy = row;
    const Job moved = std::move(copy);
    EXPECT_EQ(moved, row);
    EXPECT_EQ(moved.retryOptions.maxAttempts, 3);
}

}  // namespace
}  // namespace quillane
