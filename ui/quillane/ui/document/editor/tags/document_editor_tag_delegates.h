#pragma once

#include "ui/quillane/database/user.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_selection_menu_items.h"
#include "ui/quillane/ui/document/editor/tags/document_editor_tags_plugin.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

namespace kit::editor {
class Editor;
class TextNode;
}

namespace quillane {

// What a tag delegate does with the value chosen for the tag being typed (the line still holds
// the tag then; its text goes right after).
class DocumentEditorTagSubmitter : public DocumentEditorTagsPluginDelegate {
public:
    virtual void submit(kit::editor::Editor& editor, const TagWithRule& tag, const kit::editor::TextNode& node,
                        const std::optional<QString>& value) = 0;
};

// "@": assigns a user to the task line's task. The users are the latest list watched.
class DocumentEditorUserTagsDelegate final : public DocumentEditorTagSubmitter {
public:
    using Assign = std::function<void(const QString& taskId, const User& user)>;
    DocumentEditorUserTagsDelegate(QString accountId, Assign assign) : accountId_(std::move(accountId)), assign_(std::move(assign)) {}

    bool composesOnlyInTaskItems() const override { return true; }
    void setUsers(const std::vector<User>& users);
    std::vector<User> search(const QString& token) const;
    // A value no longer among the users assigns nobody.
    void submit(kit::editor::Editor& editor, const TagWithRule& tag, const kit::editor::TextNode& node,
                const std::optional<QString>& value) override;

private:
    QString accountId_;
    Assign assign_;
    QHash<QString, User> users_;
};

// "#": adds the chosen label, or the typed token as a new one, to the task line's task.
class DocumentEditorLabelTagsDelegate final : public DocumentEditorTagSubmitter {
public:
    using AddLabel = std::function<void(const QString& taskId, const QString& label)>;
    explicit DocumentEditorLabelTagsDelegate(AddLabel addLabel) : addLabel_(std::move(addLabel)) {}

    bool composesOnlyInTaskItems() const override { return true; }
    void setLabels(QSet<QString> labels) { labels_ = std::move(labels); }
    QStringList search(const QString& token) const;
    void submit(kit::editor::Editor& editor, const TagWithRule& tag, const kit::editor::TextNode& node,
                const std::optional<QString>& value) override;

private:
    AddLabel addLabel_;
    QSet<QString> labels_;
};

// "/": converts the line to the chosen block type (origin "block type selection menu") once the
// page agrees, or starts talk at the line.
class DocumentEditorBlockTypeTagsDelegate final : public DocumentEditorTagSubmitter {
public:
    using ConfirmConvertNodeType = std::function<QCoro::Task<std::optional<bool>>(kit::editor::NodePtr node)>;
    DocumentEditorBlockTypeTagsDelegate(BlockTypeSelectionMenuItemsBuilder itemsBuilder, ConfirmConvertNodeType confirm)
        : itemsBuilder_(std::move(itemsBuilder)), confirm_(std::move(confirm)) {}

    bool composesOnlyInTaskItems() const override { return false; }
    const BlockTypeSelectionMenuItemsBuilder& itemsBuilder() const { return itemsBuilder_; }
    void registerOnTalkSelectedCallback(std::function<void(const QString& nodeId)> callback) { onTalkSelected_ = std::move(callback); }
    void submit(kit::editor::Editor& editor, const TagWithRule& tag, const kit::editor::TextNode& node,
                const std::optional<QString>& value) override;
    QCoro::Task<> didSubmitTag(QPointer<kit::editor::Editor> editor, kit::editor::NodePtr node, QString value);

private:
    BlockTypeSelectionMenuItemsBuilder itemsBuilder_;
    ConfirmConvertNodeType confirm_;
    std::function<void(const QString&)> onTalkSelected_;
};

// Submits the tag being typed: its rule's delegate acts on `value` (the chosen item's value; none
// when nothing is chosen), then the tag's text is removed. Nothing without a composing tag.
void submitComposingTag(kit::editor::Editor& editor, const DocumentEditorTagsPlugin& plugin, const std::optional<QString>& value);

}  // namespace quillane
