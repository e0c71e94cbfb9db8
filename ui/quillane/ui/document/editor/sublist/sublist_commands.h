#pragma once

#include "kit/editor/model/edit_pipeline.h"

#include <QString>

#include <functional>
#include <optional>

namespace quillane {

// The sublist line goes (the only line of a document becomes an empty paragraph); either way
// its list is deleted by `MaybeDeleteSublistsReaction`.
struct RemoveSublistRequest final : kit::editor::EditRequest {
    explicit RemoveSublistRequest(QString nodeId) : nodeId(std::move(nodeId)) {}
    QString describe() const override;
    QString nodeId;
};

kit::editor::EditRequestHandler removeSublistRequestHandler();

// A new sublist line creates its list, titled with the text of the line it replaced less an
// open "/" command (none without a text line).
class CreateSublistReaction final : public kit::editor::EditReaction {
public:
    using Create = std::function<void(QString id, std::optional<QString> title)>;
    explicit CreateSublistReaction(Create create) : create_(std::move(create)) {}
    void react(kit::editor::EditContext& context, kit::editor::RequestDispatcher& dispatcher, const kit::editor::EditEvents& changes) override;

private:
    Create create_;
};

inline const QString kSublistRemovedOrigin = QStringLiteral("MaybeDeleteSublistsReaction/_onNodeRemovedEvent");
inline const QString kSublistConvertedOrigin = QStringLiteral("MaybeDeleteSublistsReaction/_onSublistConvertedToNodeEvent");

// A sublist line removed by editing or turned into another line deletes its list; one removed
// to mirror remote content does not.
class MaybeDeleteSublistsReaction final : public kit::editor::EditReaction {
public:
    using Delete = std::function<void(QString sublistId, QString origin)>;
    explicit MaybeDeleteSublistsReaction(Delete remove) : delete_(std::move(remove)) {}
    void react(kit::editor::EditContext& context, kit::editor::RequestDispatcher& dispatcher, const kit::editor::EditEvents& changes) override;

private:
    Delete delete_;
};

}  // namespace quillane
