/*
 * Tests the search view model without a network, on a fake clock. `Backend` records each call and
 * hands back a future that the test completes or fails itself, so answers can come late, out of
 * order or after disposal. A usual test types a term, elapses the quiet period, answers the
 * recorded request and then looks at the model's state. Time moves only through `clock.elapse`,
 * which makes the 250 ms limit exact to the millisecond.
 */
#include "ui/quillane/ui/image_search/image_search_view_model.h"

#include "kit/async/completer.h"
#include "kit/async/fake_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <stdexcept>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// Ids carry term, page and position, so a test can tell which page a photo came from: "sun-2-0" is
// the first photo of page 2.
ImageSearchResult result(const QString& term, int page, int totalPages, int photos) {
    ImageSearchResult r{term, page, totalPages, {}};
    for (int i = 0; i < photos; ++i) {
        ImageSearchResultPhoto photo;
        photo.id = QStringLiteral("%1-%2-%3").arg(term).arg(page).arg(i);
        r.images.push_back(photo);
    }
    return r;
}

// The use cases answer when the test says, in the order they were asked.
struct Backend {
    struct Search {
        QString term;
        int page, perPage;
        kit::Completer<ImageSearchResult> answer;
    };
    struct Select {
        QString owner, photoId;
        // Tells which of the two callbacks was called; `owner` holds the list's or the team's id
        // accordingly.
        bool team;
        kit::Completer<void> answer;
    };
    // Adding to the end of a deque leaves the existing entries in place, so a completer whose
    // answer is still awaited does not move when another request is recorded.
    std::deque<Search> searches;
    std::deque<Select> selections;

    // The callbacks capture `this`, so a Backend must stay where it is and outlive the model that
    // uses it.
    ImageSearchViewModel::UseCases useCases() {
        ImageSearchViewModel::UseCases u;
        u.search = [this](QString term, int page, int perPage) {
            searches.push_back({term, page, perPage, {}});
            return searches.back().answer.future();
        };
        u.selectListCover = [this](QString listId, QString photoId) {
            selections.push_back({listId, photoId, false, {}});
            return selections.back().answer.future();
        };
        u.selectTeamCover = [this](QString teamId, QString photoId) {
            selections.push_back({teamId, photoId, true, {}});
            return selections.back().answer.future();
        };
        return u;
    }
};

std::exception_ptr failure() { return std::make_exception_ptr(std::runtime_error("500")); }

class ImageSearchViewModelTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // The model below is built without timers and takes those of the current scope, so the scope
    // has to be declared before it.
    kit::ClockScope scope{clock, clock};
    Backend backend;
    ImageSearchViewModel model{ListImageSearch{"list-1"}, backend.useCases()};

    // The clock moves 80 ms after the last key as well, so 170 ms of the quiet period are left
    // when this returns.
    void type(const QString& text) {
        for (int n = 1; n <= text.size(); ++n) {
            model.search(text.left(n));
            clock.elapse(80ms);
        }
    }
    const SearchPopulated& populated() {
        // Stands in when the state is another one: the expectation is reported as failed and the
        // test goes on without reading through a null pointer.
        static const SearchPopulated none;
        const auto* p = std::get_if<SearchPopulated>(&model.state());
        EXPECT_NE(p, nullptr);
        return p ? *p : none;
    }
};

TEST_F(ImageSearchViewModelTest, TypingFastSendsOneRequestAQuietPeriodAfterTheLastKey) {
    type("sun");
    EXPECT_TRUE(backend.searches.empty());
    // 80 ms from `type` and 169 here make 249, one short of the quiet period; the next millisecond
    // sends the request.
    clock.elapse(169ms);
    EXPECT_TRUE(backend.searches.empty());
    clock.elapse(1ms);
    ASSERT_EQ(backend.searches.size(), 1u);
    EXPECT_EQ(backend.searches[0].term, "sun");
    EXPECT_EQ(backend.searches[0].page, 1);
    EXPECT_EQ(backend.searches[0].perPage, 30);
    EXPECT_EQ(model.state(), ImageSearchState(SearchLoading{}));
    backend.searches[0].answer.complete(result("sun", 1, 3, 30));
    EXPECT_EQ(populated().result.images.size(), 30u);
}

