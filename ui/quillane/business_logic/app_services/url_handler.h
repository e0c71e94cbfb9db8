#pragma once

#include "kit/async/exception.h"

#include <QString>

namespace quillane {

// Opens outside addresses with the system's handler: only http and https.
class UrlHandler {
public:
    virtual ~UrlHandler() = default;
    // Fails with "Could not open <url>" when the address is not http/https or the system
    // cannot open it.
    virtual void openUrl(const QString& url);
};

}  // namespace quillane
