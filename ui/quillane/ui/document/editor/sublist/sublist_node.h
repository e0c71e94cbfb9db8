#pragma once

#include "kit/editor/model/document_node.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <optional>

namespace quillane {

// An embedded list shown as a block of the editor. It is never deletable by the toolkit's own
// deletions: removing a sublist goes through its own request.
class SublistNode : public kit::editor::BlockNode {
public:
    static inline const QString kBlockType = QStringLiteral("sublist");

    SublistNode(QString id, QString sublistId, kit::editor::NodeMetadata metadata = {});

    const QString& sublistId() const { return sublistId_; }

    // The sublist id under a non-collapsed node selection, else none.
    std::optional<QString> copyContent(const kit::editor::NodeSelection& selection) const override;
    bool hasEquivalentContent(const kit::editor::DocumentNode& other) const override;
    kit::editor::NodePtr copyWithMetadata(kit::editor::NodeMetadata metadata) const override;
    QString typeName() const override { return QStringLiteral("SublistNode"); }
    QString describe() const override;
    std::size_t hash() const;
    // Same class, id, sublist id and metadata.
    bool operator==(const SublistNode& other) const;

private:
    QString sublistId_;
};

}  // namespace quillane
