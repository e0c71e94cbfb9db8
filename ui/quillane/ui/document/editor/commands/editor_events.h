#pragma once

#include "kit/editor/model/document_change.h"

namespace quillane {

// A line removed because the remote content no longer has it (or has it as a new line): the
// reactions that delete the task, attachment or sublist behind a removed line skip it.
class NodeRemovedWithoutSideEffectsEvent : public kit::editor::NodeRemovedEvent {
public:
    using NodeRemovedEvent::NodeRemovedEvent;
    QString describe() const override {
        return QStringLiteral("NodeRemovedWithoutSideEffectsEvent(%1: %2)").arg(nodeId(), removedNode() ? removedNode()->describe() : QStringLiteral("none"));
    }
};

}  // namespace quillane
