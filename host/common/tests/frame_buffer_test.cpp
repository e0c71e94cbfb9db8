/*
 * Checks the length-prefixed framing of payloads and the conversion of message records to and from
 * values. Payloads go through encode_frame, are joined into one stream and appended to a
 * FrameBuffer in pieces; take_frame then yields a payload, asks for more bytes or refuses the
 * announced length. take_started is the other way out of the buffer and hands over part of a
 * payload once its header has arrived. The record tests hold message_value and take_message
 * against panecraft's generic to_value and from_value, which serve as the reference.
 */
#include "host/common/frame_buffer.h"
#include "host/common/ipc_records.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

namespace quillane::host {
namespace {

// Only for payloads within the limit: the result is unwrapped unchecked, so refusals are tested
// through encode_frame itself.
Bytes frame(const Bytes& payload) { return encode_frame(payload).value(); }

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Feeds the stream in pieces of `step` bytes and collects every frame taken.
std::vector<Bytes> frames_of(const Bytes& stream, std::size_t step) {
    FrameBuffer buffer;
    std::vector<Bytes> out;
    // The last piece is cut to what is left: a 7-byte stream with step 3 arrives as 3, 3 and 1
    // bytes. A step of 0 would never end.
    for (std::size_t at = 0; at < stream.size(); at += step) {
        buffer.append(std::span(stream).subspan(at, std::min(step, stream.size() - at)));
        // The buffer is drained after each piece. The loop stops on a refused length just as on an
        // incomplete frame, so callers have to check the number of frames.
        Bytes payload;
        while (buffer.take_frame(payload) == FrameBuffer::Take::Frame) out.push_back(payload);
    }
    return out;
}

TEST(FrameBuffer, FramesAreLittleEndianLengthThenPayload) {
    EXPECT_EQ(frame({0xAA, 0xBB}), (Bytes{2, 0, 0, 0, 0xAA, 0xBB}));
    // The length 0x010203 (66051) has three different non-zero bytes, so a wrong byte order cannot
    // go unnoticed.
    Bytes big(0x010203, 7);
    const Bytes encoded = frame(big);
    EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + 4), (Bytes{0x03, 0x02, 0x01, 0x00}));
}

TEST(FrameBuffer, ReassemblesWhateverTheReadSizes) {
    const Bytes a{1, 2, 3}, b(5000, 9), empty{};
    // An empty frame in the middle and one at the very end are both delivered.
    const Bytes stream = concat({frame(a), frame(empty), frame(b), frame(empty)});
    // Step 1 splits each header, step 4 first delivers the header of `a` without any payload, step
    // 7 first delivers exactly that frame, and the full size leaves all four frames to one drain.
    for (std::size_t step : {std::size_t(1), std::size_t(3), std::size_t(4), std::size_t(7), stream.size()}) {
        const auto frames = frames_of(stream, step);
        ASSERT_EQ(frames.size(), 4u) << "step " << step;
        EXPECT_EQ(frames[0], a);
        EXPECT_TRUE(frames[1].empty());
        EXPECT_EQ(frames[2], b);
        EXPECT_TRUE(frames[3].empty());
    }
}

TEST(FrameBuffer, IncompleteFrameWaitsAndOversizedLengthIsRefused) {
    FrameBuffer buffer;
    Bytes payload;
    const Bytes partial = frame({1, 2, 3});
    // Five of seven bytes: the whole header and one of the three payload bytes.
    buffer.append(std::span(partial).first(5));
    EXPECT_EQ(buffer.take_frame(payload), FrameBuffer::Take::Incomplete);

    FrameBuffer hostile;
    // 0xFFFFFFFF announced: refused before anything is allocated, however few bytes follow.
    hostile.append(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1});
    EXPECT_EQ(hostile.take_frame(payload), FrameBuffer::Take::TooLarge);
    // 1 GiB itself is a length to wait for; one byte more is refused.
    const auto header = [](std::uint32_t length) {
        // Each cast keeps the low eight bits, so 0x40000000 becomes 00 00 00 40.
        return Bytes{std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(length >> 16), std::uint8_t(length >> 24)};
    };
    FrameBuffer at_limit;
    at_limit.append(header(std::uint32_t(kMaxFramePayload)));
    EXPECT_EQ(at_limit.take_frame(payload), FrameBuffer::Take::Incomplete);
    FrameBuffer above_limit;
    above_limit.append(header(std::uint32_t(kMaxFramePayload + 1)));
    EXPECT_EQ(above_limit.take_frame(payload), FrameBuffer::Take::TooLarge);
}

TEST(FrameBuffer, WriterRefusesPayloadsAboveTheLimit) {
    // Address space only: the pages are never touched.
    const std::size_t size = kMaxFramePayload + 1;
    // The refusal has to come from the size alone; reading or copying the payload first would
    // touch the whole mapping.
    void* region = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    auto refused = encode_frame(std::span(static_cast<const std::uint8_t*>(region), size));
    ::munmap(region, size);
    // Checked after the unmap, because a failing ASSERT returns from the test and would leave the
    // region mapped.
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("exceeds the limit"), std::string::npos);
}

