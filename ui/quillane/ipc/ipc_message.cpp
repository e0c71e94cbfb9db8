#include "ui/quillane/ipc/ipc_message.h"

#include "kit/codec/standard_codec.h"
#include "kit/async/exception.h"

#include <algorithm>
#include <array>

namespace quillane {

using panecraft::StandardMethodCodec;
using panecraft::ValueMap;

QString ipcText(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
std::string ipcUtf8(const QString& text) { return text.toStdString(); }

namespace {

[[noreturn]] void fail(const QString& what) { throw kit::FormatException(QStringLiteral("Invalid IPC message: ") + what); }

const ValueMap& requireMap(const IpcValue& value, const char* what) {
    const ValueMap* map = value.as_map();
    if (!map) fail(QString::fromLatin1(what) + QStringLiteral(" is not a map"));
    return *map;
}

const IpcValue& field(const ValueMap& map, const char* key) {
    static const IpcValue null;
    const IpcValue* found = map.find_key(key);
    return found ? *found : null;
}

std::int64_t intField(const ValueMap& map, const char* key) {
    const std::int64_t* value = field(map, key).as_i64();
    if (!value) fail(QStringLiteral("\"%1\" is not an integer").arg(QString::fromLatin1(key)));
    return *value;
}

QString textField(const ValueMap& map, const char* key) {
    const std::string* value = field(map, key).as_string();
    if (!value) fail(QStringLiteral("\"%1\" is not a string").arg(QString::fromLatin1(key)));
    return ipcText(*value);
}

std::optional<QString> optionalTextField(const ValueMap& map, const char* key) {
    const IpcValue& value = field(map, key);
    if (value.is_null()) return std::nullopt;
    return textField(map, key);
}

IpcValue text(const QString& value) { return IpcValue(ipcUtf8(value)); }

constexpr std::array<const char*, 8> kCaseKeys = {"methodCall",    "methodCallResult", "methodCallError",
                                                  "streamListen",  "streamCancel",     "streamMessage",
                                                  "streamError",   "streamClose"};

void put(ValueMap&) {}
template <class V, class... Rest>
void put(ValueMap& map, const char* key, V&& value, Rest&&... rest) {
    map.insert(key, IpcValue(std::forward<V>(value)));
    put(map, std::forward<Rest>(rest)...);
}

// A map of text keys and values, given in turn; the values are moved in where a braced list of
// entries would copy them.
template <class... Entries>
ValueMap mapOf(Entries&&... entries) {
    ValueMap map;
    map.reserve(sizeof...(entries) / 2);
    put(map, std::forward<Entries>(entries)...);
    return map;
}

// Each case by value: serialize() copies the case into it, serialize() && moves it.
IpcValue caseMap(detail::MethodCall c) {
    return mapOf("id", c.id, "channel", text(c.channel), "methodName", text(c.methodName), "argument", std::move(c.argument));
}
IpcValue caseMap(detail::MethodCallResult c) { return mapOf("id", c.id, "result", std::move(c.result)); }
IpcValue caseMap(detail::MethodCallError c) {
    return mapOf("id", c.id, "exceptionMessage", text(c.exceptionMessage), "exceptionType", text(c.exceptionType), "stackTrace",
                 text(c.stackTrace));
}
IpcValue caseMap(detail::StreamListen c) {
    return mapOf("streamId", c.streamId, "channelName", text(c.channelName), "method", text(c.method), "arguments",
                 std::move(c.arguments));
}
IpcValue caseMap(detail::StreamCancel c) { return mapOf("streamId", c.streamId); }
IpcValue caseMap(detail::StreamMessage c) { return mapOf("streamId", c.streamId, "message", std::move(c.message)); }
IpcValue caseMap(detail::StreamError c) {
    return mapOf("streamId", c.streamId, "exceptionMessage", text(c.exceptionMessage), "exceptionType", text(c.exceptionType),
                 "stackTrace", c.stackTrace ? text(*c.stackTrace) : IpcValue());
}
IpcValue caseMap(detail::StreamClose c) { return mapOf("streamId", c.streamId); }

IpcValue messageMap(detail::MessageCase message) {
    const std::size_t index = message.index();
    ValueMap map;
    map.reserve(9);
    map.insert("type", std::int64_t(index));
    for (std::size_t i = 0; i < kCaseKeys.size(); ++i) map.insert(kCaseKeys[i], IpcValue());
    map.insert(kCaseKeys[index], std::visit([](auto& c) { return caseMap(std::move(c)); }, message));
    return map;
}

// The argument, result or message entry of a case map: copied from a map that stays, moved out
// of one that is taken apart.
const IpcValue& payloadField(const ValueMap& map, const char* key) { return field(map, key); }
IpcValue payloadField(ValueMap& map, const char* key) { return map.take_key(key); }

template <class Map>
detail::MessageCase readCase(detail::MessageType type, Map& m) {
    using T = detail::MessageType;
    switch (type) {
        case T::methodCall:
            return detail::MethodCall{intField(m, "id"), textField(m, "channel"), textField(m, "methodName"), payloadField(m, "argument")};
        case T::methodCallResult:
            return detail::MethodCallResult{intField(m, "id"), payloadField(m, "result")};
        case T::methodCallError:
            return detail::MethodCallError{intField(m, "id"), textField(m, "exceptionMessage"), textField(m, "exceptionType"),
                                           textField(m, "stackTrace")};
        case T::streamListen:
            return detail::StreamListen{intField(m, "streamId"), textField(m, "channelName"), textField(m, "method"),
                                        payloadField(m, "arguments")};
        case T::streamCancel:
            return detail::StreamCancel{intField(m, "streamId")};
        case T::streamMessage:
            return detail::StreamMessage{intField(m, "streamId"), payloadField(m, "message")};
        case T::streamError:
            return detail::StreamError{intField(m, "streamId"), textField(m, "exceptionMessage"), textField(m, "exceptionType"),
                                       optionalTextField(m, "stackTrace")};
        case T::streamClose:
            return detail::StreamClose{intField(m, "streamId")};
    }
    fail(QStringLiteral("unknown type"));
}

// The case map of a message map whose type reads; `Map` is const for a map that stays.
template <class Map>
detail::IpcMessage readMessage(Map& map) {
    const std::int64_t type = intField(map, "type");
    if (type < 0 || type >= std::int64_t(kCaseKeys.size())) fail(QStringLiteral("type %1 is out of range").arg(type));
    const char* key = kCaseKeys[std::size_t(type)];
    auto* caseValue = map.find(IpcValue(key));
    auto* cases = caseValue ? caseValue->as_map() : nullptr;
    if (!cases) fail(QString::fromLatin1(key) + QStringLiteral(" is not a map"));
    return detail::IpcMessage{readCase(detail::MessageType(type), *cases)};
}

}  // namespace

IpcValue IpcEnvelope::serialize() const& { return ValueMap{{"clientId", text(clientId)}, {"payload", payload}}; }
IpcValue IpcEnvelope::serialize() && { return mapOf("clientId", text(clientId), "payload", std::move(payload)); }

IpcEnvelope IpcEnvelope::deserialize(const IpcValue& value) {
    const ValueMap& map = requireMap(value, "the host message");
    const auto* payload = field(map, "payload").as_u8_list();
    if (!payload) fail(QStringLiteral("\"payload\" is not a byte array"));
    return IpcEnvelope{textField(map, "clientId"), *payload};
}

IpcEnvelope IpcEnvelope::deserialize(IpcValue&& value) {
    requireMap(value, "the host message");
    IpcValue* payload = value.as_map()->find(IpcValue("payload"));
    auto* bytes = payload ? payload->as_u8_list() : nullptr;
    if (!bytes) fail(QStringLiteral("\"payload\" is not a byte array"));
    return IpcEnvelope{textField(*value.as_map(), "clientId"), std::move(*bytes)};
}

ClientInfo ClientInfo::deserialize(const IpcValue& value) {
    return ClientInfo{textField(requireMap(value, "the client info"), "clientId")};
}

QString ClientInfo::toString() const { return QStringLiteral("ClientInfo (id: %1)").arg(clientId); }

namespace detail {

IpcValue IpcMessage::serialize() const& { return messageMap(value); }
IpcValue IpcMessage::serialize() && { return messageMap(std::move(value)); }

IpcMessage IpcMessage::deserialize(const IpcValue& value) { return readMessage(requireMap(value, "the message")); }

IpcMessage IpcMessage::deserialize(IpcValue&& value) {
    requireMap(value, "the message");
    return readMessage(*value.as_map());
}

IpcBytes encodeMessage(const IpcMessage& message) { return StandardMethodCodec::encode_message(message.serialize()); }
IpcBytes encodeMessage(IpcMessage&& message) { return StandardMethodCodec::encode_message(std::move(message).serialize()); }

IpcMessage decodeMessage(const IpcBytes& bytes) {
    // The whole payload must be exactly one value: trailing bytes mean a corrupt frame.
    panecraft::Reader reader{panecraft::ByteView(bytes)};
    auto value = StandardMethodCodec::read_value(reader);
    if (!value) {
        fail(value.error() == panecraft::DecodeError::Invalid
                 ? QStringLiteral("the payload is not one codec value (an invalid value, or nested deeper than %1)")
                       .arg(StandardMethodCodec::kMaxDepth)
                 : QStringLiteral("the payload is not one codec value (it ends early)"));
    }
    if (!reader.at_end()) fail(QStringLiteral("the payload is not one codec value (bytes follow it)"));
    return IpcMessage::deserialize(std::move(*value));
}

namespace {

// The entry count of the map that starts at the reader (the standard codec's map tag, then its
// size), so that its entries can be read one by one and those before a fault kept.
std::optional<std::size_t> readMapHeader(panecraft::Reader& reader) {
    constexpr std::uint8_t kMapTag = 13;
    const auto tag = reader.read_u8();
    if (!tag || *tag != kMapTag) return std::nullopt;
    return reader.read_size();
}

}  // namespace

std::optional<CallHead> readCallHead(const IpcBytes& bytes) {
    panecraft::Reader reader{panecraft::ByteView(bytes)};
    const auto entries = readMapHeader(reader);
    if (!entries) return std::nullopt;
    std::optional<std::size_t> type;
    for (std::size_t i = 0; i < *entries; ++i) {
        const auto key = StandardMethodCodec::read_value(reader);
        const std::string* name = key ? key->as_string() : nullptr;
        if (!name) return std::nullopt;
        // The call's own map: its "id" comes first, before what may not read.
        if (type && *name == kCaseKeys[*type]) {
            const auto fields = readMapHeader(reader);
            for (std::size_t j = 0; fields && j < *fields; ++j) {
                const auto fieldKey = StandardMethodCodec::read_value(reader);
                const auto fieldValue = fieldKey ? StandardMethodCodec::read_value(reader) : fieldKey;
                if (!fieldValue) return std::nullopt;
                const std::string* fieldName = fieldKey->as_string();
                if (fieldName && *fieldName == "id") {
                    if (const std::int64_t* id = fieldValue->as_i64()) return CallHead{MessageType(*type), *id};
                    return std::nullopt;
                }
            }
            return std::nullopt;
        }
        const auto value = StandardMethodCodec::read_value(reader);
        if (!value) return std::nullopt;
        if (*name == "type") {
            const std::int64_t* number = value->as_i64();
            if (!number || *number < 0 || *number > std::int64_t(MessageType::methodCallError)) return std::nullopt;
            type = std::size_t(*number);
        }
    }
    return std::nullopt;
}

namespace {

void writeText(panecraft::Writer& writer, const char* text) { StandardMethodCodec::write_value(writer, IpcValue(text)); }

// The message map's bytes of a method call's result up to its value, and those after it.
struct ResultFrame {
    IpcBytes head;  // the map's header through the "result" key, without the id
    IpcBytes tail;  // the null entries of the cases after the result's
};

const ResultFrame& resultFrame() {
    static const ResultFrame frame = [] {
        ResultFrame f;
        panecraft::Writer head;
        head.write_u8(13);
        head.write_size(kCaseKeys.size() + 1);
        writeText(head, "type");
        StandardMethodCodec::write_value(head, IpcValue(std::int64_t(MessageType::methodCallResult)));
        writeText(head, kCaseKeys[0]);
        head.write_u8(0);
        writeText(head, kCaseKeys[1]);
        head.write_u8(13);
        head.write_size(2);
        writeText(head, "id");
        f.head = head.take();
        panecraft::Writer tail;
        for (std::size_t i = 2; i < kCaseKeys.size(); ++i) {
            writeText(tail, kCaseKeys[i]);
            tail.write_u8(0);
        }
        f.tail = tail.take();
        return f;
    }();
    return frame;
}

const IpcBytes& resultKey() {
    static const IpcBytes key = StandardMethodCodec::encode_message(IpcValue("result"));
    return key;
}

bool startsWith(panecraft::ByteView bytes, const IpcBytes& prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

IpcBytes encodeMethodCallResult(std::int64_t id, const IpcBytes& encodedResult) {
    const ResultFrame& frame = resultFrame();
    panecraft::Writer writer;
    writer.bytes().reserve(frame.head.size() + 9 + resultKey().size() + encodedResult.size() + frame.tail.size());
    writer.write_bytes(frame.head.data(), frame.head.size());
    StandardMethodCodec::write_value(writer, IpcValue(id));
    writer.write_bytes(resultKey().data(), resultKey().size());
    writer.write_bytes(encodedResult.data(), encodedResult.size());
    writer.write_bytes(frame.tail.data(), frame.tail.size());
    return writer.take();
}

std::optional<EncodedCallResult> findMethodCallResult(const IpcBytes& bytes) {
    const ResultFrame& frame = resultFrame();
    panecraft::ByteView view(bytes);
    if (!startsWith(view, frame.head)) return std::nullopt;
    panecraft::Reader reader(view, frame.head.size());
    const auto tag = reader.read_u8();
    std::int64_t id = 0;
    if (tag == 3) {
        std::int32_t narrow;
        if (!reader.read_bytes(&narrow, 4)) return std::nullopt;
        id = narrow;
    } else if (tag == 4) {
        if (!reader.read_bytes(&id, 8)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    const std::size_t start = reader.position() + resultKey().size();
    if (!startsWith(view.subspan(reader.position()), resultKey()) || view.size() < start + frame.tail.size()) return std::nullopt;
    const std::size_t end = view.size() - frame.tail.size();
    if (!std::equal(frame.tail.begin(), frame.tail.end(), view.begin() + std::ptrdiff_t(end)) || end <= start) return std::nullopt;
    return EncodedCallResult{id, view.subspan(start, end - start)};
}

}  // namespace detail
}  // namespace quillane
