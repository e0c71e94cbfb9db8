#pragma once

// The recognizer's results as the tool prints them: one object per result with "Text" (lower
// case), "Start", "End", "TypeName" and "Resolution" {"values": [...]}, in that order.

#include "ui/nlp/src/core/extract_result.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace nlp {

nlohmann::ordered_json modelResultJson(const ModelResult& result);
nlohmann::ordered_json modelResultsJson(const std::vector<ModelResult>& results);

}  // namespace nlp
