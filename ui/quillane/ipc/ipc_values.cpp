/*
 * Converts between JSON and the codec values that cross the IPC, reads typed entries out of
 * argument maps, and builds the errors that handlers answer with. The two converters recurse
 * through lists and maps and keep no state. The readers by key go through ipcArgument, which turns
 * a missing key or a non-map into a null value, so that "absent" and "wrong type" end in the same
 * check and in an ArgumentError made by badArgument. The refusal builders return an exception for
 * the caller to throw; refuseOverIpc throws its own.
 */
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/ipc_refusals.h"
#include "ui/quillane/ipc/shared_text_lists.h"

#include "kit/async/operation_errors.h"
#include "kit/json/json_append.h"

namespace quillane {

// Works depth first, so one value that cannot cross, however deeply nested, fails the whole
// conversion and no partial result comes back.
IpcValue jsonToIpcValue(const kit::Json& json) {
    switch (json.type()) {
    case kit::Json::value_t::null:
    case kit::Json::value_t::discarded: return IpcValue();
    case kit::Json::value_t::boolean: return IpcValue(json.get<bool>());
    case kit::Json::value_t::number_integer: return IpcValue(static_cast<long long>(json.get<std::int64_t>()));
    case kit::Json::value_t::number_unsigned: {
        const auto value = json.get<std::uint64_t>();
        // The codec's integers are signed. 9223372036854775807 still fits and passes;
        // 9223372036854775808 is refused here, where the cast below would otherwise turn it
        // negative.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw kit::FormatException(QStringLiteral("An integer beyond 64 signed bits"), kit::dumpJsonText(json));
        }
        return IpcValue(static_cast<long long>(value));
    }
    case kit::Json::value_t::number_float: return IpcValue(json.get<double>());
    case kit::Json::value_t::string: return IpcValue(json.get<std::string>());
    case kit::Json::value_t::array: {
        IpcValue::List list;
        list.reserve(json.size());
        for (const auto& item : json) list.push_back(jsonToIpcValue(item));
        return IpcValue(std::move(list));
    }
    case kit::Json::value_t::object: {
        panecraft::ValueMap map;
        map.reserve(json.size());
        for (const auto& [key, item] : json.items()) map.insert(IpcValue(key), jsonToIpcValue(item));
        return IpcValue(std::move(map));
    }
    case kit::Json::value_t::binary: break;
    }
    // Only the binary case breaks out of the switch; the others have returned or thrown by now.
    throw kit::FormatException(QStringLiteral("Binary JSON does not cross the IPC"));
}

namespace {
// Typed number lists become plain JSON arrays and lose their element type: the bytes {1, 2} are
// written as [1, 2], which jsonToIpcValue reads back as an ordinary List of integers, not as a
// U8List.
template <class T>
kit::Json arrayOf(const std::vector<T>& items) {
    kit::Json out = kit::Json::array();
    // The JSON type has no reserve of its own, so the room is made in the array underneath it.
    out.get_ref<kit::Json::array_t&>().reserve(items.size());
    for (const auto& item : items) out.push_back(item);
    return out;
}
}  // namespace

kit::Json ipcValueToJson(const IpcValue& value) {
    using Type = IpcValue::Type;
    switch (value.type()) {
    case Type::Null: return nullptr;
    case Type::Bool: return *value.as_bool();
    case Type::I64: return *value.as_i64();
    case Type::F64: return *value.as_f64();
    case Type::String: return *value.as_string();
    case Type::U8List: return arrayOf(*value.as_u8_list());
    case Type::I32List: return arrayOf(*value.as_i32_list());
    case Type::I64List: return arrayOf(*value.as_i64_list());
    case Type::F64List: return arrayOf(*value.as_f64_list());
    case Type::List: {
        kit::Json out = kit::Json::array();
        out.get_ref<kit::Json::array_t&>().reserve(value.as_list()->size());
        for (const auto& item : *value.as_list()) out.push_back(ipcValueToJson(item));
        return out;
    }
    case Type::Map: {
        kit::Json out = kit::Json::object();
        kit::reserveKeys(out, value.as_map()->size());
        for (const auto& [key, item] : *value.as_map()) {
            // JSON object keys are text only. A map keyed by the integer 1 is refused rather than
            // given the key "1", which could collide with a real text key "1".
            const auto* text = key.as_string();
            if (!text) throw kit::FormatException(QStringLiteral("A map key that is not text"), QString::fromStdString(key.debug()));
            // A map's keys differ: each is added without a search of those before it.
            kit::appendNewKey(out, *text, ipcValueToJson(item));
        }
        return out;
    }
    }
    // Reached only by a type that no case names, since each case above returns or throws.
    return nullptr;
}