// Each case gets its own backend and model, so no term or state carries over. The expected state
// is compared whole, flags and photos included.
TEST_F(ImageSearchViewModelTest, FirstPageOutcomes) {
    struct Case {
        const char* what;
        std::function<void(kit::Completer<ImageSearchResult>&)> answer;
        ImageSearchState expected;
    };
    const Case cases[] = {
        {"photos", [](auto& c) { c.complete(result("t", 1, 1, 2)); }, SearchPopulated{result("t", 1, 1, 2), false, false}},
        {"none", [](auto& c) { c.complete(result("t", 1, 0, 0)); }, SearchEmpty{}},
        {"failure", [](auto& c) { c.completeError(failure()); }, SearchError{}},
    };
    for (const auto& c : cases) {
        Backend b;
        // Declared after `b`, hence destroyed before it, as the callbacks point into `b`. Its
        // timers come from the fixture's scope, so the fixture's clock drives it too.
        ImageSearchViewModel m(TeamImageSearch{"team"}, b.useCases());
        m.search("t");
        clock.elapse(250ms);
        ASSERT_EQ(b.searches.size(), 1u) << c.what;
        c.answer(b.searches[0].answer);
        EXPECT_EQ(m.state(), c.expected) << c.what;
    }
}

TEST_F(ImageSearchViewModelTest, ClearingShowsNoTermWithoutARequest) {
    model.search("sun");
    clock.elapse(250ms);
    // The empty term also waits for the quiet period, then overtakes the running "sun" request
    // without sending one of its own.
    model.search("");
    clock.elapse(250ms);
    EXPECT_EQ(model.state(), ImageSearchState(SearchNoTerm{}));
    EXPECT_EQ(backend.searches.size(), 1u);
    // The overtaken answer changes nothing.
    backend.searches[0].answer.complete(result("sun", 1, 1, 3));
    EXPECT_EQ(model.state(), ImageSearchState(SearchNoTerm{}));
}

TEST_F(ImageSearchViewModelTest, ACaretMoveLeavesTheRequestInFlightRunning) {
    model.search("sun");
    clock.elapse(250ms);
    model.search("sun");  // only the caret moved
    clock.elapse(250ms);
    ASSERT_EQ(backend.searches.size(), 1u);
    // The first request still counts: had the repeated term raised the operation number, this
    // answer would be dropped and the state would stay at loading.
    backend.searches[0].answer.complete(result("sun", 1, 1, 3));
    EXPECT_EQ(populated().result.term, "sun");
}

TEST_F(ImageSearchViewModelTest, PagesAreAskedOnceAndAppended) {
    model.search("sun");
    clock.elapse(250ms);
    backend.searches[0].answer.complete(result("sun", 1, 3, 30));
    auto first = model.loadNextPage();
    auto again = model.loadNextPage();  // while page 2 loads
    // Ready without any answer from the backend, because the call returned at its first check.
    EXPECT_TRUE(again.isReady());
    ASSERT_EQ(backend.searches.size(), 2u);
    EXPECT_EQ(backend.searches[1].page, 2);
    EXPECT_EQ(backend.searches[1].perPage, 30);
    EXPECT_TRUE(populated().loadingNextPage);
    backend.searches[1].answer.complete(result("sun", 2, 3, 30));
    EXPECT_TRUE(first.isReady());
    EXPECT_EQ(populated().result.page, 2);
    EXPECT_EQ(populated().result.images.size(), 60u);
    // Index 30 is the first place after the 30 photos of page 1, which shows that the new page was
    // put behind the old one.
    EXPECT_EQ(populated().result.images[30].id, "sun-2-0");
    EXPECT_FALSE(populated().loadingNextPage);
}

