// The identifier of a list or of a task's notes: its stored JSON, text form and equality.
#include "ui/quillane/business_logic/document/models/document_identifier.h"

#include "kit/json/checked_from_json_exception.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

// Runs both kinds through the same checks with the same id, so the expected texts differ by the
// kind alone.
TEST(DocumentIdentifierTest, JsonRoundTripsAndNamesTypeAndTopic) {
    const struct {
        DocumentIdentifier value;
        const char* json;
        const char* type;
        const char* topic;
        const char* text;
    } cases[] = {
        {DocumentIdentifier::document(QStringLiteral("a")), R"({"id":"a","runtimeType":"document"})", "document", "document:a",
         "DocumentIdentifier.document(id: a)"},
        {DocumentIdentifier::task(QStringLiteral("a")), R"({"id":"a","runtimeType":"task"})", "task", "task:a",
         "DocumentIdentifier.task(id: a)"},
    };
    for (const auto& c : cases) {
        // Compared as text, so the order of the keys and the lack of spaces count too.
        EXPECT_EQ(kit::dumpJson(c.value.toJson()), c.json);
        EXPECT_EQ(DocumentIdentifier::fromJson(kit::parseJson(std::string_view(c.json))), c.value);
        EXPECT_EQ(c.value.type(), QLatin1String(c.type));
        EXPECT_EQ(c.value.topic(), QLatin1String(c.topic));
        EXPECT_EQ(c.value.toString(), QLatin1String(c.text));
    }
    EXPECT_NE(DocumentIdentifier::document(QStringLiteral("a")), DocumentIdentifier::task(QStringLiteral("a")));
    // Holds because hash() mixes the kind with the id; the id alone would give the same number for
    // both.
    EXPECT_NE(DocumentIdentifier::document(QStringLiteral("a")).hash(), DocumentIdentifier::task(QStringLiteral("a")).hash());
}

TEST(DocumentIdentifierTest, UnknownCasesAndMistypedIdsFail) {
    // The first case has an unknown tag, the second none at all, which the message prints as null.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {{R"({"id":"a","runtimeType":"list"})", "Invalid union type \"list\"!"},
                 {R"({"id":"a"})", "Invalid union type \"null\"!"}};
    for (const auto& c : cases) {
        try {
            DocumentIdentifier::fromJson(kit::parseJson(std::string_view(c.json)));
            // Reached only if fromJson returns; without it a case that stops failing would pass
            // unnoticed.
            ADD_FAILURE() << c.json;
        } catch (const kit::CheckedFromJsonException& e) {
            EXPECT_EQ(e.message(), QLatin1String(c.message));
            EXPECT_EQ(e.className(), QStringLiteral("DocumentIdentifier"));
        }
    }
    // The tag is valid here, so the failure comes from reading the numeric id. The message is left
    // open.
    EXPECT_THROW(DocumentIdentifier::fromJson(kit::parseJson(std::string_view(R"({"id":1,"runtimeType":"task"})"))),
                 kit::CheckedFromJsonException);
}

}  // namespace
}  // namespace quillane
