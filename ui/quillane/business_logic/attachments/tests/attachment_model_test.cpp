// The attachment values: the view's record, the upload state's stored text, the built-in images.
#include "ui/quillane/business_logic/attachments/attachment_values.h"
#include "ui/quillane/business_logic/attachments/zyn_attachment.h"

#include "kit/json/checked_from_json_exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillane::testing {
namespace {

// The defaults describe a finished upload, so each test passes only what it is about. The fields
// not set here, url and metadata, keep their initial values, which the toString check further down
// prints as null and {}.
ZynAttachment attachment(QString fileName, std::int64_t size = 0, AttachmentUploadState state = AttachmentUploadState::success()) {
    ZynAttachment a;
    a.id = QStringLiteral("a1");
    a.fileName = std::move(fileName);
    a.mimeType = QStringLiteral("image/png");
    a.size = size;
    a.uploadState = std::move(state);
    return a;
}

TEST(AttachmentUploadStateTest, TheColumnTextIsByteIdenticalAndTheFailureCaseReadsBack) {
    const struct {
        AttachmentUploadState state;
        const char* text;
    } cases[] = {{AttachmentUploadState::uploading(0.0), R"({"progress":0.0,"runtimeType":"uploading"})"},
                 {AttachmentUploadState::uploading(0.25), R"({"progress":0.25,"runtimeType":"uploading"})"},
                 {AttachmentUploadState::success(), R"({"runtimeType":"success"})"},
                 {AttachmentUploadState::Failure{}, R"({"runtimeType":"failure"})"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The same literal serves both directions. Comparing the dumped text, not parsed JSON,
        // also pins the key order (progress before runtimeType) and the form of numbers: zero
        // progress has to be written 0.0, not 0.
        EXPECT_EQ(kit::dumpJson(uploadStateToJson(c.state)), c.text);
        EXPECT_EQ(uploadStateFromJson(kit::parseJson(std::string_view(c.text))), c.state);
    }
    // The loop relies on the state's own equality; this looks at the alternative held, so a
    // failure that read back as another case could not pass through a lenient ==.
    EXPECT_TRUE(std::holds_alternative<AttachmentUploadState::Failure>(uploadStateFromJson(kit::parseJson(std::string_view(R"({"runtimeType":"failure"})")))));
}

TEST(AttachmentUploadStateTest, UnknownCasesFailWithTheUnionMessageAndNanEqualsItself) {
    // An object without runtimeType fails the same way as an unknown name, with the missing value
    // spelled null in the message.
    for (const auto& [text, message] : {std::pair{R"({"runtimeType":"done"})", "Invalid union type \"done\"!"},
                                        std::pair{R"({})", "Invalid union type \"null\"!"}}) {
        try {
            uploadStateFromJson(kit::parseJson(std::string_view(text)));
            // Reached only when the parse accepted the text. Without this line a parser that
            // stopped throwing would pass the test unnoticed.
            ADD_FAILURE() << text;
        } catch (const kit::Exception& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(message));
        }
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A double NaN is unequal to itself, so a plain comparison of the progress would make this
    // state differ from its own copy. The state's equality has to treat two NaNs as the same.
    EXPECT_EQ(AttachmentUploadState::uploading(nan), AttachmentUploadState::uploading(nan));
    EXPECT_NE(AttachmentUploadState::uploading(0.5), AttachmentUploadState::uploading(0.25));
    EXPECT_NE(AttachmentUploadState::success(), AttachmentUploadState::failure());
}

TEST(ZynAttachmentTest, ExtensionTakesTheLastDottedPartInUpperCase) {
    // Only the part after the last dot counts, so archive.tar.gz gives GZ and not TAR.GZ. A name
    // without a dot is its own last part and comes back whole, while a trailing dot leaves an
    // empty part.
    for (const auto& [name, extension] : {std::pair{"photo.JPG", "JPG"}, std::pair{"archive.tar.gz", "GZ"}, std::pair{"README", "README"},
                                          std::pair{"notes.", ""}}) {
        EXPECT_EQ(attachment(QString::fromUtf8(name)).extension(), QString::fromUtf8(extension)) << name;
    }
}

TEST(ZynAttachmentTest, HumanizedSizeRoundsHalvesUp) {
    // The unit follows from the byte count before rounding: 1,048,575 is one byte short of a
    // megabyte, so it stays in KB and rounds to 1024 KB. Halves go up: 2560 / 1024 = 2.5 gives 3
    // KB, where rounding halves to even would give 2. Likewise 2,621,440 bytes are 2.5 MB and read
    // 3 MB.
    const std::pair<std::int64_t, const char*> cases[] = {{0, "0 B"},          {1023, "1023 B"},      {1024, "1 KB"},
                                                          {1536, "2 KB"},      {2560, "3 KB"},        {1'048'575, "1024 KB"},
                                                          {1'048'576, "1 MB"}, {26'214'400, "25 MB"}, {2'621'440, "3 MB"}};
    for (const auto& [size, text] : cases) EXPECT_EQ(attachment(QStringLiteral("f"), size).humanizedSize(), QString::fromUtf8(text)) << size;
}

TEST(ZynAttachmentTest, UploadingAndProgressFollowTheState) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        AttachmentUploadState state;
        bool uploading;
        double progress;
    } cases[] = {{AttachmentUploadState::uploading(0.0), false, 0.0},
                 {AttachmentUploadState::uploading(0.4), true, 0.4},
                 {AttachmentUploadState::success(), false, 1.0},
                 {AttachmentUploadState::failure(), false, 0.0}};
    for (const auto& c : cases) {
        const ZynAttachment a = attachment(QStringLiteral("f"), 1, c.state);
        EXPECT_EQ(a.uploading(), c.uploading);
        EXPECT_EQ(a.uploadProgress(), c.progress);
    }
    // NaN is not zero, so it counts as uploading. A check written as progress > 0 would answer
    // false here, since ordered comparisons with NaN are false.
    EXPECT_TRUE(attachment(QStringLiteral("f"), 1, AttachmentUploadState::uploading(nan)).uploading());
    EXPECT_TRUE(attachment(QStringLiteral("f")).isImage());
}

