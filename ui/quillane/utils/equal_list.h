#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include "kit/json/json.h"

#include <functional>
#include <optional>
#include <utility>

namespace quillane {

// A list with value equality: it equals any list of the same element type whose elements are
// pairwise equal in order, and hashes by its elements in order. Every list operation is QList's.
template <class T>
class EqualList : public QList<T> {
public:
    using QList<T>::QList;
    EqualList() = default;
    EqualList(QList<T> list) : QList<T>(std::move(list)) {}

    static std::optional<EqualList> fromNullable(std::optional<QList<T>> list) {
        if (!list) return std::nullopt;
        return EqualList(std::move(*list));
    }
};

template <class T>
size_t qHash(const EqualList<T>& list, size_t seed = 0) {
    return qHashRange(list.cbegin(), list.cend(), seed);
}

namespace detail {

template <class T>
concept HasToJson = requires(const T& value) {
    { value.toJson() } -> std::convertible_to<kit::Json>;
};

template <class T>
kit::Json elementJson(const T& value) {
    if constexpr (HasToJson<T>) {
        return value.toJson();
    } else {
        return kit::Json(value);
    }
}

// The objects of the JSON array in `text`; throws kit::FormatException for anything else.
kit::Json parseArrayOfObjects(const QString& text);

}  // namespace detail

struct EqualListExtensions {
    // JSON text of an array of each element's own JSON form (its toJson(), else its JSON
    // conversion), in order, written as kit::dumpJsonText writes it.
    template <class T>
    static QString toJson(const QList<T>& list) {
        kit::Json array = kit::Json::array();
        for (const T& element : list) array.push_back(detail::elementJson(element));
        return kit::dumpJsonText(array);
    }
};

struct JsonStringExtensions {
    // The EqualList of fromJson(object) for each object of the JSON array in `text`. Text that
    // is not a JSON array of objects throws kit::FormatException.
    template <class F, class T = std::invoke_result_t<F&, const kit::Json&>>
    static EqualList<T> fromJson(const QString& text, F fromJson) {
        EqualList<T> list;
        for (const auto& object : detail::parseArrayOfObjects(text)) list.append(fromJson(object));
        return list;
    }
};

}  // namespace quillane

template <class T>
struct std::hash<quillane::EqualList<T>> {
    std::size_t operator()(const quillane::EqualList<T>& list) const { return qHash(list); }
};
