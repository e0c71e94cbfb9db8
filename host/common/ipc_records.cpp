/*
 * Helpers shared by the relay's channel handlers: they build method call answers, turn messages
 * into Values and back, and end a set of connections together. Payload bytes are handed on by move
 * in both directions, so a Value or message given to these functions should not be read for its
 * payload afterwards.
 */
#include "host/common/ipc_records.h"

#include "host/common/connection.h"

namespace quillane::host {

panecraft::MethodCallOutcome null_answer() { return panecraft::MethodCallOutcome{panecraft::Value()}; }

panecraft::MethodCallOutcome error_answer(std::string code, std::string message) {
    return panecraft::MethodCallOutcome{
        std::unexpected(panecraft::MethodCallError::from_code_message(std::move(code), std::move(message)))};
}

panecraft::Value message_value(IpcMessage message) {
    // The map the record's Value is: "clientId", then "payload".
    panecraft::ValueMap map;
    map.insert(panecraft::Value("clientId"), panecraft::Value(std::move(message.clientId)));
    map.insert(panecraft::Value("payload"), panecraft::Value(std::move(message.payload)));
    return map;
}

std::expected<IpcMessage, panecraft::ValueError> take_message(panecraft::Value& arguments) {
    // The record reader checks every field; the payload it reads is left empty meanwhile, so
    // that only its few bytes of clientId are copied.
    panecraft::Value* field = nullptr;
    if (auto* map = arguments.as_map()) field = map->find(panecraft::Value("payload"));
    auto* bytes = field ? field->as_u8_list() : nullptr;
    // Without a byte list under "payload" there is nothing to move, so the record reader judges
    // the arguments as they came.
    if (!bytes) return panecraft::from_value<IpcMessage>(arguments);
    panecraft::Bytes payload;
    // The swap leaves an empty byte list in the map, so the reader still finds the field with its
    // proper type.
    payload.swap(*bytes);
    auto message = panecraft::from_value<IpcMessage>(arguments);
    // When reading fails, for instance over clientId, the payload is dropped with this local and
    // does not return to the arguments.
    if (message) message->payload = std::move(payload);
    return message;
}

std::string engine_debug(panecraft::EngineHandle engine) { return "EngineHandle(" + std::to_string(engine) + ")"; }

void CancelGroup::add(const std::shared_ptr<FramingConnection>& connection) {
    // Pruning on each add keeps the list from growing with every connection a long-lived group has
    // ever had.
    std::erase_if(members, [](const std::weak_ptr<FramingConnection>& member) { return member.expired(); });
    members.push_back(connection);
}

void CancelGroup::cancel() {
    // Set before any connection is shut down, so that a task woken by the shutdown finds the flag
    // already set. IpcServer's serve tests it after its waits.
    cancelled = true;
    // The list is taken out first, so the loop does not walk a vector that an add during a
    // shutdown could change.
    for (auto& member : std::exchange(members, {}))
        if (auto connection = member.lock()) connection->shut_down();
}

}  // namespace quillane::host
