#pragma once

#include "kit/json/json.h"
#include "ui/quillane/database/column_converters.h"

#include <QString>

#include <cstddef>

namespace quillane {

// The account or team that owns a resource.
struct Owner {
    QString id;
    OwnerType type = OwnerType::account;

    // {"id": <id>, "type": "account" | "team"}
    kit::Json toJson() const;
    // A "type" that is missing or neither "account" nor "team" fails with kit::ArgumentError
    // naming the supported values.
    static Owner fromJson(const kit::Json& json);
    // "Owner{id: <id>, type: OwnerType.<type>, hashcode: <five hex digits>}" (for log lines).
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const Owner&, const Owner&) = default;
};

}  // namespace quillane

template <>
struct std::hash<quillane::Owner> {
    std::size_t operator()(const quillane::Owner& owner) const noexcept { return owner.hash(); }
};