// The reference points into `arguments` or at the static null, so `arguments` must outlive its
// use; do not pass a temporary and keep the result. An entry present with a null value cannot be
// told from an absent one.
const IpcValue& ipcArgument(const IpcValue& arguments, std::string_view key) {
    static const IpcValue null;
    const auto* map = arguments.as_map();
    const auto* found = map ? map->find_key(key) : nullptr;
    return found ? *found : null;
}

namespace {
// The value's debug text goes in as the invalid value and the key as the argument's name. For an
// absent entry the value is the null from ipcArgument.
kit::ArgumentError badArgument(const IpcValue& value, std::string_view key, const char* expected) {
    return kit::ArgumentError(QString::fromStdString(value.debug()), QString::fromUtf8(key.data(), qsizetype(key.size())),
                              QString::fromLatin1(expected));
}
}  // namespace

QString ipcTextArgument(const IpcValue& arguments, std::string_view key) {
    const auto& value = ipcArgument(arguments, key);
    const auto* text = value.as_string();
    if (!text) throw badArgument(value, key, "Expected a text");
    return QString::fromStdString(*text);
}

// The full 64-bit range comes back unchecked, so a caller that narrows it, to an int or an enum,
// has to check the range itself.
std::int64_t ipcIntegerArgument(const IpcValue& arguments, std::string_view key) {
    const auto& value = ipcArgument(arguments, key);
    const auto* integer = value.as_i64();
    if (!integer) throw badArgument(value, key, "Expected an integer");
    return *integer;
}

std::optional<QString> ipcOptionalTextArgument(const IpcValue& arguments, std::string_view key) {
    const auto& value = ipcArgument(arguments, key);
    // Null is sorted out first, because ipcTextArgument below refuses it. An empty text is a value
    // and comes back as such, not as nothing.
    if (value.is_null()) return std::nullopt;
    return ipcTextArgument(arguments, key);
}

namespace {
// `key` serves only to name the argument in the error. One item that is not text fails the whole
// list, and the error then shows the whole list, not just that item. An empty list is accepted.
QStringList textsOf(const IpcValue& value, std::string_view key) {
    const auto* list = value.as_list();
    if (!list) throw badArgument(value, key, "Expected a list of texts");
    QStringList out;
    for (const auto& item : *list) {
        const auto* text = item.as_string();
        if (!text) throw badArgument(value, key, "Expected a list of texts");
        out.push_back(QString::fromStdString(*text));
    }
    // Handed to the shared text lists, which the server's channel manager trims with
    // releaseUnheldTextLists when streams end.
    return sharedTextList(std::move(out));
}
}  // namespace

QStringList ipcTextListArgument(const IpcValue& arguments, std::string_view key) { return textsOf(ipcArgument(arguments, key), key); }

// There is no key here, so an error names the value "argument".
QStringList ipcTextsOf(const IpcValue& value) { return textsOf(value, "argument"); }

// The way back from ipcTextsOf. No texts give an empty list, not null, so the other end can still
// read it as a list.
IpcValue ipcTextList(const QStringList& texts) {
    IpcValue::List list;
    for (const auto& text : texts) list.emplace_back(text.toStdString());
    return IpcValue(std::move(list));
}

kit::ArgumentError cannotHandleMethodCall(const QString& method) {
    return kit::ArgumentError(method, QStringLiteral("call.method"), QStringLiteral("Cannot handle method call!"));
}

kit::ArgumentError cannotRegisterEventSinkHandler(const QString& method) {
    return kit::ArgumentError(method, QStringLiteral("sink.method"), QStringLiteral("Cannot register event sink handler!"));
}

kit::ArgumentError unsupportedMethod(const QString& method) {
    return kit::ArgumentError(method, QStringLiteral("call.method"), QStringLiteral("Unsupported method"));
}

kit::ArgumentError unsupportedSinkMethod(const QString& method) {
    return kit::ArgumentError(method, QStringLiteral("sink.method"), QStringLiteral("Unsupported sink method"));
}

// `operation` is the bare name, as the parentheses are added here: "close" gives "close() is not
// supported over IPC".
void refuseOverIpc(const QString& operation) {
    throw kit::UnsupportedError(operation + QStringLiteral("() is not supported over IPC"));
}

kit::ArgumentError cannotHandleEventSinkMethod(const QString& method) {
    return kit::ArgumentError(method, QStringLiteral("sink.method"), QStringLiteral("Cannot handle event sink method!"));
}

}  // namespace quillane
