#pragma once

// The cover-photo search of a list's or team's settings: the typed term searched after a quiet
// 250 ms, pages loaded as the grid nears its end, and the chosen photo sent as the cover.

#include "kit/async/debouncer.h"
#include "ui/quillane/business_logic/app_services/cover_image_search.h"
#include "ui/quillane/business_logic/app_services/image_search_values.h"
#include "ui/quillane/utils/change_notifier.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace kit {
class TimerFactory;
}

namespace quillane {

struct ListImageSearch {
    QString listId;
    friend bool operator==(const ListImageSearch&, const ListImageSearch&) = default;
};
struct TeamImageSearch {
    QString teamId;
    friend bool operator==(const TeamImageSearch&, const TeamImageSearch&) = default;
};
using ImageSearchType = std::variant<ListImageSearch, TeamImageSearch>;

struct SearchNoTerm {
    friend bool operator==(const SearchNoTerm&, const SearchNoTerm&) = default;
};
struct SearchLoading {
    friend bool operator==(const SearchLoading&, const SearchLoading&) = default;
};
struct SearchPopulated {
    ImageSearchResult result;
    bool loadingNextPage = false;
    bool errorLoadingNextPage = false;
    // "SearchPopulated{result: <result>, loadingNextPage: <flag>, errorLoadingNextPage: <flag>}"
    QString toString() const;
    friend bool operator==(const SearchPopulated&, const SearchPopulated&) = default;
};
struct SearchEmpty {
    friend bool operator==(const SearchEmpty&, const SearchEmpty&) = default;
};
struct SearchError {
    friend bool operator==(const SearchError&, const SearchError&) = default;
};
using ImageSearchState = std::variant<SearchNoTerm, SearchLoading, SearchPopulated, SearchEmpty, SearchError>;

class ImageSearchViewModel final : public DisposeAwareChangeNotifier {
public:
    static constexpr int kPerPage = 30;
    static constexpr std::chrono::milliseconds kQuietPeriod{250};

    struct UseCases {
        std::function<QCoro::Task<ImageSearchResult>(QString term, int page, int perPage)> search;
        std::function<QCoro::Task<>(QString listId, QString photoId)> selectListCover;
        std::function<QCoro::Task<>(QString teamId, QString photoId)> selectTeamCover;
    };

    // `timers`: the window's (none: the current scope's).
    ImageSearchViewModel(ImageSearchType type, UseCases useCases, kit::TimerFactory* timers = nullptr);
    ~ImageSearchViewModel() override;

    const ImageSearchType& type() const { return type_; }
    const ImageSearchState& state() const { return state_; }
    const std::optional<QString>& photoId() const { return photoId_; }
    bool isSelecting() const { return isSelecting_; }
    const QString& term() const { return term_; }

    // Called on every change the field reports (text, caret, selection). After a quiet 250 ms a
    // new term replaces the request in flight; the same term again leaves it running.
    void search(const QString& term);
    // The next page of a populated result with pages left, unless one is loading or failed.
    // Fails with the request's failure.
    QCoro::Task<> loadNextPage();
    // Sends the photo as the cover. A failure restores the last choice the backend took and calls
    // `onError`, unless a newer choice was sent meanwhile: the newest answer is the one that
    // counts, so a late failure never brings back a stale choice.
    void selectImage(const QString& photoId, std::function<void()> onError);

    void dispose() override;

private:
    QCoro::Task<> searchFirstPage(QString term);
    QCoro::Task<> sendSelection(QString photoId, std::function<void()> onError);
    void setState(ImageSearchState state);

    ImageSearchType type_;
    UseCases useCases_;
    kit::Debouncer debouncer_;
    ImageSearchState state_ = SearchNoTerm{};
    std::optional<QString> photoId_;
    bool isSelecting_ = false;
    QString term_;
    // The request in flight is the latest one; answers of older ones are ignored.
    std::uint64_t operation_ = 0;
    std::uint64_t selection_ = 0;
    // The newest choice the backend took, and its number.
    std::optional<QString> taken_;
    std::uint64_t takenSelection_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Makes the view model of a target over the backend's image-search use cases (taken from the
// dependency container when the factory is built).
class ImageSearchViewModelFactory {
public:
    ImageSearchViewModelFactory(std::shared_ptr<SearchImageUseCase> search, std::shared_ptr<SelectListCoverImageUseCase> selectListCover,
                                std::shared_ptr<SelectTeamCoverImageUseCase> selectTeamCover)
        : search_(std::move(search)), selectListCover_(std::move(selectListCover)), selectTeamCover_(std::move(selectTeamCover)) {}

    // `timers`: the window's (none: the current scope's).
    std::unique_ptr<ImageSearchViewModel> create(ImageSearchType type, kit::TimerFactory* timers = nullptr) const;

private:
    std::shared_ptr<SearchImageUseCase> search_;
    std::shared_ptr<SelectListCoverImageUseCase> selectListCover_;
    std::shared_ptr<SelectTeamCoverImageUseCase> selectTeamCover_;
};

}  // namespace quillane