TEST(ZynAttachmentTest, JsonRoundTripsAndMetadataComparesAsAMap) {
    ZynAttachment a = attachment(QStringLiteral("p.png"), 10, AttachmentUploadState::uploading(0.5));
    a.metadata = kit::parseJson(std::string_view(R"({"image":{"width":3,"height":4},"x":1})"));
    EXPECT_EQ(kit::dumpJson(a.toJson()), R"({"id":"a1","fileName":"p.png","url":null,"mimeType":"image/png","size":10,)"
                                         R"("metadata":{"image":{"width":3,"height":4},"x":1},"uploadState":{"progress":0.5,"runtimeType":"uploading"}})");
    EXPECT_EQ(ZynAttachment::fromJson(a.toJson()), a);
    ZynAttachment reordered = a;
    // The keys are swapped at both levels. The dump above keeps width before height, so the JSON
    // value remembers its order, and equality has to look past that order in nested objects too.
    reordered.metadata = kit::parseJson(std::string_view(R"({"x":1,"image":{"height":4,"width":3}})"));
    EXPECT_EQ(reordered, a);
    // Equal attachments must hash alike whatever their key order, or a hashed container would
    // treat them as two entries.
    EXPECT_EQ(reordered.hash(), a.hash());
    kit::Json json = a.toJson();
    // A null metadata is read as an empty object, so readers never meet null there. A fractional
    // size is cut, not rounded: 10.7 becomes 10, where rounding would give 11.
    json["metadata"] = nullptr;
    json["size"] = 10.7;
    const ZynAttachment read = ZynAttachment::fromJson(json);
    EXPECT_TRUE(read.metadata.is_object() && read.metadata.empty());
    EXPECT_EQ(read.size, 10);
    // The null metadata and the fractional size are still in place and were accepted just above,
    // so the missing name alone causes the exception.
    json.erase("fileName");
    EXPECT_THROW(ZynAttachment::fromJson(json), kit::CheckedFromJsonException);
    EXPECT_EQ(attachment(QStringLiteral("f")).toString(),
              "ZynAttachment{id: a1, fileName: f, url: null, mimeType: image/png, size: 0, metadata: {}, uploadState: AttachmentUploadState.success()}");
}

TEST(PredefinedImagesTest, JsonKeepsItsKeysAndRefusesMistypedValues) {
    const PredefinedCoverImage cover{QStringLiteral("c1"), true, QStringLiteral("http://x/c.svg")};
    EXPECT_EQ(kit::dumpJson(cover.toJson()), R"({"attachmentId":"c1","isLightTheme":true,"url":"http://x/c.svg"})");
    EXPECT_EQ(PredefinedCoverImage::fromJson(cover.toJson()), cover);
    const PredefinedAvatarImage avatar{QStringLiteral("a1"), QStringLiteral("http://x/a.svg")};
    EXPECT_EQ(PredefinedAvatarImage::fromJson(avatar.toJson()), avatar);
    EXPECT_EQ(avatar.toString(), "PredefinedAvatarImage{attachmentId: a1, url: http://x/a.svg}");
    kit::Json bad = cover.toJson();
    // The text "yes" is not converted to a boolean; a value of the wrong type is refused.
    bad["isLightTheme"] = "yes";
    EXPECT_THROW(PredefinedCoverImage::fromJson(bad), kit::CheckedFromJsonException);
    // Here the url key is absent, which is refused with the same exception as a mistyped value.
    EXPECT_THROW(PredefinedAvatarImage::fromJson(kit::Json{{"attachmentId", "a"}}), kit::CheckedFromJsonException);
    EXPECT_EQ(toString(AttachmentUploadFailure::cannotReachServer), "AttachmentUploadFailure.cannotReachServer");
}

}  // namespace
}  // namespace quillane::testing