TEST(FrameBuffer, AStartedFrameHandsOverWhatIsBufferedOfItsPayload) {
    FrameBuffer buffer;
    // This local hides the frame() helper, so the later frames call encode_frame directly.
    const Bytes frame = encode_frame(Bytes{1, 2, 3, 4, 5, 6}).value();
    buffer.append(std::span(frame).first(2));
    // Two of the four header bytes do not give a length yet.
    EXPECT_EQ(buffer.announced_length(), std::nullopt);
    buffer.append(std::span(frame).subspan(2, 5));  // the rest of the header and three payload bytes
    EXPECT_EQ(buffer.announced_length(), 6u);
    Bytes payload(6);
    // Seven bytes have arrived: four of header, which are dropped, and three of payload, which are
    // copied. The return value tells the caller how much of the payload it still has to get
    // elsewhere.
    EXPECT_EQ(buffer.take_started(payload.data(), payload.size()), 3u);
    EXPECT_EQ(payload, (Bytes{1, 2, 3, 0, 0, 0}));
    // The buffer has now forgotten the started frame. The next bytes appended are read as a new
    // header, so the missing three payload bytes must not be appended here.
    EXPECT_EQ(buffer.buffered(), 0u);
    // Bytes past the room stay buffered for the next frame.
    buffer.append(encode_frame(Bytes{9, 8}).value());
    buffer.append(encode_frame(Bytes{7}).value());
    Bytes first(2);
    // Eleven bytes are buffered: this call uses up six, and the five left are the complete second
    // frame.
    EXPECT_EQ(buffer.take_started(first.data(), first.size()), 2u);
    EXPECT_EQ(first, (Bytes{9, 8}));
    Bytes next;
    ASSERT_EQ(buffer.take_frame(next), FrameBuffer::Take::Frame);
    EXPECT_EQ(next, (Bytes{7}));
}

TEST(IpcRecords, AMessagesValueWithItsPayloadMovedIsTheRecordsValue) {
    for (const IpcMessage& message : {IpcMessage{"client-1", Bytes{1, 2, 3}}, IpcMessage{"", Bytes{}},
                                      IpcMessage{"c", Bytes(300000, 0xee)}}) {
        // Equality with to_value fixes the shape of the value, and the next check shows that the
        // generic reader restores the record from it.
        EXPECT_EQ(message_value(message), panecraft::to_value(message));
        EXPECT_EQ(panecraft::from_value<IpcMessage>(message_value(message)).value(), message);
    }
}

TEST(IpcRecords, TakingAMessageMovesItsPayloadOutAndReadsAsTheRecordReaderDoes) {
    // A valid message: the same record, and its payload's buffer is the one that was in the value.
    const IpcMessage message{"client-1", Bytes(300000, 0xab)};
    panecraft::Value arguments = message_value(message);
    // Noted before the take, to tell a moved payload from an equal copy by its address.
    const std::uint8_t* buffer = arguments.as_map()->find_key("payload")->as_u8_list()->data();
    auto taken = take_message(arguments);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(*taken, message);
    EXPECT_EQ(taken->payload.data(), buffer);
    // The value is left with an empty payload, so a caller cannot read the message from it a
    // second time.
    EXPECT_TRUE(arguments.as_map()->find_key("payload")->as_u8_list()->empty());

    // Any other value reads as the record reader reads it: the same record or the same error.
    using panecraft::Value;
    using panecraft::ValueMap;
    const Value others[] = {
        Value(),
        Value("client-1"),
        Value(ValueMap{{Value("clientId"), Value("c")}}),
        Value(ValueMap{{Value("payload"), Value(Bytes{1})}}),
        Value(ValueMap{{Value("clientId"), Value(7)}, {Value("payload"), Value(Bytes{1})}}),
        Value(ValueMap{{Value("clientId"), Value("c")}, {Value("payload"), Value("text")}}),
        Value(ValueMap{{Value("clientId"), Value("c")}, {Value("payload"), Value(7)}}),
    };
    int refused = 0;
    for (const Value& value : others) {
        const auto expected = panecraft::from_value<IpcMessage>(value);
        // take_message may change its argument, while the original is still needed for the failure
        // texts.
        Value copy = value;
        const auto result = take_message(copy);
        ASSERT_EQ(result.has_value(), expected.has_value()) << value.debug();
        if (expected) {
            EXPECT_EQ(*result, *expected) << value.debug();
        } else {
            ++refused;
            EXPECT_EQ(result.error().to_string(), expected.error().to_string()) << value.debug();
        }
    }
    // At least five of the seven values must be refused, otherwise the comparison of errors would
    // prove little.
    EXPECT_GE(refused, 5);
}

}  // namespace
}  // namespace quillane::host
