#pragma once

#include "kit/json/json.h"

#include <array>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace kit {

inline constexpr std::string_view kRuntimeTypeKey = "runtimeType";

// Where the "runtimeType" key goes in a written case: after the case's own keys (the usual
// form, {"progress":0.5,"runtimeType":"uploading"}) or before them.
enum class RuntimeTypePlacement { Last, First };

namespace detail {
[[noreturn]] void throwUnknownUnionCase(std::string_view className, const Json* tag);
// The "runtimeType" value of an object (nullptr when absent); fails for a non-object.
const Json* findRuntimeType(const Json& json, std::string_view className);
Json placeRuntimeType(Json body, std::string_view caseName, RuntimeTypePlacement placement);
}  // namespace detail

// The JSON form of a union (a std::variant of case structs) tagged by "runtimeType". A union
// declares its cases' names once, in the variant's order:
//
//   inline constexpr kit::JsonUnion<Uploading, Success, Failure> kUploadStateJson{
//       "AttachmentUploadState", {"uploading", "success", "failure"}};
//
// Each case converts through nlohmann's to_json/from_json found next to the case type; a case
// without fields may omit them. Reading a tag that names no case (or a missing or non-text tag)
// fails with CheckedFromJsonException: the class name, key "runtimeType" and the message
// `Invalid union type "<x>"!` (a missing tag reads as null).
template <class... Cases>
class JsonUnion {
public:
    using Variant = std::variant<Cases...>;

    constexpr JsonUnion(std::string_view className, std::array<std::string_view, sizeof...(Cases)> caseNames,
                        RuntimeTypePlacement placement = RuntimeTypePlacement::Last)
        : className_(className), caseNames_(caseNames), placement_(placement) {}

    std::string_view className() const { return className_; }
    std::string_view caseName(const Variant& value) const { return caseNames_[value.index()]; }

    Json toJson(const Variant& value) const {
        Json body = std::visit([](const auto& c) { return caseToJson(c); }, value);
        return detail::placeRuntimeType(std::move(body), caseName(value), placement_);
    }

    Variant fromJson(const Json& json) const {
        const Json* tag = detail::findRuntimeType(json, className_);
        if (tag && tag->is_string()) {
            const std::string& name = tag->get_ref<const std::string&>();
            for (std::size_t i = 0; i < caseNames_.size(); ++i) {
                if (caseNames_[i] == name) return readCase(json, i, std::index_sequence_for<Cases...>{});
            }
        }
        detail::throwUnknownUnionCase(className_, tag);
    }

private:
    template <class Case>
    static Json caseToJson(const Case& value) {
        if constexpr (requires(Json& j) { to_json(j, value); }) {
            Json json;
            to_json(json, value);
            return json;
        } else {
            static_assert(std::is_empty_v<Case>, "a union case with fields needs to_json(kit::Json&, const Case&)");
            return Json::object();
        }
    }

    template <class Case>
    static Case caseFromJson(const Json& json) {
        Case value{};
        if constexpr (requires { from_json(json, value); }) {
            from_json(json, value);
        } else {
            static_assert(std::is_empty_v<Case>, "a union case with fields needs from_json(const kit::Json&, Case&)");
        }
        return value;
    }

    template <std::size_t... I>
    static Variant readCase(const Json& json, std::size_t index, std::index_sequence<I...>) {
        using Reader = Variant (*)(const Json&);
        static constexpr Reader readers[] = {[](const Json& j) -> Variant {
            return Variant(std::in_place_index<I>, caseFromJson<std::variant_alternative_t<I, Variant>>(j));
        }...};
        return readers[index](json);
    }

    std::string_view className_;
    std::array<std::string_view, sizeof...(Cases)> caseNames_;
    RuntimeTypePlacement placement_;
};

}  // namespace kit
