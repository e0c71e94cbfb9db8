/*
 * Checks that values whose texts and byte lists share a buffer behave like values that own their
 * bytes. Most tests build the same payload in both forms, encode it with the plain and the _shared
 * functions and compare the results. Messages then go back through the _shared decoders, where
 * large payloads come out as slices of the message, and through the plain decoders, which copy.
 * The remaining tests cover how long shared bytes live, when texts are checked as UTF-8, and how
 * slices clamp. Sizes are chosen relative to kShare, the reader's threshold for slicing instead of
 * copying.
 */
#include "kit/codec/shared_bytes.h"
#include "kit/codec/standard_codec.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <string>

namespace panecraft {
namespace {

constexpr std::size_t kShare = Reader::kShareFrom;

// The result is exactly `size` bytes long, because the last two fill bytes are replaced and
// nothing is appended. textOf(4) gives "aa" followed by C3 A9. A slice that ended one byte short
// would split that character, so the comparison would notice it. Sizes 0 and 1 have no room for it
// and stay plain fill.
std::string textOf(std::size_t size, char fill = 'a') {
    std::string text(size, fill);
    if (size >= 2) text.replace(size - 2, 2, "\xC3\xA9");  // one two-byte character at the end
    return text;
}

QByteArray arrayOf(std::string_view text) { return QByteArray(text.data(), qsizetype(text.size())); }

// The end test uses <= because a payload may be the last thing in the message, in which case its
// end equals the message's end.
bool lies_within(const SharedBytes& run, const MessageBytes& message) {
    return run.data() >= message.data() && run.data() + run.size() <= message.data() + message.size();
}

// A list of one text and one byte list of `size` bytes each, and the same as shared values.
struct Payload {
    std::string text;
    Bytes bytes;
    Value owned() const { return Value(Value::List{Value(text), Value(bytes)}); }
    // Covers both ways to make shared bytes: the text comes from a QByteArray, the byte list from
    // a copy of a Bytes vector.
    Value shared() const {
        return Value(Value::List{Value::shared_text(SharedBytes::of(arrayOf(text))),
                                 Value::shared_u8_list(SharedBytes::copy_of(bytes))});
    }
};

Payload payloadOf(std::size_t size) { return {textOf(size), Bytes(size, 7)}; }

TEST(SharedCodec, SharedAndOwnedFormsWriteTheSameBytes) {
    // Around the sharing threshold and every size form (one byte, FE + u16, FF + u32).
    for (std::size_t size : {std::size_t(0), std::size_t(253), std::size_t(254), kShare - 1, kShare, std::size_t(65535),
                             std::size_t(65536), std::size_t(1) << 20}) {
        SCOPED_TRACE(size);
        const Payload payload = payloadOf(size);
        const Bytes owned = StandardMethodCodec::encode_message(payload.owned());
        // The plain encoding of the owned value is the reference. All other combinations of value
        // form and encoder must match it, so a receiver can't tell which one the sender used.
        EXPECT_EQ(StandardMethodCodec::encode_message(payload.shared()), owned);
        EXPECT_EQ(StandardMethodCodec::encode_message_shared(payload.shared()).to_bytes(), owned);
        EXPECT_EQ(StandardMethodCodec::encode_message_shared(payload.owned()).to_bytes(), owned);
        const MethodCall call{"write", payload.shared()};
        EXPECT_EQ(StandardMethodCodec::encode_method_call_shared(call).to_bytes(), StandardMethodCodec::encode_method_call(call));
        EXPECT_EQ(StandardMethodCodec::encode_success_envelope_shared(payload.shared()).to_bytes(),
                  StandardMethodCodec::encode_success_envelope(payload.owned()));
    }
}

TEST(SharedCodec, LargePayloadsOfASharedMessageAreReadAsSlicesOfIt) {
    struct Case {
        std::size_t size;
        bool sliced;
    };
    // The threshold is inclusive: a payload of kShare - 1 bytes is copied, one of exactly kShare
    // bytes is sliced. Text and byte list have the same size, so both items of a case go the same
    // way.
    for (const Case& c : {Case{16, false}, Case{kShare - 1, false}, Case{kShare, true}, Case{std::size_t(1) << 20, true}}) {
        SCOPED_TRACE(c.size);
        const Payload payload = payloadOf(c.size);
        const MessageBytes message = StandardMethodCodec::encode_message_shared(payload.owned());
        // The writer vouches for the texts here because textOf yields valid UTF-8.
        ASSERT_TRUE(message.texts_valid());
        const auto decoded = StandardMethodCodec::decode_message_shared(message);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, payload.owned());
        EXPECT_EQ(decoded->hash(), payload.owned().hash());
        const Value::List& items = *decoded->as_list();
        for (const Value& item : items) {
            const SharedBytes* run = item.shared_bytes();
            // Checked in both directions: a small payload that is sliced fails the test just like
            // a large one that is copied.
            EXPECT_EQ(run != nullptr, c.sliced);
            if (run) {
                EXPECT_TRUE(lies_within(*run, message));
            }
        }
        EXPECT_EQ(items[0].type(), Value::Type::String);
        EXPECT_EQ(items[1].type(), Value::Type::U8List);
        // Borrowed bytes are always copied.
        const auto borrowed = StandardMethodCodec::decode_message(message.view());
        ASSERT_TRUE(borrowed.has_value());
        EXPECT_EQ(*borrowed, payload.owned());
        EXPECT_EQ(borrowed->as_list()->front().shared_bytes(), nullptr);
    }
}

TEST(SharedCodec, AReadValueKeepsItsBytesWhenItsSourceChangesOrGoes) {
    const std::string text = textOf(kShare * 2);
    // A QByteArray changed after it was shared detaches; the value keeps the old bytes.
    QByteArray source = arrayOf(text);
    const Value fromArray = Value::shared_text(SharedBytes::of(source));
    // Writing through the non-const operator[] makes the QByteArray detach first, as its buffer
    // has a second holder in fromArray.
    source[0] = 'X';
    source.append("more");
    EXPECT_EQ(fromArray, Value(text));

    // A slice of a message outlives the message.
    std::optional<Value> decoded;
    {
        const MessageBytes message = StandardMethodCodec::encode_message_shared(Value(text));
        // `decoded` is declared outside the block so that it is still there once `message` is
        // destroyed. The slice has to keep the buffer alive by itself.
        decoded = StandardMethodCodec::decode_message_shared(message);
    }
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, Value(text));

