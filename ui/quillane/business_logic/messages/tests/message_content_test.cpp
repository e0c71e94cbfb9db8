// The JSON forms of the message content records.
#include "ui/quillane/business_logic/messages/message_content.h"

#include "kit/json/json_parse.h"

#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

TEST(MessageContentTest, AudioMetadataReadsAnyNumberAndRoundTrips) {
    // A null waveform reads as no waveform, and the bare duration counts microseconds: 1500000 is
    // 1.5 s.
    const AudioMetadata plain = AudioMetadata::fromJsonSting(R"({"waveformResponse": null, "duration": 1500000})");
    EXPECT_EQ(plain, (AudioMetadata{std::nullopt, std::chrono::microseconds(1'500'000)}));

    // Fractions are cut off, not rounded: 44100.7 reads as 44100 and 2900000.9 as 2900000, where
    // rounding would give 44101 and 2900001. The exponent form 2.9e6 is accepted as a number too.
    const AudioMetadata drawn = AudioMetadata::fromJsonSting(
        R"({"waveformResponse": {"format": "json", "sample_rate": 44100.7, "duration": 2.9e6, "data": [0, 1, 0.5]}, "duration": 2900000.9})");
    ASSERT_TRUE(drawn.waveformResponse.has_value());
    EXPECT_EQ(drawn.waveformResponse->data, (std::vector<double>{0.0, 1.0, 0.5}));
    EXPECT_EQ(drawn.waveformResponse->sampleRate, 44100);
    EXPECT_EQ(drawn.duration, std::chrono::microseconds(2'900'000));
    EXPECT_EQ(AudioMetadata::fromJson(drawn.toJson()), drawn);

    // In turn: a duration that is text, a waveform with one sample that is no number, text that is
    // not JSON, and JSON whose top level is a list.
    for (const char* bad : {R"({"duration": "long"})", R"({"waveformResponse": {"format": "j", "sample_rate": 1, "duration": 1,
                                                          "data": ["x"]}, "duration": 1})", "not json", "[]"}) {
        EXPECT_ANY_THROW(AudioMetadata::fromJsonSting(bad)) << bad;
    }
}

TEST(MessageContentTest, ItemDataComparesWithoutItsMessage) {
    const zyn::UtcDateTime when(2026, 12, 17, 9, 0);
    const MessageData message{"m", "Hi", "u", "Ada", std::nullopt, when};
    const ItemData item{"c", when, "Task", std::nullopt, message};
    const ItemData read = ItemData::fromJson(item.toJson());
    EXPECT_EQ(read, item);
    // Equality of items leaves the message out, so the line above would pass even if the message
    // were lost; it has to be compared by itself.
    EXPECT_EQ(read.messageData, message);
    ItemData other = item;
    other.messageData = std::nullopt;
    EXPECT_EQ(other, item);
    other.title = QStringLiteral("Other");
    EXPECT_NE(other, item);

    const ItemData empty = ItemData::fromJson(kit::Json::object());
    EXPECT_EQ(empty, ItemData{});
    EXPECT_EQ(empty.messageData, std::nullopt);
    // A missing key is tolerated, as the empty object shows, but a key that is there with an
    // unusable value throws.
    EXPECT_ANY_THROW(ItemData::fromJson(kit::parseJson(R"({"changed_at": "yesterday"})")));
    EXPECT_ANY_THROW(MessageData::fromJson(kit::parseJson(R"({"message_id": 5})")));
}

}  // namespace
}  // namespace quillane::testing
