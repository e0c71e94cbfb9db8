#pragma once

// What screens do to the router beyond a push: leaving a list that disappears, asking whether a
// task's details are open above a page, closing a page, opening a task's parent.

#include "kit/router/router.h"

namespace quillane {

// `path` (absolute, or relative to `base`) with `query`, pushed.
void redirectTo(kit::router::Router& router, const QString& path, kit::router::QueryParameters query = {},
                const QString& base = QStringLiteral("/"));

struct TaskParent {
    bool isList = true;
    QString id;
};
// A list parent: "/lists/<id>" (+ "/tasks/<task>"), absolute; a task parent: "tasks/<id>"
// (+ "/tasks/<task>") relative to `base`. Pushed.
void openTaskParent(kit::router::Router& router, const QString& base, const QString& taskId, const TaskParent& parent);

// Before the list `documentId` disappears: when the current location starts with its path,
// "inbox" replaces it (relative to `base`); when the path appears further up, pages are popped
// until the top page no longer holds it; else nothing.
void maybeDeselectDocumentBeingRemoved(const QString& documentId, kit::router::Router& router,
                                       const QString& base = QStringLiteral("/"));

// Whether the details of `taskId` are open right above the page at `pagePath`: the current path
// must start with the page's path and go on with "/tasks/<taskId>".
bool isTaskDetailOpened(const kit::router::Router& router, const QString& pagePath, const QString& taskId);

// Closes the page at `pagePath` and every page above it.
void popCurrentRoute(kit::router::Router& router, const QString& pagePath);

}  // namespace quillane