    // Bytes read where they lie are copied, so reusing the buffer changes nothing read from it.
    Bytes buffer = StandardMethodCodec::encode_message(Value(text));
    const auto borrowed = StandardMethodCodec::decode_message(buffer);
    // The fill overwrites the buffer in place without reallocating, so a value still pointing into
    // it would now read as Z's.
    std::fill(buffer.begin(), buffer.end(), std::uint8_t('Z'));
    EXPECT_EQ(*borrowed, Value(text));

    // Changing one copy of a shared value leaves the others sharing the old bytes.
    Value copy = *decoded;
    // Asking for the mutable string turns `copy` into an owned text before it is changed. That is
    // why its shared_bytes() is null afterwards, while `decoded` still has its run.
    copy.as_string()->assign("changed");
    EXPECT_EQ(*decoded, Value(text));
    EXPECT_NE(decoded->shared_bytes(), nullptr);
    EXPECT_EQ(copy.shared_bytes(), nullptr);
    EXPECT_EQ(copy, Value("changed"));
}

TEST(SharedCodec, TextsNotVouchedForAreCheckedAsTheyAreRead) {
    // FF never occurs in UTF-8, so it is read as one U+FFFD, the bytes EF BF BD in `lenient`. The
    // "b" after it shows that reading resumes at the next byte. It is a separate literal because
    // "\xFFb" would take the b as another hex digit.
    const std::string invalid = textOf(kShare * 2) + "\xFF" + "b";
    const std::string lenient = textOf(kShare * 2) + "\xEF\xBF\xBD" + "b";
    struct Case {
        const char* name;
        MessageBytes message;
        bool vouched;
    };
    const Case cases[] = {
        // Bytes from anywhere else, as a relay or another process hands them over.
        {"unknown origin", MessageBytes(StandardMethodCodec::encode_message(Value(invalid))), false},
        // This process's writer checks owned texts and vouches only for valid ones.
        {"owned invalid text", StandardMethodCodec::encode_message_shared(Value(invalid)), false},
        {"small owned invalid text", StandardMethodCodec::encode_message_shared(Value(Value::List{Value("\xFF"), Value(invalid)})), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message.texts_valid(), c.vouched);
        const auto decoded = StandardMethodCodec::decode_message_shared(c.message);
        ASSERT_TRUE(decoded.has_value());
        // In the list case the large text is the last item; otherwise the decoded value is the
        // text itself.
        const Value& text = decoded->as_list() ? decoded->as_list()->back() : *decoded;
        EXPECT_EQ(text, Value(lenient));
        if (decoded->as_list()) {
            // The one-byte text in front lies far below the sharing threshold, so the copying path
            // must replace invalid bytes too.
            EXPECT_EQ(decoded->as_list()->front(), Value("\xEF\xBF\xBD"));
        }
    }
    // A valid text of unknown origin is checked and then kept as a slice.
    const MessageBytes valid(StandardMethodCodec::encode_message(Value(textOf(kShare))));
    const auto decoded = StandardMethodCodec::decode_message_shared(valid);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_NE(decoded->shared_bytes(), nullptr);
    EXPECT_EQ(*decoded, Value(textOf(kShare)));
    // An invalid text made shared is read leniently at once.
    const Value made = Value::shared_text(SharedBytes::of(arrayOf(invalid)));
    // The comparison involves no encoding or decoding, so the replacement must already have
    // happened in shared_text.
    EXPECT_EQ(made, Value(lenient));
}

