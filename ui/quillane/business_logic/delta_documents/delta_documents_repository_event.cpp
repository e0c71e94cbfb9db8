/*
 * Converts repository change events to JSON and back, and to readable text. The "type" value
 * chooses the event on reading, so the names written and the names read must stay the same.
 * Writing goes through a visit that covers each kind of event, while reading is strict: an unknown
 * type or a missing or mistyped field throws a StateError that quotes the JSON.
 */
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository_event.h"

#include "kit/async/exception.h"

namespace quillane {

namespace {

// Joins several lambdas into one callable, whose overloads let std::visit pick by event type. A
// new event type without a lambda here fails to compile instead of being missed at run time.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Deduces the base types from the lambdas in the braces, whose types cannot be written out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Marked noreturn because callers rely on it: mapText dereferences its iterator right after the
// check, and the parser ends with this call instead of a return.
[[noreturn]] void unknownMap(const kit::Json& json) {
    throw kit::StateError(QStringLiteral("Unknown map: ") + kit::dumpJsonText(json));
}

QString mapText(const kit::Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string()) unknownMap(json);
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

kit::Json deltaDocumentsRepositoryEventToJson(const DeltaDocumentsRepositoryEvent& event) {
    return std::visit(Overloaded{
                          [](const DeltaDocumentsRepositoryEventClear&) { return kit::Json{{"type", "clear"}}; },
                          [](const DeltaDocumentsRepositoryEventDocumentCreated& e) {
                              return kit::Json{{"type", "documentCreated"}, {"documentId", e.documentId}};
                          },
                          [](const DeltaDocumentsRepositoryEventDocumentDeleted& e) {
                              return kit::Json{{"type", "documentDeleted"}, {"documentId", e.documentId}};
                          },
                          [](const DeltaDocumentsRepositoryEventSublistsChanged& e) {
                              // Starts as an array, so that no sublists are written as [] and not
                              // as null, which the reader would refuse.
                              kit::Json ids = kit::Json::array();
                              for (const auto& id : e.sublistIds) ids.push_back(id);
                              return kit::Json{{"type", "sublistsChanged"}, {"documentId", e.documentId}, {"sublistIds", ids}};
                          },
                      },
                      event);
}

DeltaDocumentsRepositoryEvent deltaDocumentsRepositoryEventFromJson(const kit::Json& json) {
    // The checks run from left to right: the key is looked up only in an object, and read only
    // once it is known to be there.
    if (!json.is_object() || !json.contains("type") || !json["type"].is_string()) unknownMap(json);
    const std::string type = json["type"].get<std::string>();
    if (type == "clear") return DeltaDocumentsRepositoryEventClear{};
    if (type == "documentCreated") return DeltaDocumentsRepositoryEventDocumentCreated{mapText(json, "documentId")};
    if (type == "documentDeleted") return DeltaDocumentsRepositoryEventDocumentDeleted{mapText(json, "documentId")};
    if (type == "sublistsChanged") {
        const QString id = mapText(json, "documentId");
        const auto it = json.find("sublistIds");
        if (it == json.end() || !it->is_array()) unknownMap(json);
        QStringList ids;
        for (const auto& item : *it) {
            // One item that is not text rejects the whole event, and the error shows the full
            // event rather than the item.
            if (!item.is_string()) unknownMap(json);
            ids << QString::fromStdString(item.get<std::string>());
        }
        return DeltaDocumentsRepositoryEventSublistsChanged{id, ids};
    }
    unknownMap(json);
}

QString deltaDocumentsRepositoryEventText(const DeltaDocumentsRepositoryEvent& event) {
    return std::visit(Overloaded{
                          [](const DeltaDocumentsRepositoryEventClear&) { return QStringLiteral("DeltaDocumentsRepositoryEventClear{}"); },
                          [](const DeltaDocumentsRepositoryEventDocumentCreated& e) {
                              return QStringLiteral("DeltaDocumentsRepositoryEventDocumentCreated{documentId: ") + e.documentId + u'}';
                          },
                          [](const DeltaDocumentsRepositoryEventDocumentDeleted& e) {
                              return QStringLiteral("DeltaDocumentsRepositoryEventDocumentDeleted{documentId: ") + e.documentId + u'}';
                          },
                          [](const DeltaDocumentsRepositoryEventSublistsChanged& e) {
                              // Ids "b" and "c" under document "a" read
                              // "DeltaDocumentsRepositoryEventSublistsChanged{documentId: a,
                              // sublistIds: [b, c]}".
                              return QStringLiteral("DeltaDocumentsRepositoryEventSublistsChanged{documentId: ") + e.documentId +
                                     QStringLiteral(", sublistIds: [") + e.sublistIds.join(QStringLiteral(", ")) + QStringLiteral("]}");
                          },
                      },
                      event);
}

kit::Json deltaDocumentsRepositoryEventsToJson(const std::vector<DeltaDocumentsRepositoryEvent>& events) {
    kit::Json list = kit::Json::array();
    for (const auto& event : events) list.push_back(deltaDocumentsRepositoryEventToJson(event));
    return list;
}

std::vector<DeltaDocumentsRepositoryEvent> deltaDocumentsRepositoryEventsFromJson(const kit::Json& json) {
    if (!json.is_array()) unknownMap(json);
    std::vector<DeltaDocumentsRepositoryEvent> events;
    // Order is kept, and the result is all or nothing: an event that cannot be read throws, and
    // those read before it are dropped. An empty array gives an empty list.
    for (const auto& item : json) events.push_back(deltaDocumentsRepositoryEventFromJson(item));
    return events;
}

}  // namespace quillane
