#pragma once

#include "kit/async/exception.h"

#include <QString>

#include <optional>

namespace quillane {

// How an address is opened; on this platform both ways hand it to the desktop's handler.
enum class UrlHandlerLaunchMode { externalApplication };

// Opens outside addresses with the system's handler: only web addresses (http, https) and
// mail addresses (mailto). A server may name the address, so no other scheme's handler (files,
// scripts, other applications' links) is ever started from here.
class UrlHandler {
public:
    virtual ~UrlHandler() = default;
    // Fails with "Could not open <url>" when the address is of another kind or the system
    // cannot open it.
    virtual void openUrl(const QString& url, std::optional<UrlHandlerLaunchMode> mode = std::nullopt);

    // Whether openUrl hands `url` on.
    static bool mayOpen(const QString& url);
};

}  // namespace quillane
