#pragma once

#include "kit/editor/model/edit_pipeline.h"
#include "kit/editor/model/text_node.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>

namespace zyn {
class PreparedRegex;
}

namespace quillane {

// White space as a regular-expression class of Unicode spaces (the regex package's `\s` is
// ASCII only): tabs, line breaks, spaces, the no-break and the typographic spaces.
inline const QString kUnicodeSpaceClass =
    QStringLiteral("[\\t\\n\\x{0B}\\f\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}]");

// A Markdown-like shortcut: when typing into a text node at the caret completes a match of
// `pattern` that ends at the caret, the typed mark is deleted and `onPatternMatched` converts
// the line. `skip` may ask the page first (a dialog), so both steps run when it answers, each
// as a transaction of its own, and only while the line still holds the mark where it was.
class TextNodePatternConversionReaction : public kit::editor::EditReaction {
public:
    explicit TextNodePatternConversionReaction(const QString& pattern);
    ~TextNodePatternConversionReaction() override;

    void react(kit::editor::EditContext& context, kit::editor::RequestDispatcher& dispatcher,
               const kit::editor::EditEvents& changes) override;

protected:
    // True abandons the conversion.
    virtual QCoro::Task<bool> skip(std::shared_ptr<const kit::editor::TextNode> node, QString matchedText) = 0;
    // Converts the line; `offset` is where the mark began.
    virtual void onPatternMatched(kit::editor::Editor& editor, const kit::editor::TextNode& node, const QString& matchedText,
                                  int offset) = 0;

private:
    struct Insertion {
        QString nodeId;
        int offset = 0;
    };
    QCoro::Task<> run(QPointer<kit::editor::Editor> editor, std::vector<Insertion> insertions);

    std::shared_ptr<const zyn::PreparedRegex> pattern_;
    // Ends pending conversions when the reaction goes (the editor keeps its reactions).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
