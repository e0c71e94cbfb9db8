// The dictation's target over a real database file: the stubs of each kind of target, the user's
// pick, the backend's move while submitting and when it is ignored, and a backend target that
// cannot be shown.
#include "ui/quillane/ui/talk/talk_target_manager.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/tests/list_bodies_fixture.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_by_id_use_case.h"

#include <gtest/gtest.h>

namespace quillane::talk {
namespace {

class TalkTargets : public testing::ListBodiesFixture {
protected:
    TalkTargets() {
        storeList(QStringLiteral("L"));
        storeList(QStringLiteral("M"));
        database->sql().execute(QStringLiteral("UPDATE documents SET title = 'Groceries', emoji = '🥕' WHERE id = 'L'"));
        storeTask(QStringLiteral("T"));
        database->sql().execute(QStringLiteral("UPDATE tasks SET title = 'Call Ann' WHERE id = 'T'"));
    }
    std::unique_ptr<TalkTargetManager> manager() {
        return std::make_unique<TalkTargetManager>(std::make_shared<GetDocumentUseCase>(documents),
                                                   std::make_shared<GetTaskByIdUseCase>(tasks));
    }
    int changes = 0;
    std::function<void()> counted() {
        return [this] { ++changes; };
    }
};

TEST_F(TalkTargets, StubsOfEachTarget) {
    const auto m = manager();
    struct Case {
        TalkTargetIdentifier target;
        TalkTargetStub stub;
        QString text;
    };
    const Case cases[] = {
        {InboxTargetIdentifier{}, InboxTargetStub{}, "InboxTargetStub{}"},
        {TodayTargetIdentifier{}, TodayTargetStub{}, "TodayTargetStub{}"},
        {ListTargetIdentifier{"L", 2}, ListTargetStub{"L", "Groceries", "🥕"}, "ListTargetStub{id: L, title: Groceries, emoji: 🥕}"},
        {TaskTargetIdentifier{"T", std::nullopt}, TaskTargetStub{"T", "Call Ann"}, "TaskTargetStub{id: T, title: Call Ann}"},
    };
    for (const Case& c : cases) {
        const TalkTargetStub stub = await(m->toStub(c.target));
        EXPECT_EQ(stub, c.stub);
        EXPECT_EQ(toString(stub), c.text);
    }
    const std::pair<TalkTargetIdentifier, const char*> missing[] = {
        {ListTargetIdentifier{"gone", std::nullopt}, "StateError: Document not found: gone"},
        {TaskTargetIdentifier{"gone", std::nullopt}, "StateError: Task not found: gone"},
    };
    for (const auto& [target, text] : missing) {
        try {
            await(m->toStub(target));
            ADD_FAILURE() << text;
        } catch (const kit::StateError& e) {
            EXPECT_EQ(kit::describeException(std::current_exception()), QString::fromUtf8(text));
        }
    }
}

// A task target comes fixed; a fixed target refuses the user and ignores the backend.
TEST_F(TalkTargets, FixedTargetsStay) {
    {
        const auto m = manager();
        EXPECT_THROW(await(m->initialize(false, TaskTargetIdentifier{"T", std::nullopt}, counted())), kit::StateError);
    }
    const auto m = manager();
    await(m->initialize(true, TaskTargetIdentifier{"T", 4}, counted()));
    EXPECT_EQ(m->currentStub(), (TalkTargetStub{TaskTargetStub{"T", "Call Ann"}}));
    EXPECT_THROW(m->onSetByUser(InboxTargetStub{}), kit::StateError);
    await(m->onSetByServer(ListTargetIdentifier{"L", std::nullopt}));
    EXPECT_EQ(m->currentTarget(), (TalkTargetIdentifier{TaskTargetIdentifier{"T", 4}}));
    EXPECT_EQ(changes, 0);
}

// The user's pick replaces the target (a list without index) and from then on the backend's
// moves are ignored; the same target again changes nothing.
TEST_F(TalkTargets, TheUsersPickWinsOverTheBackend) {
    const auto m = manager();
    await(m->initialize(false, ListTargetIdentifier{"M", 3}, counted()));
    EXPECT_EQ(m->currentStub(), (TalkTargetStub{ListTargetStub{"M", "M", ""}}));
    m->onSetByUser(ListTargetStub{"L", "Groceries", "🥕"});
    EXPECT_EQ(m->currentTarget(), (TalkTargetIdentifier{ListTargetIdentifier{"L", std::nullopt}}));
    EXPECT_TRUE(m->isSetByUser());
    m->onSetByUser(ListTargetStub{"L", "Groceries", "🥕"});
    EXPECT_EQ(changes, 1);
    await(m->onSetByServer(TodayTargetIdentifier{}));
    EXPECT_EQ(m->currentTarget(), (TalkTargetIdentifier{ListTargetIdentifier{"L", std::nullopt}}));
    m->onSetByUser(InboxTargetStub{});
    EXPECT_EQ(m->currentStub(), (TalkTargetStub{InboxTargetStub{}}));
    EXPECT_EQ(changes, 2);
}

// The backend moves a target nobody picked; a target whose list cannot be found fails the call
// and leaves target and stub as they were, so the results go where the dialog says.
TEST_F(TalkTargets, TheBackendMovesOnlyToATargetItCanShow) {
    const auto m = manager();
    await(m->initialize(false, InboxTargetIdentifier{}, counted()));
    await(m->onSetByServer(InboxTargetIdentifier{}));
    EXPECT_EQ(changes, 0);
    EXPECT_THROW(await(m->onSetByServer(ListTargetIdentifier{"gone", std::nullopt})), kit::StateError);
    EXPECT_EQ(m->currentTarget(), (TalkTargetIdentifier{InboxTargetIdentifier{}}));
    EXPECT_EQ(m->currentStub(), (TalkTargetStub{InboxTargetStub{}}));
    EXPECT_EQ(changes, 0);
    await(m->onSetByServer(ListTargetIdentifier{"L", std::nullopt}));
    EXPECT_EQ(m->currentTarget(), (TalkTargetIdentifier{ListTargetIdentifier{"L", std::nullopt}}));
    EXPECT_EQ(m->currentStub(), (TalkTargetStub{ListTargetStub{"L", "Groceries", "🥕"}}));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(m->isSetByUser());
}

}  // namespace
}  // namespace quillane::talk
