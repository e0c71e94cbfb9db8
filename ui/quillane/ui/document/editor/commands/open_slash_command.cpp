/*
 * Cuts the one span marked as a slash command being typed out of a line's text, working on a copy
 * of the plain string.
 */
#include "ui/quillane/ui/document/editor/commands/open_slash_command.h"

namespace quillane {

QString withoutOpenSlashCommand(const kit::editor::AttributedText& text) {
    const kit::editor::AttributionSpan* command = nullptr;
    int commands = 0;
    for (const auto& span : text.spans())
        if (span.attribution && span.attribution->id() == kSlashTagComposingId) {
            command = &span;
            ++commands;
        }
    QString plain = text.text();
    // The span's end is inclusive, hence the + 1: a span from 3 to 5 removes 3 characters.
    if (commands == 1) plain.remove(command->start, command->end - command->start + 1);
    return plain;
}

}  // namespace quillane
