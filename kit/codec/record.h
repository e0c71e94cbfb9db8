#pragma once

// Record mapping: typed records to and from Value trees, driven by one description per record
// type, so both directions and every error text come from the same place.
//
//   struct Point { double x; double y; };
//   template <> struct panecraft::Record<Point> {
//       static constexpr const char* name = "_Point";
//       static constexpr auto fields = std::make_tuple(field("x", &Point::x), field("y", &Point::y));
//   };
//   template <> struct panecraft::TupleRecord<MenuHandle> {     // one-field tuple record
//       static constexpr const char* name = "MenuHandle";
//       static constexpr auto member = &MenuHandle::value;
//   };
//   template <> struct panecraft::EnumNames<CheckStatus> {      // variants 0..N-1 in order
//       static constexpr const char* name = "CheckStatus";
//       static constexpr std::array<const char*, 2> names = {"none", "checkOn"};
//   };
//
// Field types: bool, integers, double, std::string, Bytes (a byte buffer), Value (passed
// through, typed lists widened to List), ValueMap (text keys to Value), std::optional<T>,
// std::vector<T>, and described records, tuple records and enumerations.

#include "kit/codec/standard_codec.h"
#include "kit/codec/value.h"
#include "kit/codec/value_error.h"

#include <array>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace panecraft {

template <typename T>
struct Record;
template <typename T>
struct TupleRecord;
template <typename T>
struct EnumNames;

template <typename Owner, typename Member>
struct Field {
    const char* name;
    Member Owner::*member;
};

template <typename Owner, typename Member>
constexpr Field<Owner, Member> field(const char* name, Member Owner::*member) {
    return {name, member};
}

namespace record_detail {

// What a reader is offered: a borrowed Value, or a bare number taken from a typed list.
struct Offered {
    enum class Kind { Value, I64, F64 };
    Kind kind;
    const Value* value = nullptr;
    std::int64_t i = 0;
    double f = 0;

    static Offered of(const Value& v) { return {Kind::Value, &v}; }
    static Offered bare(std::int64_t v) { return {Kind::I64, nullptr, v}; }
    static Offered bare(double v) { return {Kind::F64, nullptr, 0, v}; }

