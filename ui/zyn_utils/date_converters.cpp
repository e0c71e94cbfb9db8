#include "ui/zyn_utils/date_converters.h"

#include "kit/async/exception.h"
#include "ui/zyn_utils/civil_time.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

namespace zyn {
namespace {

constexpr char kInvalidDateFormat[] = "Invalid date format.";

const QRegularExpression& isoPattern() {
    static const QRegularExpression pattern = [] {
        QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral(
            R"(([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?)")));
        re.optimize();
        return re;
    }();
    return pattern;
}

// The microseconds of a fraction's digits: the first six count, missing ones are zeros.
std::int64_t fractionMicros(const QString& digits) {
    return digits.isEmpty() ? 0 : digits.left(6).leftJustified(6, u'0').toLongLong();
}

template <class T, class F>
auto mapPresent(const std::optional<T>& value, F convert) -> std::optional<decltype(convert(*value))> {
    if (!value) return std::nullopt;
    return convert(*value);
}

// The fields of a text the lenient reader accepts; for a text with zone they are UTC fields
// (the offset subtracted), otherwise wall-clock fields. Not yet normalised.
struct IsoFields {
    civil::Fields fields;
    bool zoned = false;
};

// The form this program writes, "2024-05-01T10:00:00.456789Z" (the fraction of any length and
// the Z optional), read without the pattern: stored rows carry thousands of them. Gives the same
// fields the pattern gives for such a text; none for any other text, which the pattern reads.
std::optional<IsoFields> matchWrittenForm(const QString& text) {
    const qsizetype size = text.size();
    if (size < 19) return std::nullopt;
    const QChar* c = text.constData();
    const auto isDigit = [](QChar ch) { return ch.unicode() >= u'0' && ch.unicode() <= u'9'; };
    const auto number = [&](qsizetype at, int count, std::int64_t& out) {
        out = 0;
        for (int i = 0; i < count; ++i) {
            if (!isDigit(c[at + i])) return false;
            out = out * 10 + (c[at + i].unicode() - u'0');
        }
        return true;
    };
    civil::Fields f{};
    if (!number(0, 4, f.year) || c[4] != u'-' || !number(5, 2, f.month) || c[7] != u'-' || !number(8, 2, f.day) ||
        c[10] != u'T' || !number(11, 2, f.hour) || c[13] != u':' || !number(14, 2, f.minute) || c[16] != u':' ||
        !number(17, 2, f.second)) {
        return std::nullopt;
    }
    qsizetype at = 19;
    std::int64_t fraction = 0;
    if (at < size && c[at] == u'.') {
        const qsizetype start = ++at;
        // The first six digits count, missing ones are zeros.
        int counted = 0;
        for (; at < size && isDigit(c[at]); ++at) {
            if (counted < 6) {
                fraction = fraction * 10 + (c[at].unicode() - u'0');
                ++counted;
            }
        }
        if (at == start) return std::nullopt;
        for (; counted < 6; ++counted) fraction *= 10;
    }
    const bool zoned = at < size && c[at] == u'Z';
    if (zoned) ++at;
    if (at != size) return std::nullopt;
    f.millisecond = fraction / civil::kMicrosPerMillisecond;
    f.microsecond = fraction % civil::kMicrosPerMillisecond;
    return IsoFields{f, zoned};
}

std::optional<IsoFields> matchIso8601(const QString& text) {
    if (auto written = matchWrittenForm(text)) return written;
    const QRegularExpressionMatch match = isoPattern().match(text);
    if (!match.hasMatch()) return std::nullopt;
    const auto number = [&match](int group) { return match.captured(group).toLongLong(); };
    const std::int64_t fraction = fractionMicros(match.captured(7));
    IsoFields parsed{{number(1), number(2), number(3), number(4), number(5), number(6),
                      fraction / civil::kMicrosPerMillisecond, fraction % civil::kMicrosPerMillisecond},
                     match.capturedLength(8) != 0};
    if (match.capturedLength(9) != 0) {
        const std::int64_t sign = match.captured(9) == u"-" ? -1 : 1;
        parsed.fields.minute -= sign * (number(10) * 60 + number(11));
    }
    return parsed;
}

[[noreturn]] void refuseDate(const QString& text) {
    throw kit::ArgumentError(text, QStringLiteral("string"), QString::fromLatin1(kInvalidDateFormat));
}

}  // namespace

std::optional<Iso8601Value> readIso8601(const QString& text) {
    const auto parsed = matchIso8601(text);
    if (!parsed) return std::nullopt;
    if (!parsed->zoned) {
        const auto instant = civil::localInstantFromFields(parsed->fields);
        if (!instant) return std::nullopt;
        return LocalDateTime::fromMicrosecondsSinceEpoch(*instant);
    }
    const auto micros = civil::microsFromFields(parsed->fields);
    if (!micros) return std::nullopt;
    return UtcDateTime::fromMicrosecondsSinceEpoch(*micros);
}

LocalDate LocalDateSerializer::fromJson(const QString& text) {
    // The day of the normalised fields: UTC ones for a text with zone, the wall clock's
    // otherwise. A day has no time of day, so a daylight-saving gap cannot move it (reading
    // through local time would turn a day the zone skipped into the next one).
    const auto parsed = matchIso8601(text);
    const auto micros = parsed ? civil::microsFromFields(parsed->fields) : std::nullopt;
    if (!micros) refuseDate(text);
    const civil::Fields day = civil::fieldsFromMicros(*micros);
    return LocalDate(static_cast<int>(day.year), static_cast<int>(day.month), static_cast<int>(day.day));
}

QString LocalDateSerializer::toJson(const LocalDate& date) { return date.toString(); }

UtcDateTime UtcDateTimeSerializer::fromJson(const QString& text) { return UtcDateTime::fromIso8601String(text); }

QString UtcDateTimeSerializer::toJson(const UtcDateTime& value) { return value.toIso8601String(); }

std::optional<QString> NullableLocalDateTypeConverter::toSql(const std::optional<LocalDate>& value) {
    return mapPresent(value, &LocalDateSerializer::toJson);
}

std::optional<LocalDate> NullableLocalDateTypeConverter::fromSql(const std::optional<QString>& column) {
    return mapPresent(column, &LocalDateSerializer::fromJson);
}

std::optional<QString> NullableUtcDateTimeTypeConverter::toSql(const std::optional<UtcDateTime>& value) {
    return mapPresent(value, &UtcDateTimeSerializer::toJson);
}

std::optional<UtcDateTime> NullableUtcDateTimeTypeConverter::fromSql(const std::optional<QString>& column) {
    return mapPresent(column, &UtcDateTimeSerializer::fromJson);
}

nlohmann::ordered_json NullableLocalDateJsonConverter::toJson(const std::optional<LocalDate>& value) {
    if (!value) return nullptr;
    return LocalDateSerializer::toJson(*value).toStdString();
}

std::optional<LocalDate> NullableLocalDateJsonConverter::fromJson(const nlohmann::ordered_json& field) {
    if (field.is_null()) return std::nullopt;
    if (!field.is_string()) refuseDate(QString::fromStdString(field.dump()));
    return LocalDateSerializer::fromJson(QString::fromStdString(field.get<std::string>()));
}

}  // namespace zyn