TEST_F(ImageSearchViewModelTest, AFailedPageKeepsThePhotosAndStopsPaging) {
    model.search("sun");
    clock.elapse(250ms);
    backend.searches[0].answer.complete(result("sun", 1, 3, 30));
    auto page = model.loadNextPage();
    backend.searches[1].answer.completeError(failure());
    // The photos and the page number are those from before the request; only the error flag
    // differs.
    EXPECT_EQ(populated(), (SearchPopulated{result("sun", 1, 3, 30), false, true}));
    auto later = model.loadNextPage();
    // Pages 2 and 3 are still missing, yet the error flag stops the call before it sends a third
    // request.
    EXPECT_EQ(backend.searches.size(), 2u);
}

TEST_F(ImageSearchViewModelTest, ALastPageAsksNoMore) {
    model.search("sun");
    clock.elapse(250ms);
    backend.searches[0].answer.complete(result("sun", 1, 1, 30));
    // Page 1 of 1: the page number has reached the total, so no request follows.
    auto page = model.loadNextPage();
    EXPECT_EQ(backend.searches.size(), 1u);
}

TEST_F(ImageSearchViewModelTest, SelectionsAndTheirFailures) {
    int errors = 0;
    const auto onError = [&] { ++errors; };
    model.selectImage("p1", onError);
    ASSERT_EQ(backend.selections.size(), 1u);
    EXPECT_EQ(backend.selections[0].owner, "list-1");
    EXPECT_FALSE(backend.selections[0].team);
    EXPECT_TRUE(model.isSelecting());
    backend.selections[0].answer.complete();
    EXPECT_FALSE(model.isSelecting());
    EXPECT_EQ(model.photoId(), "p1");

    model.selectImage("p1", onError);  // already chosen
    EXPECT_EQ(backend.selections.size(), 1u);

    model.selectImage("p2", onError);
    // The answer to p2 fails after p1 was taken, so the model has a choice to go back to.
    backend.selections[1].answer.completeError(failure());
    EXPECT_EQ(model.photoId(), "p1") << "the choice before comes back";
    EXPECT_FALSE(model.isSelecting());
    EXPECT_EQ(errors, 1);
}

TEST_F(ImageSearchViewModelTest, ALateFailureOfAnOvertakenChoiceChangesNothing) {
    int errors = 0;
    const auto onError = [&] { ++errors; };
    model.selectImage("p1", onError);
    model.selectImage("p2", onError);
    ASSERT_EQ(backend.selections.size(), 2u);
    // p1 fails while p2 is the newest choice: nothing is restored, `onError` is not called and the
    // model still counts as selecting.
    backend.selections[0].answer.completeError(failure());
    EXPECT_EQ(model.photoId(), "p2");
    EXPECT_TRUE(model.isSelecting()) << "p2 is still being sent";
    EXPECT_EQ(errors, 0);
    backend.selections[1].answer.complete();
    EXPECT_EQ(model.photoId(), "p2");
    EXPECT_FALSE(model.isSelecting());

    // Taken, then overtaken by one that fails: the taken one comes back.
    model.selectImage("p3", onError);
    model.selectImage("p4", onError);
    // This success arrives when p4 is already chosen, so it changes nothing visible and is merely
    // remembered; the failure of p4 then restores p3.
    backend.selections[2].answer.complete();
    backend.selections[3].answer.completeError(failure());
    EXPECT_EQ(model.photoId(), "p3");
    EXPECT_EQ(errors, 1);
}

TEST_F(ImageSearchViewModelTest, AnswersAfterDisposalAreDropped) {
    int notifications = 0;
    model.addListener([&] { ++notifications; });
    model.search("sun");
    clock.elapse(250ms);
    model.selectImage("p1", [] {});
    // Counted after the search and the selection have notified, so whatever is added later would
    // come from the two late answers.
    const int before = notifications;
    model.dispose();
    backend.searches[0].answer.complete(result("sun", 1, 1, 2));
    backend.selections[0].answer.completeError(failure());
    // The state is frozen at what it was on disposal: neither the photos nor the failed choice
    // reach the model any more.
    EXPECT_EQ(model.state(), ImageSearchState(SearchLoading{}));
    EXPECT_EQ(notifications, before);
}

}  // namespace
}  // namespace quillane
