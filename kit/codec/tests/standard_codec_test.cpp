/*
 * Pins the standard codec to exact bytes and checks what it accepts, repairs or refuses when
 * reading. Hand-written byte sequences are compared with the encoder's output and fed to the
 * decoder, first for single values and then for method calls and envelopes, which are built from
 * the same values. Padding is counted from the first byte of the whole message, so the same value
 * can have different bytes depending on where it stands. The small byte helpers at the top spell
 * out those expectations. Other tests feed truncated, oversized, deeply nested or malformed input
 * and expect a failure result or a defined substitute.
 */
#include "kit/codec/standard_codec.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace panecraft {
namespace {

// Takes ints so that number and character literals can be mixed in one list; each is narrowed to a
// byte.
Bytes hex(std::initializer_list<int> bytes) {
    Bytes out;
    for (int b : bytes) out.push_back(std::uint8_t(b));
    return out;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Copies the double in the host's byte order. On a little-endian machine 1.0 gives 00 00 00 00 00
// 00 F0 3F.
Bytes double_bytes(double d) {
    Bytes out(8);
    std::memcpy(out.data(), &d, 8);
    return out;
}

Bytes zeros(std::size_t n) { return Bytes(n, 0); }

// One value with its exact encoding; the bytes serve as expected output and then as input.
struct GoldenCase {
    const char* name;
    Value value;
    Bytes bytes;
};

TEST(StandardCodec, WritesEveryTagByteExactAndReadsItBack) {
    // Integers take the 32-bit form if they fit: 2147483647 needs tag 3, while 2147483648 needs
    // tag 4 and eight bytes. Eight-byte numbers start at a multiple of 8 and 32-bit list elements
    // at a multiple of 4. A double whose tag is at 0 gets 7 zeros, but inside a one-element list
    // its tag is at 2, so 5 zeros reach offset 8. In the map case the list's count is at 6, so one
    // zero suffices.
    const std::vector<GoldenCase> cases = {
        {"null", Value(), hex({0x00})},
        {"true", Value(true), hex({0x01})},
        {"false", Value(false), hex({0x02})},
        {"i32 max", Value(std::int64_t(2147483647)), hex({0x03, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"i32 min", Value(std::int64_t(-2147483648LL)), hex({0x03, 0x00, 0x00, 0x00, 0x80})},
        {"i64 above i32", Value(std::int64_t(2147483648LL)),
         hex({0x04, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00})},
        {"i64 below i32", Value(std::int64_t(-2147483649LL)),
         hex({0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"f64 aligned after tag", Value(1.0), concat(concat(hex({0x06}), zeros(7)), double_bytes(1.0))},
        {"string", Value("ab"), hex({0x07, 0x02, 'a', 'b'})},
        {"string utf8", Value("\xC3\xA9"), hex({0x07, 0x02, 0xC3, 0xA9})},
        {"u8 list", Value(std::vector<std::uint8_t>{1, 2}), hex({0x08, 0x02, 0x01, 0x02})},
        {"i32 list", Value(std::vector<std::int32_t>{7}), hex({0x09, 0x01, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00})},
        {"i64 list", Value(std::vector<std::int64_t>{-1}),
         concat(concat(hex({0x0A, 0x01}), zeros(6)), hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}))},
        {"f64 list", Value(std::vector<double>{2.5}), concat(concat(hex({0x0B, 0x01}), zeros(6)), double_bytes(2.5))},
        {"empty i32 list still pads", Value(std::vector<std::int32_t>{}), hex({0x09, 0x00, 0x00, 0x00})},
        {"list", Value(Value::List{Value(), Value(true), Value("x")}), hex({0x0C, 0x03, 0x00, 0x01, 0x07, 0x01, 'x'})},
        {"map", Value(ValueMap{{Value("a"), Value(1)}}), hex({0x0D, 0x01, 0x07, 0x01, 'a', 0x03, 0x01, 0x00, 0x00, 0x00})},
        {"f64 nested aligns from byte 0", Value(Value::List{Value(1.5)}),
         concat(concat(hex({0x0C, 0x01, 0x06}), zeros(5)), double_bytes(1.5))},
        {"i32 list nested in map", Value(ValueMap{{Value("k"), Value(std::vector<std::int32_t>{1})}}),
         concat(hex({0x0D, 0x01, 0x07, 0x01, 'k', 0x09, 0x01}), hex({0x00, 0x01, 0x00, 0x00, 0x00}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StandardMethodCodec::encode_message(c.value), c.bytes);
        const auto decoded = StandardMethodCodec::decode_message(c.bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, c.value);
    }
}

TEST(StandardCodec, SizeFormsAtEveryBoundary) {
    struct Case {
        std::size_t size;
        Bytes prefix;
    };
    // Multi-byte sizes are written low byte first: 254 is FE, then FE 00, and 65536 is FF, then 00
    // 00 01 00. In the 254 case the first FE is the marker and the second belongs to the number.
    const std::vector<Case> cases = {
        {0, hex({0x00})},
        {253, hex({0xFD})},
        {254, hex({0xFE, 0xFE, 0x00})},
        {65535, hex({0xFE, 0xFF, 0xFF})},
        {65536, hex({0xFF, 0x00, 0x00, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Writer writer;
        writer.write_size(c.size);
        EXPECT_EQ(writer.bytes(), c.prefix);
        // The same form heads a byte list of that length, which reads back whole.
        const Value value(std::vector<std::uint8_t>(c.size, 0xAB));
        const Bytes encoded = StandardMethodCodec::encode_message(value);
        // The + 1 skips the type tag in front of the size.
        EXPECT_EQ(Bytes(encoded.begin() + 1, encoded.begin() + 1 + std::ptrdiff_t(c.prefix.size())), c.prefix);
        // Byte lists get no padding, so tag, size form and contents make up the whole length. For
        // 254 bytes that is 1 + 3 + 254 = 258.
        EXPECT_EQ(encoded.size(), 1 + c.prefix.size() + c.size);
        EXPECT_EQ(StandardMethodCodec::decode_message(encoded), value);
    }
    // A longer form than needed is accepted.
    const Bytes longer = hex({0xFE, 0x05, 0x00});
    Reader reader(longer);
    EXPECT_EQ(reader.read_size(), 5u);
    // The size 1 is spelled here in the five-byte form, FF 01 00 00 00, and the text after it is
    // still found.
    EXPECT_EQ(StandardMethodCodec::decode_message(hex({0x07, 0xFF, 0x01, 0x00, 0x00, 0x00, 'z'})), Value("z"));
}

TEST(StandardCodec, ReadsTag3AsSignExtendedAndUnknownTagsAsNull) {
    // Four FF bytes are -1 as a signed 32-bit number; without sign extension they would read as
    // 4294967295.
    EXPECT_EQ(StandardMethodCodec::decode_message(hex({0x03, 0xFF, 0xFF, 0xFF, 0xFF})), Value(-1));
    // 00 is the real null tag. The other three stand for no type and give the same result.
    for (int tag : {0x00, 0x0E, 0x7F, 0xFF}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(StandardMethodCodec::decode_message(hex({tag})), Value());
    }
    // An unknown tag consumes only itself, so a list of them keeps its shape.
    EXPECT_EQ(StandardMethodCodec::decode_message(hex({0x0C, 0x02, 0x0E, 0x01})), Value(Value::List{Value(), Value(true)}));
    // No bytes at all is a failure, which callers can tell apart from a message that holds null.
    EXPECT_FALSE(StandardMethodCodec::decode_message({}).has_value());
    // Bytes after a complete value are ignored.
    EXPECT_EQ(StandardMethodCodec::decode_message(hex({0x01, 0x02, 0x03})), Value(true));
}

TEST(StandardCodec, ErrorsDistinguishEndedFromInvalid) {
    struct Case {
        const char* name;
        Bytes bytes;
        DecodeError error;
    };
    // Running out of bytes in a scalar, a text or a size gives Ended. Inside a list or map, an
    // element that can't be read gives Invalid, even if the cause is missing bytes: 03 00 alone
    // would be Ended, but within 0C 01 it is Invalid. Tag 5 is refused as Invalid and not read as
    // null, unlike the unknown tags.
    const std::vector<Case> cases = {
        {"empty", {}, DecodeError::Ended},
        {"truncated i32", hex({0x03, 0x01, 0x02}), DecodeError::Ended},
        {"truncated double", hex({0x06, 0, 0, 0, 0, 0, 0, 0, 0x01}), DecodeError::Ended},
        {"string past end", hex({0x07, 0x05, 'a'}), DecodeError::Ended},
        {"truncated size", hex({0x08, 0xFE, 0x01}), DecodeError::Ended},
        {"list missing third element", hex({0x0C, 0x03, 0x01, 0x01}), DecodeError::Invalid},
        {"list element truncated", hex({0x0C, 0x01, 0x03, 0x00}), DecodeError::Invalid},
        {"map value missing", hex({0x0D, 0x01, 0x07, 0x01, 'a'}), DecodeError::Invalid},
        {"large integer tag", hex({0x05, 0x01, '1'}), DecodeError::Invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes through read_value because decode_message only tells whether decoding worked, not
        // why it failed.
        Reader reader(c.bytes);
        const auto result = StandardMethodCodec::read_value(reader);
        ASSERT_FALSE(result.has_value());
        // Compares the printed names, so a mismatch shows both errors in words.
        EXPECT_STREQ(debug(result.error()), debug(c.error));
        EXPECT_FALSE(StandardMethodCodec::decode_message(c.bytes).has_value());
    }
}

TEST(StandardCodec, UntrustedCountsAllocateNothingAndDeepNestingIsRefused) {
    // Declared counts far beyond the bytes present: each must fail before allocating.
    for (int tag : {0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x07}) {
        SCOPED_TRACE(tag);
        // The size reads as 0xFFFFFFFE, about 4.29 billion elements, with only two bytes after it.
        const Bytes bytes = hex({tag, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00});
        EXPECT_FALSE(StandardMethodCodec::decode_message(bytes).has_value());
    }
    Bytes deep;
    // Each round opens a list of one element, and the final 00 fills the innermost. The bytes are
    // well formed, so the depth is the only reason to refuse them.
    for (int i = 0; i < 100000; ++i) {
        deep.push_back(0x0C);
        deep.push_back(0x01);
    }
    deep.push_back(0x00);
    EXPECT_FALSE(StandardMethodCodec::decode_message(deep).has_value());

    // Nesting within the limit still reads.
    Value nested;
    // Wraps a null in exactly kMaxDepth lists, so the limit itself must still be readable.
    for (int i = 0; i < StandardMethodCodec::kMaxDepth; ++i) nested = Value(Value::List{nested});
    EXPECT_EQ(StandardMethodCodec::decode_message(StandardMethodCodec::encode_message(nested)), nested);
}

TEST(StandardCodec, EveryTruncationOfAMessageFailsCleanly) {
    // Mixes fixed-size values, texts, numeric lists and nested containers, so cuts fall into many
    // kinds of field. 1 << 40 forces the 64-bit form, and 300 bytes force a three-byte size.
    const Value message(ValueMap{
        {Value("id"), Value(42)},
        {Value("big"), Value(std::int64_t(1) << 40)},
        {Value("ratio"), Value(0.25)},
        {Value("text"), Value("h\xC3\xA9llo")},
        {Value("bytes"), Value(std::vector<std::uint8_t>(300, 7))},
        {Value("ints"), Value(std::vector<std::int32_t>{1, 2, 3})},
        {Value("longs"), Value(std::vector<std::int64_t>{4, 5})},
        {Value("doubles"), Value(std::vector<double>{6.5})},
        {Value("list"), Value(Value::List{Value(), Value(false), Value(ValueMap{{Value(1), Value(2)}})})},
    });
    const Bytes full = StandardMethodCodec::encode_message(message);
    EXPECT_EQ(StandardMethodCodec::decode_message(full), message);
    // Stops one byte short of the full message. Even that prefix must fail, as the outer map
    // declares its entry count and its last entry is then incomplete.
    for (std::size_t n = 0; n < full.size(); ++n) {
        const Bytes prefix(full.begin(), full.begin() + std::ptrdiff_t(n));
        EXPECT_FALSE(StandardMethodCodec::decode_message(prefix).has_value()) << "prefix " << n;
    }
}

TEST(StandardCodec, MapKeepsLaterValueOfARepeatedKey) {
    // Two entries, both with the key "a", holding 1 and then 2. They collapse into one entry with
    // the value 2.
    const Bytes bytes = hex({0x0D, 0x02, 0x07, 0x01, 'a', 0x03, 1, 0, 0, 0, 0x07, 0x01, 'a', 0x03, 2, 0, 0, 0});
    const auto value = StandardMethodCodec::decode_message(bytes);
    ASSERT_TRUE(value.has_value());
    ASSERT_EQ(value->as_map()->size(), 1u);
    EXPECT_EQ(*value->as_map()->find_key("a"), Value(2));
}

TEST(StandardCodec, StringsDecodeLenientlyWithReplacementCharacters) {
    struct Case {
        Bytes raw;
        std::string text;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    // How many replacement characters appear depends on how the sequence is broken. E2 82 is the
    // valid start of a three-byte character, so it is replaced as one unit. ED A0 80 (a surrogate)
    // and C0 AF (an overlong form) go wrong right after their first byte, so each byte is replaced
    // on its own. The last case is valid and passes through unchanged.
    const std::vector<Case> cases = {
        {hex({'a', 0xFF, 'b'}), "a" + fffd + "b"},
        {hex({0xE2, 0x82}), fffd},
        {hex({0xE2, 0x82, 'x'}), fffd + "x"},
        {hex({0xED, 0xA0, 0x80}), fffd + fffd + fffd},
        {hex({0xC0, 0xAF}), fffd + fffd},
        {hex({0xF0, 0x9F, 0x98, 0x80}), "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        // The size is written as a single byte, which holds only for texts of up to 253 bytes.
        Bytes bytes = hex({0x07, int(c.raw.size())});
        bytes.insert(bytes.end(), c.raw.begin(), c.raw.end());
        EXPECT_EQ(StandardMethodCodec::decode_message(bytes), Value(c.text));
    }
}

TEST(StandardCodec, MethodCallLayoutAndItsFailures) {
    const MethodCall call{"m", Value(1.0)};
    const Bytes bytes = StandardMethodCodec::encode_method_call(call);
    // Name at 0..2, the double's tag at 3, padding to 8.
    EXPECT_EQ(bytes, concat(concat(hex({0x07, 0x01, 'm', 0x06}), zeros(4)), double_bytes(1.0)));
    EXPECT_EQ(StandardMethodCodec::decode_method_call(bytes), call);
    Bytes trailing = bytes;
    trailing.push_back(0x01);
    EXPECT_EQ(StandardMethodCodec::decode_method_call(trailing), call);

    // Static because the message handler must be a plain function pointer, so its lambda can't
    // capture a local. Clearing it keeps the test valid when it runs more than once in a process.
    static QStringList logged;
    logged.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtCriticalMsg) logged << QString::fromUtf8(context.category) + "|" + text;
    });
    // The name position holds the integer 7 followed by null arguments. Both values are readable,
    // but a method name has to be a text, so the call is rejected and logged.
    EXPECT_FALSE(StandardMethodCodec::decode_method_call(hex({0x03, 0x07, 0, 0, 0, 0x00})).has_value());
    // The previous handler is put back before anything else is checked, so later messages don't
    // end up in `logged`.
    qInstallMessageHandler(previous);
    EXPECT_EQ(logged, QStringList{"panecraft::codec::standard_codec|Invalid method call"});
    // A name without any arguments value is incomplete; a call without arguments still carries a
    // null.
    EXPECT_FALSE(StandardMethodCodec::decode_method_call(hex({0x07, 0x01, 'm'})).has_value());
}

TEST(StandardCodec, EnvelopesCountAlignmentFromTheStatusByte) {
    // The status byte takes offset 0 and the tag offset 1, so six zeros bring the double to offset
    // 8. A bare message would need seven.
    EXPECT_EQ(StandardMethodCodec::encode_success_envelope(Value(1.0)),
              concat(concat(hex({0x00, 0x06}), zeros(6)), double_bytes(1.0)));
    EXPECT_EQ(StandardMethodCodec::encode_success_envelope(Value(std::vector<std::int32_t>{9})),
              hex({0x00, 0x09, 0x01, 0x00, 0x09, 0x00, 0x00, 0x00}));
    const auto success = StandardMethodCodec::decode_envelope(StandardMethodCodec::encode_success_envelope(Value(1.0)));
    ASSERT_TRUE(success.has_value());
    EXPECT_EQ(*success, MethodCallResult(Value(1.0)));

    const Bytes error = StandardMethodCodec::encode_error_envelope("c", "msg", Value(2.0));
    // Status, code and message fill offsets 0 to 8 and the tag of the details is at 9, so six
    // zeros lead to the double at 16.
    EXPECT_EQ(error, concat(concat(hex({0x01, 0x07, 0x01, 'c', 0x07, 0x03, 'm', 's', 'g', 0x06}), zeros(6)),
                            double_bytes(2.0)));
    const Bytes no_message = StandardMethodCodec::encode_error_envelope("c", std::nullopt, Value());
    // An absent message is written as null, not left out, so the details keep their place as the
    // third value.
    EXPECT_EQ(no_message, hex({0x01, 0x07, 0x01, 'c', 0x00, 0x00}));

    struct Case {
        const char* name;
        Bytes bytes;
        // nullopt means the bytes are no complete envelope; an unexpected inside the result is a
        // well-formed envelope that reports an error.
        std::optional<MethodCallResult> result;
    };
    // A code that isn't a text is read as an empty string and such a message as absent, so the
    // error still reaches the caller.
    const std::vector<Case> cases = {
        {"error with message", error, MethodCallResult(std::unexpected(MethodCallError{"c", "msg", Value(2.0)}))},
        {"error without message", no_message,
         MethodCallResult(std::unexpected(MethodCallError{"c", std::nullopt, Value()}))},
        {"non-text code and message", hex({0x01, 0x00, 0x00, 0x00}),
         MethodCallResult(std::unexpected(MethodCallError{"", std::nullopt, Value()}))},
        {"trailing bytes ignored", hex({0x00, 0x01, 0x01}), MethodCallResult(Value(true))},
        {"unknown status", hex({0x02, 0x00}), std::nullopt},
        {"empty", {}, std::nullopt},
        {"truncated error", hex({0x01, 0x07, 0x01, 'c'}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StandardMethodCodec::decode_envelope(c.bytes), c.result);
    }
    const MethodCallResult failure(std::unexpected(MethodCallError{"c", "msg", Value(2.0)}));
    EXPECT_EQ(StandardMethodCodec::encode_method_call_result(failure), error);
}

// A map read from the wire keeps its entries in order and answers lookups, whether it is small
// enough to be searched linearly or indexed; a key sent twice keeps the first place with the
// last value. Sizes around the size from which a map is indexed, each with its last key made a
// copy of its second.
TEST(StandardCodec, MapsOfEverySizeReadWithTheirKeysFoundAndAKeySentTwiceKeptOnce) {
    // Zero-padding makes each key four characters long up to k999, the largest used here. Equal
    // lengths are what let one key be overwritten by another in the encoded bytes.
    const auto key = [](int i) {
        char text[8];
        std::snprintf(text, sizeof text, "k%03d", i);
        return std::string(text);
    };
    for (const int size : {3, 16, 21, 31, 32, 33, 40, 64, 100, 1000}) {
        ValueMap sent;
        for (int i = 0; i < size; ++i) sent.insert(Value(key(i)), Value(i));
        Bytes bytes = StandardMethodCodec::encode_message(Value(sent));
        // The last key's text becomes the second's (same length, so the bytes stay well formed).
        const std::string last = key(size - 1), second = key(1);
        const auto at = std::search(bytes.begin(), bytes.end(), last.begin(), last.end());
        ASSERT_NE(at, bytes.end()) << size;
        // For size 3 the keys k000, k001, k002 become k000, k001, k001 with the values 0, 1, 2.
        // Reading must then give two entries, k000 = 0 and k001 = 2.
        std::copy(second.begin(), second.end(), at);
        const auto read = StandardMethodCodec::decode_message(bytes);
        ASSERT_TRUE(read.has_value()) << size;
        const ValueMap* map = read->as_map();
        ASSERT_NE(map, nullptr) << size;
        ASSERT_EQ(map->size(), std::size_t(size - 1)) << size;
        for (int i = 0; i < size - 1; ++i) {
            EXPECT_EQ(map->entries()[std::size_t(i)].first, Value(key(i))) << size << " " << i;
            const Value* found = map->find_key(key(i));
            ASSERT_NE(found, nullptr) << size << " " << i;
            // Only the second key has changed its value: it now holds size - 1, taken from the
            // overwritten last entry.
            EXPECT_EQ(*found, Value(i == 1 ? size - 1 : i)) << size << " " << i;
        }
        // The last key no longer occurs in the bytes, so finding it would mean the lookup matched
        // a wrong entry.
        EXPECT_EQ(map->find_key(last), nullptr) << size;
        // Entries added after the read are found as well.
        ValueMap grown = *map;
        grown.insert(Value(std::string("extra")), Value(-1));
        EXPECT_EQ(*grown.find_key("extra"), Value(-1)) << size;
        EXPECT_EQ(*grown.find_key(key(0)), Value(0)) << size;
    }
}

}  // namespace
}  // namespace panecraft
