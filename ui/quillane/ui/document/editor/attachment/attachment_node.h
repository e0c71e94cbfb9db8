#pragma once

#include "kit/editor/model/document_node.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <optional>

namespace quillane {

// An embedded attachment (a picture or a file row) shown as a block of the editor.
class AttachmentNode : public kit::editor::BlockNode {
public:
    static inline const QString kBlockType = QStringLiteral("attachment");

    AttachmentNode(QString id, QString attachmentId, kit::editor::NodeMetadata metadata = {});

    const QString& attachmentId() const { return attachmentId_; }

    // The attachment id under a non-collapsed node selection, else none.
    std::optional<QString> copyContent(const kit::editor::NodeSelection& selection) const override;
    bool hasEquivalentContent(const kit::editor::DocumentNode& other) const override;
    kit::editor::NodePtr copyWithMetadata(kit::editor::NodeMetadata metadata) const override;
    QString typeName() const override { return QStringLiteral("AttachmentNode"); }
    QString describe() const override;
    std::size_t hash() const;
    // Same class, id and attachment id; metadata takes no part.
    bool operator==(const AttachmentNode& other) const;

private:
    QString attachmentId_;
};

}  // namespace quillane
