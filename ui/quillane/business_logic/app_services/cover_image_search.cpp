#include "ui/quillane/business_logic/app_services/cover_image_search.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/utils/favicon_service.h"

#include <QUrl>

namespace quillane {

namespace {

template <class T>
T required(const std::optional<T>& value, const char* what) {
    if (!value) throw kit::FormatException(QStringLiteral("An Unsplash photo without \"%1\"").arg(QLatin1String(what)), QString());
    return *value;
}

ImageSearchResultPhoto photoOf(const swagger::UnsplashPhoto& photo) {
    const auto& user = required(photo.user, "user");
    const auto& userLinks = required(user.links, "user.links");
    const auto& links = required(photo.links, "links");
    const auto& urls = required(photo.urls, "urls");
    ImageSearchResultPhoto result;
    result.id = required(photo.id, "id");
    result.user = ImageSearchResultUser{required(user.username, "user.username"),
                                        ImageSearchResultUserLinks{required(userLinks.html, "user.links.html") + UnsplashImageSearchService::kReferral}};
    result.width = int(required(photo.width, "width"));
    result.height = int(required(photo.height, "height"));
    result.downloadLocation = required(links.downloadLocation, "links.download_location");
    result.uris = ImageSearchResultPhotoUris{required(urls.raw, "urls.raw"), required(urls.thumb, "urls.thumb")};
    return result;
}

kit::Json errorJson(const std::optional<QString>& error) { return error ? kit::Json(error->toStdString()) : kit::Json(); }

}  // namespace

QCoro::Task<ImageSearchResult> UnsplashImageSearchService::search(int page, int perPage, QString term) const {
    auto backend = backend_;
    auto errors = errorReporting_;
    std::exception_ptr failure;
    ImageSearchResult result;
    try {
        auto response = co_await backend->unsplashSearchGet(term, page);
        if (response.statusCode() != 200) {
            errors->leaveBreadcrumb(QStringLiteral("Unsplash search failed"), QStringLiteral("image_search"),
                                    kit::Json{{"term", term.toStdString()}, {"page", page}, {"perPage", perPage}, {"error", errorJson(response.error)}});
            throw UnsplashSearchException(response.error.value_or(QString()));
        }
        if (!response.body) throw kit::FormatException(QStringLiteral("The Unsplash search answered without a body"), QString());
        result.term = term;
        result.page = page;
        result.totalPages = int(response.body->totalPages.value_or(1));
        for (const auto& photo : response.body->unsplashPhotosList) result.images.push_back(photoOf(photo));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await errors->logException(failure, QString());
        std::rethrow_exception(failure);
    }
    co_return result;
}

QCoro::Task<> UnsplashImageSearchService::selectTeamCoverImage(QString photoId, QString teamId) const {
    auto backend = backend_;
    auto putting = backend->teamsUnsplashCoverImageTeamUuidPut(swagger::SelectUnsplashCoverImage{photoId}, teamId);
    auto response = co_await std::move(putting);
    if (response.statusCode() == 201) co_return;
    errorReporting_->leaveBreadcrumb(QStringLiteral("Unsplash select team cover image failed"), QStringLiteral("image_search"),
                                     kit::Json{{"teamId", teamId.toStdString()}, {"photoId", photoId.toStdString()}, {"error", errorJson(response.error)}});
    throw UnsplashSelectCoverImageException(response.error.value_or(QString()));
}

QCoro::Task<> UnsplashImageSearchService::selectListCoverImage(QString listId, QString photoId) const {
    auto backend = backend_;
    auto putting = backend->listsUnsplashCoverImageListUuidPut(swagger::SelectUnsplashCoverImage{photoId}, listId);
    auto response = co_await std::move(putting);
    if (response.statusCode() == 201) co_return;
    errorReporting_->leaveBreadcrumb(QStringLiteral("Unsplash select list cover image failed"), QStringLiteral("image_search"),
                                     kit::Json{{"listId", listId.toStdString()}, {"photoId", photoId.toStdString()}, {"error", errorJson(response.error)}});
    throw UnsplashSelectCoverImageException(response.error.value_or(QString()));
}

QCoro::Task<ImageSearchResult> SearchImageUseCase::call(QString term, int page, int perPage) const {
    auto service = service_;
    co_return co_await service->search(page, perPage, std::move(term));
}

QCoro::Task<> SelectTeamCoverImageUseCase::call(QString teamId, QString photoId) const {
    auto service = service_;
    co_await service->selectTeamCoverImage(std::move(photoId), std::move(teamId));
}

QCoro::Task<> SelectListCoverImageUseCase::call(QString listId, QString photoId) const {
    auto service = service_;
    co_await service->selectListCoverImage(std::move(listId), std::move(photoId));
}

std::optional<QString> GetFaviconFromUrlUseCase::domainOf(const QString& uri) {
    const QUrl url(uri);
    if (!url.scheme().isEmpty()) {
        const QString host = url.host();
        if (host.isEmpty()) return std::nullopt;
        return host;
    }
    const QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
    if (segments.isEmpty()) return std::nullopt;
    return segments.front();
}

QCoro::Task<std::optional<QString>> GetFaviconFromUrlUseCase::call(QString uri) const {
    const auto domain = domainOf(uri);
    if (!domain) co_return std::nullopt;
    auto favicons = favicons_;
    co_return co_await favicons->fetchFavicon(*domain);
}

}  // namespace quillane
