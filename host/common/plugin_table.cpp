/*
 * Supplies the plugins as name and class pairs, and can narrow such a list by dropping the
 * Firebase ones. The filter works on whatever list it is given, so the table needs no separate
 * marking of those entries.
 */
#include "host/common/plugin_table.h"

#include <algorithm>

namespace quillane::host {

std::vector<panecraft::PlatformPlugin> get_plugins() {
    // Built anew on each call, so a caller may change its copy without affecting others. A new
    // entry whose class contains "firebase" in any case is caught by without_firebase with no
    // further change.
    return {
        {"google_sign_in", "GoogleSignInPlugin"},
        {"url_launcher", "UrlLauncherPlugin"},
        {"device_info", "DeviceInfoPlugin"},
        {"file_selector", "FileSelectorPlugin"},
        {"firebase_core", "FirebaseCorePlugin"},
        {"wakelock", "WakelockPlugin"},
        {"zyn_native_extensions", "ZynNativeExtensionsPlugin"},
        {"package_info", "PackageInfoPlugin"},
        {"in_app_review", "InAppReviewPlugin"},
        {"sign_in_with_apple", "SignInWithApplePlugin"},
        {"error_reporting", "ErrorReportingPlugin"},
        {"sqlite3_native", "Sqlite3NativePlugin"},
        {"zyn_system_audio", "ZynSystemAudioPlugin"},
        {"audio_player", "AudioPlayerPlugin"},
        {"share", "SharePlugin"},
        {"firebase_messaging", "FirebaseMessagingPlugin"},
        {"firebase_remote_config", "FirebaseRemoteConfigPlugin"},
        {"firebase_auth", "FirebaseAuthPlugin"},
        {"path_provider", "PathProviderPlugin"},
        {"local_notifications", "LocalNotificationsPlugin"},
        {"audio_recorder", "AudioRecorderPlugin"},
        {"animation_runtime", "AnimationRuntimePlugin"},
        {"emoji_picker", "EmojiPickerPlugin"},
        {"timezone", "TimezonePlugin"},
        {"sqflite", "SqflitePlugin"},
        {"firebase_analytics", "FirebaseAnalyticsPlugin"},
        {"app_links", "AppLinksPlugin"},
        {"shared_preferences", "SharedPreferencesPlugin"},
        {"zyn_permissions", "ZynPermissionsPlugin"},
        {"engine_context", "EngineContextPlugin"},
    };
}

bool is_firebase_class(std::string_view platform_class) {
    std::string lowered(platform_class);
    // Lowers ASCII letters only, which keeps the result independent of the process locale; other
    // bytes pass through unchanged.
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // Matches anywhere in the class: "FirebaseCorePlugin" becomes "firebasecoreplugin" and
    // matches, while "GoogleSignInPlugin" does not.
    return lowered.find("firebase") != std::string::npos;
}

std::vector<panecraft::PlatformPlugin> without_firebase(std::vector<panecraft::PlatformPlugin> plugins) {
    // Decided by the class alone, not the plugin name, and the rest keep their order. From
    // get_plugins() this removes five of the thirty entries and leaves twenty-five.
    std::erase_if(plugins, [](const panecraft::PlatformPlugin& p) { return is_firebase_class(p.platform_class); });
    return plugins;
}

}  // namespace quillane::host
