/*
 * Translates typed values into the text or integers that columns store, and back. The JSON readers
 * parse first, then check the shape, and report a mismatch through wrongShape before a value is
 * handed out. Enums go through name tables whose positions match the enumerator values. Retry
 * options have their shape check in the JSON functions, and the SQL pair only adds the text step
 * around them.
 */
#include "ui/quillane/database/column_converters.h"

#include "kit/async/exception.h"

namespace quillane {

namespace {

const QString kNoEnumValue = QStringLiteral("No enum value with that name");

// The year is padded to four digits, so year 33 gives "0033". Microseconds are padded as well: 456
// ms and 7 µs end in ".456007", where an unpadded 7 would read as 700 µs.
QString fields(const zyn::ClockFields& f) {
    QString text = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03d", f.year(), f.month(), f.day(), f.hour(),
                                     f.minute(), f.second(), f.millisecond());
    if (f.microsecond() != 0) text += QString::asprintf("%03d", f.microsecond());
    return text;
}

// Being noreturn, it serves as a guard: the code after a call may rely on the shape that was
// tested.
[[noreturn]] void wrongShape(const QString& what, const QString& text) {
    throw kit::StateError(QStringLiteral("Expected %1, got %2").arg(what, text));
}

// The comparison is exact, case included, and the index of the match becomes the enum value: "mic"
// is found at index 1, which is AudioSource::mic.
template <typename Enum, std::size_t N>
Enum fromName(const QString& name, const char* const (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i])) return static_cast<Enum>(i);
    }
    throw kit::ArgumentError(name, QStringLiteral("name"), kNoEnumValue);
}

// These tables are indexed by enumerator value in both directions. A new enumerator needs its name
// at the same position, and reordering either side alone would change what stored names mean.
constexpr const char* ownerTypeNames[] = {"account", "team"};
constexpr const char* audioSourceNames[] = {"system", "mic"};

}  // namespace

QString JobRetryOptions::toString() const {
    return QStringLiteral("JobRetryOptions{maxAttempts: %1, jitter: %2}")
        .arg(maxAttempts)
        .arg(QString::fromStdString(kit::formatDouble(jitter)));
}

namespace converters {

QString dateTimeToSql(const DateTime& value) {
    // Only the UTC form carries a zone mark. The local form is written without one, which is how
    // dateTimeFromSql tells the two apart.
    if (const auto* utc = std::get_if<zyn::UtcDateTime>(&value)) return utc->toIso8601String();
    return fields(std::get<zyn::LocalDateTime>(value));
}

DateTime dateTimeFromSql(const QString& text) {
    if (auto value = zyn::readIso8601(text)) return *value;
    throw kit::FormatException(QStringLiteral("Invalid date format"), text);
}

QString resolutionName(Resolution resolution) {
    return resolution == Resolution::milliseconds ? QStringLiteral("_Resolution.milliseconds")
                                                  : QStringLiteral("_Resolution.microseconds");
}

// Milliseconds drop the rest: 1999 µs is stored as 1 and reads back as 1000 µs, and -1999 µs is
// stored as -1.
std::int64_t durationToSql(std::chrono::microseconds value, Resolution resolution) {
    // Integer division truncates towards zero, as the stored form requires.
    return resolution == Resolution::milliseconds ? value.count() / 1000 : value.count();
}

// The resolution has to be the one used for writing, since the stored number doesn't record it:
// 1500 means 1.5 s in milliseconds but 1.5 ms in microseconds.
std::chrono::microseconds durationFromSql(std::int64_t stored, Resolution resolution) {
    return std::chrono::microseconds(resolution == Resolution::milliseconds ? stored * 1000 : stored);
}

QString mapToSql(const kit::Json& map) { return kit::dumpJsonText(map); }

kit::Json mapFromSql(const QString& text) {
    // Empty text isn't valid JSON, so it has to be caught before the parser sees it. The list and
    // delta readers make no such exception.
    if (text.isEmpty()) return kit::Json::object();
    auto json = kit::parseJson(text);
    if (!json.is_object()) wrongShape(QStringLiteral("a JSON object"), text);
    return json;
}

QString stringListToSql(const std::vector<QString>& list) {
    kit::Json json = kit::Json::array();
    for (const auto& s : list) json.push_back(s);
    return kit::dumpJsonText(json);
}

std::vector<QString> stringListFromSql(const QString& text) {
    auto json = kit::parseJson(text);
    if (!json.is_array()) wrongShape(QStringLiteral("a JSON array of strings"), text);
    std::vector<QString> out;
    for (const auto& item : json) {
        // One item of another type fails the whole list, so ["a", 1] throws and no partial list is
        // returned.
        if (!item.is_string()) wrongShape(QStringLiteral("a JSON array of strings"), text);
        out.push_back(QString::fromStdString(item.get<std::string>()));
    }
    return out;
}

QString deltaToSql(const kit::Json& operations) { return kit::dumpJsonText(operations); }

kit::Json deltaFromSql(const QString& text) {
    auto json = kit::parseJson(text);
    if (!json.is_array()) wrongShape(QStringLiteral("a JSON list of delta operations"), text);
    return json;
}

kit::Json retryOptionsToJson(const JobRetryOptions& options) {
    return kit::Json{{"maxAttempts", options.maxAttempts}, {"jitter", options.jitter}};
}

JobRetryOptions retryOptionsFromJson(const kit::Json& json) {
    // Each key is looked up only after contains has found it, so the order of the tests matters.
    // The number types are strict: a jitter of 1 is refused where 1.0 is accepted, and a
    // maxAttempts of 8.0 is refused too. Further keys are ignored.
    if (!json.is_object() || !json.contains("maxAttempts") || !json["maxAttempts"].is_number_integer() ||
        !json.contains("jitter") || !json["jitter"].is_number_float()) {
        wrongShape(QStringLiteral("{\"maxAttempts\": integer, \"jitter\": double}"), kit::dumpJsonText(json));
    }
    return {json["maxAttempts"].get<std::int64_t>(), json["jitter"].get<double>()};
}

QString retryOptionsToSql(const JobRetryOptions& options) { return kit::dumpJsonText(retryOptionsToJson(options)); }

JobRetryOptions retryOptionsFromSql(const QString& text) { return retryOptionsFromJson(kit::parseJson(text)); }

QString ownerTypeName(OwnerType value) { return QLatin1String(ownerTypeNames[static_cast<int>(value)]); }
OwnerType ownerTypeFromName(const QString& name) { return fromName<OwnerType>(name, ownerTypeNames); }
QString audioSourceName(AudioSource value) { return QLatin1String(audioSourceNames[static_cast<int>(value)]); }
AudioSource audioSourceFromName(const QString& name) { return fromName<AudioSource>(name, audioSourceNames); }

}  // namespace converters
}  // namespace quillane
