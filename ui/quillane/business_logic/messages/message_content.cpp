/*
 * Reads and writes the JSON of audio metadata and of task item summaries. The readers share a few
 * helpers that treat a missing key and a null alike and turn a value of the wrong type into an
 * error naming the class and the key. Nested values are read by their own type's fromJson, so such
 * an error names the inner class. Optional fields are written as null and not left out, which the
 * readers take back as unset.
 */
#include "ui/quillane/business_logic/messages/message_content.h"

#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json_parse.h"

#include <cmath>

namespace quillane {

namespace {

// Does not return, which lets callers use a pointer or an optional right after the check that
// calls this.
[[noreturn]] void wrongType(const char* className, const char* key, const char* expected) {
    throw kit::CheckedFromJsonException(QString::fromLatin1(className), QString::fromLatin1(key),
                                        QStringLiteral("Expected ") + QString::fromLatin1(expected));
}

// Gives nullptr for a missing key, for a null and for JSON that is no object, so callers have one
// case for "no value". The pointer leads into json and is valid only as long as json is.
const kit::Json* valueOf(const kit::Json& json, const char* key) {
    if (!json.is_object()) return nullptr;
    const auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

void requireObject(const kit::Json& json, const char* className) {
    if (!json.is_object()) wrongType(className, "(value)", "an object");
}

// A required number: missing or null fails like a wrong type.
std::int64_t integerOf(const kit::Json& json, const char* key, const char* className) {
    const kit::Json* value = valueOf(json, key);
    if (!value || !value->is_number()) wrongType(className, key, "a number");
    // Integers are taken directly, because a detour through double would lose digits above 2^53.
    if (!value->is_number_float()) return value->get<std::int64_t>();
    const double number = value->get<double>();
    if (!std::isfinite(number)) wrongType(className, key, "a finite number");
    // Cuts towards zero: 1.9 gives 1 and -1.9 gives -1.
    return static_cast<std::int64_t>(std::trunc(number));
}

// Unset is allowed, a wrong type is not: a number here fails and is not turned into text.
std::optional<QString> optionalText(const kit::Json& json, const char* key, const char* className) {
    const kit::Json* value = valueOf(json, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) wrongType(className, key, "a string");
    return QString::fromStdString(value->get<std::string>());
}

std::optional<zyn::UtcDateTime> optionalTime(const kit::Json& json, const char* key, const char* className) {
    const auto text = optionalText(json, key, className);
    if (!text) return std::nullopt;
    try {
        return zyn::UtcDateTime::fromIso8601String(*text);
    } catch (const kit::ArgumentError& e) {
        // A text that is no date is bad input and not a caller's mistake, so it leaves as a
        // FormatException that carries the text.
        throw kit::FormatException(e.message(), *text);
    }
}

kit::Json textJson(const std::optional<QString>& text) { return text ? kit::Json(*text) : kit::Json(nullptr); }
kit::Json timeJson(const std::optional<zyn::UtcDateTime>& time) { return time ? kit::Json(time->toIso8601String()) : kit::Json(nullptr); }

}  // namespace

kit::Json AudioWaveformData::toJson() const {
    // Made an array from the start, so that a waveform without samples writes [] and not null.
    kit::Json samples = kit::Json::array();
    for (const double value : data) samples.push_back(value);
    return kit::Json{{"format", format}, {"sample_rate", sampleRate}, {"duration", duration.count()}, {"data", samples}};
}

AudioWaveformData AudioWaveformData::fromJson(const kit::Json& json) {
    constexpr const char* kName = "AudioWaveformData";
    requireObject(json, kName);
    AudioWaveformData waveform;
    const auto format = optionalText(json, "format", kName);
    // optionalText accepts a missing key, so the required format needs this check of its own.
    if (!format) wrongType(kName, "format", "a string");
    waveform.format = *format;
    waveform.sampleRate = integerOf(json, "sample_rate", kName);
    waveform.duration = std::chrono::microseconds(integerOf(json, "duration", kName));
    const kit::Json* samples = valueOf(json, "data");
    // The list must be there, but it may be empty; one entry that is no number fails the whole
    // waveform.
    if (!samples || !samples->is_array()) wrongType(kName, "data", "a list of numbers");
    for (const auto& sample : *samples) {
        if (!sample.is_number()) wrongType(kName, "data", "a list of numbers");
        waveform.data.push_back(sample.get<double>());
    }
    return waveform;
}

kit::Json AudioMetadata::toJson() const {
    return kit::Json{{"waveformResponse", waveformResponse ? waveformResponse->toJson() : kit::Json(nullptr)},
                     {"duration", duration.count()}};
}

AudioMetadata AudioMetadata::fromJson(const kit::Json& json) {
    constexpr const char* kName = "AudioMetadata";
    requireObject(json, kName);
    AudioMetadata metadata;
    // Missing or null leaves the waveform unset; any other value must be a complete waveform, or
    // the metadata fails with it.
    if (const kit::Json* waveform = valueOf(json, "waveformResponse")) metadata.waveformResponse = AudioWaveformData::fromJson(*waveform);
    metadata.duration = std::chrono::microseconds(integerOf(json, "duration", kName));
    return metadata;
}

AudioMetadata AudioMetadata::fromJsonSting(const QString& text) {
    const std::string utf8 = text.toStdString();
    const kit::Json json = kit::parseJsonOrDiscarded(utf8);
    // The parser marks broken text as discarded and does not throw, so it is checked here before
    // fromJson would take it for a value of the wrong type.
    if (json.is_discarded()) throw kit::FormatException(QStringLiteral("Invalid JSON text"), text);
    return fromJson(json);
}

kit::Json MessageData::toJson() const {
    return kit::Json{{"message_id", textJson(messageId)},
                     {"message_text", textJson(messageText)},
                     {"sender_uuid", textJson(senderUuid)},
                     {"sender_display_name", textJson(senderDisplayName)},
                     {"sender_photo_url", textJson(senderPhotoUrl)},
                     {"created_at", timeJson(createdAt)}};
}

MessageData MessageData::fromJson(const kit::Json& json) {
    constexpr const char* kName = "MessageData";
    requireObject(json, kName);
    // The values are matched to the fields by position. The first five have the same type, so a
    // swapped pair would still compile and put a name where a text belongs; keep the order of the
    // struct.
    return MessageData{optionalText(json, "message_id", kName),          optionalText(json, "message_text", kName),
                       optionalText(json, "sender_uuid", kName),         optionalText(json, "sender_display_name", kName),
                       optionalText(json, "sender_photo_url", kName),    optionalTime(json, "created_at", kName)};
}

kit::Json ItemData::toJson() const {
    return kit::Json{{"checksum", textJson(checksum)},
                     {"changed_at", timeJson(changedAt)},
                     {"title", textJson(title)},
                     {"completed_at", timeJson(completedAt)},
                     {"message_data", messageData ? messageData->toJson() : kit::Json(nullptr)}};
}

ItemData ItemData::fromJson(const kit::Json& json) {
    constexpr const char* kName = "ItemData";
    requireObject(json, kName);
    // By position again, in the order of the struct. The message is left unset here and filled in
    // below, because it is read only when the key holds a value.
    ItemData item{optionalText(json, "checksum", kName), optionalTime(json, "changed_at", kName), optionalText(json, "title", kName),
                  optionalTime(json, "completed_at", kName), std::nullopt};
    if (const kit::Json* message = valueOf(json, "message_data")) item.messageData = MessageData::fromJson(*message);
    return item;
}

}  // namespace quillane
