#pragma once

// Cover images from the Unsplash library through the backend: the search, the choice of a
// team's or a list's cover, and their use cases; and the favicon of a link.
#include "ui/quillane/business_logic/app_services/image_search_values.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillane {

class ErrorReportingService;
class FaviconService;
class ZynBackend;

class UnsplashImageSearchService {
public:
    UnsplashImageSearchService(std::shared_ptr<ZynBackend> backend, std::shared_ptr<ErrorReportingService> errorReporting)
        : backend_(std::move(backend)), errorReporting_(std::move(errorReporting)) {}

    // The page asked for (not the one the answer names) with its photos in the answer's order.
    // Every failure (transport, a photo lacking a value, UnsplashSearchException for a status
    // other than 200) is reported once and rethrown. The backend always asks for 30 a page.
    QCoro::Task<ImageSearchResult> search(int page, int perPage, QString term) const;
    // Only 201 succeeds; any other status fails with UnsplashSelectCoverImageException after a
    // breadcrumb. Transport failures pass unchanged.
    QCoro::Task<> selectTeamCoverImage(QString photoId, QString teamId) const;
    QCoro::Task<> selectListCoverImage(QString listId, QString photoId) const;

    // Appended to a photographer's profile link, as the library's terms ask.
    static inline const QString kReferral = QStringLiteral("?utm_source=quillane&utm_medium=referral");

private:
    std::shared_ptr<ZynBackend> backend_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

class SearchImageUseCase {
public:
    explicit SearchImageUseCase(std::shared_ptr<UnsplashImageSearchService> service) : service_(std::move(service)) {}
    QCoro::Task<ImageSearchResult> call(QString term, int page, int perPage) const;

private:
    std::shared_ptr<UnsplashImageSearchService> service_;
};

class SelectTeamCoverImageUseCase {
public:
    explicit SelectTeamCoverImageUseCase(std::shared_ptr<UnsplashImageSearchService> service) : service_(std::move(service)) {}
    QCoro::Task<> call(QString teamId, QString photoId) const;

private:
    std::shared_ptr<UnsplashImageSearchService> service_;
};

class SelectListCoverImageUseCase {
public:
    explicit SelectListCoverImageUseCase(std::shared_ptr<UnsplashImageSearchService> service) : service_(std::move(service)) {}
    QCoro::Task<> call(QString listId, QString photoId) const;

private:
    std::shared_ptr<UnsplashImageSearchService> service_;
};

// The favicon of a link's domain: its host when it has a scheme, else its first path segment (a
// bare domain with a path); none without a domain (no lookup then) or when the lookup fails.
class GetFaviconFromUrlUseCase {
public:
    explicit GetFaviconFromUrlUseCase(std::shared_ptr<FaviconService> favicons) : favicons_(std::move(favicons)) {}
    QCoro::Task<std::optional<QString>> call(QString uri) const;
    // The domain the lookup is made for, none when the link names none.
    static std::optional<QString> domainOf(const QString& uri);

private:
    std::shared_ptr<FaviconService> favicons_;
};

// Present and at least one character long.
inline bool isNotNullOrEmpty(const std::optional<QString>& text) { return text && !text->isEmpty(); }

}  // namespace quillane
