#pragma once

// What the app-services benchmark and its helper process agree on.

namespace quillane::bench {

// The folder the helper's server engine keeps its data in: "preferences.json", "db.sqlite" (the
// users, written by the benchmark before the helper starts) and "notifications.json" (the
// scheduled reminders, likewise).
inline constexpr const char* kAppServicesDataVariable = "QUILLANE_APP_SERVICES_BENCH_DATA";
// The helper writes its process id to this file in its runtime folder, for the clean-up.
inline constexpr const char* kAppServicesHelperPidFile = "app-services-bench-helper.pid";

}  // namespace quillane::bench
