/*
 * Reads text, bytes, integers, maps and enumeration names out of offered values, and builds the
 * error text when one does not fit. Readers return std::expected and pass the first failure
 * straight up. read_bytes goes through SeqAccess and read_integer for each element, so a bad
 * element is reported in the same words as a single bad integer. The two text map functions use
 * widen on their values, so typed lists leave in one general form. Offers borrow their Value, so
 * the source tree must outlive the Offered, SeqAccess and field name views taken from it.
 */
#include "kit/codec/record.h"

namespace panecraft::record_detail {
namespace {

std::string backquoted(std::string_view text) { return "`" + std::string(text) + "`"; }

}  // namespace

std::string describe(const Offered& offered) {
    // Bare numbers are answered first because their value pointer is null; only the Value kind may
    // go on to the dereference below.
    switch (offered.kind) {
    case Offered::Kind::I64: return "integer " + backquoted(std::to_string(offered.i));
    case Offered::Kind::F64: return "floating point " + backquoted(format_double(offered.f));
    case Offered::Kind::Value: break;
    }
    const Value& v = *offered.value;
    switch (v.type()) {
    case Value::Type::Null: return "unit value";
    case Value::Type::Bool: return std::string("boolean ") + (*v.as_bool() ? "`true`" : "`false`");
    case Value::Type::I64: return "integer " + backquoted(std::to_string(*v.as_i64()));
    case Value::Type::F64: return "floating point " + backquoted(format_double(*v.as_f64()));
    case Value::Type::String: return "string " + debug_quoted(*v.as_string());
    case Value::Type::U8List: return "byte array";
    // The typed lists share one word with List, so an error text does not reveal how the numbers
    // were stored. Only U8List is named differently.
    case Value::Type::I32List:
    case Value::Type::I64List:
    case Value::Type::F64List:
    case Value::Type::List: return "sequence";
    case Value::Type::Map: return "map";
    }
    return {};
}

ValueError invalid_type(const Offered& offered, std::string_view expected) {
    return ValueError::message("invalid type: " + describe(offered) + ", expected " + std::string(expected));
}

std::string joined(const char* prefix, const char* name) { return std::string(prefix) + name; }

// For example, (false, 16) gives "u16" and (true, 64) gives "i64".
std::string integer_name(bool is_signed, std::size_t bits) { return (is_signed ? "i" : "u") + std::to_string(bits); }

std::string struct_with(const char* name, std::size_t count) {
    return "struct " + std::string(name) + " with " + std::to_string(count) + (count == 1 ? " element" : " elements");
}

ValueError invalid_value(std::string_view unexpected, std::string_view expected) {
    return ValueError::message("invalid value: " + std::string(unexpected) + ", expected " + std::string(expected));
}

// The length is the number of elements found. A two-field record P read from a one-element list
// gives "invalid length 1, expected struct P with 2 elements".
ValueError invalid_length(std::size_t length, std::string_view expected) {
    return ValueError::message("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

ValueError missing_field(std::string_view name) { return ValueError::message("missing field " + backquoted(name)); }

ValueError duplicate_field(std::string_view name) {
    return ValueError::message("duplicate field " + backquoted(name));
}

// The wording depends on the count: two names give "expected `a` or `b`", three give "expected one
// of `a`, `b`, `c`". An empty table gets its own text, so names is not read when count is 0.
ValueError unknown_variant(std::string_view name, const char* const* names, std::size_t count) {
    std::string text = "unknown variant " + backquoted(name) + ", ";
    if (count == 0) {
        text += "there are no variants";
    } else if (count == 1) {
        text += "expected " + backquoted(names[0]);
    } else if (count == 2) {
        text += "expected " + backquoted(names[0]) + " or " + backquoted(names[1]);
    } else {
        text += "expected one of ";
        for (std::size_t i = 0; i < count; ++i) {
            if (i) text += ", ";
            text += backquoted(names[i]);
        }
    }
    return ValueError::message(text);
}

// Gives none for a U8List, so a byte buffer offered to a general vector reader fails as "byte
// array, expected a sequence". The result keeps a pointer to the Value and a size taken now, so
// the list must not change or go away while it is in use.
std::optional<SeqAccess> SeqAccess::of(const Offered& offered) {
    if (!offered.is_value()) return std::nullopt;
    SeqAccess seq;
    seq.value_ = offered.value;
    switch (offered.value->type()) {
    case Value::Type::List: seq.size_ = offered.value->as_list()->size(); break;
    case Value::Type::I32List: seq.size_ = offered.value->as_i32_list()->size(); break;
    case Value::Type::I64List: seq.size_ = offered.value->as_i64_list()->size(); break;
    case Value::Type::F64List: seq.size_ = offered.value->as_f64_list()->size(); break;
    default: return std::nullopt;
    }
    return seq;
}

// There is no range check: index must be below size(). Elements of typed lists have no Value of
// their own to borrow, so they are offered as bare numbers, with 32-bit ones widened to 64 bits.
Offered SeqAccess::at(std::size_t index) const {
    switch (value_->type()) {
    case Value::Type::I32List: return Offered::bare(std::int64_t((*value_->as_i32_list())[index]));
    case Value::Type::I64List: return Offered::bare((*value_->as_i64_list())[index]);
    case Value::Type::F64List: return Offered::bare((*value_->as_f64_list())[index]);
    // Can only be a List here, because of() lets through no other type than the four lists.
    default: return Offered::of((*value_->as_list())[index]);
    }
}

std::expected<std::string_view, ValueError> field_identifier(const Value& key) {
    if (const auto* s = key.as_string()) return std::string_view(*s);
    // The bytes are viewed as characters without a UTF-8 check, since the name is only compared
    // with field names. In both cases the view points into the key and lives no longer than it
    // does.
    if (const auto* b = key.as_u8_list()) return std::string_view(reinterpret_cast<const char*>(b->data()), b->size());
    return std::unexpected(invalid_type(Offered::of(key), "field identifier"));
}

std::expected<std::string, ValueError> read_text(const Offered& o) {
    if (o.is_value()) {
        if (const auto* s = o.value->as_string()) return *s;
        if (const auto* b = o.value->as_u8_list()) {
            // Bytes are accepted as text only when they are valid UTF-8. Otherwise the error is an
            // invalid value, not an invalid type, because the kind was acceptable and the content
            // was not.
            if (!is_valid_utf8(*b)) return std::unexpected(invalid_value("byte array", "a string"));
            return std::string(b->begin(), b->end());
        }
    }
    return std::unexpected(invalid_type(o, "a string"));
}

std::expected<Bytes, ValueError> read_bytes(const Offered& o) {
    if (o.is_value()) {
        if (const auto* b = o.value->as_u8_list()) return *b;
        // A string gives its raw bytes. This case and the one above must come before SeqAccess,
        // which yields none for both.
        if (const auto* s = o.value->as_string()) return Bytes(s->begin(), s->end());
    }
    const auto seq = SeqAccess::of(o);
    if (!seq) return std::unexpected(invalid_type(o, "byte array"));
    Bytes out;
    out.reserve(seq->size());
    for (std::size_t i = 0; i < seq->size(); ++i) {
        // An I32List of 1, 2, 256 fails at the third element with "invalid value: integer `256`,
        // expected u8", and the bytes read so far are discarded.
        auto byte = read_integer(seq->at(i), 0, 255, "u8");
        if (!byte) return std::unexpected(byte.error());
        out.push_back(std::uint8_t(*byte));
    }
    return out;
}

std::expected<std::int64_t, ValueError> read_integer(const Offered& o, std::int64_t min, std::uint64_t max,
                                                     std::string_view expected) {
    const std::int64_t* v = o.integer();
    if (!v) return std::unexpected(invalid_type(o, expected));
    // The sign is tested before the cast because a negative number turned unsigned is huge: -5 for
    // an i8 (-128 to 127) would become 2^64 - 5 and be refused. The upper bound is unsigned so
    // that the maximum of a u64 can be passed.
    if (*v < min || (*v >= 0 && std::uint64_t(*v) > max))
        return std::unexpected(invalid_value("integer `" + std::to_string(*v) + "`", expected));
    return *v;
}

// Returns a rebuilt copy and leaves the input alone. An I32List of 1, 2 becomes a List of two I64
// values, and lists and maps are followed recursively. A U8List takes the default branch and stays
// a byte buffer.
Value widen(const Value& value) {
    switch (value.type()) {
    case Value::Type::I32List: {
        Value::List out;
        for (auto v : *value.as_i32_list()) out.emplace_back(std::int64_t(v));
        return Value(std::move(out));
    }
    case Value::Type::I64List: {
        Value::List out;
        for (auto v : *value.as_i64_list()) out.emplace_back(v);
        return Value(std::move(out));
    }
    case Value::Type::F64List: {
        Value::List out;
        for (auto v : *value.as_f64_list()) out.emplace_back(v);
        return Value(std::move(out));
    }
    case Value::Type::List: {
        Value::List out;
        for (const auto& v : *value.as_list()) out.push_back(widen(v));
        return Value(std::move(out));
    }
    case Value::Type::Map: {
        ValueMap out;
        for (const auto& [k, v] : *value.as_map()) out.insert(widen(k), widen(v));
        return Value(std::move(out));
    }
    default: return value;
    }
}

// A bare number becomes an I64 or F64 Value; as in describe, the pointer is followed only for the
// Value kind.
Value widen(const Offered& o) {
    switch (o.kind) {
    case Offered::Kind::I64: return Value(o.i);
    case Offered::Kind::F64: return Value(o.f);
    case Offered::Kind::Value: break;
    }
    return widen(*o.value);
}

std::expected<ValueMap, ValueError> read_text_map(const Offered& o) {
    const ValueMap* map = o.is_value() ? o.value->as_map() : nullptr;
    if (!map) return std::unexpected(invalid_type(o, "a map"));
    ValueMap out;
    for (const auto& [key, value] : *map) {
        auto text = read_text(Offered::of(key));
        if (!text) return std::unexpected(text.error());
        // Keys that came as UTF-8 bytes are stored as String, so the result has text keys only.
        // The first key that is not text ends the read.
        out.insert(Value(std::move(*text)), widen(value));
    }
    return out;
}

Value write_text_map(const ValueMap& map) {
    ValueMap out;
    // Keys are copied as they are, with no check that they are text; only the values are widened.
    for (const auto& [key, value] : map) out.insert(key, widen(value));
    return Value(std::move(out));
}

std::expected<std::size_t, ValueError> read_variant(const Offered& o, const char* const* names,
                                                    std::size_t count) {
    // The caller must have checked is_value(), as the enumeration codec does, because a bare
    // number has a null pointer here.
    const Value& v = *o.value;
    std::string_view name;
    const Value* content = nullptr;
    if (const auto* s = v.as_string()) {
        name = *s;
    } else if (const auto* map = v.as_map(); map && map->size() == 1) {
        const auto& [key, value] = map->entries().front();
        const auto* s = key.as_string();
        if (!s) return std::unexpected(ValueError::message("Name must be string"));
        name = *s;
        content = &value;
    } else {
        return std::unexpected(ValueError::wrong_type());
    }
    // count is one past the last index and so stands for "not found". The loop does not stop at a
    // match, so the last of two equal names would win.
    std::size_t index = count;
    for (std::size_t i = 0; i < count; ++i) {
        if (name == names[i]) index = i;
    }
    if (index == count) return std::unexpected(unknown_variant(name, names, count));
    // Variants carry no data, so the content must be null. With the names "none" and "checkOn",
    // {"checkOn": null} gives 1, while {"checkOn": 5} fails with "integer `5`, expected unit". An
    // unknown name is reported before its content is looked at.
    if (content && !content->is_null()) return std::unexpected(invalid_type(Offered::of(*content), "unit"));
    return index;
}

}  // namespace panecraft::record_detail
