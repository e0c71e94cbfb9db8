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

// Whether a route's id (a list's, task's, team's or meeting's, all UUIDs in practice) has the form
// of one: 1 to 64 ASCII letters, digits, "-" or "_". An id of another form comes from outside
// (a link, another user's content): its page is not found and nothing stores or sends it.
inline bool isWellFormedId(const QString& id) {
    if (id.isEmpty() || id.size() > 64) return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
        if (!allowed) return false;
    }
    return true;
}

// True when `path` starts with "/sidebar" or "/updates", or with "sidebar" or "updates".
bool pathStartsWithBottomNavigationBarRootRoute(const QString& path);

}  // namespace quillane
