#pragma once

#include "kit/editor/model/document_node.h"
#include "ui/quillane/ui/document/make/zynpowers_make_writer.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

// One generation of the AI writer: the nodes written so far, shown in place of the prompt
// paragraph. It starts with the "Making..." placeholder; each new node cleans the one before
// (its trailing colours and "generated" mark go); the last node carries the colours of
// MakeTextColors while it grows. When writing ends (done, an error paragraph, the user's stop)
// the session hands its finished nodes to `onFinished`: the placeholder and trailing blank text
// nodes dropped, the last node cleaned.
class MakeSession final : public MakeWriterDelegate {
public:
    static inline const QString kPlaceholderId = QStringLiteral("making");
    static inline const QString kGeneratedKey = QStringLiteral("generated");

    struct Callbacks {
        // After every change of the node list.
        std::function<void()> onChanged;
        // Once, with the nodes to put in place of the prompt (possibly none).
        std::function<void(std::vector<kit::editor::NodePtr>)> onFinished;
    };

    MakeSession(QString promptNodeId, QString placeholderText, Callbacks callbacks);
    ~MakeSession() override;

    const QString& promptNodeId() const { return promptNodeId_; }
    const std::vector<kit::editor::NodePtr>& nodes() const { return nodes_; }

    // Shows the placeholder, keeps the writer and starts it.
    void initialize(std::unique_ptr<MakeWriter> writer);
    void beginNode(MakeNodeType type, QString nodeId) override;
    // Grows the last node; throws kit::StateError "Only TextNodes supported!" when it is no text
    // node (the writer reports it and goes on).
    void appendText(QString text) override;
    // Ends the session with what was written (also the user's stop); the writer is disposed.
    void finish() override;
    // Ends without handing anything over (the preview went away): the writer is disposed.
    void dispose();

    // The node without its "generated" mark and, for text, without any attribution.
    static kit::editor::NodePtr cleanNode(const kit::editor::NodePtr& node);

private:
    void changed();
    void disposeWriter();

    QString promptNodeId_;
    QString placeholderText_;
    Callbacks callbacks_;
    std::vector<kit::editor::NodePtr> nodes_;
    std::unique_ptr<MakeWriter> writer_;
    bool ended_ = false;
    bool writerDisposed_ = false;
};

}  // namespace quillane
