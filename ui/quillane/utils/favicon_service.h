#pragma once

#include "ui/quillane/utils/error_reporter.h"
#include "ui/quillane/utils/fav_icon_api.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quillane {

// Looks up the icon URL the backend knows for a website's domain (link icons in tasks and
// documents). The domain comes from user content, so only a valid host name is ever sent.
class FaviconService {
public:
    FaviconService(FavIconApi& api, ErrorReporter& errorReporter)
        : api_(api), errorReporter_(errorReporter) {}

    // The icon URL, or absent: when the domain is not a host name (no request is made), when
    // the backend knows no icon, and when the request fails (the error is reported with the
    // fingerprint ["favicon", <domain>]). Never throws.
    QCoro::Task<std::optional<QString>> fetchFavicon(QString domain);

    // The domain as one percent-encoded path segment: its ASCII (IDNA) form, lower case, when
    // it is a host name of letter, digit and hyphen labels (1-63 characters, no hyphen at
    // either end, 253 characters at most, one trailing dot allowed); absent otherwise.
    static std::optional<QString> hostPathSegment(const QString& domain);

private:
    FavIconApi& api_;
    ErrorReporter& errorReporter_;
};

}  // namespace quillane
