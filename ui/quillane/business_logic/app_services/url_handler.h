#pragma once

#include "kit/async/exception.h"

#include <QString>

#include <optional>

namespace quillane {

// How an address is opened; on this platform both ways hand it to the desktop's handler.
enum class UrlHandlerLaunchMode { externalApplication };

// Opens outside addresses in the system's handler.
class UrlHandler {
public:
    virtual ~UrlHandler() = default;
    // Fails with "Could not open <url>" when the address cannot be opened.
    virtual void openUrl(const QString& url, std::optional<UrlHandlerLaunchMode> mode = std::nullopt) = 0;

    // Whether an address is one that may be handed to the system at all: web addresses (http,
    // https, with a host) and mail addresses (mailto).
    static bool mayOpen(const QString& url);
};

// The desktop's opener: only what mayOpen allows, so that an address a server names never
// starts another scheme's handler (files, scripts, other applications' links); also fails when
// the desktop has no handler for it.
class UrlHandlerImpl final : public UrlHandler {
public:
    void openUrl(const QString& url, std::optional<UrlHandlerLaunchMode> mode = std::nullopt) override;
};

}  // namespace quillane
