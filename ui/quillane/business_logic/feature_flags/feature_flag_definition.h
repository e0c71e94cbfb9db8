#pragma once

#include <QString>

namespace quillane {

// One named switch of the program, as the remote configuration and the developer window know it.
struct FeatureFlagDefinition {
    QString key;
    QString name;
    QString description;
    bool defaultValue = false;

    friend bool operator==(const FeatureFlagDefinition&, const FeatureFlagDefinition&) = default;
    // "FeatureFlagDefinition{key: <key>, name: <name>, description: <description>, defaultValue: <true|false>}"
    QString toString() const;
};

}  // namespace quillane
