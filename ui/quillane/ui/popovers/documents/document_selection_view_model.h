#pragma once

// The lists the list picker offers: every list, less those that already hold the task or
// sublist being moved, narrowed by the typed text (case and accents ignored). Choosing one stops
// the watches; the picker hands the list back as a `DocumentStub`.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/database/document.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

struct DocumentStub {
    QString id;
    QString title;
    QString emoji;
    friend bool operator==(const DocumentStub&, const DocumentStub&) = default;
    // "DocumentStub{id: <id>, title: <title>, emoji: <emoji>}"
    QString toString() const;
};

class DocumentSelectionViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    struct Services {
        std::function<kit::Stream<std::vector<Document>>()> watchDocuments;
        // The parents of a task, as document identifiers (lists and parent tasks).
        std::function<kit::Stream<std::vector<DocumentIdentifier>>(QString taskId)> watchTaskParents;
        // The list a sublist sits in, if any.
        std::function<kit::Stream<std::optional<QString>>(QString sublistId)> watchSublistParent;
    };

    explicit DocumentSelectionViewModel(Services services);
    ~DocumentSelectionViewModel() override;

    // Once per instance: a second call fails with StateError. `excludeParentsOf`: the moved task
    // (task) or sublist (document) whose current lists are left out.
    void initialize(std::optional<DocumentIdentifier> excludeParentsOf);

    // The lists on offer, in the repository's order.
    const std::vector<Document>& visibleDocuments() const { return visible_; }
    const Document* document(const QString& id) const;
    const QString& query() const { return query_; }

    void search(const QString& text);
    void clear() { search(QString()); }
    // A list was chosen: the watches end.
    void selectDocument();

    void dispose() override;

private:
    void recompute();

    Services services_;
    bool initialized_ = false;
    std::optional<DocumentIdentifier> excluded_;
    std::vector<Document> all_;
    std::vector<DocumentIdentifier> parents_;
    QString query_;
    std::vector<Document> visible_;
    kit::Subscription documentsSubscription_, parentsSubscription_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
