#pragma once

#include "kit/json/json.h"

#include <QByteArray>

namespace devserver {

// How deep JSON from outside may nest arrays and objects: the frames of the socket, the bodies of
// REST and control calls. Deeper text is refused before it is parsed, so that nothing later
// (copying, dumping) recurses without bound.
inline constexpr int kMaxJsonDepth = 64;

// Whether the JSON text nests arrays and objects no deeper than maxDepth (strings skipped).
bool jsonDepthWithin(const QByteArray& text, int maxDepth);

// The JSON value of text, or a discarded value for text that is not JSON or nests deeper than
// kMaxJsonDepth.
nlohmann::ordered_json parseBoundedJson(const QByteArray& text);

}  // namespace devserver
