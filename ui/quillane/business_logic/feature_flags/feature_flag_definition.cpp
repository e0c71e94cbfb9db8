/*
 * Renders a flag definition as one line of text, with its default spelled out as true or false.
 */
#include "ui/quillane/business_logic/feature_flags/feature_flag_definition.h"

namespace quillane {

QString FeatureFlagDefinition::toString() const {
    return QStringLiteral("FeatureFlagDefinition{key: %1, name: %2, description: %3, defaultValue: %4}")
        .arg(key, name, description, defaultValue ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace quillane
