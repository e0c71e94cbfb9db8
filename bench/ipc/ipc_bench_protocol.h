#pragma once

// What the IPC benchmark and its helper process agree on.

#include "kit/codec/value.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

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

// Bare relay frames begin with these bytes, and the helper's server engine sends them straight
// back to the client they came from. An encoded IPC message begins with the codec's one-byte
// type tag of a map (a small number), never with them.
inline constexpr std::string_view kBareFrameMagic = "BARE";

inline bool isBareFrame(const std::vector<std::uint8_t>& payload) {
    return payload.size() >= kBareFrameMagic.size() &&
           std::equal(kBareFrameMagic.begin(), kBareFrameMagic.end(), payload.begin());
}

// The value the calls carry and the stream delivers.
inline panecraft::Value smallValue() {
    return panecraft::ValueMap{{"id", "01HZX3T9V6Q5W2"}, {"done", false}, {"position", 12}};
}

}  // namespace quillane::bench
