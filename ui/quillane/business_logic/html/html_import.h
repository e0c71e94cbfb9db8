#pragma once

#include "ui/quillane/business_logic/html/html_node.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>

namespace quillane::html {

// Reads an HTML fragment the way a browser reads what is pasted into a page's body (libgumbo
// with the body as context: a leading <style> or <script> stays in the fragment). Element names
// come lower-case, attribute values as written, entities decoded.
//
// The input is untrusted (any program's clipboard). libgumbo keeps no parse errors here (each
// one copied the stack of open elements: 20,000 nested <div> took 3.2 GB), its tree is freed
// without recursion, and input beyond the limits below is not parsed at all: the result is null
// and the caller falls back to the plain text.
class HtmlImport {
public:
    static constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;
    static constexpr qsizetype kMaxTags = 50'000;

    // The fragment, or null when the input is over the limits.
    static std::unique_ptr<HtmlNode> parseFragment(const QByteArray& utf8);
    static std::unique_ptr<HtmlNode> parseFragment(const QString& html) { return parseFragment(html.toUtf8()); }

    // A rough count of the start tags ('<' followed by a letter) in the input.
    static qsizetype countTags(const QByteArray& utf8);
};

}  // namespace quillane::html
