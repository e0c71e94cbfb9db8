/*
 * Builds paths from Paths and compares them with the router's location and page names to decide
 * what to push, replace or pop.
 */
#include "ui/quillane/ui/navigation/navigation_operations.h"

#include "ui/quillane/ui/navigation/paths.h"

namespace quillane {

using kit::router::Router;

void redirectTo(Router& router, const QString& path, kit::router::QueryParameters query, const QString& base) {
    router.push(path, std::move(query), base);
}

void openTaskParent(Router& router, const QString& base, const QString& taskId, const TaskParent& parent) {
    QString path = parent.isList ? Paths::list(parent.id) : Paths::task(parent.id);
    if (!taskId.isEmpty()) path += QLatin1Char('/') + Paths::task(taskId);
    // The leading slash makes a list path absolute: list "a" with task "t" gives
    // "/lists/a/tasks/t", whatever the base.
    if (parent.isList) path.prepend(QLatin1Char('/'));
    router.push(path, {}, base);
}

void maybeDeselectDocumentBeingRemoved(const QString& documentId, Router& router, const QString& base) {
    const QString listPath = Paths::list(documentId);
    const QString current = router.location().toString();
    if (current.startsWith(QLatin1Char('/') + listPath)) {
        router.replace(QStringLiteral("inbox"), {}, base);
        return;
    }
    if (!current.contains(listPath)) return;
    const auto& pages = router.pages();
    // Searches from the top page down for the first name without the list's path and makes that
    // page the top. If every page holds the path, nothing is popped.
    for (std::size_t i = pages.size(); i-- > 0;) {
        if (!pages[i].name.contains(listPath)) {
            router.popUntilIndex(i);
            return;
        }
    }
}

bool isTaskDetailOpened(const Router& router, const QString& pagePath, const QString& taskId) {
    const QString current = router.location().path;
    // The current path must also be the page's own: another page of the same length is not it.
    if (current.size() < pagePath.size() || !current.startsWith(pagePath)) return false;
    return current.mid(pagePath.size()).startsWith(QStringLiteral("/tasks/") + taskId);
}

void popCurrentRoute(Router& router, const QString& pagePath) {
    const auto& pages = router.pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].name == pagePath) {
            // The first page has none beneath it to return to, so it stays; i - 1 would also wrap
            // around at zero. A page at index 2 pops down to index 1.
            if (i == 0) return;
            router.popUntilIndex(i - 1);
            return;
        }
    }
}

}  // namespace quillane
