#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace kit::editor {

// What starts a tag while typing ("@", "#", "/") and which characters end it.
struct TagRule {
    QString trigger;
    QSet<QChar> excluded;

    bool operator==(const TagRule&) const = default;
};

inline size_t qHash(const TagRule& rule, size_t seed = 0) {
    return qHashMulti(seed, rule.trigger, rule.excluded);
}

}  // namespace kit::editor
