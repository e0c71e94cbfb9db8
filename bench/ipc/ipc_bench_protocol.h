#pragma once

// What the IPC benchmark and its helper process agree on.

#include "bench/support/bare_frames.h"
#include "kit/codec/value.h"

namespace quillane::bench {

// The server channel of the helper's server engine.
inline constexpr const char* kBenchChannel = "Bench";
// Answers with its argument.
inline constexpr const char* kEchoMethod = "echo";
// A stream of `kCountKey` small values, then its end.
inline constexpr const char* kValuesMethod = "values";
inline constexpr const char* kCountKey = "count";
// The helper writes its process id to this file in its runtime folder, for the clean-up.
inline constexpr const char* kHelperPidFile = "ipc-bench-helper.pid";
// Bare relay frames (bare_frames.h) come straight back from the helper's server engine.

// The value the calls carry and the stream delivers.
inline panecraft::Value smallValue() {
    return panecraft::ValueMap{{"id", "01HZX3T9V6Q5W2"}, {"done", false}, {"position", 12}};
}

}  // namespace quillane::bench
