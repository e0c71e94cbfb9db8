/*
 * Declares the flag constants shared across the program and the accessor that lists them in a
 * fixed order.
 */
#pragma once

#include "ui/quillane/business_logic/feature_flags/feature_flag_definition.h"

#include <vector>

namespace quillane::feature_flags {

// The program's switches. Every walk over the flags follows allDefinitions()'s order.
extern const FeatureFlagDefinition taskListWidget;
extern const FeatureFlagDefinition openTasksOnTap;
extern const FeatureFlagDefinition inAppTutorial;
extern const FeatureFlagDefinition experimentalZynpowers;
extern const FeatureFlagDefinition meetingSummaries;
extern const FeatureFlagDefinition difflessDeltas;
extern const FeatureFlagDefinition shareListLinkSetting;
extern const FeatureFlagDefinition enableSystemFontScaling;

// Returns the same list on each call; the reference stays valid until static objects are destroyed
// at program exit.
const std::vector<FeatureFlagDefinition>& allDefinitions();

}  // namespace quillane::feature_flags
