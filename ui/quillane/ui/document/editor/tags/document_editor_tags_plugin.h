#pragma once

#include "kit/async/subscription.h"
#include "kit/editor/model/edit_pipeline.h"
#include "kit/editor/model/listener_list.h"
#include "kit/editor/model/tag_rule.h"
#include "ui/quillane/ui/document/editor/tags/find_tag_around_position.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kit::editor {
class Editor;
}

namespace quillane {

// The three triggers: "@" assigns, "#" labels (both only in task lines), "/" picks a block type.
const kit::editor::TagRule& tagRuleAt();
const kit::editor::TagRule& tagRuleHash();
const kit::editor::TagRule& tagRuleSlash();

// The tag being typed and the rule it belongs to.
struct TagWithRule {
    kit::editor::TagRule rule;
    IndexedDocumentTag tag;
    friend bool operator==(const TagWithRule&, const TagWithRule&) = default;
};

// What a rule's tags do; the popover asks it for candidates and hands it the chosen value.
class DocumentEditorTagsPluginDelegate {
public:
    virtual ~DocumentEditorTagsPluginDelegate() = default;
    // Whether tags of the rule compose only in task lines ("@" and "#").
    virtual bool composesOnlyInTaskItems() const = 0;
    virtual void dispose() {}
};

// Removes the text of the tag being typed for `rule` and leaves the caret where it began.
struct SubmitComposingZynActionTagRequest : kit::editor::EditRequest {
    explicit SubmitComposingZynActionTagRequest(kit::editor::TagRule rule) : rule(std::move(rule)) {}
    QString describe() const override;
    kit::editor::TagRule rule;
};
// Ends the tag being typed for `rule`: its trigger is cancelled for good.
struct CancelComposingZynActionTagRequest : kit::editor::EditRequest {
    explicit CancelComposingZynActionTagRequest(kit::editor::TagRule rule) : rule(std::move(rule)) {}
    QString describe() const override;
    kit::editor::TagRule rule;
};

// Starts tags while the user types: while the caret stands in a tag of a rule, the tag's
// characters carry that rule's TagComposingAttribution and the tag is published; characters of
// a tag left behind keep their trigger as "tag-cancelled". Triggers in inserted lines (pasted or
// moved) are cancelled right after the reactions. Its handlers and reactions go in front of the
// editor's own.
class DocumentEditorTagsPlugin {
public:
    using Delegates = std::vector<std::pair<kit::editor::TagRule, std::shared_ptr<DocumentEditorTagsPluginDelegate>>>;

    // Delegates in the order "@", "#", "/"; a rule without one composes nothing.
    explicit DocumentEditorTagsPlugin(Delegates delegates);
    ~DocumentEditorTagsPlugin();
    DocumentEditorTagsPlugin(const DocumentEditorTagsPlugin&) = delete;
    DocumentEditorTagsPlugin& operator=(const DocumentEditorTagsPlugin&) = delete;

    static inline const QString kContextKey = QStringLiteral("zyn_action_tag");

    void attach(kit::editor::Editor& editor);
    // Removes exactly this plug-in's handlers and reactions and disposes the delegates.
    void detach(kit::editor::Editor& editor);

    const std::optional<TagWithRule>& composingTag() const;
    kit::Subscription addComposingTagListener(std::function<void()> listener);
    std::shared_ptr<DocumentEditorTagsPluginDelegate> delegateForRule(const kit::editor::TagRule& rule) const;

private:
    struct Shared;
    class ComposingReaction;
    std::shared_ptr<Shared> shared_;
    Delegates delegates_;
    std::vector<kit::editor::EditRequestHandler> handlers_;
    std::vector<kit::editor::EditReactionPtr> reactions_;
};

}  // namespace quillane
