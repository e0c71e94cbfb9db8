#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "kit/codec/shared_bytes.h"

namespace panecraft {

class Value;

// A text or byte list held in shared storage (see SharedBytes): copying it shares the bytes. The
// std::string or std::vector form that as_string() / as_u8_list() hand out is made on first
// asking, once for all copies.
template <class Materialized>
class SharedPayload {
public:
    explicit SharedPayload(SharedBytes bytes) : bytes_(std::move(bytes)), cache_(std::make_shared<Cache>()) {}

    const SharedBytes& bytes() const { return bytes_; }
    const Materialized& materialized() const {
        std::call_once(cache_->once, [this] { cache_->value.assign(bytes_.data(), bytes_.data() + bytes_.size()); });
        return cache_->value;
    }
    bool operator==(const SharedPayload& other) const { return bytes_ == other.bytes_; }

private:
    struct Cache {
        std::once_flag once;
        Materialized value;
    };
    SharedBytes bytes_;
    std::shared_ptr<Cache> cache_;
};

// Valid UTF-8 in shared storage.
using SharedText = SharedPayload<std::string>;
using SharedU8List = SharedPayload<std::vector<std::uint8_t>>;

// A map from Value to Value that keeps its entries in insertion order. Inserting a key that is
// already present replaces that entry's value in place. Equality ignores order.
class ValueMap {
public:
    using Entry = std::pair<Value, Value>;

    ValueMap();
    ValueMap(std::initializer_list<Entry> entries);
    ValueMap(const ValueMap&);
    ValueMap(ValueMap&&) noexcept;
    ValueMap& operator=(const ValueMap&);
    ValueMap& operator=(ValueMap&&) noexcept;
    ~ValueMap();

    // Inline, below Value: the entries' type is complete only there.
    std::size_t size() const;
    bool empty() const;
    void reserve(std::size_t n);

    // Inserts or replaces; returns true when the key was new.
    bool insert(Value key, Value value);
    const Value* find(const Value& key) const;
    Value* find(const Value& key);
    // Convenience lookup by text key.
    const Value* find_key(std::string_view key) const;
    bool erase(const Value& key);
    // Removes the entry of a text key and returns its value; Null when there is none.
    Value take_key(std::string_view key);

    // For readers that build entries in place: append an empty entry, fill it, then settle it,
    // which keeps the entry or, when an earlier entry has an equal key, moves the value there and
    // drops the new entry.
    Entry& append_entry();
    void settle_last_entry();

    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<Entry>::const_iterator begin() const;  // inline, below Value
    std::vector<Entry>::const_iterator end() const;

    bool operator==(const ValueMap& other) const;

private:
    std::ptrdiff_t index_of(const Value& key, std::size_t hash) const;
    void rebuild_index();

    std::vector<Entry> entries_;
    // Hash index, built only once the map is large enough for linear search to matter.
    std::vector<std::pair<std::size_t, std::size_t>> index_;  // open addressing: (hash, entry + 1)
};

// The content of every channel message: a value-semantic tagged tree.
class Value {
public:
    enum class Type : std::uint8_t { Null, Bool, I64, F64, String, U8List, I32List, I64List, F64List, List, Map };
    using List = std::vector<Value>;

    // Making, copying, moving and destroying a value go through the variant of all its cases:
    // they are defined in value.cpp, so that the variant's code is compiled once and not in every
    // file that passes values around.
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v);
    Value(int v);
    Value(long v);
    Value(long long v);
    Value(double v);
    Value(std::string v);
    Value(std::string_view v);
    Value(const char* v);
    Value(std::vector<std::uint8_t> v);
    Value(std::vector<std::int32_t> v);
    Value(std::vector<std::int64_t> v);
    Value(std::vector<double> v);
    Value(List v);
    Value(ValueMap v);
    Value(SharedU8List v);
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    // A String whose bytes stay in their shared storage. The bytes are checked: invalid UTF-8
    // gives the lenient reading (every invalid sequence U+FFFD) as a std::string.
    static Value shared_text(SharedBytes bytes);
    // As shared_text, for bytes that are valid UTF-8 by how they were made (encoded from UTF-16
    // in this process, or checked already); they are not checked again.
    static Value shared_text_unchecked(SharedBytes bytes);
    static Value shared_u8_list(SharedBytes bytes);

    // A shared text reads as String, shared bytes as U8List.
    Type type() const {
        const std::size_t index = data_.index();
        if (index == kSharedTextIndex) return Type::String;
        if (index == kSharedU8ListIndex) return Type::U8List;
        return Type(index);
    }

