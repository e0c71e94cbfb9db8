/*
 * Converts IPC messages between typed structs, codec map values and payload bytes, and throws
 * kit::FormatException when input does not have the expected shape. A message is a map of nine
 * entries: its type number and eight cases, of which the one named by the type holds a map and the
 * others are null. serialize() and deserialize() go through that map, while encodeMessage() writes
 * the same bytes directly around prebuilt frames. decodeMessage() first tries to read exactly that
 * byte form and falls back to the map reading for anything else. The last functions work on bytes
 * alone: they recover a call's type and id from a damaged message, or put an already encoded
 * result into a message and find it there again. All routes share the case keys and their order,
 * so a change to a field or case has to be made in each of them.
 */
#include "ui/quillane/ipc/ipc_message.h"

#include "kit/codec/standard_codec.h"
#include "kit/codec/standard_tags.h"
#include "kit/async/exception.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string_view>

namespace quillane {

using panecraft::StandardMethodCodec;
using panecraft::ValueMap;

// The length is passed along, so a text with embedded zero characters survives. Bytes that are not
// valid UTF-8 become replacement characters rather than an error.
QString ipcText(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
std::string ipcUtf8(const QString& text) { return text.toStdString(); }

namespace {

// The common exit for malformed input. Being [[noreturn]], it lets the checks below dereference a
// pointer right after testing it.
[[noreturn]] void fail(const QString& what) { throw kit::FormatException(QStringLiteral("Invalid IPC message: ") + what); }

// The returned reference points into `value` and lives no longer than it. `what` becomes the start
// of the error text, as in "Invalid IPC message: the message is not a map".
const ValueMap& requireMap(const IpcValue& value, const char* what) {
    const ValueMap* map = value.as_map();
    if (!map) fail(QString::fromLatin1(what) + QStringLiteral(" is not a map"));
    return *map;
}

// An absent key reads like one that holds null: both give a null value, on which as_i64() and
// as_string() find nothing, so the typed readers below report both alike. The shared null is
// static so that a reference to it can be returned.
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

// Absent and null both mean "no text", but a value of another kind is still an error, raised by
// textField().
std::optional<QString> optionalTextField(const ValueMap& map, const char* key) {
    const IpcValue& value = field(map, key);
    if (value.is_null()) return std::nullopt;
    return textField(map, key);
}

IpcValue text(const QString& value) { return IpcValue(ipcUtf8(value)); }

// The position of a key is the type number on the wire. It has to match both the order of
// MessageType and the order of alternatives in MessageCase, since the code casts freely between
// the three: index 1 is "methodCallResult", MessageType::methodCallResult and the variant's second
// alternative.
constexpr std::array<const char*, 8> kCaseKeys = {"methodCall",    "methodCallResult", "methodCallError",
                                                  "streamListen",  "streamCancel",     "streamMessage",
                                                  "streamError",   "streamClose"};

// Ends the recursion of the overload below, which takes off one key and one value per step. An odd
// number of entries leaves a key without a value, which matches neither overload and so does not
// compile.
void put(ValueMap&) {}
template <class V, class... Rest>
void put(ValueMap& map, const char* key, V&& value, Rest&&... rest) {
    // Forwarding decides between copy and move: a value passed with std::move is moved into the
    // map, a named one is copied.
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
// The keys and their order here must stay the same as in writeCase() and CaseReader::readCase(),
// or the direct bytes and the map's bytes drift apart.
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
// A missing stack trace is written as null instead of being left out, so the map has four entries
// either way; optionalTextField() turns the null back into no text.
IpcValue caseMap(detail::StreamError c) {
    return mapOf("streamId", c.streamId, "exceptionMessage", text(c.exceptionMessage), "exceptionType", text(c.exceptionType),
                 "stackTrace", c.stackTrace ? text(*c.stackTrace) : IpcValue());
}
IpcValue caseMap(detail::StreamClose c) { return mapOf("streamId", c.streamId); }

// Builds the nine-entry map: for a StreamCancel, "type" is 4, "streamCancel" holds {"streamId": n}
// and the seven other case keys hold null. The parameter is a copy or a moved-in case, so visit
// may empty it without touching the caller's message.
IpcValue messageMap(detail::MessageCase message) {
    const std::size_t index = message.index();
    ValueMap map;
    map.reserve(9);
    map.insert("type", std::int64_t(index));
    // Null goes under each case key first, which fixes the order of the entries. The insert after
    // the loop then has to replace the null of the active case in its place, since the direct byte
    // form puts the case there.
    for (std::size_t i = 0; i < kCaseKeys.size(); ++i) map.insert(kCaseKeys[i], IpcValue());
    map.insert(kCaseKeys[index], std::visit([](auto& c) { return caseMap(std::move(c)); }, message));
    return map;
}

// The argument, result or message entry of a case map: copied from a map that stays, moved out
// of one that is taken apart.
const IpcValue& payloadField(const ValueMap& map, const char* key) { return field(map, key); }
// Chosen when readCase() works on a non-const map. The entry is gone from the map afterwards, so a
// payload can be taken just once.
IpcValue payloadField(ValueMap& map, const char* key) { return map.take_key(key); }

// One body serves both readings: the constness of `Map` picks the payloadField() overload, and
// with it copy or move. Braced initializers are evaluated from left to right, so the integer and
// text fields are checked before the payload is taken out of the map.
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
    // Keeps a value outside the enumerators from running off the end of the function;
    // readMessage() has already checked the range.
    fail(QStringLiteral("unknown type"));
}

// The case map of a message map whose type reads; `Map` is const for a map that stays.
template <class Map>
detail::IpcMessage readMessage(Map& map) {
    // The type is checked before it serves as an index into the keys. With eight cases, 0 to 7
    // pass, while -1 and 8 are refused.
    const std::int64_t type = intField(map, "type");
    if (type < 0 || type >= std::int64_t(kCaseKeys.size())) fail(QStringLiteral("type %1 is out of range").arg(type));
    const char* key = kCaseKeys[std::size_t(type)];
    // `auto*` follows the constness of `Map`, so a map that is taken apart yields a mutable case
    // map whose payload can be moved out. An absent case and a null one end in the same error: the
    // type promises a map under this key.
    auto* caseValue = map.find(IpcValue(key));
    auto* cases = caseValue ? caseValue->as_map() : nullptr;
    if (!cases) fail(QString::fromLatin1(key) + QStringLiteral(" is not a map"));
    return detail::IpcMessage{readCase(detail::MessageType(type), *cases)};
}

}  // namespace

// Copies the payload bytes, since the envelope stays usable; the && overload moves them and leaves
// the envelope without them.
IpcValue IpcEnvelope::serialize() const& { return ValueMap{{"clientId", text(clientId)}, {"payload", payload}}; }
IpcValue IpcEnvelope::serialize() && { return mapOf("clientId", text(clientId), "payload", std::move(payload)); }

IpcEnvelope IpcEnvelope::deserialize(const IpcValue& value) {
    const ValueMap& map = requireMap(value, "the host message");
    // Only a byte list counts as payload; a general list of integers is not converted.
    const auto* payload = field(map, "payload").as_u8_list();
    if (!payload) fail(QStringLiteral("\"payload\" is not a byte array"));
    return IpcEnvelope{textField(map, "clientId"), *payload};
}

// Moves the payload bytes out of `value` instead of copying them. The client id is read first, so
// if it is missing or not a text, the exception leaves before the bytes have been moved.
IpcEnvelope IpcEnvelope::deserialize(IpcValue&& value) {
    // Called for its check alone: it throws unless `value` is a map, which is what allows as_map()
    // to be dereferenced below.
    requireMap(value, "the host message");
    IpcValue* payload = value.as_map()->find(IpcValue("payload"));
    auto* bytes = payload ? payload->as_u8_list() : nullptr;
    if (!bytes) fail(QStringLiteral("\"payload\" is not a byte array"));
    return IpcEnvelope{textField(*value.as_map(), "clientId"), std::move(*bytes)};
}

// Only "clientId" is looked up, so other entries in the map are ignored.
ClientInfo ClientInfo::deserialize(const IpcValue& value) {
    return ClientInfo{textField(requireMap(value, "the client info"), "clientId")};
}

QString ClientInfo::toString() const { return QStringLiteral("ClientInfo (id: %1)").arg(clientId); }

namespace detail {

IpcValue IpcMessage::serialize() const& { return messageMap(value); }
IpcValue IpcMessage::serialize() && { return messageMap(std::move(value)); }

// requireMap() gives a const map, so the payload is copied and `value` stays whole. The &&
// overload passes a mutable map and moves the payload out.
IpcMessage IpcMessage::deserialize(const IpcValue& value) { return readMessage(requireMap(value, "the message")); }

IpcMessage IpcMessage::deserialize(IpcValue&& value) {
    requireMap(value, "the message");
    return readMessage(*value.as_map());
}

namespace {

// The message bytes written and read straight, without the nine-entry map in between: the same
// bytes as the map's, in its order. Most messages are a few dozen bytes, for which building and
// taking apart that map cost more than the rest of their way between engines.
using panecraft::standard_tags::kInt32;
using panecraft::standard_tags::kInt64;
using panecraft::standard_tags::kMap;
using panecraft::standard_tags::kNull;
using panecraft::standard_tags::kString;

// Keys are encoded as ordinary codec strings: the string tag, the size, then the UTF-8 bytes.
// "type" thus takes 2 + 4 = 6 bytes, which CaseReader's fixed offset counts on.
void writeKey(panecraft::Writer& writer, std::string_view key) {
    panecraft::standard_tags::write_text(writer, key);
}

// The bytes of a message of each type before its case map (the map's header, its type, the cases
// before it, null, and its key) and after it (the null cases after it).
struct CaseFrame {
    IpcBytes head;
    IpcBytes tail;
};

// Built once, on first use, and not changed afterwards; initialization of a function's static is
// thread-safe, so engines on different threads can share the frames. For type 2 the head holds the
// map header, the type, two null cases and the key "methodCallError", and the tail holds the five
// null cases after it. For type 7 the tail is empty.
const std::array<CaseFrame, kCaseKeys.size()>& caseFrames() {
    static const auto frames = [] {
        std::array<CaseFrame, kCaseKeys.size()> all;
        for (std::size_t type = 0; type < kCaseKeys.size(); ++type) {
            panecraft::Writer head;
            head.write_u8(kMap);
            // One entry more than there are cases, for "type". The size must equal the entries
            // that head, case and tail write together.
            head.write_size(kCaseKeys.size() + 1);
            writeKey(head, "type");
            StandardMethodCodec::write_value(head, IpcValue(std::int64_t(type)));
            for (std::size_t i = 0; i < type; ++i) {
                writeKey(head, kCaseKeys[i]);
                head.write_u8(kNull);
            }
            writeKey(head, kCaseKeys[type]);
            panecraft::Writer tail;
            for (std::size_t i = type + 1; i < kCaseKeys.size(); ++i) {
                writeKey(tail, kCaseKeys[i]);
                tail.write_u8(kNull);
            }
            all[type] = CaseFrame{head.take(), tail.take()};
        }
        return all;
    }();
    return frames;
}

// Writes a case map's fields in order: an integer, a text (or null for none), or a value.
class CaseWriter {
public:
    explicit CaseWriter(panecraft::Writer& writer) : writer_(writer) {}
    // `fields` is a promise: exactly that many key and value pairs must follow, because the codec
    // stores the count up front and nothing here checks it.
    CaseWriter& header(std::size_t fields) {
        writer_.write_u8(kMap);
        writer_.write_size(fields);
        return *this;
    }
    // Uses the narrowest form that fits, as needed to match the codec's bytes: 2147483647 takes a
    // tag and 4 bytes, 2147483648 a tag and 8. The bytes are copied as they lie in memory, so
    // writer and reader must share a byte order.
    CaseWriter& integer(std::string_view key, std::int64_t value) {
        writeKey(writer_, key);
        if (value >= INT32_MIN && value <= INT32_MAX) {
            const std::int32_t narrow = std::int32_t(value);
            writer_.write_u8(kInt32);
            writer_.write_bytes(&narrow, 4);
        } else {
            writer_.write_u8(kInt64);
            writer_.write_bytes(&value, 8);
        }
        return *this;
    }
    CaseWriter& text(std::string_view key, const QString& value) {
        writeKey(writer_, key);
        const QByteArray utf8 = value.toUtf8();
        panecraft::standard_tags::write_text(writer_, std::string_view(utf8.constData(), std::size_t(utf8.size())));
        return *this;
    }
    // The key is written even without a text, with null as its value, so the count given to
    // header() still holds.
    CaseWriter& text(std::string_view key, const std::optional<QString>& value) {
        if (value) return text(key, *value);
        writeKey(writer_, key);
        writer_.write_u8(kNull);
        return *this;
    }
    CaseWriter& value(std::string_view key, const IpcValue& value) {
        writeKey(writer_, key);
        StandardMethodCodec::write_value(writer_, value);
        return *this;
    }

private:
    panecraft::Writer& writer_;
};

// Each writeCase() overload must write the keys in the order in which CaseReader::readCase() asks
// for them. Another order would still decode, but through the slower map reading.
void writeCase(CaseWriter& w, const detail::MethodCall& c) {
    w.header(4).integer("id", c.id).text("channel", c.channel).text("methodName", c.methodName).value("argument", c.argument);
}
void writeCase(CaseWriter& w, const detail::MethodCallResult& c) { w.header(2).integer("id", c.id).value("result", c.result); }
void writeCase(CaseWriter& w, const detail::MethodCallError& c) {
    w.header(4).integer("id", c.id).text("exceptionMessage", c.exceptionMessage).text("exceptionType", c.exceptionType).text("stackTrace", c.stackTrace);
}
void writeCase(CaseWriter& w, const detail::StreamListen& c) {
    w.header(4).integer("streamId", c.streamId).text("channelName", c.channelName).text("method", c.method).value("arguments", c.arguments);
}
void writeCase(CaseWriter& w, const detail::StreamCancel& c) { w.header(1).integer("streamId", c.streamId); }
void writeCase(CaseWriter& w, const detail::StreamMessage& c) { w.header(2).integer("streamId", c.streamId).value("message", c.message); }
// stackTrace is optional here and takes the overload that can write null, while a MethodCallError
// has a text at this place in any case.
void writeCase(CaseWriter& w, const detail::StreamError& c) {
    w.header(4).integer("streamId", c.streamId).text("exceptionMessage", c.exceptionMessage).text("exceptionType", c.exceptionType).text("stackTrace", c.stackTrace);
}
void writeCase(CaseWriter& w, const detail::StreamClose& c) { w.header(1).integer("streamId", c.streamId); }

// Puts together head, case map and tail. The variant's index selects the frame, so it must be the
// wire type number.
IpcBytes writeMessage(const detail::IpcMessage& message) {
    const CaseFrame& frame = caseFrames()[message.value.index()];
    panecraft::Writer writer;
    // Room for both frame parts and a modest case map, so that a small message needs one
    // allocation; a larger one makes the buffer grow.
    writer.bytes().reserve(frame.head.size() + frame.tail.size() + 384);
    writer.write_bytes(frame.head.data(), frame.head.size());
    CaseWriter fields(writer);
    std::visit([&](const auto& c) { writeCase(fields, c); }, message.value);
    writer.write_bytes(frame.tail.data(), frame.tail.size());
    return writer.take();
}

// Reads a message in the form writeMessage writes, field by field; none for anything else (or a
// field of another kind, a text that is not UTF-8, a value nested deeper than the whole
// message's reading allows), which the map reading then reads or refuses as always.
class CaseReader {
public:
    // Keeps a reference to the bytes, which must outlive the reader.
    explicit CaseReader(const IpcBytes& bytes) : bytes_(bytes), reader_(panecraft::ByteView(bytes)) {}

    std::optional<detail::IpcMessage> read() {
        const auto& frames = caseFrames();
        // The type's integer follows the header and the "type" key, which every frame shares.
        constexpr std::size_t kTypeAt = 2 + 2 + 4;
        // The tag lies at byte 8 and the number at bytes 9 to 12, so at least 14 bytes are
        // required before either is touched; a real message is longer still. A type stored as a
        // 64-bit integer is left to the map reading.
        if (bytes_.size() <= kTypeAt + 5 || bytes_[kTypeAt] != kInt32) return std::nullopt;
        std::int32_t type;
        // The number may start at an unaligned address, hence memcpy rather than a cast pointer.
        std::memcpy(&type, bytes_.data() + kTypeAt + 1, 4);
        if (type < 0 || type >= std::int32_t(frames.size())) return std::nullopt;
        const CaseFrame& frame = frames[std::size_t(type)];
        // This one comparison confirms the map header, the type, the null cases before this one
        // and the case's key. Reading can then start right behind them, at the case's own map.
        if (!startsWith(frame.head)) return std::nullopt;
        reader_ = panecraft::Reader(panecraft::ByteView(bytes_), frame.head.size());
        auto message = readCase(detail::MessageType(type));
        // The tail is compared where the case's fields ended, so a case followed by anything but
        // the expected null entries is given up here.
        if (!message || !endsWith(frame.tail)) return std::nullopt;
        return detail::IpcMessage{std::move(*message)};
    }

private:
    using T = detail::MessageType;

    // The && chains stop at the first field that does not fit and leave the reader somewhere
    // inside the message. That does no harm, because decodeMessage() starts again from the first
    // byte with a reader of its own.
    std::optional<detail::MessageCase> readCase(T type) {
        switch (type) {
            case T::methodCall: {
                detail::MethodCall c;
                if (header(4) && integer("id", c.id) && text("channel", c.channel) && text("methodName", c.methodName) &&
                    value("argument", c.argument))
                    return c;
                break;
            }
            case T::methodCallResult: {
                detail::MethodCallResult c;
                if (header(2) && integer("id", c.id) && value("result", c.result)) return c;
                break;
            }
            case T::methodCallError: {
                detail::MethodCallError c;
                if (header(4) && integer("id", c.id) && text("exceptionMessage", c.exceptionMessage) &&
                    text("exceptionType", c.exceptionType) && text("stackTrace", c.stackTrace))
                    return c;
                break;
            }
            case T::streamListen: {
                detail::StreamListen c;
                if (header(4) && integer("streamId", c.streamId) && text("channelName", c.channelName) && text("method", c.method) &&
                    value("arguments", c.arguments))
                    return c;
                break;
            }
            case T::streamCancel: {
                detail::StreamCancel c;
                if (header(1) && integer("streamId", c.streamId)) return c;
                break;
            }
            case T::streamMessage: {
                detail::StreamMessage c;
                if (header(2) && integer("streamId", c.streamId) && value("message", c.message)) return c;
                break;
            }
            case T::streamError: {
                detail::StreamError c;
                if (header(4) && integer("streamId", c.streamId) && text("exceptionMessage", c.exceptionMessage) &&
                    text("exceptionType", c.exceptionType) && optionalText("stackTrace", c.stackTrace))
                    return c;
                break;
            }
            case T::streamClose: {
                detail::StreamClose c;
                if (header(1) && integer("streamId", c.streamId)) return c;
                break;
            }
        }
        return std::nullopt;
    }

    // The size is compared first, so std::equal does not run past the end of a short message.
    bool startsWith(const IpcBytes& prefix) const {
        return bytes_.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes_.begin());
    }
    // The tail closes the message: nothing may follow it.
    bool endsWith(const IpcBytes& tail) const {
        return reader_.remaining() == tail.size() &&
               std::equal(tail.begin(), tail.end(), bytes_.begin() + std::ptrdiff_t(reader_.position()));
    }

    // At the end of the input the tag is empty and compares unequal to kMap, so no separate check
    // is needed. The count must match exactly: a map with an extra field goes to the map reading,
    // which ignores the extra.
    bool header(std::size_t fields) {
        const auto tag = reader_.read_u8();
        const auto size = tag == kMap ? reader_.read_size() : std::nullopt;
        return size && *size == fields;
    }
    // Accepts one given key at the current position, not a key anywhere in the map; this is what
    // ties the quick reading to the writer's order.
    bool key(std::string_view expected) {
        const auto tag = reader_.read_u8();
        const auto size = tag == kString ? reader_.read_size() : std::nullopt;
        if (!size || *size != expected.size()) return false;
        const auto bytes = reader_.take(*size);
        return bytes && std::equal(bytes->begin(), bytes->end(), expected.begin());
    }
    // Takes either width whatever the size of the number, so a small id stored in 64 bits reads as
    // well.
    bool integer(std::string_view name, std::int64_t& out) {
        if (!key(name)) return false;
        const auto tag = reader_.read_u8();
        if (tag == kInt32) {
            std::int32_t narrow;
            if (!reader_.read_bytes(&narrow, 4)) return false;
            out = narrow;
            return true;
        }
        return tag == kInt64 && reader_.read_bytes(&out, 8);
    }
    bool text(std::string_view name, QString& out) { return key(name) && textValue(out); }
    bool optionalText(std::string_view name, std::optional<QString>& out) {
        if (!key(name)) return false;
        // Looks at the tag without consuming it, since textValue() has to read the tag itself when
        // a text follows. The test of remaining() keeps the index inside the buffer.
        if (reader_.remaining() > 0 && bytes_[reader_.position()] == kNull) {
            reader_.read_u8();
            out.reset();
            return true;
        }
        QString text;
        if (!textValue(text)) return false;
        out = std::move(text);
        return true;
    }
    bool textValue(QString& out) {
        const auto tag = reader_.read_u8();
        const auto size = tag == kString ? reader_.read_size() : std::nullopt;
        const auto bytes = size ? reader_.take(*size) : std::nullopt;
        // QString::fromUtf8() would quietly put replacement characters in place of bad bytes, so
        // invalid text is turned away here and the map reading decides about it.
        if (!bytes || !panecraft::is_valid_utf8(*bytes)) return false;
        out = QString::fromUtf8(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
        return true;
    }
    // read_value() counts depth from this value and knows nothing of the two maps around it. A
    // value nested kMaxDepth - 1 deep would pass there although the whole message is kMaxDepth + 1
    // deep, so the extra test keeps both routes accepting the same messages.
    bool value(std::string_view name, IpcValue& out) {
        if (!key(name)) return false;
        auto read = StandardMethodCodec::read_value(reader_);
        // The value lies two levels inside the message, which the whole reading counts.
        if (!read || nestedDeeperThan(*read, StandardMethodCodec::kMaxDepth - 2)) return false;
        out = std::move(*read);
        return true;
    }

    // Whether lists and maps nest more than `levels` deep in `value`.
    static bool nestedDeeperThan(const IpcValue& value, int levels) {
        if (const auto* list = value.as_list()) {
            if (levels == 0) return true;
            for (const auto& item : *list) {
                if (nestedDeeperThan(item, levels - 1)) return true;
            }
        } else if (const auto* map = value.as_map()) {
            if (levels == 0) return true;
            for (const auto& [k, v] : *map) {
                if (nestedDeeperThan(k, levels - 1) || nestedDeeperThan(v, levels - 1)) return true;
            }
        }
        return false;
    }

    const IpcBytes& bytes_;
    panecraft::Reader reader_;
};

}  // namespace

IpcBytes encodeMessage(const IpcMessage& message) { return writeMessage(message); }
// Writing only reads the message, so there is nothing to gain from moving and the argument keeps
// its contents.
IpcBytes encodeMessage(IpcMessage&& message) { return writeMessage(message); }

// An empty result of the quick reading is no error yet. The map reading starts over, finds fields
// by key in whatever order they come, and is the one that throws, so the error texts come from
// there.
IpcMessage decodeMessage(const IpcBytes& bytes) {
    if (auto read = CaseReader(bytes).read()) return std::move(*read);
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
    // The decoded value is not needed any more, so it is handed over as an rvalue and its payload
    // is moved into the message.
    return IpcMessage::deserialize(std::move(*value));
}

namespace {

// The entry count of the map that starts at the reader (the standard codec's map tag, then its
// size), so that its entries can be read one by one and those before a fault kept.
std::optional<std::size_t> readMapHeader(panecraft::Reader& reader) {
    constexpr std::uint8_t kMap = 13;
    const auto tag = reader.read_u8();
    if (!tag || *tag != kMap) return std::nullopt;
    return reader.read_size();
}

}  // namespace

// Finds the type and id of a call, result or call error without needing the rest to decode. In
// {"type": 1, "methodCall": null, "methodCallResult": {"id": 7, "result": <broken>}} the id is
// returned before the broken value is reached, giving methodCallResult and 7. "type" must come
// before the case's key, as the writers put it.
std::optional<CallHead> readCallHead(const IpcBytes& bytes) {
    panecraft::Reader reader{panecraft::ByteView(bytes)};
    const auto entries = readMapHeader(reader);
    if (!entries) return std::nullopt;
    std::optional<std::size_t> type;
    // The count comes from the input and may be far too large; the loop still ends early, because
    // the first read past the end of the bytes fails and returns none.
    for (std::size_t i = 0; i < *entries; ++i) {
        const auto key = StandardMethodCodec::read_value(reader);
        const std::string* name = key ? key->as_string() : nullptr;
        if (!name) return std::nullopt;
        // The call's own map: its "id" comes first, before what may not read.
        if (type && *name == kCaseKeys[*type]) {
            const auto fields = readMapHeader(reader);
            for (std::size_t j = 0; fields && j < *fields; ++j) {
                const auto fieldKey = StandardMethodCodec::read_value(reader);
                // Passing a failed key on as the value lets the single check below cover both
                // reads.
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
            // Only the first three types carry a call id. Stream messages have a streamId instead
            // and give none.
            if (!number || *number < 0 || *number > std::int64_t(MessageType::methodCallError)) return std::nullopt;
            type = std::size_t(*number);
        }
    }
    return std::nullopt;
}

namespace {

// The message map's bytes of a method call's result up to its value, and those after it.
struct ResultFrame {
    IpcBytes head;  // the map's header through the "result" key, without the id
    IpcBytes tail;  // the null entries of the cases after the result's
};

// The same bytes as the head of caseFrames() for a result, carried on into the case map: its
// header with two fields and the key "id". Both must change together, or findMethodCallResult()
// stops recognizing what encodeMessage() writes.
const ResultFrame& resultFrame() {
    static const ResultFrame frame = [] {
        ResultFrame f;
        panecraft::Writer head;
        head.write_u8(kMap);
        head.write_size(kCaseKeys.size() + 1);
        writeKey(head, "type");
        StandardMethodCodec::write_value(head, IpcValue(std::int64_t(MessageType::methodCallResult)));
        writeKey(head, kCaseKeys[0]);
        head.write_u8(kNull);
        writeKey(head, kCaseKeys[1]);
        head.write_u8(kMap);
        head.write_size(2);
        writeKey(head, "id");
        // The head stops right after the "id" key, because the id's value differs from message to
        // message; the "result" key follows it from resultKey().
        f.head = head.take();
        panecraft::Writer tail;
        for (std::size_t i = 2; i < kCaseKeys.size(); ++i) {
            writeKey(tail, kCaseKeys[i]);
            tail.write_u8(kNull);
        }
        f.tail = tail.take();
        return f;
    }();
    return frame;
}

// A text encoded as a whole message has the same bytes as the same text used as a map key, so this
// can be placed directly in front of the result.
const IpcBytes& resultKey() {
    static const IpcBytes key = StandardMethodCodec::encode_message(IpcValue("result"));
    return key;
}

bool startsWith(panecraft::ByteView bytes, const IpcBytes& prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

// Wraps a result that is already encoded without decoding it. `encodedResult` must be exactly one
// codec value; it is copied in unchecked, and anything else yields bytes that do not read as the
// intended message.
IpcBytes encodeMethodCallResult(std::int64_t id, const IpcBytes& encodedResult) {
    const ResultFrame& frame = resultFrame();
    panecraft::Writer writer;
    // An encoded id takes at most 9 bytes, a tag and 8 for the number, so the buffer does not have
    // to grow.
    writer.bytes().reserve(frame.head.size() + 9 + resultKey().size() + encodedResult.size() + frame.tail.size());
    writer.write_bytes(frame.head.data(), frame.head.size());
    StandardMethodCodec::write_value(writer, IpcValue(id));
    writer.write_bytes(resultKey().data(), resultKey().size());
    writer.write_bytes(encodedResult.data(), encodedResult.size());
    writer.write_bytes(frame.tail.data(), frame.tail.size());
    return writer.take();
}

// The counterpart of encodeMethodCallResult(): gives the id and a view of the still encoded
// result, or none if the bytes are not in that exact form. The view points into `bytes`, which
// must outlive it. The result itself is not looked at, so a fault in it shows up when it is
// decoded.
std::optional<EncodedCallResult> findMethodCallResult(const IpcBytes& bytes) {
    const ResultFrame& frame = resultFrame();
    panecraft::ByteView view(bytes);
    if (!startsWith(view, frame.head)) return std::nullopt;
    panecraft::Reader reader(view, frame.head.size());
    const auto tag = reader.read_u8();
    std::int64_t id = 0;
    if (tag == kInt32) {
        std::int32_t narrow;
        if (!reader.read_bytes(&narrow, 4)) return std::nullopt;
        id = narrow;
    } else if (tag == kInt64) {
        if (!reader.read_bytes(&id, 8)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // With id 7 the id takes 5 bytes and the "result" key 8, so the result starts 13 bytes after
    // the head.
    const std::size_t start = reader.position() + resultKey().size();
    // The size is tested before the tail's length is subtracted below, which keeps `end` from
    // wrapping around and from falling before `start`.
    if (!startsWith(view.subspan(reader.position()), resultKey()) || view.size() < start + frame.tail.size()) return std::nullopt;
    const std::size_t end = view.size() - frame.tail.size();
    // Whatever lies between the key and the tail is taken as the result. An empty stretch is
    // refused, since even null takes one byte.
    if (!std::equal(frame.tail.begin(), frame.tail.end(), view.begin() + std::ptrdiff_t(end)) || end <= start) return std::nullopt;
    return EncodedCallResult{id, view.subspan(start, end - start)};
}

}  // namespace detail
}  // namespace quillane
