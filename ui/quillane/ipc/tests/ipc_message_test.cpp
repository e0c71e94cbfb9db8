#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_message.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/isolate_info.h"

#include "kit/codec/standard_codec.h"
#include "kit/engine/platform_exception.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using detail::IpcMessage;
using panecraft::StandardMethodCodec;
using panecraft::Value;
using panecraft::ValueMap;

std::vector<std::string> keysOf(const Value& value) {
    std::vector<std::string> keys;
    for (const auto& [key, _] : *value.as_map()) keys.push_back(*key.as_string());
    return keys;
}

TEST(IpcMessageTest, StreamCloseEncodesTheNineKeysInOrderWithOnlyItsCaseSet) {
    const IpcBytes bytes = detail::encodeMessage(IpcMessage{detail::StreamClose{42}});
    const auto decoded = StandardMethodCodec::decode_message(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(keysOf(*decoded), (std::vector<std::string>{"type", "methodCall", "methodCallResult", "methodCallError",
                                                          "streamListen", "streamCancel", "streamMessage", "streamError",
                                                          "streamClose"}));
    const ValueMap& map = *decoded->as_map();
    EXPECT_EQ(*map.find_key("type"), Value(7));
    for (const auto& [key, value] : map) {
        if (*key.as_string() == "type" || *key.as_string() == "streamClose") continue;
        EXPECT_TRUE(value.is_null()) << *key.as_string();
    }
    EXPECT_EQ(*map.find_key("streamClose"), Value(ValueMap{{"streamId", 42}}));
}

TEST(IpcMessageTest, CaseMapsKeepTheirKeyOrder) {
    const Value call = IpcMessage{detail::MethodCall{1, "Tasks", "get", Value()}}.serialize();
    EXPECT_EQ(keysOf(*call.as_map()->find_key("methodCall")), (std::vector<std::string>{"id", "channel", "methodName", "argument"}));
    const Value error = IpcMessage{detail::StreamError{3, "m", "T", std::nullopt}}.serialize();
    EXPECT_EQ(keysOf(*error.as_map()->find_key("streamError")),
              (std::vector<std::string>{"streamId", "exceptionMessage", "exceptionType", "stackTrace"}));
    EXPECT_TRUE(error.as_map()->find_key("streamError")->as_map()->find_key("stackTrace")->is_null());
}

IpcBytes encodeValue(const Value& value) { return StandardMethodCodec::encode_message(value); }

TEST(IpcMessageTest, EveryCaseSurvivesTheRoundTrip) {
    const Value nested = ValueMap{{"list", Value::List{ValueMap{{"a", 1}}, 2.5}}, {Value(7), "int key"}};
    const std::vector<IpcMessage> messages = {
        {detail::MethodCall{1, "TasksRepository", "watch", nested}},
        {detail::MethodCall{-9, "c", "noArgument", Value()}},
        {detail::MethodCallResult{2, Value(std::vector<std::uint8_t>{1, 2, 3})}},
        {detail::MethodCallError{3, "broken", "StateError", "#0 main"}},
        {detail::StreamListen{4, "SyncEngine<BoxEvent>", "watch", Value(true)}},
        {detail::StreamCancel{5}},
        {detail::StreamMessage{6, nested}},
        {detail::StreamError{7, "lost", "RemoteException", QStringLiteral("trace")}},
        {detail::StreamError{8, "lost", "RemoteException", std::nullopt}},
        {detail::StreamClose{std::int64_t(1) << 40}},
    };
    for (const auto& message : messages) {
        const IpcBytes bytes = detail::encodeMessage(message);
        EXPECT_EQ(detail::decodeMessage(bytes), message) << int(message.type());
        // Written and read straight, the bytes are those of the message's map.
        EXPECT_EQ(bytes, encodeValue(message.serialize())) << int(message.type());
        // The moving forms write and read what the copying ones do, and leave nothing behind.
        IpcMessage moved = message;
        EXPECT_EQ(detail::encodeMessage(std::move(moved)), bytes) << int(message.type());
        const Value map = message.serialize();
        Value taken = map;
        EXPECT_EQ(IpcMessage::deserialize(std::move(taken)), IpcMessage::deserialize(map)) << int(message.type());
    }
}

Value withType(std::int64_t type, const char* key, Value caseMap) {
    ValueMap map = *IpcMessage{detail::StreamClose{1}}.serialize().as_map();
    map.insert("type", type);
    map.insert(key, std::move(caseMap));
    return map;
}

TEST(IpcMessageTest, MalformedPayloadsFailToDecodeInsteadOfCrashing) {
    IpcBytes valid = detail::encodeMessage(IpcMessage{detail::MethodCall{1, "c", "m", Value()}});
    IpcBytes truncated(valid.begin(), valid.end() - 3);
    IpcBytes trailing = valid;
    trailing.push_back(0);
    IpcBytes deep;
    for (int i = 0; i < 10000; ++i) {
        deep.push_back(12);  // a list of one element, nested without end
        deep.push_back(1);
    }
    Value textType = withType(7, "streamClose", ValueMap{{"streamId", 1}});
    textType.as_map()->insert("type", "7");
    const std::vector<std::pair<const char*, IpcBytes>> cases = {
        {"empty", {}},
        {"truncated", truncated},
        {"trailing bytes", trailing},
        {"deeply nested", deep},
        {"not a map", encodeValue(Value("text"))},
        {"type not an integer", encodeValue(textType)},
        {"type out of range", encodeValue(withType(8, "streamClose", ValueMap{{"streamId", 1}}))},
        {"negative type", encodeValue(withType(-1, "streamClose", ValueMap{{"streamId", 1}}))},
        {"case map missing", encodeValue(withType(5, "streamMessage", Value()))},
        {"id not an integer", encodeValue(withType(1, "methodCallResult", ValueMap{{"id", "1"}, {"result", 1}}))},
        {"name not a string", encodeValue(withType(0, "methodCall", ValueMap{{"id", 1}, {"channel", 5}, {"methodName", "m"}}))},
        {"error without stack", encodeValue(withType(2, "methodCallError",
                                                     ValueMap{{"id", 1}, {"exceptionMessage", "m"}, {"exceptionType", "T"}}))},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_THROW(detail::decodeMessage(bytes), kit::FormatException) << name;
    }
}

TEST(IpcMessageTest, ReadsOnlyTheCaseItsTypeNames) {
    Value message = withType(4, "streamCancel", ValueMap{{"streamId", 9}});
    message.as_map()->insert("methodCall", "garbage in another case");
    EXPECT_EQ(IpcMessage::deserialize(message), (IpcMessage{detail::StreamCancel{9}}));
}

TEST(IpcMessageTest, AResultSentEncodedIsTheMessageOfItsValueAndIsFoundAgain) {
    const Value users = Value::List{ValueMap{{"id", "ada"}, {"status", 0}, {"service_account", Value()}},
                                    ValueMap{{"id", "zoë 😀"}, {"status", 2}, {"service_account", true}}};
    const Value results[] = {Value(), Value(7), Value(std::int64_t{1} << 40), Value("text"), users,
                             Value(std::vector<std::uint8_t>{1, 2, 3}), Value(Value::List{})};
    for (const std::int64_t id : {std::int64_t{0}, std::int64_t{5}, std::int64_t{-3}, std::int64_t{1} << 40}) {
        for (const Value& result : results) {
            const IpcBytes encoded = StandardMethodCodec::encode_message(result);
            const IpcBytes message = detail::encodeMethodCallResult(id, encoded);
            EXPECT_EQ(message, detail::encodeMessage(IpcMessage{detail::MethodCallResult{id, result}})) << id << result.debug();
            const auto found = detail::findMethodCallResult(message);
            ASSERT_TRUE(found) << id << result.debug();
            EXPECT_EQ(found->id, id);
            EXPECT_EQ(IpcBytes(found->result.begin(), found->result.end()), encoded);
        }
    }
    // Every other message, and a result's message changed anywhere outside its value, is not one.
    IpcBytes result = detail::encodeMessage(IpcMessage{detail::MethodCallResult{9, users}});
    const auto changed = [&result](std::size_t at, std::uint8_t byte) {
        IpcBytes bytes = result;
        bytes[at] = byte;
        return bytes;
    };
    const IpcBytes others[] = {
        detail::encodeMessage(IpcMessage{detail::MethodCall{9, "Users", "getAllUsers", Value()}}),
        detail::encodeMessage(IpcMessage{detail::MethodCallError{9, "broken", "StateError", ""}}),
        detail::encodeMessage(IpcMessage{detail::StreamMessage{9, users}}),
        changed(1, 8),                  // another entry count
        changed(result.size() - 1, 1),  // the last case not null
        IpcBytes(result.begin(), result.end() - 1),
        IpcBytes(result.begin(), result.begin() + 40),
        IpcBytes{},
    };
    for (const IpcBytes& other : others) EXPECT_FALSE(detail::findMethodCallResult(other)) << other.size();
}

TEST(IpcMessageTest, HostEnvelopeAndClientInfo) {
    const IpcEnvelope message{"id-1", {1, 2}};
    EXPECT_EQ(IpcEnvelope::deserialize(message.serialize()), message);
    IpcEnvelope moved = message;
    const Value movedMap = std::move(moved).serialize();
    EXPECT_EQ(StandardMethodCodec::encode_message(movedMap), StandardMethodCodec::encode_message(message.serialize()));
    EXPECT_EQ(IpcEnvelope::deserialize(Value(movedMap)), message);
    const Value notBytes = ValueMap{{"clientId", "a"}, {"payload", "not bytes"}};
    EXPECT_THROW(IpcEnvelope::deserialize(notBytes), kit::FormatException);
    EXPECT_THROW(IpcEnvelope::deserialize(ValueMap{{"clientId", "a"}, {"payload", "not bytes"}}), kit::FormatException);
    EXPECT_EQ(ClientInfo::deserialize(ValueMap{{"clientId", "c"}}).toString(), "ClientInfo (id: c)");
}

TEST(IpcMessageTest, TransportedErrorMessagesDropTheirPrefix) {
    struct Case {
        std::exception_ptr error;
        QString message;
        QString type;
    };
    const std::vector<Case> cases = {
        {std::make_exception_ptr(ChannelNotFoundException("Channel \"x\" not found")), "Channel \"x\" not found",
         "ChannelNotFoundException"},
        {std::make_exception_ptr(kit::StateError("Not ready")), "Not ready", "StateError"},
        {std::make_exception_ptr(RemoteException("inner", "AuthenticationException")),
         "RemoteException{message: inner, originalExceptionClass: AuthenticationException}", "RemoteException"},
        {std::make_exception_ptr(kit::PlatformException("not_connected", "Client for engine 1 not connected")),
         "PlatformException(not_connected, Client for engine 1 not connected, Null)", "PlatformException"},
        {std::make_exception_ptr(std::runtime_error("plain")), "plain", "Exception"},
        {std::make_exception_ptr(5), "Instance of unknown type", "Object"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorMessage(c.error), c.message);
        EXPECT_EQ(errorTypeName(c.error), c.type);
    }
    EXPECT_EQ(errorTextForm(std::make_exception_ptr(NotConnectedException("x"))), "Exception: x");
}

TEST(IsolateInfoTest, ReadsTheHostAnswer) {
    const auto info = [](const char* module) {
        return IsolateInfo::deserialize(
            ValueMap{{"module", module}, {"isHotRestart", true}, {"engineHandle", 12}, {"isServer", false}});
    };
    EXPECT_EQ(info("ZYNHELPER").module, Module::zynhelper);
    EXPECT_EQ(info("quillane").module, Module::quillane);
    EXPECT_EQ(info("somethingElse").module, Module::quillane);
    EXPECT_EQ(info("Unknown").module, Module::unknown);
    EXPECT_EQ(info("zynhelper").toString(),
              "IsolateInfo{module: Module.zynhelper, isHotRestart: true, engineHandle: 12, isServer: false}");
    EXPECT_FALSE(IsolateInfo{}.isServer);
    EXPECT_EQ(IsolateInfo{}.toString(), "IsolateInfo{module: Module.unknown, isHotRestart: false, engineHandle: -1, isServer: false}");
    EXPECT_THROW(IsolateInfo::deserialize(ValueMap{{"module", "quillane"}}), kit::FormatException);
}

}  // namespace
}  // namespace quillane

