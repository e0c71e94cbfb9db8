#include "ui/quillane/ui/task_details/view/task_details_page.h"

#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/database/link_rows.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

class TaskDetailsPageTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    kit::PublishSubject<std::optional<TaskItemModel>> task;
    kit::PublishSubject<std::vector<User>> users;
    kit::PublishSubject<std::vector<TaskAccess>> access;
    QStringList saved;
    QStringList completions;
    std::shared_ptr<TaskTitleSaver> saver = std::make_shared<TaskTitleSaver>(
        [this](QString id, QString title, std::optional<DocumentIdentifier>) -> QCoro::Task<> {
            saved << id + ": " + title;
            co_return;
        });
    TaskDetailsPage* page = nullptr;

    void SetUp() override {
        window.resize(500, 500);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        TaskDetailsPage::Services s;
        s.taskId = "t1";
        s.watchTask = [this](QString) { return task.stream(); };
        s.watchUsers = [this] { return users.stream(); };
        s.watchAccess = [this](QString) { return access.stream(); };
        s.accountId = [] { return QStringLiteral("me"); };
        s.titleSaver = saver;
        s.setCompleted = [this](QString id, bool done) -> QCoro::Task<> {
            completions << id + (done ? " done" : " open");
            co_return;
        };
        page = new TaskDetailsPage(std::move(s), &window);
        page->setGeometry(0, 0, 500, 500);
        window.show();
        QApplication::processEvents();
    }

    static TaskItemModel model(const QString& title, bool deleted = false) {
        TaskItemModel t;
        t.id = "t1";
        t.title = title;
        t.authorId = "anna";
        if (deleted) t.deletedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1);
        return t;
    }
};

TEST_F(TaskDetailsPageTest, ShowsTheTaskWithItsAuthorAndAccessLines) {
    users.add({User{.id = "me", .firstName = "Me"}, User{.id = "anna", .firstName = "Anna"}, User{.id = "ben", .firstName = "Ben"}});
    task.add(model("Buy milk"));
    access.add({{"t1", "me", TaskAccessorType::individual, 1}, {"t1", "ben", TaskAccessorType::individual, 1}});
    EXPECT_EQ(page->titleField()->text(), "Buy milk");
    EXPECT_FALSE(page->checkbox()->isChecked());
    EXPECT_EQ(page->authorLine()->text(), "Created by Anna");
    EXPECT_EQ(page->accessLine()->text(), "Ben has access to this task");
    EXPECT_FALSE(page->notFound()->isVisible());
}

TEST_F(TaskDetailsPageTest, TypedTitleIsSavedOnce400MsAfterTheLastKeyEvenWhenThePageClosesFirst) {
    task.add(model("Buy"));
    page->titleField()->setFocus();
    page->titleField()->end(false);
    QTest::keyClicks(page->titleField(), QStringLiteral(" milk"));
    clock.elapse(399ms);
    EXPECT_TRUE(saved.isEmpty());
    QTest::keyClicks(page->titleField(), QStringLiteral("!"));
    delete page;
    page = nullptr;
    clock.elapse(400ms);
    EXPECT_EQ(saved, QStringList{"t1: Buy milk!"});
}

TEST_F(TaskDetailsPageTest, TheCheckboxCompletesAndADeletedTaskShowsNotFoundUntilItIsBack) {
    task.add(model("Buy milk"));
    QTest::mouseClick(page->checkbox(), Qt::LeftButton);
    EXPECT_EQ(completions, QStringList{"t1 done"});

    task.add(model("Buy milk", true));
    EXPECT_TRUE(page->notFound()->isVisible());
    EXPECT_EQ(page->notFound()->text(), "Task not found");
    task.add(std::nullopt);
    EXPECT_TRUE(page->notFound()->isVisible());
    task.add(model("Buy milk"));
    EXPECT_FALSE(page->notFound()->isVisible());
    EXPECT_EQ(page->titleField()->text(), "Buy milk");
}

}  // namespace
}  // namespace quillane
