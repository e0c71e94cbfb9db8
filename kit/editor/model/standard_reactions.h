#pragma once

#include "kit/editor/model/edit_pipeline.h"
#include "kit/editor/model/attribution_set.h"

#include <QSet>

#include <typeindex>
#include <vector>

namespace kit::editor {

// Keeps the composer's typing style in step with the caret: after a selection change the
// style is the extendable attributions of the character before a collapsed caret (none at the
// start of a node or for an expanded selection), less the excluded ones. A split's caret
// (pushCaret) keeps the style the split gave it.
class UpdateComposerTextStylesReaction : public EditReaction {
public:
    UpdateComposerTextStylesReaction(QSet<QString> extendableNamedStyles, std::vector<std::type_index> extendableKinds,
                                     AttributionSet excluded = {});
    // "bold", "italics", "underline", "strikethrough", "code"; font size, colour, background.
    static std::shared_ptr<UpdateComposerTextStylesReaction> withStandardStyles();

    void react(EditContext& context, RequestDispatcher& requestDispatcher, const EditEvents& changes) override;

private:
    bool isExtendable(const Attribution& attribution) const;

    QSet<QString> extendableNamedStyles_;
    std::vector<std::type_index> extendableKinds_;
    AttributionSet excluded_;
};

// What happens to a link's URL when its text is edited.
enum class LinkUpdatePolicy {
    // The URL stays as it was.
    preserve,
};

// A space or newline typed after a word that starts with "http://", "https://" or "www." links
// the word ("www." words get "https://" in front); trailing punctuation stays outside.
class LinkifyReaction : public EditReaction {
public:
    explicit LinkifyReaction(LinkUpdatePolicy policy = LinkUpdatePolicy::preserve) : policy_(policy) {}
    LinkUpdatePolicy policy() const { return policy_; }
    void react(EditContext& context, RequestDispatcher& requestDispatcher, const EditEvents& changes) override;

private:
    LinkUpdatePolicy policy_;
};

// "-" typed right after "-" turns the two into one em dash (U+2014).
class DashConversionReaction : public EditReaction {
public:
    void react(EditContext& context, RequestDispatcher& requestDispatcher, const EditEvents& changes) override;
};

// Text styles, linkify (preserve) and dashes, in this order.
std::vector<EditReactionPtr> defaultEditorReactions();

}  // namespace kit::editor
