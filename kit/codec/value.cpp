/*
 * Implements the tagged value tree and its insertion-ordered map, which need each other: a map
 * stores Values, and a Value may hold a map. Entries live in a vector that gives the order, and
 * once there are enough of them a hash index over positions in that vector speeds up lookups. Any
 * change that moves entries must therefore bring the index up to date before the next lookup.
 * Equality and hashing both work from the type a value reads as, so text or bytes in shared
 * storage behave as their owned form does.
 */
#include "kit/codec/value.h"

#include "kit/codec/standard_codec.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace panecraft {
namespace {

// Maps below this size are searched linearly; an index would cost more than it saves. A record
// such as a task (about 20 fields) stays below it: a page of 100,000 tasks decoded with an index
// of 64 slots in each of them held some 100 MB of indexes at its read's peak, for lookups by key
// that the readers of such records do not make (they walk the entries).
constexpr std::size_t kIndexThreshold = 32;

inline std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    // One round of a 64-bit multiply-xorshift mixer (in the spirit of wyhash/murmur finalizers).
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

// Takes eight bytes at a time, then a tail of 0 to 7: ten bytes give one word and a tail of two.
// Words are read in the machine's byte order, so hashes are for use within a process and not for
// storing or sending. Going through memcpy lets the data start at any alignment.
inline std::uint64_t mix_bytes(std::uint64_t h, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = mix(h, word);
        p += 8;
        size -= 8;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p, size);
    // The tail's length goes into the top byte, which a little-endian tail of at most seven bytes
    // leaves zero. Without it, "a" and "a" followed by a zero byte would give the same tail.
    return mix(h, tail ^ (std::uint64_t(size) << 56));
}

// Equal doubles must hash equally: 0.0 and -0.0 compare equal, and every NaN is one pattern.
inline std::uint64_t double_bits(double d) {
    if (d == 0.0) return 0;
    if (std::isnan(d)) return 0x7FF8000000000000ull;
    return std::bit_cast<std::uint64_t>(d);
}

// Folds the high bits down into the low ones. The map index picks a slot from the low bits alone,
// while hash() puts the type at bit 58 and up, so without this step the type would hardly affect
// the slot.
inline std::uint64_t final_mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

}  // namespace

ValueMap::ValueMap() = default;
ValueMap::ValueMap(std::initializer_list<Entry> entries) {
    // Goes through insert, so a key listed twice keeps its first position and takes the last
    // value.
    for (const auto& entry : entries) insert(entry.first, entry.second);
}
ValueMap::ValueMap(const ValueMap&) = default;
ValueMap::ValueMap(ValueMap&&) noexcept = default;
ValueMap& ValueMap::operator=(const ValueMap&) = default;
ValueMap& ValueMap::operator=(ValueMap&&) noexcept = default;
ValueMap::~ValueMap() = default;


// Returns the key's position in entries_, or -1. The hash must be key.hash() when an index exists;
// without one it is ignored, which is why callers pass 0 then and save hashing the key.
std::ptrdiff_t ValueMap::index_of(const Value& key, std::size_t hash) const {
    if (index_.empty()) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].first == key) return std::ptrdiff_t(i);
        }
        return -1;
    }
    const std::size_t mask = index_.size() - 1;
    // Linear probing that wraps at the end of the table. It stops because at least half the slots
    // are free, and a free slot proves the key absent because erasing rebuilds the table instead
    // of leaving holes in a probe chain.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const auto& [slot_hash, entry] = index_[slot];
        if (entry == 0) return -1;
        // The stored hash is compared first, so that deep key comparisons run only for likely
        // matches. Positions are stored plus one, leaving 0 to mean a free slot: position 5 is
        // stored as 6.
        if (slot_hash == hash && entries_[entry - 1].first == key) return std::ptrdiff_t(entry - 1);
    }
}

// Builds the index anew from entries_, or leaves it empty below the threshold, which puts lookups
// back on the linear search.
void ValueMap::rebuild_index() {
    index_.clear();
    if (entries_.size() < kIndexThreshold) return;
    // The capacity stays a power of two, so that masking can replace a modulo, and at least twice
    // the entry count: 32 entries get 64 slots, 33 get 128.
    std::size_t capacity = 32;
    while (capacity < entries_.size() * 2) capacity *= 2;
    index_.assign(capacity, {0, 0});
    const std::size_t mask = capacity - 1;
    // Keys in entries_ are already distinct, so each one takes the first free slot without being
    // compared.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::size_t h = entries_[i].first.hash();
        std::size_t slot = h & mask;
        while (index_[slot].second != 0) slot = (slot + 1) & mask;
        index_[slot] = {h, i + 1};
    }
}

