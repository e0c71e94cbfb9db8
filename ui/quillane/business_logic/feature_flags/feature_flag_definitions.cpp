/*
 * Defines the feature flags as constants and gathers copies of them in one ordered list. Code that
 * needs a single flag names its constant, while code that walks them all calls allDefinitions(). A
 * new flag needs its constant here, its extern declaration in the header and an entry in the list;
 * without the entry, walks pass it by.
 */
#include "ui/quillane/business_logic/feature_flags/feature_flag_definitions.h"

namespace quillane::feature_flags {

// The header's extern declaration gives this constant external linkage; a namespace-scope const is
// otherwise private to its source file. The first text is the key, by which
// FeatureFlagsCache::getValue() finds the flag's row.
const FeatureFlagDefinition taskListWidget{QStringLiteral("taskListWidget"), QStringLiteral("Task List Widget"),
                                           QStringLiteral("See your list of tasks from your home screen"), false};
const FeatureFlagDefinition openTasksOnTap{QStringLiteral("openTasksOnTap"), QStringLiteral("Open Tasks on Tap"),
                                           QStringLiteral("Open tasks on tap instad of triggering editing"), false};
const FeatureFlagDefinition inAppTutorial{QStringLiteral("inAppTutorial"), QStringLiteral("In app tutorial"),
                                          QStringLiteral("Enables the tutorial for first time users"), false};
const FeatureFlagDefinition experimentalZynpowers{QStringLiteral("experimentalZynpowers"), QStringLiteral("Experimental Zynpowers API"),
                                                  QStringLiteral("Use the experimental version of Zynpowers."), false};
const FeatureFlagDefinition meetingSummaries{QStringLiteral("meetingSummaries"), QStringLiteral("Meeting Summaries"),
                                             QStringLiteral("Enable meeting summaries"), false};
const FeatureFlagDefinition difflessDeltas{QStringLiteral("difflessDeltas"), QStringLiteral("Diffless Deltas"),
                                           QStringLiteral("Document change deltas that are constructed without expensive diffing"), false};
const FeatureFlagDefinition shareListLinkSetting{QStringLiteral("shareListLinkSetting"), QStringLiteral("Share list link setting"),
                                                 QStringLiteral("Enable the ability to change the share link setting for a list"), false};
const FeatureFlagDefinition enableSystemFontScaling{
    QStringLiteral("enableSystemFontScaling"), QStringLiteral("Enables font scaling based on system settings"),
    QStringLiteral("When enabled, will scale fonts based on the system font scaling settings. Usually on Android and iOS."), false};

const std::vector<FeatureFlagDefinition>& allDefinitions() {
    // Built once, on the first call, by copying the constants above. That call must come after
    // they are initialized, so it doesn't belong in another source file's static initializer.
    static const std::vector<FeatureFlagDefinition> definitions{taskListWidget,   openTasksOnTap, inAppTutorial,        experimentalZynpowers,
                                                                meetingSummaries, difflessDeltas, shareListLinkSetting, enableSystemFontScaling};
    return definitions;
}

}  // namespace quillane::feature_flags
