#pragma once

#include <QString>


namespace quillane {

// The web links of lists and tasks: "https://<app host>/lists/<id>", "https://<app host>/tasks/<id>".
// Each segment is percent-encoded as one path segment ("a/b" stays inside it as "a%2Fb").
class UrlGenerator {
public:
    // `appHost`: the web application's host from the endpoint configuration.
    explicit UrlGenerator(QString appHost) : appHost_(std::move(appHost)) {}
    QString getListUrl(const QString& listId) const;
    QString getTaskUrl(const QString& taskId) const;

private:
    QString link(const QString& kind, const QString& id) const;

    QString appHost_;
};

// What the system's sharing facility handed the application.
enum class SharedContentKind { text, url, other };

// The content shared into the application, kept for the engine's life.
struct SharedContentService {
    QString text;
    SharedContentKind kind = SharedContentKind::text;
};

// Whether shared content may be imported: text and links that name the web application itself
// may not; anything else may.
class IsValidSharedContentUseCase {
public:
    explicit IsValidSharedContentUseCase(QString appHost) : appHost_(std::move(appHost)) {}
    bool call(const QString& text, SharedContentKind kind) const;

private:
    QString appHost_;
};

}  // namespace quillane
