/*
 * Pins down the JSON forms that database values are stored in, and how strictly they are read
 * back. A table of cases writes a value, compares the JSON text with the expected one and reads it
 * back as the same C++ type. A second test covers reads and writes that are not exact mirrors,
 * such as durations losing their microseconds. The last one fixes which error, and for wrong
 * shapes which message, a bad value gives.
 */
#include "ui/quillane/database/json_serializer.h"

#include "kit/async/exception.h"

#include "database_test_support.h"

#include <functional>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

const ZynDatabaseJsonSerializer& s = zynDatabaseJson;

// A value written by toJson, the JSON it gives, and the same value read back by fromJson with
// its type.
struct WriteCase {
    const char* name;
    std::function<kit::Json()> write;
    kit::Json expected;
    std::function<bool(const kit::Json&)> readsBackEqual;
};

// T is deduced from the value and picks both the toJson and the fromJson used, so a case for an
// optional has to pass a std::optional. Both closures hold their own copy of the value, which lets
// the case outlive this call.
template <typename T>
WriteCase writeCase(const char* name, T value, kit::Json expected) {
    return {name, [value] { return s.toJson(value); }, std::move(expected),
            [value](const kit::Json& json) { return s.fromJson<T>(json) == value; }};
}

TEST(JsonSerializerTest, ValuesAreWrittenInTheirStoredFormsAndReadBackEqual) {
    const auto utc = zyn::UtcDateTime::fromIso8601String(QStringLiteral("2024-03-01T08:00:00.000005Z"));
    const UpdateType update = UpdateType::fromJson(
        kit::parseJson(std::string_view("{\"runtimeType\":\"UpdateTaskCompleted\",\"taskId\":\"t1\",\"actorId\":\"a\"}")));
    const std::vector<WriteCase> cases = {
        writeCase("UTC date-time", DateTime(utc), "2024-03-01T08:00:00.000005Z"),
        writeCase("local date-time", DateTime(zyn::LocalDateTime(2024, 3, 1, 9, 30)), "2024-03-01T09:30:00.000"),
        writeCase("calendar date", std::optional<zyn::LocalDate>(zyn::LocalDate(2024, 3, 5)), "2024-03-05"),
        writeCase("UTC instant", std::optional<zyn::UtcDateTime>(utc), kit::Json(utc.toIso8601String())),
        writeCase("duration", 2000us, 2),
        writeCase("owner type", OwnerType::team, "team"),
        writeCase("collaborator team status", CollaboratorTeamStatus::deleted, "deleted"),
        writeCase("source-app names", std::vector<SourceAppName>{{"en", "Mail"}, {"de", "Post"}},
                  "[{\"locale\":\"en\",\"name\":\"Mail\"},{\"locale\":\"de\",\"name\":\"Post\"}]"),
        writeCase("upload state", AttachmentUploadState(AttachmentUploading{0.5}),
                  kit::Json{{"progress", 0.5}, {"runtimeType", "uploading"}}),
        writeCase("external source", std::optional<ExternalSource>(ExternalSource{"mail", "Re: hi", std::nullopt, "u1"}),
                  kit::Json{{"sourceAppId", "mail"}, {"title", "Re: hi"}, {"url", nullptr}, {"userId", "u1"}}),
        writeCase("update kind", update, kit::Json(kit::dumpJsonText(update.toJson()))),
        writeCase("absent value", std::optional<QString>(), nullptr),
        writeCase("text", QStringLiteral("plain"), "plain"),
        writeCase("map", kit::Json{{"b", 1}, {"a", kit::Json::array({true})}}, kit::Json{{"b", 1}, {"a", kit::Json::array({true})}}),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto json = c.write();
        // The texts are compared rather than the JSON objects, so a failure prints both forms in
        // full.
        EXPECT_EQ(kit::dumpJson(json), kit::dumpJson(c.expected));
        EXPECT_TRUE(c.readsBackEqual(json));
    }
}

TEST(JsonSerializerTest, ReadsWidenWhereTheFormsAllowIt) {
    // Durations are stored as whole milliseconds and cut toward zero: 2500us gives 2 and reads
    // back as 2000us, and -1500us gives -1, not -2.
    EXPECT_EQ(s.toJson(2500us), 2);
    EXPECT_EQ(s.fromJson<std::chrono::microseconds>(s.toJson(2500us)), 2000us);
    EXPECT_EQ(s.toJson(-1500us), -1);
    EXPECT_EQ(s.fromJson<double>(kit::Json(3)), 3.0);
    // A bare number is accepted as a date-time too and gives a local one, not a UTC one.
    EXPECT_EQ(s.fromJson<DateTime>(kit::Json(0)), DateTime(zyn::LocalDateTime::fromMicrosecondsSinceEpoch(0)));
    EXPECT_EQ(s.fromJson<std::optional<std::int64_t>>(kit::Json(nullptr)), std::nullopt);
    const auto operations = kit::Json::array({kit::Json{{"insert", "Hi\n"}}});
    // The delta is stored as one JSON text, not as a nested list, which is why the newline appears
    // escaped.
    EXPECT_EQ(s.deltaToJson(operations), "[{\"insert\":\"Hi\\n\"}]");
    EXPECT_EQ(s.deltaFromJson(s.deltaToJson(operations)), operations);
}

TEST(JsonSerializerTest, WrongShapesFail) {
    struct FailingCase {
        const char* name;
        std::function<void()> read;
        QString message;
    };
    // The optional second argument of fromJson names the field, and the message then includes it,
    // as in the first case. An empty list fails for source-app names because they are stored as a
    // text holding the list.
    const std::vector<FailingCase> cases = {
        {"null as a required text", [] { s.fromJson<QString>(kit::Json(nullptr), "title"); },
         "Expected a text under \"title\", got null"},
        {"a number as a text", [] { s.fromJson<QString>(kit::Json(5)); }, "Expected a text, got 5"},
        {"a real as an integer", [] { s.fromJson<std::int64_t>(kit::Json(1.5)); }, "Expected an integer, got 1.5"},
        {"a list as an upload state", [] { s.fromJson<AttachmentUploadState>(kit::Json::array()); },
         "Expected a JSON object, got []"},
        {"a list as source-app names", [] { s.fromJson<std::vector<SourceAppName>>(kit::Json::array()); },
         "Expected a text, got []"},
        {"a text in a list of texts", [] { s.fromJson<std::vector<QString>>(kit::Json::array({"a", 1})); },
         "Expected a list of texts, got 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.read();
            ADD_FAILURE() << "no failure";
        } catch (const kit::StateError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // Here the shape is right, a text, but its content names no known value or date, so the error
    // is an ArgumentError instead of a StateError.
    EXPECT_THROW(s.fromJson<OwnerType>(kit::Json("robot")), kit::ArgumentError);
    EXPECT_THROW(s.fromJson<std::optional<zyn::LocalDate>>(kit::Json("05.03.2024")), kit::ArgumentError);
}

}  // namespace
}  // namespace quillane::testing
