#pragma once

#include "kit/editor/model/attributed_text.h"
#include "kit/editor/model/edit_pipeline.h"

namespace kit::editor {

// Requests that change text inside text nodes. Each runs as RequestCommand<Request>.

// Inserts plain text with the given attributions at a text position; the selection stays.
struct InsertTextRequest : EditRequest {
    InsertTextRequest(DocumentPosition documentPosition, QString textToInsert, AttributionSet attributions = {})
        : documentPosition(std::move(documentPosition)), textToInsert(std::move(textToInsert)), attributions(std::move(attributions)) {}
    QString describe() const override;
    DocumentPosition documentPosition;
    QString textToInsert;
    AttributionSet attributions;
};

struct InsertAttributedTextRequest : EditRequest {
    InsertAttributedTextRequest(DocumentPosition documentPosition, AttributedText textToInsert)
        : documentPosition(std::move(documentPosition)), textToInsert(std::move(textToInsert)) {}
    QString describe() const override;
    DocumentPosition documentPosition;
    AttributedText textToInsert;
};

// Typing: replaces an expanded selection, then inserts at the caret with the composer's typing
// style and moves the caret behind the text.
struct InsertPlainTextAtCaretRequest : EditRequest {
    explicit InsertPlainTextAtCaretRequest(QString plainText) : plainText(std::move(plainText)) {}
    QString describe() const override;
    QString plainText;
};

// A line break inside the node ("\n"), typed like text.
struct InsertSoftNewlineAtCaretRequest : EditRequest {
    QString describe() const override { return QStringLiteral("InsertSoftNewlineAtCaretRequest"); }
};

// Attributions over a range of text, possibly across nodes.
struct TextAttributionsRequest : EditRequest {
    TextAttributionsRequest(DocumentRange documentRange, AttributionSet attributions)
        : documentRange(std::move(documentRange)), attributions(std::move(attributions)) {}
    DocumentRange documentRange;
    AttributionSet attributions;

protected:
    QString describeAs(const char* name) const;
};

struct AddTextAttributionsRequest : TextAttributionsRequest {
    using TextAttributionsRequest::TextAttributionsRequest;
    QString describe() const override { return describeAs("AddTextAttributionsRequest"); }
};

struct RemoveTextAttributionsRequest : TextAttributionsRequest {
    using TextAttributionsRequest::TextAttributionsRequest;
    QString describe() const override { return describeAs("RemoveTextAttributionsRequest"); }
};

// Removes the attributions when every character of the range has all of them, else adds them.
struct ToggleTextAttributionsRequest : TextAttributionsRequest {
    using TextAttributionsRequest::TextAttributionsRequest;
    QString describe() const override { return describeAs("ToggleTextAttributionsRequest"); }
};

void run(const InsertTextRequest& request, EditContext& context, CommandExecutor& executor);
void run(const InsertAttributedTextRequest& request, EditContext& context, CommandExecutor& executor);
void run(const InsertPlainTextAtCaretRequest& request, EditContext& context, CommandExecutor& executor);
void run(const InsertSoftNewlineAtCaretRequest& request, EditContext& context, CommandExecutor& executor);
void run(const AddTextAttributionsRequest& request, EditContext& context, CommandExecutor& executor);
void run(const RemoveTextAttributionsRequest& request, EditContext& context, CommandExecutor& executor);
void run(const ToggleTextAttributionsRequest& request, EditContext& context, CommandExecutor& executor);

using InsertTextCommand = RequestCommand<InsertTextRequest>;
using InsertAttributedTextCommand = RequestCommand<InsertAttributedTextRequest>;
using InsertPlainTextAtCaretCommand = RequestCommand<InsertPlainTextAtCaretRequest>;
using InsertSoftNewlineAtCaretCommand = RequestCommand<InsertSoftNewlineAtCaretRequest>;
using AddTextAttributionsCommand = RequestCommand<AddTextAttributionsRequest>;
using RemoveTextAttributionsCommand = RequestCommand<RemoveTextAttributionsRequest>;
using ToggleTextAttributionsCommand = RequestCommand<ToggleTextAttributionsRequest>;

// Whether typing style governs the attribution: named styles, colours and font size. Other
// attributions (links, tags) just widen around typed text.
bool isTypingStyleKind(const Attribution& attribution);

}  // namespace kit::editor
