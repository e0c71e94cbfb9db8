/*
 * Checks the tagged JSON form of a variant, using a small upload state with three cases. Two
 * converters over the same cases differ only in where they write the tag. Writing goes through the
 * to_json beside each case type and then adds the tag; reading picks the case by its tag and hands
 * the same object to that case's from_json. The last two tests cover the errors, those about the
 * tag and those raised inside a case.
 */
#include "kit/json/json_union.h"

#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json_fields.h"

#include <gtest/gtest.h>

namespace upload {

struct Uploading {
    double progress = 0;
    bool operator==(const Uploading&) const = default;
};
// Has no fields and no conversions of its own, so it takes the fallback in JsonUnion: written as
// an empty object that then receives the tag, and read as a default value.
struct Success {
    bool operator==(const Success&) const = default;
};
struct Failure {
    QString reason;
    bool operator==(const Failure&) const = default;
};

// JsonUnion finds these overloads by argument-dependent lookup, so they must stay in the namespace
// of the case types; elsewhere, a case with fields would stop the build at a static_assert. The
// Json passed in starts as null, and indexing it by key makes it an object.
void to_json(kit::Json& json, const Uploading& value) { json["progress"] = value.progress; }
void from_json(const kit::Json& json, Uploading& value) {
    value.progress = kit::readField<double>(json, "progress", "AttachmentUploadState");
}
void to_json(kit::Json& json, const Failure& value) { json["reason"] = value.reason; }
void from_json(const kit::Json& json, Failure& value) {
    value.reason = kit::readField<QString>(json, "reason", "AttachmentUploadState");
}

using State = std::variant<Uploading, Success, Failure>;
// Names are matched to cases by position alone. Swapping the last two would still compile, but
// Success would then be written as "failure".
constexpr kit::JsonUnion<Uploading, Success, Failure> kStateJson{"AttachmentUploadState",
                                                                  {"uploading", "success", "failure"}};
constexpr kit::JsonUnion<Uploading, Success, Failure> kTagFirstJson{
    "AttachmentUploadState", {"uploading", "success", "failure"}, kit::RuntimeTypePlacement::First};

}  // namespace upload

namespace {

TEST(JsonUnion, WritesAndReadsEachCaseWithItsRuntimeType) {
    struct Case {
        upload::State value;
        const char* last;
        const char* first;
    };
    const Case cases[] = {
        {upload::Uploading{0.5}, R"({"progress":0.5,"runtimeType":"uploading"})",
         R"({"runtimeType":"uploading","progress":0.5})"},
        {upload::Uploading{1.0}, R"({"progress":1.0,"runtimeType":"uploading"})",
         R"({"runtimeType":"uploading","progress":1.0})"},
        {upload::Success{}, R"({"runtimeType":"success"})", R"({"runtimeType":"success"})"},
        {upload::Failure{QStringLiteral("disk")}, R"({"reason":"disk","runtimeType":"failure"})",
         R"({"runtimeType":"failure","reason":"disk"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kit::dumpJson(upload::kStateJson.toJson(c.value)), c.last);
        EXPECT_EQ(kit::dumpJson(upload::kTagFirstJson.toJson(c.value)), c.first);
        // The one converter reads both texts, since placement affects writing only and the tag is
        // looked up by key.
        EXPECT_EQ(upload::kStateJson.fromJson(kit::parseJson(std::string_view(c.last))), c.value);
        EXPECT_EQ(upload::kStateJson.fromJson(kit::parseJson(std::string_view(c.first))), c.value);
    }
    EXPECT_EQ(upload::kStateJson.caseName(upload::Failure{}), "failure");
}

TEST(JsonUnion, UnknownMissingOrNonTextTagFailsWithInvalidUnionType) {
    struct Case {
        const char* json;
        QString message;
    };
    // Tags are compared exactly, so "Success" does not match "success". A missing tag and a null
    // one give the same message, and a number appears as its JSON text.
    const Case cases[] = {
        {R"({"runtimeType":"other"})", QStringLiteral("Invalid union type \"other\"!")},
        {R"({"runtimeType":"Success"})", QStringLiteral("Invalid union type \"Success\"!")},
        {R"({"progress":1})", QStringLiteral("Invalid union type \"null\"!")},
        {R"({"runtimeType":null})", QStringLiteral("Invalid union type \"null\"!")},
        {R"({"runtimeType":5})", QStringLiteral("Invalid union type \"5\"!")},
    };
    for (const auto& c : cases) {
        try {
            upload::kStateJson.fromJson(kit::parseJson(std::string_view(c.json)));
            ADD_FAILURE() << "expected an error for " << c.json;
        } catch (const kit::CheckedFromJsonException& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.key(), QStringLiteral("runtimeType"));
            EXPECT_EQ(e.className(), QStringLiteral("AttachmentUploadState"));
        }
    }
}

TEST(JsonUnion, ErrorsInsideACasePassThrough) {
    try {
        // The tag is valid here, so the failure comes from the case's own from_json. fromJson does
        // not wrap it, which is why the key is "progress" and not "runtimeType".
        upload::kStateJson.fromJson(kit::parseJson(std::string_view(R"({"runtimeType":"uploading"})")));
        FAIL() << "expected an error";
    } catch (const kit::CheckedFromJsonException& e) {
        EXPECT_EQ(e.key(), QStringLiteral("progress"));
        EXPECT_EQ(e.message(), QStringLiteral("Required keys are missing: progress."));
    }
    // An array has no keys, so this fails while the tag is being looked up, before a case is
    // chosen.
    EXPECT_THROW(upload::kStateJson.fromJson(kit::Json::array()), kit::CheckedFromJsonException);
}

}  // namespace
