/*
 * Asks the host for an engine's role and reads the answer into an IsolateInfo. queryIsolateInfo
 * makes the call and passes the answer to deserialize, which throws FormatException at the first
 * field that is missing or of the wrong kind. Only an unknown module name is tolerated.
 */
#include "ui/quillane/ipc/isolate_info.h"

#include "kit/async/exception.h"
#include "kit/engine/method_channel.h"

#include <array>

namespace quillane {

namespace {

// Indexed by Module's numeric value in both directions, so the order must match the enumerators; a
// new module needs its name at the same position.
constexpr std::array<const char*, 3> kModuleNames = {"unknown", "quillane", "zynhelper"};

Module moduleFromString(const QString& text) {
    const QString lower = text.toLower();
    for (std::size_t i = 0; i < kModuleNames.size(); ++i) {
        if (lower == QString::fromLatin1(kModuleNames[i]).toLower()) return Module(i);
    }
    // A name outside the table gives quillane, not unknown; only the text "unknown" itself gives
    // that.
    return Module::quillane;
}

// A missing key reads as null, so the callers' kind checks catch absent and mistyped fields alike.
const panecraft::Value& entry(const panecraft::ValueMap& map, const char* key) {
    static const panecraft::Value null;
    const panecraft::Value* found = map.find_key(key);
    return found ? *found : null;
}

[[noreturn]] void invalid(const char* key) {
    throw kit::FormatException(QStringLiteral("Invalid isolate info: \"%1\"").arg(QString::fromLatin1(key)));
}

bool boolEntry(const panecraft::ValueMap& map, const char* key) {
    const bool* value = entry(map, key).as_bool();
    if (!value) invalid(key);
    return *value;
}

}  // namespace

QString toString(Module module) { return QStringLiteral("Module.") + QString::fromLatin1(kModuleNames[std::size_t(module)]); }

IsolateInfo IsolateInfo::deserialize(const panecraft::Value& value) {
    const panecraft::ValueMap* map = value.as_map();
    if (!map) throw kit::FormatException(QStringLiteral("Invalid isolate info: not a map"));
    const std::string* module = entry(*map, "module").as_string();
    if (!module) invalid("module");
    const std::int64_t* handle = entry(*map, "engineHandle").as_i64();
    if (!handle) invalid("engineHandle");
    IsolateInfo info;
    info.module = moduleFromString(QString::fromStdString(*module));
    info.isHotRestart = boolEntry(*map, "isHotRestart");
    info.engineHandle = *handle;
    info.isServer = boolEntry(*map, "isServer");
    return info;
}

QString IsolateInfo::toString() const {
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // The multi-argument arg() fills all places in one pass, so a value holding "%1" would not be
    // expanded again.
    return QStringLiteral("IsolateInfo{module: %1, isHotRestart: %2, engineHandle: %3, isServer: %4}")
        .arg(quillane::toString(module), flag(isHotRestart), QString::number(engineHandle), flag(isServer));
}

QCoro::Task<IsolateInfo> queryIsolateInfo(kit::BinaryMessenger& messenger) {
    const kit::MethodChannel channel(messenger, kAppStateChannel);
    auto asked = channel.invokeMethod("getIsolateInfo");
    const panecraft::Value answer = co_await std::move(asked);
    co_return IsolateInfo::deserialize(answer);
}

}  // namespace quillane
