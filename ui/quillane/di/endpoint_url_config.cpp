/*
 * Resolves the endpoint settings from the process environment, with a default for each variable,
 * and shares one immutable result. The first builtIn() call takes a snapshot of the environment
 * and builds the struct from it. Later calls return the same object, so changing a variable after
 * that has no effect.
 */
#include "ui/quillane/di/endpoint_url_config.h"

#include <QProcessEnvironment>

namespace quillane {

namespace {

// An unset variable and one set to an empty string both give the fallback, so a field can't be
// blanked through the environment.
QString setting(const QProcessEnvironment& environment, const char* name, const char* fallback) {
    const QString value = environment.value(QString::fromLatin1(name));
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

EndpointUrlConfig fromEnvironment() {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The initialisers are positional and each field is a QString, so their order must match the
    // struct's declaration; a swapped pair would still compile.
    return EndpointUrlConfig{
        setting(env, "QUILLANE_BACKEND_URL", "http://127.0.0.1:4000"),
        setting(env, "QUILLANE_INTEGRATIONS_URL", "http://127.0.0.1:4000/integrations"),
        setting(env, "QUILLANE_ZYNPOWERS_SOCKET_URL", "ws://127.0.0.1:4000/zynpowers"),
        setting(env, "QUILLANE_ZYNPOWERS_EXPERIMENTAL_SOCKET_URL", "ws://127.0.0.1:4000/zynpowers-experimental"),
        setting(env, "QUILLANE_ZYNPOWERS_URL", "http://127.0.0.1:4000/zynpowers"),
        setting(env, "QUILLANE_REALTIME_SOCKET_URL", "ws://127.0.0.1:4000/socket/websocket"),
        setting(env, "QUILLANE_APP_HOST", "127.0.0.1"),
        setting(env, "QUILLANE_APP_URL", "http://127.0.0.1:4000/app"),
        setting(env, "QUILLANE_HELP_CENTER_URL", "http://127.0.0.1:4000/help"),
        setting(env, "QUILLANE_HELP_CENTER_REDIRECT_URL", "http://127.0.0.1:4000/help/redirect"),
        setting(env, "QUILLANE_WEBSITE_URL", "http://127.0.0.1:4000/website"),
        setting(env, "QUILLANE_DOWNLOAD_PAGE_URL", "http://127.0.0.1:4000/website/download?utm_source=macos&utm_medium=settings"),
        setting(env, "QUILLANE_PRODUCT_NEWS_URL", "http://127.0.0.1:4000/website/updates?utm_source=macos&utm_medium=settings"),
    };
}

}  // namespace

const EndpointUrlConfig& EndpointUrlConfig::builtIn() {
    // Read once per process: every engine and every client sees the same values.
    static const EndpointUrlConfig config = fromEnvironment();
    return config;
}

}  // namespace quillane
