#pragma once

#include "kit/editor/model/attributed_text.h"

#include <QString>

namespace quillane {

// The id of the composing mark of a "/" command being typed.
inline const QString kSlashTagComposingId = QStringLiteral("tag-composing-/");

// A line's text as a title: without the "/" command being typed in it. With exactly one span of
// that command's composing mark the span's characters are cut out; with none, or with more than
// one (which no typing makes), the whole text is the title.
QString withoutOpenSlashCommand(const kit::editor::AttributedText& text);

}  // namespace quillane