bool ValueMap::insert(Value key, Value value) {
    // Hashed before the key is moved into entries_, and used again below to place it in the index.
    const std::size_t h = index_.empty() ? 0 : key.hash();
    // A NaN key equals nothing, itself included, so each insert of one adds a new entry.
    if (const auto at = index_of(key, h); at >= 0) {
        entries_[std::size_t(at)].second = std::move(value);
        return false;
    }
    entries_.emplace_back(std::move(key), std::move(value));
    if (index_.empty()) {
        // The insert that brings the map to 32 entries builds the first index; from then on, the
        // check below grows it when it would become more than half full.
        if (entries_.size() >= kIndexThreshold) rebuild_index();
    } else if (entries_.size() * 2 > index_.size()) {
        rebuild_index();
    } else {
        const std::size_t mask = index_.size() - 1;
        std::size_t slot = h & mask;
        while (index_[slot].second != 0) slot = (slot + 1) & mask;
        // The new entry is the last one, so its position plus one is simply the current size.
        index_[slot] = {h, entries_.size()};
    }
    return true;
}

// The entry starts as a Null key with a Null value and is not in the index yet. The reference
// lasts only until entries_ next grows, and each appended entry has to be settled before another
// is appended, since settling looks at the last one only.
ValueMap::Entry& ValueMap::append_entry() { return entries_.emplace_back(); }

// Needs at least one entry, the one appended last.
void ValueMap::settle_last_entry() {
    const std::size_t last = entries_.size() - 1;
    const Value& key = entries_[last].first;
    if (index_.empty()) {
        // Compares with the earlier entries only; including the last would make the key match
        // itself.
        for (std::size_t i = 0; i < last; ++i) {
            if (entries_[i].first == key) {
                entries_[i].second = std::move(entries_[last].second);
                entries_.pop_back();
                return;
            }
        }
        if (entries_.size() >= kIndexThreshold) rebuild_index();
        return;
    }
    // Indexed: take the entry out and insert it the ordinary way.
    Entry entry = std::move(entries_[last]);
    // The entry has to leave entries_ first: insert would otherwise not find it in the index and
    // would add it a second time.
    entries_.pop_back();
    insert(std::move(entry.first), std::move(entry.second));
}

// The pointer refers into entries_, so an insert that reallocates or an erase makes it stale.
const Value* ValueMap::find(const Value& key) const {
    const auto at = index_of(key, index_.empty() ? 0 : key.hash());
    return at < 0 ? nullptr : &entries_[std::size_t(at)].second;
}

Value* ValueMap::find(const Value& key) {
    return const_cast<Value*>(static_cast<const ValueMap*>(this)->find(key));
}

const Value* ValueMap::find_key(std::string_view key) const {
    // With an index the key is copied into a Value to be hashed; a small map compares the text
    // directly and skips that copy.
    if (!index_.empty()) return find(Value(key));
    for (const auto& [k, v] : entries_) {
        if (const auto* s = k.as_string(); s && *s == key) return &v;
    }
    return nullptr;
}

bool ValueMap::erase(const Value& key) {
    const auto at = index_of(key, index_.empty() ? 0 : key.hash());
    if (at < 0) return false;
    entries_.erase(entries_.begin() + at);
    // Entries behind the erased one moved down, so their indexed positions are off by one.
    // Rebuilding makes each erase linear in the size of the map.
    rebuild_index();
    return true;
}

Value ValueMap::take_key(std::string_view key) {
    const Value k{std::string(key)};
    const auto at = index_of(k, index_.empty() ? 0 : k.hash());
    // A missing key and a key stored with Null give the same result here; find tells them apart.
    if (at < 0) return Value();
    // The value is moved out before the erase destroys its entry.
    Value out = std::move(entries_[std::size_t(at)].second);
    entries_.erase(entries_.begin() + at);
    rebuild_index();
    return out;
}

// Looking in one direction is enough: sizes are equal and keys are distinct, so if each entry here
// has a match there, nothing is left over. A map holding a NaN is unequal even to itself.
bool ValueMap::operator==(const ValueMap& other) const {
    if (entries_.size() != other.entries_.size()) return false;
    for (const auto& [key, value] : entries_) {
        const Value* theirs = other.find(key);
        if (!theirs || !(*theirs == value)) return false;
    }
    return true;
}

