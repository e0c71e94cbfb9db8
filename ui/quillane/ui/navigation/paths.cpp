/*
 * Tests and trims route paths by comparing plain text prefixes.
 */
#include "ui/quillane/ui/navigation/paths.h"

namespace quillane {

QString Routing::normalizePath(const QString& path) {
    // "/sidebar/lists/L" becomes "/lists/L", and "/sidebar" alone becomes an empty string.
    return path.startsWith(QLatin1String("/sidebar")) ? path.mid(8) : path;
}

bool pathStartsWithBottomNavigationBarRootRoute(const QString& path) {
    for (const char* item : {"sidebar", "updates"}) {
        const QString name = QString::fromLatin1(item);
        if (path.startsWith(QLatin1Char('/') + name) || path.startsWith(name)) return true;
    }
    return false;
}

}  // namespace quillane
