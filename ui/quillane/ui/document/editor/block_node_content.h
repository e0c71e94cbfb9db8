#pragma once

#include "kit/editor/model/document_position.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace quillane {

// What a block of this application puts on the clipboard: `content` under a non-collapsed
// upstream/downstream selection, none under a collapsed one. Any other kind of selection is a
// caller's mistake (StateError naming the node class).
std::optional<QString> blockNodeClipboardContent(const QString& nodeClass, const kit::editor::NodeSelection& selection,
                                                 const QString& content);

// Combines a hash value into a seed.
void combineHash(std::size_t& seed, std::size_t value);

}  // namespace quillane
