#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace kit {
class Random;
}

namespace quillane {

class AppLocalizations;

// The faint prompt suggested in an empty "Make:" line, one per node: the first ask for a node
// picks one of the 20 localised suggestions uniformly at random (the window context's random
// source) and every later ask for that node answers the same one. Tab fills it in.
class MakeSuggestedPrompts {
public:
    static constexpr int kCount = 20;

    MakeSuggestedPrompts(const AppLocalizations& localizations, kit::Random& random) : localizations_(localizations), random_(random) {}

    QString forNode(const QString& nodeId);
    void clear() { byNode_.clear(); }

private:
    const AppLocalizations& localizations_;
    kit::Random& random_;
    QStringList suggestions_;  // built on first use, 01 to 20
    QHash<QString, QString> byNode_;
};

}  // namespace quillane
