#pragma once

#include "kit/codec/shared_bytes.h"
#include "kit/codec/value.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace quillane {

using IpcValue = panecraft::Value;
using IpcBytes = std::vector<std::uint8_t>;

// What travels between an engine and its host: the client engine's IPC identity and one encoded
// IPC message. Map form {"clientId": string, "payload": bytes}.
struct IpcEnvelope {
    QString clientId;
    IpcBytes payload;

    IpcValue serialize() const&;
    // As serialize(), the payload moved into the map rather than copied.
    IpcValue serialize() &&;
    // Throws kit::FormatException when the map lacks a text "clientId" or a byte "payload".
    static IpcEnvelope deserialize(const IpcValue& map);
    // As deserialize(const IpcValue&), the payload moved out of the map.
    static IpcEnvelope deserialize(IpcValue&& map);
    bool operator==(const IpcEnvelope&) const = default;
};

// A connected client as the host reports it; map form {"clientId": string}.
struct ClientInfo {
    QString clientId;

    static ClientInfo deserialize(const IpcValue& map);
    // "ClientInfo (id: <clientId>)"
    QString toString() const;
    bool operator==(const ClientInfo&) const = default;
};

// The eight-case message the engines exchange. Codec values arrive already normalised (a
// panecraft::ValueMap keeps text and other keys apart), so handlers get them as decoded.
namespace detail {

// The wire type number of each case.
enum class MessageType : std::int64_t {
    methodCall = 0,
    methodCallResult = 1,
    methodCallError = 2,
    streamListen = 3,
    streamCancel = 4,
    streamMessage = 5,
    streamError = 6,
    streamClose = 7,
};

struct MethodCall {
    std::int64_t id = 0;
    QString channel;
    QString methodName;
    IpcValue argument;
    bool operator==(const MethodCall&) const = default;
};

struct MethodCallResult {
    std::int64_t id = 0;
    IpcValue result;
    bool operator==(const MethodCallResult&) const = default;
};

struct MethodCallError {
    std::int64_t id = 0;
    QString exceptionMessage;
    QString exceptionType;
    QString stackTrace;
    bool operator==(const MethodCallError&) const = default;
};

struct StreamListen {
    std::int64_t streamId = 0;
    QString channelName;
    QString method;
    IpcValue arguments;
    bool operator==(const StreamListen&) const = default;
};

struct StreamCancel {
    std::int64_t streamId = 0;
    bool operator==(const StreamCancel&) const = default;
};

struct StreamMessage {
    std::int64_t streamId = 0;
    IpcValue message;
    bool operator==(const StreamMessage&) const = default;
};

struct StreamError {
    std::int64_t streamId = 0;
    QString exceptionMessage;
    QString exceptionType;
    std::optional<QString> stackTrace;
    bool operator==(const StreamError&) const = default;
};

struct StreamClose {
    std::int64_t streamId = 0;
    bool operator==(const StreamClose&) const = default;
};

// Exactly one case; the variant index is the wire type number.
using MessageCase = std::variant<MethodCall, MethodCallResult, MethodCallError, StreamListen, StreamCancel,
                                 StreamMessage, StreamError, StreamClose>;

struct IpcMessage {
    MessageCase value;

    MessageType type() const { return MessageType(value.index()); }
    // The nine-entry map: "type", then the eight case keys in wire order, all but the present
    // one null.
    IpcValue serialize() const&;
    // As serialize(), the case's argument, result or message moved into the map.
    IpcValue serialize() &&;
    // Reads "type" and only that case's map. Throws kit::FormatException for anything else than
    // a map with an integer type 0..7 and a case map with its required fields.
    static IpcMessage deserialize(const IpcValue& map);
    // As deserialize(const IpcValue&), the case's argument, result or message moved out of the map.
    static IpcMessage deserialize(IpcValue&& map);
    bool operator==(const IpcMessage&) const = default;
};

IpcBytes encodeMessage(const IpcMessage& message);
// As encodeMessage(const IpcMessage&), without copying the message's values first.
IpcBytes encodeMessage(IpcMessage&& message);
// The type and call id of a method call, result or error that does not decode as a whole (an
// argument nested too deeply, a field of the wrong kind), read from the entries before the
// fault; none when they do not read.
struct CallHead {
    MessageType type;
    std::int64_t id;
};
std::optional<CallHead> readCallHead(const IpcBytes& bytes);
// Throws kit::FormatException when the bytes are not one codec value (the decoder is
// bounds-checked and depth-limited) or the value is not a message.
IpcMessage decodeMessage(const IpcBytes& bytes);

// A method call's result sent as bytes already encoded: the same message bytes as
// encodeMessage of MethodCallResult{id, value}, where `encodedResult` is the standard codec's
// bytes of `value` (StandardMethodCodec::encode_message). The value must hold no double and no
// typed number list, the only values whose bytes depend on where they lie in the message.
IpcBytes encodeMethodCallResult(std::int64_t id, const IpcBytes& encodedResult);

// The id of a method call's result and the bytes of its result value where they lie in the
// message, for a message exactly in the form encodeMessage writes (the nine entries in their
// order, the other cases null); none for anything else, which decodeMessage reads. The result's
// bytes are not checked here.
struct EncodedCallResult {
    std::int64_t id;
    panecraft::ByteView result;
};
std::optional<EncodedCallResult> findMethodCallResult(const IpcBytes& bytes);

}  // namespace detail

// Text of codec strings (UTF-8) and back.
QString ipcText(const std::string& utf8);
std::string ipcUtf8(const QString& text);

}  // namespace quillane
