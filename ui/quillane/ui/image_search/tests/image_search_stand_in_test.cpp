// The cover-photo search's view model over the real REST client and the stand-in's photo
// library: the requests a user's typing, scrolling and choosing send, and a scripted failure.
#include "ui/quillane/ui/image_search/image_search_view_model.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/fake_clock.h"
#include "kit/http/http_client.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/app_services/cover_image_search.h"
#include "ui/quillane/business_logic/backend/tests/fixed_token_source.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_reports.h"
#include "ui/quillane/di/di_container.h"

#include <QUuid>
#include <gtest/gtest.h>

#include <chrono>

namespace quillane {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

// Time and network are separate here: the quiet period passes only when a test moves the fake
// clock, while requests really travel to the server process and are waited for with `networkUntil`
// or `awaitNetwork`.
class ImageSearchAgainstTheStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use `model`
        // without a null check.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        const auto alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
        backend = createZynBackend(registry, std::make_shared<kit::HttpClient>(), QUrl(server.baseUrl()),
                                   {std::make_shared<testing::FixedTokenSource>(alice->token), reports});
        auto service = std::make_shared<UnsplashImageSearchService>(backend, reports);
        const ImageSearchViewModelFactory factory(std::make_shared<SearchImageUseCase>(service), std::make_shared<SelectListCoverImageUseCase>(service),
                                                  std::make_shared<SelectTeamCoverImageUseCase>(service));
        // The fake clock goes in as the model's timers, which is why the tests must elapse the
        // quiet period themselves before a request is sent.
        model = factory.create(ListImageSearch{listId}, &clock);
    }
    // The searches the stand-in received: "term page per_page" each.
    QStringList searches() {
        QStringList out;
        const json recorded = server.control(QStringLiteral("requests")).json();
        for (const auto& call : recorded["requests"]) {
            // Other recorded calls are skipped, so the expected lists hold nothing but searches.
            if (call["path"] != "/unsplash/search") continue;
            QString term, page, perPage;
            // The query is a list of name and value pairs. Picking them by name keeps the result
            // independent of the order in which the client wrote them.
            for (const auto& item : call["query"]) {
                const QString name = QString::fromStdString(item[0].get<std::string>());
                const QString value = QString::fromStdString(item[1].get<std::string>());
                if (name == "term") term = value;
                if (name == "page") page = value;
                if (name == "per_page") perPage = value;
            }
            // One `arg` call with three strings replaces all places in a single pass, so a term
            // that itself contains "%2" would stay as typed.
            out << QStringLiteral("%1 %2 %3").arg(term, page, perPage);
        }
        return out;
    }
    const SearchPopulated* populated() const { return std::get_if<SearchPopulated>(&model->state()); }
    // True in the starting state too, so a test must let the quiet period pass first; by then the
    // state is SearchLoading and the wait is a real one.
    bool settled() const {
        const auto* p = populated();
        return !std::holds_alternative<SearchLoading>(model->state()) && (!p || !p->loadingNextPage);
    }

    // Members are destroyed in reverse order: the model goes first, while the clock and the
    // backend it was built on still exist.
    kit::FakeClock clock;
    devserver::testing::DevServerProcess server;
    DIContainer registry;
    std::shared_ptr<testing::RecordingReports> reports = std::make_shared<testing::RecordingReports>();
    std::shared_ptr<ZynBackend> backend;
    // A fresh id for each test, so a scripted fault on this list's path concerns that test alone.
    const QString listId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::unique_ptr<ImageSearchViewModel> model;
};

TEST_F(ImageSearchAgainstTheStandIn, TypingFastSendsOneSearchAndTheEndOfTheGridOnePageMore) {
    for (const char* typed : {"s", "su", "sun"}) {
        model->search(QString::fromLatin1(typed));
        clock.elapse(80ms);
    }
    // The keys came 80 ms apart, too close for "s" or "su" to be sent; this wait lets "sun"
    // through.
    clock.elapse(250ms);
    ASSERT_TRUE(kit::testing::networkUntil([&] { return settled(); }));
    ASSERT_NE(populated(), nullptr);
    EXPECT_EQ(searches(), QStringList({"sun 1 30"}));
    // A reference into the model's state, good only until `loadNextPage` replaces that state; the
    // later checks therefore ask `populated()` again.
    const auto& first = populated()->result;
    EXPECT_EQ(first.images.size(), 30u);
    EXPECT_GT(first.totalPages, 1) << "the library holds more than a page of sun photos";

    // The grid near its end asks twice while the page loads: one request.
    auto asking = model->loadNextPage();
    auto again = model->loadNextPage();
    kit::testing::awaitNetwork(std::move(asking));
    kit::testing::awaitNetwork(std::move(again));
    EXPECT_EQ(searches(), QStringList({"sun 1 30", "sun 2 30"}));
    // More than 30 rather than an exact number, since the size of the second page depends on the
    // photo library.
    EXPECT_GT(populated()->result.images.size(), 30u);
    EXPECT_EQ(populated()->result.page, 2);
    // The thumbnails are served.
    const QString thumb = populated()->result.images[0].uris.thumb;
    EXPECT_TRUE(thumb.startsWith(server.baseUrl() + "/unsplash/photos/")) << thumb.toStdString();
}

TEST_F(ImageSearchAgainstTheStandIn, AFailedChoiceBringsBackTheChoiceBefore) {
    const std::string path = "/lists/unsplash-cover-image/" + listId.toStdString();
    // Two one-time answers are scripted for the same path: the first choice meets the 201, the
    // second the 500.
    ASSERT_EQ(server.control(QStringLiteral("rest-fault"), {{"path", path}, {"status", 201}, {"body", "{}"}, {"count", 1}}).status, 200);
    ASSERT_EQ(server.control(QStringLiteral("rest-fault"), {{"path", path}, {"status", 500}, {"body", R"({"error":"down"})"}, {"count", 1}}).status,
              200);
    int errors = 0;
    model->selectImage("photo001", [&] { ++errors; });
    ASSERT_TRUE(kit::testing::networkUntil([&] { return !model->isSelecting(); }));
    EXPECT_EQ(model->photoId(), "photo001");
    model->selectImage("photo002", [&] { ++errors; });
    // The new choice shows before the server has answered; the wait below then sees it taken back
    // to photo001, the last one accepted.
    EXPECT_EQ(model->photoId(), "photo002");
    ASSERT_TRUE(kit::testing::networkUntil([&] { return !model->isSelecting(); }));
    EXPECT_EQ(model->photoId(), "photo001");
    // One call in all: the accepted choice did not report an error, the refused one did.
    EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace quillane
