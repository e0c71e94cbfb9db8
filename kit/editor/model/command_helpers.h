#pragma once

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/edit_pipeline.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/text_node.h"

#include <optional>

namespace kit::editor {

// The steps the toolkit's commands are made of; each changes the editables and logs exactly
// what it changed (nothing for a no-op). Application commands may use them too.

TextNodePtr textNodeOf(const Document& document, const QString& nodeId);

// Inserts `text` into the text node at `offset`; logs a text insertion.
void insertTextInto(EditContext& context, CommandExecutor& executor, const QString& nodeId, int offset,
                    const AttributedText& text);
// Deletes [start, end) of the text node; logs a text deletion.
void deleteTextFrom(EditContext& context, CommandExecutor& executor, const QString& nodeId, int start, int end);
// Replaces a node by a copy with the same id; logs a node change.
void replaceNodeInPlace(EditContext& context, CommandExecutor& executor, NodePtr node);
void insertNodeAt(EditContext& context, CommandExecutor& executor, int index, NodePtr node);
void removeNode(EditContext& context, CommandExecutor& executor, const QString& nodeId);

void changeSelection(EditContext& context, CommandExecutor& executor, std::optional<DocumentSelection> selection,
                     SelectionChangeType changeType, const QString& reason, bool notifyListeners = true);
void changeComposingRegion(EditContext& context, CommandExecutor& executor, std::optional<DocumentRange> region);

// Deletes the content of a range across nodes and returns where the caret belongs afterwards
// (the range's start, or beside a removed block: the end of the node before when `affinity` is
// upstream, else the start of the node after). The document never ends up empty.
DocumentPosition deleteRange(EditContext& context, CommandExecutor& executor, const DocumentRange& range,
                             TextAffinity affinity = TextAffinity::downstream);

// Deletes an expanded selection (selection change "deleteContent"); does nothing for a caret.
void deleteExpandedSelection(EditContext& context, CommandExecutor& executor, TextAffinity affinity);

// The caret of a collapsed selection, else none.
std::optional<DocumentPosition> caretOf(const DocumentComposer& composer);

}  // namespace kit::editor
