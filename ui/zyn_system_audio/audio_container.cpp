/*
 * Converts one captured packet between its typed form and the keyed map exchanged with the
 * plug-in. Reading looks up the source, timestamp and data entries in turn, checks presence before
 * type, and stops at the first bad one with an error that names its key. Writing uses the same
 * keys and value kinds, so its output reads back as an equal container.
 */
#include "ui/zyn_system_audio/audio_container.h"

#include "ui/zyn_utils/duration_text.h"

#include "kit/async/exception.h"

namespace zyn {
namespace {

// The result refers into json, so it must not outlive the map.
const panecraft::Value& entry(const JsonMap& json, const char* key) {
    const auto found = json.find(key);
    if (found == json.end()) throw kit::ArgumentError(std::nullopt, QString::fromLatin1(key), QStringLiteral("Missing entry"));
    return found->second;
}

// Being [[noreturn]], it lets fromJson dereference its pointers straight after the null checks.
[[noreturn]] void mistyped(const char* key, const panecraft::Value& value) {
    throw kit::ArgumentError(QString::fromStdString(value.debug()), QString::fromLatin1(key), QStringLiteral("Wrong type"));
}

}  // namespace

QString audioSourceName(AudioSource source) {
    return source == AudioSource::system ? QStringLiteral("system") : QStringLiteral("mic");
}

QString toString(AudioSource source) { return QStringLiteral("AudioSource.") + audioSourceName(source); }

AudioContainer AudioContainer::fromJson(const JsonMap& json) {
    AudioContainer container;
    const auto& source = entry(json, "source");
    const auto* name = source.as_string();
    if (!name) mistyped("source", source);
    // The match is exact: "Mic" is refused, and the error carries the rejected name.
    if (*name == "system") container.source = AudioSource::system;
    else if (*name == "mic") container.source = AudioSource::mic;
    else throw kit::ArgumentError(QString::fromStdString(*name), QStringLiteral("source"), QStringLiteral("No AudioSource of this name"));
    const auto& timestamp = entry(json, "timestamp");
    const auto* micros = timestamp.as_i64();
    if (!micros) mistyped("timestamp", timestamp);
    container.timestamp = std::chrono::microseconds(*micros);
    const auto& data = entry(json, "data");
    const auto* bytes = data.as_u8_list();
    if (!bytes) mistyped("data", data);
    container.data = *bytes;
    return container;
}

JsonMap AudioContainer::toJson() const {
    return JsonMap{
        {"source", panecraft::Value(audioSourceName(source).toStdString())},
        {"timestamp", panecraft::Value(static_cast<long long>(timestamp.count()))},
        {"data", panecraft::Value(data)},
    };
}

QString AudioContainer::toString() const {
    // The two-string arg() fills %1 and %2 together; the next arg() takes the lowest marker left,
    // %3.
    return QStringLiteral("AudioContainer{source: %1, timestamp: %2, data: %3 bytes}")
        .arg(zyn::toString(source), durationText(timestamp.count()))
        .arg(data.size());
}

}  // namespace zyn