TEST(SharedCodec, MethodCallsAndEnvelopesReadFromASharedMessage) {
    const std::string text = textOf(kShare * 4);
    // The text is nested as a map value inside the call's arguments, so slicing has to work below
    // the top level as well.
    const MethodCall call{"registerDataProvider", Value(ValueMap{{"data", Value::shared_text(SharedBytes::of(arrayOf(text)))}})};
    const MessageBytes request = StandardMethodCodec::encode_method_call_shared(call);
    const auto read = StandardMethodCodec::decode_method_call_shared(request);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->method, "registerDataProvider");
    const Value* data = read->arguments.as_map()->find_key("data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(*data, Value(text));
    ASSERT_NE(data->shared_bytes(), nullptr);
    EXPECT_TRUE(lies_within(*data->shared_bytes(), request));

    const MessageBytes reply = StandardMethodCodec::encode_success_envelope_shared(Value(Bytes(kShare, 3)));
    const auto result = StandardMethodCodec::decode_envelope_shared(reply);
    // Two layers are checked: the outer one says whether the bytes formed an envelope, the inner
    // one whether that envelope reports success. Hence the double dereference below.
    ASSERT_TRUE(result.has_value() && result->has_value());
    EXPECT_EQ(**result, Value(Bytes(kShare, 3)));
    EXPECT_NE((*result)->shared_bytes(), nullptr);
    EXPECT_FALSE(StandardMethodCodec::decode_envelope_shared(MessageBytes()).has_value());
    // Cut anywhere, a shared message fails as the borrowed one does.
    for (std::size_t cut = 0; cut < request.size(); cut += 997) {
        // `cut` stays below the full size, so each slice lacks at least the last byte of the text.
        // Passing true marks the texts as vouched for, which must not let a missing end go
        // unnoticed.
        const MessageBytes truncated(SharedBytes(request.shared()).slice(0, cut), true);
        EXPECT_EQ(StandardMethodCodec::decode_method_call_shared(truncated).has_value(),
                  StandardMethodCodec::decode_method_call(truncated.view()).has_value());
        EXPECT_FALSE(StandardMethodCodec::decode_method_call_shared(truncated).has_value());
    }
}

TEST(SharedBytes, SlicesClampAndOnlyAWholeArrayIsHandedBackUncopied) {
    const QByteArray array("0123456789");
    const SharedBytes whole = SharedBytes::of(array);
    // Comparing the data pointers, not the contents, proves that no copy was made.
    EXPECT_EQ(whole.to_qbytearray().constData(), array.constData()) << "the very buffer, shared";
    // A length of 100 is clamped to the 10 bytes there are. The slice is the whole array again and
    // is handed back uncopied.
    EXPECT_EQ(whole.slice(0, 100).to_qbytearray().constData(), array.constData());
    const SharedBytes middle = whole.slice(2, 3);
    EXPECT_EQ(middle.chars(), "234");
    EXPECT_EQ(middle.to_qbytearray(), QByteArray("234"));
    EXPECT_NE(middle.to_qbytearray().constData(), array.constData() + 2);
    // The length is clamped to what is left: from 8, only two of the five bytes asked for exist.
    // In the next line the start itself lies past the end, which gives an empty run.
    EXPECT_EQ(whole.slice(8, 5).chars(), "89");
    EXPECT_TRUE(whole.slice(20, 5).empty());
    EXPECT_EQ(SharedBytes::copy_of(whole.view()), whole);
}

TEST(SharedValue, SharedFormsEqualHashAndPrintAsTheirOwnedForms) {
    const std::string text = "h\xC3\xA9llo";
    const Value shared = Value::shared_text(SharedBytes::of(arrayOf(text)));
    // The same bytes as the text above, but typed as a byte list, so the inequality further down
    // can only come from the type.
    const Value bytes = Value::shared_u8_list(SharedBytes::of(arrayOf(text)));
    const Bytes owned_bytes(text.begin(), text.end());
    EXPECT_EQ(shared.type(), Value::Type::String);
    EXPECT_EQ(shared, Value(text));
    EXPECT_EQ(Value(text), shared);
    EXPECT_EQ(shared.hash(), Value(text).hash());
    EXPECT_EQ(shared.debug(), Value(text).debug());
    EXPECT_EQ(*shared.as_string(), text);
    EXPECT_EQ(*shared.string_view(), text);
    EXPECT_FALSE(shared.u8_view().has_value());
    EXPECT_EQ(bytes.type(), Value::Type::U8List);
    EXPECT_EQ(bytes, Value(owned_bytes));
    EXPECT_EQ(bytes.hash(), Value(owned_bytes).hash());
    EXPECT_EQ(bytes.debug(), Value(owned_bytes).debug());
    EXPECT_EQ(*bytes.as_u8_list(), owned_bytes);
    EXPECT_NE(shared, bytes) << "a text is no byte list";
    EXPECT_NE(shared, Value("hello"));
    // Usable as map keys beside their owned forms.
    ValueMap map;
    map.insert(Value(text), Value(1));
    // insert returns false because the owned key is already present, yet it still replaces the
    // value, as the lookup with the owned key then shows. This needs equal hashes and equality
    // across both forms.
    EXPECT_FALSE(map.insert(shared, Value(2)));
    EXPECT_EQ(*map.find(Value(text)), Value(2));
}

}  // namespace
}  // namespace panecraft
