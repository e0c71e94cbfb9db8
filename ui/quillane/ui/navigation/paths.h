#pragma once

// Path builders and path tests shared by the screens.

#include <QString>

namespace quillane {

struct Paths {
    static QString list(const QString& id) { return QStringLiteral("lists/") + id; }
    static QString task(const QString& id) { return QStringLiteral("tasks/") + id; }
    static QString transcript(const QString& id) { return QStringLiteral("transcripts/") + id; }
    static QString team(const QString& id) { return QStringLiteral("team/") + id; }
    static QString topLevelList(const QString& id) { return QStringLiteral("/lists/") + id; }
};

struct Routing {
    // The in-app back and forward buttons are shown.
    static constexpr bool inAppNavigationButtonsEnabled = true;
    // Without a leading "/sidebar" (its first 8 characters), else unchanged.
    static QString normalizePath(const QString& path);
};

// True when `path` starts with "/sidebar" or "/updates", or with "sidebar" or "updates".
bool pathStartsWithBottomNavigationBarRootRoute(const QString& path);

}  // namespace quillane
