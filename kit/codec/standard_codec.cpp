/*
 * Turns Value trees into tagged binary messages and back, and builds method calls and reply
 * envelopes out of the same tagged values. Encoding runs from the public functions through
 * write_value() to append(), which recurses into lists and maps; decoding runs through
 * read_value() to read_into(), which recurses by way of read_list() and read_map(). Padding counts
 * from byte 0 of the message, so both directions must work at the same positions. Messages for a
 * reader in this process also carry shared storage and a note of whether their texts are valid
 * UTF-8, so decoding can slice large payloads and skip checks.
 */
#include "kit/codec/standard_codec.h"
#include "kit/codec/standard_tags.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <cstring>

namespace panecraft {
namespace {

// The category keeps the module path the host's log filter rules select by.
Q_LOGGING_CATEGORY(codecLog, "panecraft::codec::standard_codec", QtDebugMsg)

using namespace standard_tags;

// Reading fills values in place (no intermediate results to move): a message of many small
// values is dominated by those moves otherwise. An error leaves `out` partly filled; callers
// discard it.
enum class Status { Ok, Invalid, Ended };

// Reads the layout append_typed() writes: size, padding to the element size, then raw elements in
// host byte order. An int32 list of two whose tag is at byte 0 has its size at byte 1, padding at
// 2 and 3, and elements in 4..11. Padding is expected even when the count is 0.
template <typename T>
Status read_typed_list(Reader& reader, Value& out) {
    const auto count = reader.read_size();
    if (!count) return Status::Ended;
    if (!reader.skip_alignment(sizeof(T))) return Status::Ended;
    // The count comes from the peer: allocate only what the remaining bytes can hold.
    if (*count > reader.remaining() / sizeof(T)) return Status::Ended;
    std::vector<T> items(*count);
    // Cannot fail: the division above showed that the product fits in what remains, without
    // overflowing.
    reader.read_bytes(items.data(), *count * sizeof(T));
    out.emplace<std::vector<T>>(std::move(items));
    return Status::Ok;
}

Status read_into(Reader& reader, Value& out, int depth);

// The message storage a payload of `size` bytes is sliced from; null when it is copied (borrowed
// bytes, or a payload small enough that copying costs less than keeping the message alive).
const SharedBytes* shareable(const Reader& reader, std::size_t size) {
    return size >= Reader::kShareFrom ? reader.shared() : nullptr;
}

Status read_list(Reader& reader, Value& out, int depth) {
    const auto count = reader.read_size();
    if (!count) return Status::Ended;
    // Every element takes at least one byte, so a larger count cannot be honest.
    if (*count > reader.remaining()) return Status::Invalid;
    Value::List& items = out.emplace<Value::List>();
    // The claimed count is bounded only by the bytes left, and an element can take more memory
    // than its one byte of input, so the reserve stops at 64 and later growth follows elements
    // really read.
    items.reserve(std::min<std::size_t>(*count, 64));
    for (std::size_t i = 0; i < *count; ++i) {
        // A nested Ended is turned into Invalid, so Ended reaches the caller only when the
        // outermost value itself is cut short.
        if (read_into(reader, items.emplace_back(), depth + 1) != Status::Ok) return Status::Invalid;
    }
    return Status::Ok;
}

Status read_map(Reader& reader, Value& out, int depth) {
    const auto count = reader.read_size();
    if (!count) return Status::Ended;
    // A key and a value take at least a tag byte each: with 5 bytes left, at most 2 entries are
    // accepted.
    if (*count > reader.remaining() / 2) return Status::Invalid;
    ValueMap& map = out.emplace<ValueMap>();
    map.reserve(std::min<std::size_t>(*count, 64));
    for (std::size_t i = 0; i < *count; ++i) {
        // The entry is appended first and filled in place; settle_last_entry() has to wait until
        // both halves are read.
        ValueMap::Entry& entry = map.append_entry();
        const Status key_status = read_into(reader, entry.first, depth + 1);
        // After a failed key the reader no longer stands at the start of a value, so the value is
        // not read.
        const Status value_status = key_status == Status::Ok ? read_into(reader, entry.second, depth + 1) : key_status;
        if (key_status != Status::Ok || value_status != Status::Ok) return Status::Invalid;
        map.settle_last_entry();
    }
    return Status::Ok;
}

// `depth` is the number of lists and maps around this value. On Ok the reader stands right after
// the payload, where the next sibling begins.
Status read_into(Reader& reader, Value& out, int depth) {
    const auto tag = reader.read_u8();
    if (!tag) return Status::Ended;
    switch (*tag) {
    case kTrue: out.emplace<bool>(true); return Status::Ok;
    case kFalse: out.emplace<bool>(false); return Status::Ok;
    case kInt32: {
        std::int32_t v;
        if (!reader.read_bytes(&v, 4)) return Status::Ended;
        // Both integer widths become the one I64 type; append() picks the width again from the
        // number.
        out.emplace<std::int64_t>(v);
        return Status::Ok;
    }
    case kInt64: {
        std::int64_t v;
        if (!reader.read_bytes(&v, 8)) return Status::Ended;
        out.emplace<std::int64_t>(v);
        return Status::Ok;
    }
    case kLargeInt:
        // Large integers written as text are never produced by the UI program; refuse them
        // rather than guess at their payload.
        return Status::Invalid;
    case kFloat64: {
        double v;
        // The padding comes after the tag: a tag at byte 0 puts the double in bytes 8..15, behind
        // seven skipped ones.
        if (!reader.skip_alignment(8) || !reader.read_bytes(&v, 8)) return Status::Ended;
        out.emplace<double>(v);
        return Status::Ok;
    }
    case kString: {
        const auto size = reader.read_size();
        // Taken after the size prefix but before take() moves the cursor, as this is the payload's
        // offset for slice(). If the size did not read, `bytes` is empty and the function returns
        // before `*size` is used.
        const std::size_t start = reader.position();
        const auto bytes = size ? reader.take(*size) : std::nullopt;
        if (!bytes) return Status::Ended;
        if (const SharedBytes* shared = shareable(reader, *size)) {
            SharedBytes slice = shared->slice(start, *size);
            out = reader.texts_valid() ? Value::shared_text_unchecked(std::move(slice)) : Value::shared_text(std::move(slice));
        } else if (reader.texts_valid()) {
            out.emplace<std::string>(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        } else {
            // Without a vouching writer a copied text may hold malformed UTF-8, so it is repaired
            // on the way in.
            out.emplace<std::string>(utf8_lossy(*bytes));
        }
        return Status::Ok;
    }
    case kUInt8List: {
        const auto size = reader.read_size();
        const std::size_t start = reader.position();
        const auto bytes = size ? reader.take(*size) : std::nullopt;
        if (!bytes) return Status::Ended;
        // Over shared storage 4096 bytes are sliced and 4095 copied. Raw bytes have no encoding,
        // so texts_valid() plays no part.
        if (const SharedBytes* shared = shareable(reader, *size)) {
            out = Value::shared_u8_list(shared->slice(start, *size));
        } else {
            out.emplace<std::vector<std::uint8_t>>(bytes->begin(), bytes->end());
        }
        return Status::Ok;
    }
    case kInt32List: return read_typed_list<std::int32_t>(reader, out);
    case kInt64List: return read_typed_list<std::int64_t>(reader, out);
    case kFloat64List: return read_typed_list<double>(reader, out);
    case kList:
        // Containers at depths 0 to 127 pass, so 128 may nest and the next is refused before its
        // count is read. Without the limit the input would decide how deep the recursion goes.
        if (depth >= StandardMethodCodec::kMaxDepth) return Status::Invalid;
        return read_list(reader, out, depth);
    case kMap:
        if (depth >= StandardMethodCodec::kMaxDepth) return Status::Invalid;
        return read_map(reader, out, depth);
    default:
        // Tag 0 and every unknown tag read as Null, consuming only the tag byte.
        out = Value();
        return Status::Ok;
    }
}

template <typename T>
void append_typed(Writer& w, std::uint8_t tag, const std::vector<T>& items) {
    // The padding depends on how long the size form is, so it can only be worked out after the
    // size is written: 300 int32 items with the tag at byte 0 have their size in bytes 1..3 and
    // need none.
    w.write_u8(tag);
    w.write_size(items.size());
    w.write_alignment(sizeof(T));
    w.write_bytes(items.data(), items.size() * sizeof(T));
}


}  // namespace

void Writer::size_too_large() { qFatal("Not implemented"); }

const char* debug(DecodeError error) { return error == DecodeError::Invalid ? "Invalid" : "Ended"; }

std::optional<ByteView> Reader::take(std::size_t size) {
    // On failure the cursor stays put. The returned view points into the reader's bytes and is
    // valid only as long as they are.
    if (size > remaining()) return std::nullopt;
    ByteView view = bytes_.subspan(position_, size);
    position_ += size;
    return view;
}

bool Reader::skip_alignment(std::size_t alignment) {
    // Position 13 with alignment 8 gives mod 5 and a skip of 3, to 16. The skipped bytes are not
    // examined.
    const std::size_t mod = position_ % alignment;
    if (mod == 0) return true;
    const std::size_t skip = alignment - mod;
    if (skip > remaining()) return false;
    position_ += skip;
    return true;
}

namespace {

// Appends `value` to the writer.
void append(Writer& w, const Value& value) {
    switch (value.type()) {
    case Value::Type::Null: w.write_u8(kNull); break;
    case Value::Type::Bool: w.write_u8(*value.as_bool() ? kTrue : kFalse); break;
    case Value::Type::I64: {
        const std::int64_t v = *value.as_i64();
        // The shortest form that holds the number is used: 2147483647 takes 5 bytes with its tag,
        // 2147483648 takes 9. Integers get no padding, unlike doubles.
        if (v >= INT32_MIN && v <= INT32_MAX) {
            const std::int32_t narrow = std::int32_t(v);
            w.write_u8(kInt32);
            w.write_bytes(&narrow, 4);
        } else {
            w.write_u8(kInt64);
            w.write_bytes(&v, 8);
        }
        break;
    }
    case Value::Type::F64: {
        const double v = *value.as_f64();
        w.write_u8(kFloat64);
        w.write_alignment(8);
        w.write_bytes(&v, 8);
        break;
    }
    case Value::Type::String: {
        // Validity is noted only for a vouching writer, because take() returns bare bytes with no
        // place for the flag. One malformed text clears it for the whole message.
        const std::string_view s = *value.string_view();
        // A shared text is valid UTF-8 by how it was made.
        if (w.vouching() && !value.shared_bytes()) w.note_text(is_valid_utf8(ByteView(reinterpret_cast<const std::uint8_t*>(s.data()), s.size())));
        write_text(w, s);
        break;
    }
    case Value::Type::U8List: {
        const ByteView v = *value.u8_view();
        w.write_u8(kUInt8List);
        w.write_size(v.size());
        w.write_bytes(v.data(), v.size());
        break;
    }
    case Value::Type::I32List: append_typed(w, kInt32List, *value.as_i32_list()); break;
    case Value::Type::I64List: append_typed(w, kInt64List, *value.as_i64_list()); break;
    case Value::Type::F64List: append_typed(w, kFloat64List, *value.as_f64_list()); break;
    case Value::Type::List: {
        const auto& items = *value.as_list();
        w.write_u8(kList);
        w.write_size(items.size());
        for (const auto& item : items) append(w, item);
        break;
    }
    case Value::Type::Map: {
        const auto& map = *value.as_map();
        w.write_u8(kMap);
        w.write_size(map.size());
        for (const auto& [key, item] : map) {
            // Key before value, the order read_map() relies on.
            append(w, key);
            append(w, item);
        }
        break;
    }
    }
}

}  // namespace

// Appends at the writer's current position, so values can follow one another or an envelope byte
// in one buffer.
void StandardMethodCodec::write_value(Writer& writer, const Value& value) {
    // Room for a typical message up front; larger ones grow geometrically.
    writer.bytes().reserve(writer.position() + 256);
    append(writer, value);
}

// On success the reader stands after the value, which lets callers read several in a row. A partly
// filled value is dropped on failure.
std::expected<Value, DecodeError> StandardMethodCodec::read_value(Reader& reader) {
    Value value;
    switch (read_into(reader, value, 0)) {
    case Status::Ok: return value;
    case Status::Invalid: return std::unexpected(DecodeError::Invalid);
    case Status::Ended: break;
    }
    return std::unexpected(DecodeError::Ended);
}

namespace {

void write_method_call(Writer& writer, const MethodCall& call) {
    // The name with its tag and size form, and room for typical arguments.
    writer.bytes().reserve(writer.position() + 6 + call.method.size() + 256);
    write_text(writer, call.method);
    // The name bypasses append(), so its validity is noted here. Otherwise a malformed name could
    // travel in a message marked as having only valid texts.
    if (writer.vouching())
        writer.note_text(is_valid_utf8(ByteView(reinterpret_cast<const std::uint8_t*>(call.method.data()), call.method.size())));
    StandardMethodCodec::write_value(writer, call.arguments);
}

void write_success_envelope(Writer& writer, const Value& result) {
    // 0 marks success and 1 an error; decode_envelope_from() branches on this byte.
    writer.write_u8(0);
    StandardMethodCodec::write_value(writer, result);
}

}  // namespace

Bytes StandardMethodCodec::encode_message(const Value& value) {
    Writer writer;
    write_value(writer, value);
    return writer.take();
}

MessageBytes StandardMethodCodec::encode_message_shared(const Value& value) {
    // A plain Writer would give the same bytes, but take_message() would then report the texts as
    // not vouched for.
    Writer writer = Writer::for_this_process();
    write_value(writer, value);
    return writer.take_message();
}

MessageBytes StandardMethodCodec::encode_method_call_shared(const MethodCall& call) {
    Writer writer = Writer::for_this_process();
    write_method_call(writer, call);
    return writer.take_message();
}

MessageBytes StandardMethodCodec::encode_success_envelope_shared(const Value& result) {
    Writer writer = Writer::for_this_process();
    write_success_envelope(writer, result);
    return writer.take_message();
}

std::optional<Value> StandardMethodCodec::decode_message_shared(const MessageBytes& bytes) {
    // Picks the MessageBytes constructor; going through a ByteView would lose the shared storage
    // and the vouching flag.
    Reader reader(bytes);
    return decode_message_from(reader);
}

std::optional<MethodCall> StandardMethodCodec::decode_method_call_shared(const MessageBytes& bytes) {
    Reader reader(bytes);
    return decode_method_call_from(reader);
}

std::optional<MethodCallResult> StandardMethodCodec::decode_envelope_shared(const MessageBytes& bytes) {
    if (bytes.empty()) return std::nullopt;
    // Starts at position 1 of the whole message instead of cutting the first byte off, because
    // padding was written counting that byte: a double result has its tag at 1 and its payload at
    // 8.
    Reader reader(bytes, 1);
    return decode_envelope_from(reader, bytes[0]);
}

std::optional<Value> StandardMethodCodec::decode_message(ByteView bytes) {
    Reader reader(bytes);
    return decode_message_from(reader);
}

std::optional<Value> StandardMethodCodec::decode_message_from(Reader& reader) {
    auto value = read_value(reader);
    if (!value) return std::nullopt;
    return std::move(*value);
}

Bytes StandardMethodCodec::encode_method_call(const MethodCall& call) {
    Writer writer;
    write_method_call(writer, call);
    return writer.take();
}

std::optional<MethodCall> StandardMethodCodec::decode_method_call(ByteView bytes) {
    Reader reader(bytes);
    return decode_method_call_from(reader);
}

std::optional<MethodCall> StandardMethodCodec::decode_method_call_from(Reader& reader) {
    auto method = read_value(reader);
    auto arguments = read_value(reader);
    // Both values are read before either is checked; bytes that do not read fail here without a
    // log line.
    if (!method || !arguments) return std::nullopt;
    auto* name = method->as_string();
    if (!name) {
        qCCritical(codecLog).noquote() << "Invalid method call";
        return std::nullopt;
    }
    return MethodCall{std::move(*name), std::move(*arguments)};
}

Bytes StandardMethodCodec::encode_success_envelope(const Value& result) {
    Writer writer;
    write_success_envelope(writer, result);
    return writer.take();
}

Bytes StandardMethodCodec::encode_error_envelope(std::string_view code, std::optional<std::string_view> message,
                                                 const Value& details) {
    Writer writer;
    writer.write_u8(1);
    write_value(writer, Value(code));
    // An absent message is written as Null, so three values follow the 1 in every case and can be
    // read back by position.
    write_value(writer, message ? Value(*message) : Value());
    write_value(writer, details);
    return writer.take();
}

std::optional<MethodCallResult> StandardMethodCodec::decode_envelope(ByteView bytes) {
    if (bytes.empty()) return std::nullopt;
    Reader reader(bytes, 1);
    return decode_envelope_from(reader, bytes[0]);
}

std::optional<MethodCallResult> StandardMethodCodec::decode_envelope_from(Reader& reader, std::uint8_t kind) {
    if (kind == 0) {
        auto value = read_value(reader);
        if (!value) return std::nullopt;
        return MethodCallResult(std::move(*value));
    }
    if (kind != 1) return std::nullopt;
    // The reads follow the order encode_error_envelope() writes.
    auto code = read_value(reader);
    auto message = read_value(reader);
    auto details = read_value(reader);
    if (!code || !message || !details) return std::nullopt;
    MethodCallError error;
    // A code or message that is not text leaves its field as constructed; only an unreadable value
    // rejects the envelope.
    if (auto* text = code->as_string()) error.code = std::move(*text);
    if (auto* text = message->as_string()) error.message = std::move(*text);
    error.details = std::move(*details);
    // A decoded error is still a filled optional; an empty one means the bytes were not a readable
    // envelope.
    return MethodCallResult(std::unexpected(std::move(error)));
}

Bytes StandardMethodCodec::encode_method_call_result(const MethodCallResult& result) {
    if (result) return encode_success_envelope(*result);
    const auto& error = result.error();
    return encode_error_envelope(error.code,
                                 error.message ? std::optional<std::string_view>(*error.message) : std::nullopt,
                                 error.details);
}

namespace {

// Length of the valid UTF-8 sequence at p (1..4), or 0 with `bad` set to the length of the
// maximal invalid subpart to replace by one U+FFFD.
std::size_t utf8_sequence(const std::uint8_t* p, std::size_t left, std::size_t& bad) {
    // Needs `left` of at least 1.
    const std::uint8_t b0 = p[0];
    if (b0 < 0x80) return 1;
    std::size_t length;
    // These bounds apply to the second byte only. They narrow for E0 and F0 to refuse overlong
    // forms, for ED to refuse surrogates, and for F4 to refuse code points above U+10FFFF.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        // A stray continuation byte, C0, C1 or F5 and up can begin no sequence.
        bad = 1;
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= left) {
            // The input ends inside the sequence: E2 82 at the end gives bad 2, replaced as one
            // unit.
            bad = i;
            return 0;
        }
        const std::uint8_t b = p[i];
        const bool ok = i == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
        if (!ok) {
            // The offending byte is not counted, as it may start a sequence of its own: E2 82 41
            // gives bad 2, and 41 is then read as "A".
            bad = i;
            return 0;
        }
    }
    return length;
}

}  // namespace

