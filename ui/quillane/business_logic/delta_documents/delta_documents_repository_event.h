#pragma once

#include "kit/json/json.h"

#include <QString>
#include <QStringList>

#include <variant>

namespace quillane {

struct DeltaDocumentsRepositoryEventClear {
    bool operator==(const DeltaDocumentsRepositoryEventClear&) const = default;
};
struct DeltaDocumentsRepositoryEventDocumentCreated {
    QString documentId;
    bool operator==(const DeltaDocumentsRepositoryEventDocumentCreated&) const = default;
};
struct DeltaDocumentsRepositoryEventDocumentDeleted {
    QString documentId;
    bool operator==(const DeltaDocumentsRepositoryEventDocumentDeleted&) const = default;
};
struct DeltaDocumentsRepositoryEventSublistsChanged {
    QString documentId;
    QStringList sublistIds;
    bool operator==(const DeltaDocumentsRepositoryEventSublistsChanged&) const = default;
};

// A change of the list tree: a list body created or deleted, its sublists changed, or all gone.
using DeltaDocumentsRepositoryEvent =
    std::variant<DeltaDocumentsRepositoryEventClear, DeltaDocumentsRepositoryEventDocumentCreated,
                 DeltaDocumentsRepositoryEventDocumentDeleted, DeltaDocumentsRepositoryEventSublistsChanged>;

// {"type": "clear"}, {"type": "documentCreated", "documentId": ...}, ...
kit::Json deltaDocumentsRepositoryEventToJson(const DeltaDocumentsRepositoryEvent& event);
// A map that matches no case fails with kit::StateError "Unknown map: <map>".
DeltaDocumentsRepositoryEvent deltaDocumentsRepositoryEventFromJson(const kit::Json& json);
// "DeltaDocumentsRepositoryEventSublistsChanged{documentId: x, sublistIds: [a, b]}" and so on.
QString deltaDocumentsRepositoryEventText(const DeltaDocumentsRepositoryEvent& event);

kit::Json deltaDocumentsRepositoryEventsToJson(const std::vector<DeltaDocumentsRepositoryEvent>& events);
std::vector<DeltaDocumentsRepositoryEvent> deltaDocumentsRepositoryEventsFromJson(const kit::Json& json);

}  // namespace quillane
