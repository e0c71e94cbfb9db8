/*
 * Runs the cover-photo search behind the view: typed terms pass through a debouncer, and one
 * coroutine per request turns the answer into a new state for the listeners. A search or page
 * request remembers the value of `operation_` it started with, so its answer is dropped once a
 * later term, page or disposal has raised the counter. Selections have their own counter, which
 * lets a photo be sent while a search is running. After an await, the coroutines test the weak
 * `alive_` pointer before they touch the object.
 */
#include "ui/quillane/ui/image_search/image_search_view_model.h"

#include "kit/async/detached.h"

#include <exception>

namespace quillane {

QString SearchPopulated::toString() const {
    return QStringLiteral("SearchPopulated{result: %1, loadingNextPage: %2, errorLoadingNextPage: %3}")
        .arg(result.toString(), loadingNextPage ? QStringLiteral("true") : QStringLiteral("false"),
             errorLoadingNextPage ? QStringLiteral("true") : QStringLiteral("false"));
}

ImageSearchViewModel::ImageSearchViewModel(ImageSearchType type, UseCases useCases, kit::TimerFactory* timers)
    : type_(std::move(type)), useCases_(std::move(useCases)), debouncer_(kQuietPeriod, timers) {}

ImageSearchViewModel::~ImageSearchViewModel() {
    *alive_ = false;
    // Dispose runs once even if the owner called it earlier; the class is final, so this virtual
    // call in the destructor reaches the version below.
    if (!isDisposed()) dispose();
}

void ImageSearchViewModel::setState(ImageSearchState state) {
    state_ = std::move(state);
    notifyListeners();
}

void ImageSearchViewModel::search(const QString& term) {
    if (isDisposed()) return;
    debouncer_.call([this, term] {
        // The comparison waits for the quiet period, so typing "sunn" and going back to "sun" in
        // time still counts as the same term and keeps its request.
        if (term == term_) return;
        term_ = term;
        ++operation_;  // the request in flight is overtaken
        if (term.isEmpty()) {
            setState(SearchNoTerm{});
            return;
        }
        setState(SearchLoading{});
        kit::startDetached(searchFirstPage(term));
    });
}

// The term is taken by value because the coroutine outlives the debounced call that started it.
QCoro::Task<> ImageSearchViewModel::searchFirstPage(QString term) {
    const std::uint64_t operation = operation_;
    const std::weak_ptr<bool> alive = alive_;
    ImageSearchState next = SearchError{};
    try {
        ImageSearchResult result = co_await useCases_.search(term, 1, kPerPage);
        if (result.isEmpty()) {
            next = SearchEmpty{};
        } else {
            next = SearchPopulated{std::move(result), false, false};
        }
    } catch (...) {
        next = SearchError{};
    }
    // The order matters: `alive` lives in the coroutine frame and can be asked after the model is
    // gone, while the other two tests read members.
    if (alive.expired() || isDisposed() || operation != operation_) co_return;
    setState(std::move(next));
}

QCoro::Task<> ImageSearchViewModel::loadNextPage() {
    // The checks run before the first await, so a call that has nothing to load finishes at once.
    // Page 1 of 3 goes on; page 3 of 3, or a total of 0, returns.
    const auto* populated = std::get_if<SearchPopulated>(&state_);
    if (isDisposed() || !populated || populated->loadingNextPage || populated->errorLoadingNextPage ||
        populated->result.page >= populated->result.totalPages) {
        co_return;
    }
    // A copy, because the next line replaces `state_` and leaves `populated` dangling. It is also
    // what a failure puts back.
    ImageSearchResult old = populated->result;
    setState(SearchPopulated{old, true, false});
    // Raised here as well as for a new term: if "moon" is searched while page 2 of "sun" loads,
    // the two numbers differ and the page is not appended to the wrong result.
    const std::uint64_t operation = ++operation_;
    const std::weak_ptr<bool> alive = alive_;
    std::exception_ptr failure;
    ImageSearchResult page;
    try {
        page = co_await useCases_.search(old.term, old.page + 1, kPerPage);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired() || isDisposed() || operation != operation_) co_return;
    if (failure) {
        setState(SearchPopulated{std::move(old), false, true});
        // The state is set first, so listeners see the failed page before the awaiting caller gets
        // the exception. An overtaken request has already returned above, and its failure goes no
        // further.
        std::rethrow_exception(failure);
    }
    // Page number and total come from the new answer, the photos from both in order: 30 old and 30
    // new give page 2 with 60 images.
    ImageSearchResult merged{page.term, page.page, page.totalPages, std::move(old.images)};
    merged.images.insert(merged.images.end(), page.images.begin(), page.images.end());
    setState(SearchPopulated{std::move(merged), false, false});
}

void ImageSearchViewModel::selectImage(const QString& photoId, std::function<void()> onError) {
    // `photoId_` is set before the answer arrives, so a second click on the same photo sends
    // nothing even while the first is on its way.
    if (isDisposed() || photoId_ == photoId) return;
    photoId_ = photoId;
    isSelecting_ = true;
    notifyListeners();
    kit::startDetached(sendSelection(photoId, std::move(onError)));
}

QCoro::Task<> ImageSearchViewModel::sendSelection(QString photoId, std::function<void()> onError) {
    const std::uint64_t selection = ++selection_;
    const std::weak_ptr<bool> alive = alive_;
    bool failed = false;
    try {
        if (const auto* list = std::get_if<ListImageSearch>(&type_)) {
            const QString listId = list->listId;
            co_await useCases_.selectListCover(listId, photoId);
        } else {
            const QString teamId = std::get<TeamImageSearch>(type_).teamId;
            co_await useCases_.selectTeamCover(teamId, photoId);
        }
    } catch (...) {
        failed = true;
    }
    if (alive.expired() || isDisposed()) co_return;
    // Answers may come out of order. With choices 1, 2 and 3 sent, a late success of 1 after that
    // of 2 leaves 2 as the taken one, and a failure of 3 then brings back 2.
    if (!failed && selection > takenSelection_) {
        taken_ = photoId;
        takenSelection_ = selection;
    }
    // A newer choice was sent meanwhile: its answer decides what is chosen and whether a
    // selection is still going on.
    if (selection != selection_) co_return;
    // Empty when no choice has been taken yet, so a failed first choice leaves no photo chosen.
    if (failed) photoId_ = taken_;
    isSelecting_ = false;
    notifyListeners();
    if (failed && onError) onError();
}

void ImageSearchViewModel::dispose() {
    // Makes the running search or page request count as overtaken; running selections are stopped
    // by their `isDisposed()` test instead.
    ++operation_;
    debouncer_.dispose();
    DisposeAwareChangeNotifier::dispose();
}

std::unique_ptr<ImageSearchViewModel> ImageSearchViewModelFactory::create(ImageSearchType type, kit::TimerFactory* timers) const {
    ImageSearchViewModel::UseCases u;
    // Each function holds its own share of the use case, so the model can outlive the factory.
    u.search = [search = search_](QString term, int page, int perPage) { return search->call(std::move(term), page, perPage); };
    u.selectListCover = [list = selectListCover_](QString listId, QString photoId) { return list->call(std::move(listId), std::move(photoId)); };
    u.selectTeamCover = [team = selectTeamCover_](QString teamId, QString photoId) { return team->call(std::move(teamId), std::move(photoId)); };
    return std::make_unique<ImageSearchViewModel>(std::move(type), std::move(u), timers);
}

}  // namespace quillane