bool is_valid_utf8(ByteView bytes) {
    std::size_t i = 0;
    // ASCII runs, eight bytes at a time.
    while (i + 8 <= bytes.size()) {
        std::uint64_t word;
        // memcpy because the address need not be aligned for a 64-bit load.
        std::memcpy(&word, bytes.data() + i, 8);
        // The mask tests the top bit of each byte, so host byte order does not matter. `i` stays
        // at this word, and the loop below goes through it again byte by byte.
        if (word & 0x8080808080808080ull) break;
        i += 8;
    }
    while (i < bytes.size()) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        std::size_t bad = 0;
        const std::size_t n = utf8_sequence(bytes.data() + i, bytes.size() - i, bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string utf8_lossy(ByteView bytes) {
    if (is_valid_utf8(bytes)) return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out;
    // A replacement takes three bytes and may stand for a single one, so the 8 is only slack; the
    // string grows if more is needed.
    out.reserve(bytes.size() + 8);
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t bad = 0;
        const std::size_t n = utf8_sequence(bytes.data() + i, bytes.size() - i, bad);
        if (n) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), n);
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            // `bad` is at least 1 whenever `n` is 0, so the loop moves on. 41 FF 42 becomes "A",
            // U+FFFD, "B", five bytes in all.
            i += bad;
        }
    }
    return out;
}

}  // namespace panecraft
