#pragma once

// The values a route table works with: a location (path and query), the data a matched route
// hands its builder, and what a builder answers (a page, a redirect or a nested table).

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace kit::router {

// Query parameters in the order they were written; a key may repeat.
using QueryParameters = std::vector<std::pair<QString, QString>>;

// Where the router is: an absolute path ("/" at least, no trailing "/" beyond it) and the query.
struct RouteLocation {
    QString path = QStringLiteral("/");
    QueryParameters query;

    // "/inbox" or "/inbox?a=1&b=" (values percent-encoded).
    QString toString() const;
    // Reads "path?query"; a missing leading "/" is added and empty segments dropped.
    static RouteLocation parse(const QString& text);
    bool operator==(const RouteLocation&) const = default;
};

// The path's segments without empty ones: "/lists/L/" gives {"lists", "L"}.
std::vector<QString> pathSegments(const QString& path);
// "/" + the segments joined by "/".
QString joinSegments(const std::vector<QString>& segments, std::size_t begin, std::size_t end);

// What a matched pattern hands its builder.
struct RouteData {
    // The path of the page this match makes (the request's path up to the matched segments).
    QString path;
    // The whole request.
    RouteLocation request;
    std::map<QString, QString> pathParameters;

    // The first value of a query key, or none.
    std::optional<QString> queryValue(const QString& key) const;
    bool hasQueryKey(const QString& key) const { return queryValue(key).has_value(); }
    QString pathParameter(const QString& name) const;
    // "RouteData(path: /inbox, fullPath: /inbox?x=1, pathParameters: {})".
    QString toString() const;
    bool operator==(const RouteData&) const = default;
};

// One page of the resolved stack. `kind` tells the page factories what to build; `name` (the
// page's path) is its identity: a page whose name stays keeps its view.
struct Page {
    QString kind;
    QString name;
    RouteData data;
    // A stack page shows this relative child when it is the last page of a path.
    std::optional<QString> defaultChild;
    bool operator==(const Page&) const = default;
    // "Page(kind: inbox, name: /inbox)".
    QString toString() const;
};

struct Redirect {
    QString path;
    QueryParameters query;
    bool operator==(const Redirect&) const = default;
};

class RouteMap;

// A table matched against the rest of the path (the "/*" of an absolute table).
struct NestedMap {
    std::shared_ptr<const RouteMap> map;
};

using RouteResult = std::variant<Page, Redirect, NestedMap>;
using RouteBuilder = std::function<RouteResult(const RouteData&)>;

// Patterns and their builders, in the order given. A pattern is "/" or segments separated by
// "/", each a literal or a parameter (":name"); a last segment "*" takes any rest of the path.
class RouteMap {
public:
    RouteMap& add(const QString& pattern, RouteBuilder builder);
    // What an unknown path gives (the default: a redirect to "/").
    RouteMap& onUnknown(RouteBuilder builder);

    struct Entry {
        QString pattern;
        std::vector<QString> segments;
        RouteBuilder builder;
    };
    const std::vector<Entry>& entries() const { return entries_; }
    const RouteBuilder& unknown() const { return unknown_; }

private:
    std::vector<Entry> entries_;
    RouteBuilder unknown_;
};

}  // namespace kit::router