    bool is_value() const { return kind == Kind::Value; }
    // The integer offered, either bare or as an I64 value.
    const std::int64_t* integer() const {
        return kind == Kind::I64 ? &i : kind == Kind::Value ? value->as_i64() : nullptr;
    }
    const double* floating() const {
        return kind == Kind::F64 ? &f : kind == Kind::Value ? value->as_f64() : nullptr;
    }
};

// "unit value", "boolean `true`", "integer `5`", "floating point `1.5`", "string \"a\"", ...
std::string describe(const Offered& offered);
ValueError invalid_type(const Offered& offered, std::string_view expected);
// prefix + name, built out of line (keeps string building out of every template instance).
std::string joined(const char* prefix, const char* name);
std::string integer_name(bool is_signed, std::size_t bits);
std::string struct_with(const char* name, std::size_t count);
ValueError invalid_value(std::string_view unexpected, std::string_view expected);
ValueError invalid_length(std::size_t length, std::string_view expected);
ValueError missing_field(std::string_view name);
ValueError duplicate_field(std::string_view name);
ValueError unknown_variant(std::string_view name, const char* const* names, std::size_t count);

// A cursor over a List, I32List, I64List or F64List; none for other kinds.
class SeqAccess {
public:
    static std::optional<SeqAccess> of(const Offered& offered);
    std::size_t size() const { return size_; }
    Offered at(std::size_t index) const;

private:
    const Value* value_ = nullptr;
    std::size_t size_ = 0;
};

// The name of a map key offered as a field identifier: a String's text or a U8List's bytes.
std::expected<std::string_view, ValueError> field_identifier(const Value& key);
std::expected<std::string, ValueError> read_text(const Offered& offered);
std::expected<Bytes, ValueError> read_bytes(const Offered& offered);
std::expected<std::int64_t, ValueError> read_integer(const Offered& offered, std::int64_t min, std::uint64_t max,
                                                     std::string_view expected);
// Value fields pass through with I32List/I64List widened to a List of I64 and F64List to a List
// of F64, at any depth (map keys included).
Value widen(const Value& value);
Value widen(const Offered& offered);
std::expected<ValueMap, ValueError> read_text_map(const Offered& offered);
Value write_text_map(const ValueMap& map);
// The variant index of an enumeration given as a String or a one-entry Map.
std::expected<std::size_t, ValueError> read_variant(const Offered& offered, const char* const* names,
                                                    std::size_t count);

template <typename T>
concept Described = requires { Record<T>::fields; };
template <typename T>
concept TupleDescribed = requires { TupleRecord<T>::member; };
template <typename T>
concept EnumDescribed = std::is_enum_v<T> && requires { EnumNames<T>::names; };

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T, typename = void>
struct Codec;

template <>
struct Codec<bool> {
    static std::string expecting() { return "a boolean"; }
    static Value write(bool v) { return Value(v); }
    static std::expected<bool, ValueError> read(const Offered& o) {
        if (o.is_value()) {
            if (const bool* b = o.value->as_bool()) return *b;
        }
        return std::unexpected(invalid_type(o, expecting()));
    }
};

template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Codec<T> {
    static std::string expecting() {
        return integer_name(std::is_signed_v<T>, sizeof(T) * 8);
    }
    static Value write(T v) { return Value(std::int64_t(v)); }
    static std::expected<T, ValueError> read(const Offered& o) {
        auto v = read_integer(o, std::int64_t(std::numeric_limits<T>::min()),
                              std::uint64_t(std::numeric_limits<T>::max()), expecting());
        if (!v) return std::unexpected(v.error());
        return T(*v);
    }
};

template <>
struct Codec<double> {
    static std::string expecting() { return "f64"; }
    static Value write(double v) { return Value(v); }
    static std::expected<double, ValueError> read(const Offered& o) {
        if (const double* f = o.floating()) return *f;
        if (const std::int64_t* i = o.integer()) return double(*i);
        return std::unexpected(invalid_type(o, expecting()));
    }
};

template <>
struct Codec<std::string> {
    static std::string expecting() { return "a string"; }
    static Value write(const std::string& v) { return Value(v); }
    static std::expected<std::string, ValueError> read(const Offered& o) { return read_text(o); }
};

template <>
struct Codec<Bytes> {
    static std::string expecting() { return "byte array"; }
    static Value write(const Bytes& v) { return Value(v); }
    static std::expected<Bytes, ValueError> read(const Offered& o) { return read_bytes(o); }
};

template <>
struct Codec<Value> {
    static std::string expecting() { return "any valid value"; }
    static Value write(const Value& v) { return widen(v); }
    static std::expected<Value, ValueError> read(const Offered& o) { return widen(o); }
};

template <>
struct Codec<ValueMap> {
    static std::string expecting() { return "a map"; }
    static Value write(const ValueMap& v) { return write_text_map(v); }
    static std::expected<ValueMap, ValueError> read(const Offered& o) { return read_text_map(o); }
};

template <typename T>
struct Codec<std::optional<T>> {
    static std::string expecting() { return "option"; }
    static Value write(const std::optional<T>& v) { return v ? Codec<T>::write(*v) : Value(); }
    static std::expected<std::optional<T>, ValueError> read(const Offered& o) {
        if (!o.is_value()) return std::unexpected(invalid_type(o, expecting()));
        if (o.value->is_null()) return std::optional<T>();
        auto inner = Codec<T>::read(o);
        if (!inner) return std::unexpected(inner.error());
        return std::optional<T>(std::move(*inner));
    }
};

template <typename T>
    requires(!std::is_same_v<T, std::uint8_t>)
struct Codec<std::vector<T>> {
    static std::string expecting() { return "a sequence"; }
    static Value write(const std::vector<T>& items) {
        Value::List out;
        out.reserve(items.size());
        for (const auto& item : items) out.push_back(Codec<T>::write(item));
        return Value(std::move(out));
    }
    static std::expected<std::vector<T>, ValueError> read(const Offered& o) {
        const auto seq = SeqAccess::of(o);
        if (!seq) return std::unexpected(invalid_type(o, expecting()));
        std::vector<T> out;
        for (std::size_t i = 0; i < seq->size(); ++i) {
            auto item = Codec<T>::read(seq->at(i));
            if (!item) return std::unexpected(item.error());
            out.push_back(std::move(*item));
        }
        return out;
    }
};

template <typename T>
    requires EnumDescribed<T>
struct Codec<T> {
    using Names = EnumNames<T>;
    static std::string expecting() { return joined("enum ", Names::name); }
    static Value write(T v) { return Value(Names::names[std::size_t(v)]); }
    static std::expected<T, ValueError> read(const Offered& o) {
        if (!o.is_value()) return std::unexpected(invalid_type(o, expecting()));
        auto index = read_variant(o, Names::names.data(), Names::names.size());
        if (!index) return std::unexpected(index.error());
        return T(*index);
    }
};

template <typename T>
    requires TupleDescribed<T>
struct Codec<T> {
    using Desc = TupleRecord<T>;
    using Inner = std::remove_cvref_t<decltype(std::declval<T>().*Desc::member)>;
    static std::string expecting() { return joined("tuple struct ", Desc::name); }
    static Value write(const T& v) { return Codec<Inner>::write(v.*Desc::member); }
    static std::expected<T, ValueError> read(const Offered& o) {
        // A bare number from a typed list is not a tuple record; only a Value holds one.
        if (!o.is_value()) return std::unexpected(invalid_type(o, expecting()));
        auto inner = Codec<Inner>::read(o);
        if (!inner) return std::unexpected(inner.error());
        T out{};
        out.*Desc::member = std::move(*inner);
        return out;
    }
};

template <typename T>
    requires Described<T>
struct Codec<T> {
    static constexpr auto& fields = Record<T>::fields;
    static constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(Record<T>::fields)>>;

