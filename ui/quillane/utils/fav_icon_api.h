#pragma once

#include <QLatin1StringView>
#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace quillane {

// The path of the backend's icon endpoint, before the domain's path segment.
inline constexpr QLatin1StringView kFavIconPathPrefix("/fav-icon/");

// The response of the icon endpoint: the JSON key "url" of the body when successful, the error
// otherwise.
struct FavIconApiResponse {
    bool success = false;
    std::optional<QString> url;
    std::exception_ptr error;
};

// The part of the backend REST client that the favicon lookup uses.
class FavIconApi {
public:
    virtual ~FavIconApi() = default;
    // GET kFavIconPathPrefix + `domainSegment` against the REST base address. The segment is
    // already a validated, percent-encoded single path segment and is appended as it is. A
    // request that cannot be carried out ends with an exception.
    virtual QCoro::Task<FavIconApiResponse> favIconDomainGet(QString domainSegment) = 0;
};

}  // namespace quillane