Value::Value(bool v) : data_(v) {}
// Separate overloads for int, long and long long keep a plain integer from being ambiguous between
// bool, double and the 64-bit form; all three are stored as I64.
Value::Value(int v) : data_(std::int64_t(v)) {}
Value::Value(long v) : data_(std::int64_t(v)) {}
Value::Value(long long v) : data_(std::int64_t(v)) {}
Value::Value(double v) : data_(v) {}
Value::Value(std::string v) : data_(std::move(v)) {}
Value::Value(std::string_view v) : data_(std::string(v)) {}
// Without this overload a string literal would become a Bool, as pointer to bool is a built-in
// conversion and wins over building a string. The pointer must not be null, and the text ends at
// its first zero byte.
Value::Value(const char* v) : data_(std::string(v)) {}
Value::Value(std::vector<std::uint8_t> v) : data_(std::move(v)) {}
Value::Value(std::vector<std::int32_t> v) : data_(std::move(v)) {}
Value::Value(std::vector<std::int64_t> v) : data_(std::move(v)) {}
Value::Value(std::vector<double> v) : data_(std::move(v)) {}
Value::Value(List v) : data_(std::move(v)) {}
Value::Value(ValueMap v) : data_(std::move(v)) {}
Value::Value(SharedU8List v) : data_(std::move(v)) {}
Value::Value(SharedText v) : data_(std::move(v)) {}
Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

Value Value::shared_text_unchecked(SharedBytes bytes) { return Value(SharedText(std::move(bytes))); }
Value Value::shared_u8_list(SharedBytes bytes) { return Value(SharedU8List(std::move(bytes))); }

Value Value::shared_text(SharedBytes bytes) {
    if (is_valid_utf8(bytes.view())) return Value(SharedText(std::move(bytes)));
    // The repaired text is new, owned data, so shared_bytes() returns null for it.
    return Value(utf8_lossy(bytes.view()));
}

// The view points into this value or its shared storage, so it must not be used after the value is
// changed or destroyed.
std::optional<std::string_view> Value::string_view() const {
    if (const auto* s = std::get_if<std::string>(&data_)) return std::string_view(*s);
    if (const auto* shared = std::get_if<SharedText>(&data_)) return shared->bytes().chars();
    return std::nullopt;
}

std::optional<ByteView> Value::u8_view() const {
    if (const auto* v = std::get_if<std::vector<std::uint8_t>>(&data_)) return ByteView(*v);
    if (const auto* shared = std::get_if<SharedU8List>(&data_)) return shared->bytes().view();
    return std::nullopt;
}

const SharedBytes* Value::shared_bytes() const {
    if (const auto* shared = std::get_if<SharedText>(&data_)) return &shared->bytes();
    if (const auto* shared = std::get_if<SharedU8List>(&data_)) return &shared->bytes();
    return nullptr;
}

// Overload resolution picks this form for any non-const Value, so even a mere read through one
// turns a shared text into an owned copy.
std::string* Value::as_string() {
    if (const auto* shared = std::get_if<SharedText>(&data_)) {
        // Copied before emplace, which destroys the shared payload that the characters are read
        // from.
        std::string own(shared->bytes().chars());
        return &data_.emplace<std::string>(std::move(own));
    }
    return std::get_if<std::string>(&data_);
}

std::vector<std::uint8_t>* Value::as_u8_list() {
    if (const auto* shared = std::get_if<SharedU8List>(&data_)) {
        const ByteView bytes = shared->bytes().view();
        std::vector<std::uint8_t> own(bytes.begin(), bytes.end());
        return &data_.emplace<std::vector<std::uint8_t>>(std::move(own));
    }
    return std::get_if<std::vector<std::uint8_t>>(&data_);
}

bool Value::operator==(const Value& other) const {
    if (type() != other.type()) return false;
    switch (type()) {
    case Type::Null: return true;
    // Owned and shared forms of the same bytes are equal.
    case Type::String: return *string_view() == *other.string_view();
    case Type::U8List: {
        const ByteView a = *u8_view(), b = *other.u8_view();
        // The empty check comes first because memcmp may not be given a null pointer, even for
        // zero bytes.
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
    }
    case Type::I64: return *as_i64() == *other.as_i64();
    case Type::F64:
        return std::get<double>(data_) == std::get<double>(other.data_);
    case Type::F64List: {
        const auto& a = std::get<std::vector<double>>(data_);
        const auto& b = std::get<std::vector<double>>(other.data_);
        if (a.size() != b.size()) return false;
        // Compared as numbers and not as bytes, so -0.0 matches 0.0 and a list with a NaN is
        // unequal even to itself.
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!(a[i] == b[i])) return false;
        }
        return true;
    }
    default:
        // The types left here have a single stored form, so the variant's own comparison serves;
        // lists and maps recurse through it. String and U8List can't use it, as their owned and
        // shared forms are different alternatives.
        return data_ == other.data_;
    }
}

