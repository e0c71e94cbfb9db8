#pragma once

#include "kit/async/exception.h"
#include "kit/delta/delta.h"
#include "kit/json/json.h"
#include "kit/sql/sql_value.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/companion.h"

#include <QString>

#include <functional>
#include <type_traits>
#include <optional>
#include <utility>
#include <vector>

namespace quillane {

// How a value that needs one travels as JSON; the JSON form is never null.
template <typename T>
struct IpcOptionalSerializer {
    std::function<kit::Json(const T&)> serialize;
    std::function<T(const kit::Json&)> deserialize;
};

// A date-time as the ISO-8601 text it holds ("Z" for UTC, no zone for local).
IpcOptionalSerializer<DateTime> dateTimeIpcOptionalSerializer();
// A rich-text delta as its operation list (a JSON list, not text).
IpcOptionalSerializer<kit::Delta> deltaIpcOptionalSerializer();

namespace detail {
[[noreturn]] void throwNotPresent();
[[noreturn]] void throwBadMap(const kit::Json& map);
[[noreturn]] void throwNeedsSerializer();

template <typename T>
kit::Json plainJson(const T& value) {
    if constexpr (std::is_constructible_v<kit::Json, const T&>) {
        return kit::Json(value);
    } else {
        throwNeedsSerializer();
    }
}

template <typename T>
T fromPlainJson(const kit::Json& json) {
    if constexpr (std::is_constructible_v<kit::Json, const T&>) {
        return json.template get<T>();
    } else {
        throwNeedsSerializer();
    }
}
}  // namespace detail

// One field of a partial update across the IPC: whether it is to change at all, and to which
// value (null included). JSON form {"present": bool, "value": value or null}.
template <typename T>
class IpcOptional {
public:
    static IpcOptional absent() { return IpcOptional(); }
    static IpcOptional of(std::optional<T> value) { return IpcOptional(true, std::move(value)); }

    bool present() const { return present_; }
    // The value of a present optional (possibly null); fails for an absent one.
    const std::optional<T>& value() const {
        if (!present_) detail::throwNotPresent();
        return value_;
    }

    kit::Json toMap(const IpcOptionalSerializer<T>* serializer = nullptr) const {
        kit::Json value = nullptr;
        if (value_) value = serializer ? serializer->serialize(*value_) : detail::plainJson(*value_);
        return kit::Json{{"present", present_}, {"value", std::move(value)}};
    }

    static IpcOptional fromMap(const kit::Json& map, const IpcOptionalSerializer<T>* serializer = nullptr) {
        if (!map.is_object() || !map.contains("present") || !map["present"].is_boolean()) detail::throwBadMap(map);
        const auto& json = map.contains("value") ? map["value"] : kit::Json();
        std::optional<T> value;
        if (!json.is_null()) {
            try {
                value = serializer ? serializer->deserialize(json) : detail::fromPlainJson<T>(json);
            } catch (const nlohmann::json::exception&) {
                detail::throwBadMap(map);
            }
        }
        return IpcOptional(map["present"].get<bool>(), std::move(value));
    }

    // The slot of a companion: absent stays absent, null becomes SQL NULL, a value goes
    // through toSql.
    void applyTo(Companion& companion, const QString& column, const std::function<kit::SqlValue(const T&)>& toSql) const {
        if (!present_) return;
        companion.set(column, value_ ? toSql(*value_) : kit::sqlNull());
    }

    QString toString() const {
        QString value = QStringLiteral("null");
        if (value_) {
            if constexpr (std::is_constructible_v<kit::Json, const T&>) {
                value = kit::dumpJsonText(kit::Json(*value_));
            } else {
                value = QStringLiteral("<value>");
            }
        }
        return QStringLiteral("IpcOptional{present: %1, _value: %2}")
            .arg(present_ ? QStringLiteral("true") : QStringLiteral("false"), value);
    }

    friend bool operator==(const IpcOptional& a, const IpcOptional& b) = default;

private:
    IpcOptional() = default;
    IpcOptional(bool present, std::optional<T> value) : present_(present), value_(std::move(value)) {}

    bool present_ = false;
    std::optional<T> value_;
};

// A list field: its items must each be a T when read back.
template <typename E>
using IpcListOptional = IpcOptional<std::vector<E>>;

}  // namespace quillane
