// An analytics event a page sends as it goes: its use case (a factory row, held by the page's
// services) waits for the window's anonymous id over the IPC, and the page is gone by the time
// the helper answers.
#include "ui/quillane/ui/app/container_rows.h"
#include "ui/quillane/utils/held_call.h"
#include "ui/quillane/ui/app/inbox_wiring.h"

#include "ui/quillane/business_logic/analytics/analytics_event.h"
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/di/di_configuration.h"
#include "ui/quillane/di/tests/role_registrations_fixture.h"

#include "kit/async/completer.h"
#include "kit/async/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <memory>
#include <optional>
#include <utility>

namespace quillane {
namespace {

// The window's repository, counting the answers it passes on.
class AnsweringRepository final : public AnalyticsRepository {
public:
    explicit AnsweringRepository(std::shared_ptr<AnalyticsRepository> inner) : inner_(std::move(inner)) {}

    QCoro::Task<QString> anonymousId() override {
        QCoro::Task<QString> asking = inner_->anonymousId();
        QString id = co_await std::move(asking);
        ++answered;
        co_return std::move(id);
    }
    QCoro::Task<> clear() override { return inner_->clear(); }

    int answered = 0;

private:
    std::shared_ptr<AnalyticsRepository> inner_;
};

TEST_F(RoleRegistrationsTest, AnEventAPageSendsAsItGoesKeepsItsUseCaseUntilTheAnswerComes) {
    containerOf(*server_);
    std::weak_ptr<AnsweringRepository> repository;
    EngineContext& engine = startClient();
    DIContainer& window = containerOf(engine, [&](DIConfiguration& configuration) {
        auto answering = std::make_shared<AnsweringRepository>(configuration.analyticsRepository);
        repository = answering;
        configuration.analyticsRepository = std::move(answering);
    });
    registerScreenRows(engine, window);
    // A first page settles the rows the pages share: what holds the repository then, apart
    // from a page's use cases.
    inboxPageServices(window, engine, nullptr);
    const long held = repository.use_count();

    auto page = std::make_optional(inboxPageServices(window, engine, nullptr));
    ASSERT_GT(repository.use_count(), held);
    page->track(AnalyticsEvent{QStringLiteral("Inbox closed"), std::nullopt});
    page->model.trackShortcutUsed(QStringLiteral("Close"));
    page.reset();

    // Both calls wait for the helper's answer, each holding the use case it runs in.
    EXPECT_EQ(repository.use_count(), held + 1);
    EXPECT_EQ(repository.lock()->answered, 0);
    pump();
    EXPECT_EQ(repository.lock()->answered, 2);

    // Each event then goes to the analytics endpoint, which nothing serves here: both sends end
    // with the refusal and let go of their use case. A send still on its way when the program
    // ends keeps its network thread running while the program's statics are destroyed.
    QElapsedTimer waited;
    waited.start();
    while (repository.use_count() > held && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        pump();
    }
    EXPECT_EQ(repository.use_count(), held);
}

// A use case whose answer comes later: how a view model's lookup waits for the helper.
class LaterAnswer {
public:
    explicit LaterAnswer(bool* gone) : gone_(gone) {}
    ~LaterAnswer() { *gone_ = true; }
    QCoro::Task<QString> call(QString id) {
        auto waiting = answer.future();
        const int n = co_await std::move(waiting);
        co_return id + QLatin1Char('=') + QString::number(n) + (*gone_ ? QStringLiteral(" (freed)") : QString());
    }
    kit::Completer<int> answer;

private:
    bool* gone_;
};

// A call whose answer its caller uses, made by a view model whose collaborators go before the
// answer comes (a popover closed while its lookup waits): the call holds its use case, which
// answers, and goes only after.
TEST(CallHeldTest, ACallWhoseAnswerIsUsedKeepsItsUseCaseUntilItAnswers) {
    bool gone = false;
    auto useCase = std::make_shared<LaterAnswer>(&gone);
    kit::Completer<int>* answer = &useCase->answer;
    QCoro::Task<QString> asking = callHeld(std::move(useCase), QStringLiteral("u1"));
    ASSERT_FALSE(gone) << "the waiting call holds it";
    answer->complete(7);
    EXPECT_EQ(kit::runPostedUntilDone(std::move(asking)), QStringLiteral("u1=7"));
    EXPECT_TRUE(gone) << "and lets it go once answered";
}

}  // namespace
}  // namespace quillane