namespace {

// A map of thousands of entries (a page's tasks by id) becomes JSON with its keys in the map's
// order, each once, and back the same map.
TEST(IpcValuesTest, ALargeMapBecomesJsonInItsOrderAndBackTheSame) {
    panecraft::ValueMap map;
    for (int i = 0; i < 3000; ++i) {
        const int n = (i * 7919) % 3000;
        map.insert(panecraft::Value("task-" + std::to_string(n)), panecraft::Value(panecraft::ValueMap{{panecraft::Value("n"), panecraft::Value(n)}}));
    }
    const panecraft::Value value(map);
    const kit::Json json = quillane::ipcValueToJson(value);
    ASSERT_TRUE(json.is_object());
    ASSERT_EQ(json.size(), 3000u);
    // Written into room made for all its entries at once, not grown (and copied) as it went.
    EXPECT_EQ(json.get_ref<const kit::Json::object_t&>().capacity(), 3000u);
    std::size_t at = 0;
    for (const auto& [key, item] : json.items()) {
        const auto& entry = map.entries()[at++];
        EXPECT_EQ(key, *entry.first.as_string());
        EXPECT_EQ(item["n"], *entry.second.as_map()->find_key("n")->as_i64());
    }
    EXPECT_EQ(json["task-1"]["n"], 1);
    EXPECT_EQ(quillane::jsonToIpcValue(json), value);
}

}  // namespace
