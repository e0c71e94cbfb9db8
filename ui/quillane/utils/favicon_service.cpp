#include "ui/quillane/utils/favicon_service.h"

#include "kit/async/exception.h"

#include <QUrl>

#include <algorithm>

namespace quillane {
namespace {

constexpr QLatin1StringView kFingerprintTag("favicon");
constexpr qsizetype kMaxHostLength = 253;
constexpr qsizetype kMaxLabelLength = 63;

bool isLabelCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

bool isHostLabel(QByteArrayView label) {
    if (label.isEmpty() || label.size() > kMaxLabelLength) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    return std::all_of(label.begin(), label.end(), isLabelCharacter);
}

}  // namespace

std::optional<QString> FaviconService::hostPathSegment(const QString& domain) {
    if (domain.isEmpty() || domain.size() > kMaxHostLength * 4) return std::nullopt;
    QByteArray ace = QUrl::toAce(domain).toLower();
    if (ace.endsWith('.')) ace.chop(1);
    if (ace.isEmpty() || ace.size() > kMaxHostLength) return std::nullopt;
    for (QByteArrayView label : ace.split('.')) {
        if (!isHostLabel(label)) return std::nullopt;
    }
    // A valid host has only unreserved characters; encoding keeps it one segment regardless.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(ace)));
}

QCoro::Task<std::optional<QString>> FaviconService::fetchFavicon(QString domain) {
    const std::optional<QString> segment = hostPathSegment(domain);
    if (!segment) co_return std::nullopt;
    // References taken now: nothing of this object is touched after the request resumes.
    FavIconApi& api = api_;
    ErrorReporter& errorReporter = errorReporter_;
    std::exception_ptr failure;
    try {
        FavIconApiResponse response = co_await api.favIconDomainGet(*segment);
        if (response.success) co_return std::move(response.url);
        failure = response.error ? response.error
                                 : std::make_exception_ptr(kit::Exception(
                                       QStringLiteral("The icon request was not successful")));
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        errorReporter.logException(failure, QString(), {kFingerprintTag, domain});
    } catch (...) {
        // Reporting must not turn a missing icon into an error of the caller.
    }
    co_return std::nullopt;
}

}  // namespace quillane