std::size_t Value::hash() const {
    std::uint64_t h = 0x243F6A8885A308D3ull;
    switch (type()) {
    case Type::Null:
        h = mix(h, 640);
        break;
    case Type::Bool:
        h = mix(h, *as_bool() ? 1 : 0);
        break;
    case Type::I64:
        h = mix(h, std::uint64_t(*as_i64()));
        break;
    case Type::F64:
        h = mix(h, double_bits(*as_f64()));
        break;
    case Type::String: {
        const std::string_view s = *string_view();
        h = mix(mix_bytes(h, s.data(), s.size()), 0xFF);
        break;
    }
    case Type::U8List: {
        const ByteView v = *u8_view();
        h = mix_bytes(mix(h, v.size()), v.data(), v.size());
        break;
    }
    case Type::I32List: {
        const auto& v = *as_i32_list();
        h = mix_bytes(mix(h, v.size()), v.data(), v.size() * 4);
        break;
    }
    case Type::I64List: {
        const auto& v = *as_i64_list();
        h = mix_bytes(mix(h, v.size()), v.data(), v.size() * 8);
        break;
    }
    case Type::F64List:
        for (double d : *as_f64_list()) h = mix(h, double_bits(d));
        break;
    case Type::List:
        // The element count and then each element go in one after another, so order matters: [1,
        // 2] and [2, 1] are mixed differently.
        h = mix(h, as_list()->size());
        for (const auto& element : *as_list()) h = mix(h, element.hash());
        break;
    case Type::Map: {
        // Equal maps may hold their entries in different orders: combine entries with a
        // commutative sum, each entry's key and value mixed in a fixed order.
        std::uint64_t sum = 0;
        // Each pair is mixed before it is summed, which ties a value to its key: {1: 2, 3: 4} and
        // {1: 4, 3: 2} add up different terms. The unsigned sum wraps on overflow, which keeps it
        // independent of order.
        for (const auto& [key, value] : *as_map()) sum += final_mix(mix(key.hash(), value.hash()));
        h = mix(h ^ 0x4D, sum);
        break;
    }
    }
    // The variant takes part so that, for example, an empty U8List and an empty I32List differ.
    // A shared form takes part as the type it reads as, so it hashes as its owned form.
    return std::size_t(final_mix(h ^ (std::uint64_t(type()) << 58)));
}

std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    // Read as unsigned, because where char is signed the bytes of non-ASCII UTF-8 would be
    // negative, pass the test for control characters and be escaped instead of copied.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                static const char* hex = "0123456789abcdef";
                out += "\\u{";
                if (c >= 0x10) out += hex[c >> 4];
                out += hex[c & 0xF];
                out += "}";
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
    return out;
}

std::string format_double(double value) {
    // NaN and the infinities are handled first, as the ".0" added at the end would otherwise be
    // put on some of them.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    // The shortest form of a double takes at most 24 characters, so the buffer can't run out.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string out(buffer, end);
    // 5.0 comes out of to_chars as "5" and gets ".0", so that it can't be taken for an integer; a
    // form with an exponent stays as it is.
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

namespace {

template <typename T, typename F>
std::string join_debug(const std::vector<T>& items, F&& each) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += each(items[i]);
    }
    return out + "]";
}

}  // namespace

std::string Value::debug() const {
    switch (type()) {
    case Type::Null: return "Null";
    case Type::Bool: return std::string("Bool(") + (*as_bool() ? "true" : "false") + ")";
    case Type::I64: return "I64(" + std::to_string(*as_i64()) + ")";
    case Type::F64: return "F64(" + format_double(*as_f64()) + ")";
    case Type::String: return "String(" + debug_quoted(*string_view()) + ")";
    case Type::U8List: {
        // Read through the view, so a shared list prints like an owned one and does not fill its
        // cached vector form.
        const ByteView bytes = *u8_view();
        return "U8List(" + join_debug(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), [](std::uint8_t v) { return std::to_string(v); }) + ")";
    }
    case Type::I32List:
        return "I32List(" + join_debug(*as_i32_list(), [](std::int32_t v) { return std::to_string(v); }) + ")";
    case Type::I64List:
        return "I64List(" + join_debug(*as_i64_list(), [](std::int64_t v) { return std::to_string(v); }) + ")";
    case Type::F64List: return "F64List(" + join_debug(*as_f64_list(), format_double) + ")";
    case Type::List: return "List(" + join_debug(*as_list(), [](const Value& v) { return v.debug(); }) + ")";
    case Type::Map: {
        std::string out = "Map({";
        bool first = true;
        for (const auto& [key, value] : *as_map()) {
            if (!first) out += ", ";
            first = false;
            out += key.debug() + ": " + value.debug();
        }
        return out + "})";
    }
    }
    return {};
}

}  // namespace panecraft