    // Replaces the value in place with a T built from the arguments (T one of the payload types:
    // bool, std::int64_t, double, std::string, the vectors, List, ValueMap).
    template <typename T, typename... Args>
    T& emplace(Args&&... args) {
        return data_.template emplace<T>(std::forward<Args>(args)...);
    }
    bool is_null() const { return type() == Type::Null; }

    // Typed access; each returns null when the value is of another variant. A shared text or
    // byte list hands out its std::string / std::vector form, made once on first asking (a copy:
    // readers of large payloads take string_view() / u8_view() instead).
    const bool* as_bool() const { return std::get_if<bool>(&data_); }
    const std::int64_t* as_i64() const { return std::get_if<std::int64_t>(&data_); }
    const double* as_f64() const { return std::get_if<double>(&data_); }
    const std::string* as_string() const {
        if (const auto* shared = std::get_if<SharedText>(&data_)) return &shared->materialized();
        return std::get_if<std::string>(&data_);
    }
    const std::vector<std::uint8_t>* as_u8_list() const {
        if (const auto* shared = std::get_if<SharedU8List>(&data_)) return &shared->materialized();
        return std::get_if<std::vector<std::uint8_t>>(&data_);
    }
    // The bytes of a String or U8List where they lie, shared or not; none for other types.
    std::optional<std::string_view> string_view() const;
    std::optional<ByteView> u8_view() const;
    // The shared storage of a String or U8List that keeps its bytes there; null otherwise.
    const SharedBytes* shared_bytes() const;
    const std::vector<std::int32_t>* as_i32_list() const { return std::get_if<std::vector<std::int32_t>>(&data_); }
    const std::vector<std::int64_t>* as_i64_list() const { return std::get_if<std::vector<std::int64_t>>(&data_); }
    const std::vector<double>* as_f64_list() const { return std::get_if<std::vector<double>>(&data_); }
    const List* as_list() const { return std::get_if<List>(&data_); }
    const ValueMap* as_map() const { return std::get_if<ValueMap>(&data_); }
    List* as_list() { return std::get_if<List>(&data_); }
    ValueMap* as_map() { return std::get_if<ValueMap>(&data_); }
    // Mutable access to the large payloads, so a reader can move a text or byte list out of a
    // value it owns instead of copying it (a frame's payload can be hundreds of MiB). A shared
    // payload is first turned into an owned one of its own (the other copies keep sharing).
    std::string* as_string();
    std::vector<std::uint8_t>* as_u8_list();

    // Numeric equality for doubles (0.0 == -0.0, NaN equals nothing), order-free for maps.
    bool operator==(const Value& other) const;
    // Agrees with equality: -0.0 hashes as 0.0, map entries are combined order-independently.
    std::size_t hash() const;

    // "Null", "Bool(true)", "I64(5)", "String(\"a\")", "List([I64(1)])", "Map({...})".
    std::string debug() const;

private:
    explicit Value(SharedText v);

    // The first eleven alternatives are in the order of Type; the shared forms come after them.
    static constexpr std::size_t kSharedTextIndex = 11;
    static constexpr std::size_t kSharedU8ListIndex = 12;
    std::variant<std::monostate, bool, std::int64_t, double, std::string, std::vector<std::uint8_t>,
                 std::vector<std::int32_t>, std::vector<std::int64_t>, std::vector<double>, List, ValueMap, SharedText,
                 SharedU8List>
        data_;
};

inline std::size_t ValueMap::size() const { return entries_.size(); }
inline bool ValueMap::empty() const { return entries_.empty(); }
inline void ValueMap::reserve(std::size_t n) { entries_.reserve(n); }
inline std::vector<ValueMap::Entry>::const_iterator ValueMap::begin() const { return entries_.begin(); }
inline std::vector<ValueMap::Entry>::const_iterator ValueMap::end() const { return entries_.end(); }

// The debug form of a text: in double quotes with quotes, backslashes and control characters
// escaped.
std::string debug_quoted(std::string_view text);
// A double as the logs show it: the shortest round-trip digits, with ".0" when there is no
// fraction ("1.0", "1.5", "1e100", "inf", "NaN").
std::string format_double(double value);

}  // namespace panecraft

template <>
struct std::hash<panecraft::Value> {
    std::size_t operator()(const panecraft::Value& value) const { return value.hash(); }
};
