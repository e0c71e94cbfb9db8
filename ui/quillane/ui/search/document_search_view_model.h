#pragma once

// The lists of a search: every list the user can share whose title contains the term (accents and
// case folded, or equal to it), in the order the lists arrive, with each list's ancestors
// (nearest parent first) and whether it is starred. Listeners hear every term change and every
// new emission of the lists, the nesting and the starred ids.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/document/models/document_values.h"
#include "ui/quillane/utils/change_notifier.h"
#include "ui/zyn_utils/ordered_children_forest.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace quillane {

class DocumentSearchViewModel final : public DisposeAwareChangeNotifier {
public:
    using Forest = zyn::OrderedChildrenForest<QString>;

    // What the view model works with; the container fills it from the use cases.
    struct Services {
        std::function<kit::Stream<std::vector<ShareableDocumentModel>>()> watchAllShareableDocuments;
        std::function<kit::Stream<Forest>()> watchDocumentsForest;
        std::function<kit::Stream<QSet<QString>>()> watchStarredDocumentIds;
        std::function<QCoro::Task<>(QString)> starDocument;
        std::function<QCoro::Task<>(QString)> unstarDocument;
        std::function<QCoro::Task<>(QString, QString)> updateEmoji;
    };

    explicit DocumentSearchViewModel(Services services);
    ~DocumentSearchViewModel() override;

    // Starts the three watches.
    void initialize();
    // The term as typed; it is not trimmed, so blanks find every list.
    void setSearchTerm(const QString& term);
    void dispose() override;

    // None for an empty term; else the lists whose title matches the term.
    std::vector<ShareableDocumentModel> documents() const;
    bool hasDocuments() const;
    std::optional<QString> getDocumentTitle(const QString& documentId) const;
    // Nearest parent first; empty for a list the nesting does not know.
    QStringList getAncestors(const QString& documentId) const;
    bool isStarred(const QString& documentId) const { return starred_.contains(documentId); }

    QCoro::Task<> starDocument(QString documentId) const;
    QCoro::Task<> unstarDocument(QString documentId) const;
    QCoro::Task<> updateEmoji(QString documentId, QString emoji) const;

private:
    bool titleMatches(const ShareableDocumentModel& document) const;
    void forestChanged(const Forest& forest);

    Services services_;
    QString term_;
    std::vector<ShareableDocumentModel> documents_;
    QHash<QString, QString> titles_;
    QSet<QString> starred_;
    QHash<QString, QStringList> ancestors_;
    kit::Subscription documentsListening_;
    kit::Subscription forestListening_;
    kit::Subscription starredListening_;
};

}  // namespace quillane