    static std::string expecting() { return joined("struct ", Record<T>::name); }

    static Value write(const T& record) {
        ValueMap map;
        std::apply([&](const auto&... f) { (map.insert(Value(f.name), Codec<MemberOf<decltype(f)>>::write(record.*f.member)), ...); },
                   fields);
        return Value(std::move(map));
    }

    static std::expected<T, ValueError> read(const Offered& o) {
        if (o.is_value()) {
            if (const ValueMap* map = o.value->as_map()) return read_map(*map);
        }
        if (auto seq = SeqAccess::of(o)) return read_seq(*seq);
        return std::unexpected(invalid_type(o, expecting()));
    }

private:
    template <typename F>
    using MemberOf = std::remove_cvref_t<decltype(std::declval<T>().*(std::declval<F>().member))>;

    // Calls fn(field, index) for each field in declaration order.
    template <typename Fn>
    static void for_each_field(Fn&& fn) {
        std::size_t index = 0;
        std::apply([&](const auto&... f) { (fn(f, index++), ...); }, fields);
    }

    template <typename F>
    static std::optional<ValueError> read_field(T& out, const F& f, const Offered& offered) {
        auto v = Codec<MemberOf<F>>::read(offered);
        if (!v) return v.error();
        out.*f.member = std::move(*v);
        return std::nullopt;
    }

    static std::expected<T, ValueError> read_map(const ValueMap& map) {
        T out{};
        std::array<bool, count + 1> filled{};
        std::optional<ValueError> error;
        for (const auto& entry : map) {
            const Value& value = entry.second;
            auto name = field_identifier(entry.first);
            if (!name) return std::unexpected(name.error());
            for_each_field([&](const auto& f, std::size_t at) {
                if (error || *name != f.name) return;
                if (filled[at]) {
                    error = duplicate_field(f.name);
                    return;
                }
                error = read_field(out, f, Offered::of(value));
                filled[at] = true;
            });
            if (error) return std::unexpected(*error);
        }
        for_each_field([&](const auto& f, std::size_t at) {
            if (!error && !filled[at] && !IsOptional<MemberOf<std::remove_cvref_t<decltype(f)>>>::value)
                error = missing_field(f.name);
        });
        if (error) return std::unexpected(*error);
        return out;
    }

    static std::expected<T, ValueError> read_seq(const SeqAccess& seq) {
        T out{};
        std::optional<ValueError> error;
        for_each_field([&](const auto& f, std::size_t at) {
            if (error) return;
            if (at >= seq.size()) {
                error = invalid_length(at, struct_with(Record<T>::name, count));
                return;
            }
            error = read_field(out, f, seq.at(at));
        });
        if (error) return std::unexpected(*error);
        return out;
    }
};

}  // namespace record_detail

// The record's Value. Writing cannot fail for the field kinds above.
template <typename T>
Value to_value(const T& record) {
    return record_detail::Codec<T>::write(record);
}

// The record read from a borrowed Value, or the first error met.
template <typename T>
std::expected<T, ValueError> from_value(const Value& value) {
    return record_detail::Codec<T>::read(record_detail::Offered::of(value));
}

}  // namespace panecraft
