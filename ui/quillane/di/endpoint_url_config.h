#pragma once

#include <QString>

namespace quillane {

// The roots of every remote endpoint, one configuration for the whole program. The values are
// settings: each field reads the environment variable named beside it and falls back to the
// stand-in backend on loopback, so a plain local run never sends a token off the machine.
struct EndpointUrlConfig {
    QString backendUrl;                      // QUILLANE_BACKEND_URL
    QString integrationsUrl;                 // QUILLANE_INTEGRATIONS_URL
    QString zynpowersSocketUrl;              // QUILLANE_ZYNPOWERS_SOCKET_URL
    QString zynpowersExperimentalSocketUrl;  // QUILLANE_ZYNPOWERS_EXPERIMENTAL_SOCKET_URL
    QString zynpowersUrl;                    // QUILLANE_ZYNPOWERS_URL
    QString realtimeSocketUrl;               // QUILLANE_REALTIME_SOCKET_URL
    QString appHost;                         // QUILLANE_APP_HOST
    QString appUrl;                          // QUILLANE_APP_URL
    QString helpCenterUrl;                   // QUILLANE_HELP_CENTER_URL: the help centre's start page
    QString helpCenterRedirectUrl;           // QUILLANE_HELP_CENTER_REDIRECT_URL: its sign-in redirect
    QString websiteUrl;                      // QUILLANE_WEBSITE_URL: the product site (terms, privacy policy)
    QString downloadPageUrl;                 // QUILLANE_DOWNLOAD_PAGE_URL: the apps' download page (the spaces menu)
    QString productNewsUrl;                  // QUILLANE_PRODUCT_NEWS_URL: the product news (the spaces menu)

    static const EndpointUrlConfig& builtIn();
    bool operator==(const EndpointUrlConfig&) const = default;
};

}  // namespace quillane
