/*
 * Walks the tree once in document order, collapsing each text and dropping spaces that touch a
 * neighbouring one or a block's edge. The last text seen is carried across element boundaries, so
 * spaces collapse between inline elements too. The walk keeps its own stack, so deep nesting does
 * not use up the call stack.
 */
#include "ui/quillane/business_logic/html/collapse_whitespace.h"

#include <QStringList>

#include <cstddef>
#include <utility>
#include <vector>

namespace quillane::html {

namespace {

bool isBlockElement(const QString& tagName) {
    static const QStringList kBlocks{
        QStringLiteral("address"), QStringLiteral("article"), QStringLiteral("aside"),  QStringLiteral("audio"),   QStringLiteral("blockquote"), QStringLiteral("body"),     QStringLiteral("canvas"),
        QStringLiteral("center"),  QStringLiteral("dd"),      QStringLiteral("dir"),    QStringLiteral("div"),     QStringLiteral("dl"),         QStringLiteral("dt"),       QStringLiteral("fieldset"),
        QStringLiteral("figcaption"), QStringLiteral("figure"), QStringLiteral("footer"), QStringLiteral("form"),  QStringLiteral("frameset"),   QStringLiteral("h1"),       QStringLiteral("h2"),
        QStringLiteral("h3"),      QStringLiteral("h4"),      QStringLiteral("h5"),     QStringLiteral("h6"),      QStringLiteral("header"),     QStringLiteral("hgroup"),   QStringLiteral("hr"),
        QStringLiteral("html"),    QStringLiteral("isindex"), QStringLiteral("li"),     QStringLiteral("main"),    QStringLiteral("menu"),       QStringLiteral("nav"),      QStringLiteral("noframes"),
        QStringLiteral("noscript"), QStringLiteral("ol"),     QStringLiteral("output"), QStringLiteral("p"),       QStringLiteral("pre"),        QStringLiteral("section"),  QStringLiteral("table"),
        QStringLiteral("tbody"),   QStringLiteral("td"),      QStringLiteral("tfoot"),  QStringLiteral("th"),      QStringLiteral("thead"),      QStringLiteral("tr"),       QStringLiteral("ul")};
    return kBlocks.contains(tagName);
}

// Other white space, such as the no-break space, is not listed and stays as written.
bool isCollapsible(QChar c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t'; }

// Turns "a \n\tb" into "a b". A run at either end still leaves one space, since only the caller
// knows what stands next to the text.
QString collapseRuns(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        if (isCollapsible(c)) {
            if (!inRun) out += u' ';
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    return out;
}

// Removing one character is enough, because a collapsed text ends in at most one space. Null means
// that no text precedes.
void removeTrailingSpace(HtmlNode* text) {
    if (text && text->data().endsWith(u' ')) text->setData(text->data().chopped(1));
}

}  // namespace

bool preservesWhitespace(const HtmlNode& node) {
    return node.isElement(QStringLiteral("pre")) || node.attribute(QStringLiteral("data-quillane-whitespace")) == QStringLiteral("preserve");
}

void collapseWhitespace(HtmlNode& fragment) {
    if (fragment.children().empty() || preservesWhitespace(fragment)) return;
    HtmlNode* previousText = nullptr;
    bool keepLeadingSpace = false;
    // The walk in document order: each frame is an element whose children are being walked and
    // the index of the next one. Removing a child leaves the index on its next sibling.
    std::vector<std::pair<HtmlNode*, std::size_t>> frames{{&fragment, 0}};
    while (!frames.empty()) {
        auto& [parent, index] = frames.back();
        if (index >= parent->children().size()) {
            frames.pop_back();
            continue;
        }
        HtmlNode* node = parent->children()[index].get();
        if (node->isText()) {
            QString text = collapseRuns(node->data());
            // A leading space goes at the start of a line or after a text that already ends in
            // one: "a " followed by " b" reads "a b". After an element such as an image there is
            // no previous text, yet the space is visible, hence the flag.
            if ((!previousText || previousText->data().endsWith(u' ')) && !keepLeadingSpace && text.startsWith(u' '))
                text.remove(0, 1);
            if (text.isEmpty()) {
                // The previous text stays as it was, so the next text is compared with one still
                // in the tree.
                parent->takeChild(index);
                continue;
            }
            node->setData(std::move(text));
            previousText = node;
            ++index;
            continue;
        }
        if (!node->isElement()) {
            parent->takeChild(index);
            continue;
        }
        // Starts a new line: in "a <br> b" the first text loses its trailing space here and the
        // second its leading one later. "br" is void as well, so this test has to come before the
        // next.
        if (isBlockElement(node->tagName()) || node->tagName() == QStringLiteral("br")) {
            removeTrailingSpace(previousText);
            previousText = nullptr;
            // Forgetting the text before an image keeps a later block from trimming its trailing
            // space: "a <img> b" keeps both spaces.
            keepLeadingSpace = false;
        } else if (isVoidElement(node->tagName())) {
            keepLeadingSpace = true;
            previousText = nullptr;
        }
        // Must happen before the push below, which may reallocate the frames and leave both
        // references dangling.
        ++index;
        if (!preservesWhitespace(*node) && !node->children().empty()) frames.emplace_back(node, 0);
    }
    // No block follows the last text, so the fragment's end trims it. In "a<b> </b>" the last text
    // is a lone space, becomes empty and is taken out.
    if (previousText) {
        removeTrailingSpace(previousText);
        if (previousText->data().isEmpty()) previousText->detach();
    }
}

}  // namespace quillane::html
