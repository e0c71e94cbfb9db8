#pragma once

#include "kit/editor/model/text_node.h"
#include "ui/quillane/business_logic/html/html_node.h"

#include <QString>

#include <memory>

namespace quillane {

// The HTML side of a copy: appends block elements to a fragment and rebuilds list nesting from
// list items' indents. A deeper list nests in the preceding item; a jump of more than one level
// is one list marked "data-quillane-extra-indent" with the levels skipped.
class DomNodeWriter {
public:
    DomNodeWriter();

    // Closes every open list: the next element goes to the top level.
    void beginSection();
    // Appends the element where the writer stands (the top level, or the open list).
    html::HtmlNode* append(std::unique_ptr<html::HtmlNode> element);
    // Makes the open list one of `type` at `indent`, closing, joining or opening lists.
    void beginList(kit::editor::ListItemType type, int indent);
    // The list element the writer stands in; null at the top level.
    html::HtmlNode* currentList() const;

    const html::HtmlNode& root() const { return *root_; }

private:
    int currentListIndent() const;
    void popListUntil(int indent);

    std::unique_ptr<html::HtmlNode> root_;
    html::HtmlNode* current_;
};

// The plain-text side of a copy: nodes separated by single line breaks.
class NodeTextWriter {
public:
    void beginSection() {
        if (!text_.isEmpty()) text_ += QLatin1Char('\n');
    }
    void append(const QString& text) { text_ += text; }
    const QString& text() const { return text_; }

private:
    QString text_;
};

// Styled text as HTML: the element `tag` holding the text, with "strong", "em", "u", "del" and
// "a href" for bold, italics, underline, strikethrough and links, and "br" for line breaks.
// Other attributions (colours, code, tags, mentions) are copied as their text.
struct AttributeTextToDomNode {
    static std::unique_ptr<html::HtmlNode> toDomNode(const kit::editor::AttributedText& text, const QString& tag);
};

}  // namespace quillane
