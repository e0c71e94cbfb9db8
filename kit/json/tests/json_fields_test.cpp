/*
 * Exercises the helpers that read a single field of a JSON object, first on readable input and
 * then on input they refuse. Both tests share one parsed object that they only read, so their
 * order does not matter.
 */
#include "kit/json/json_fields.h"

#include <gtest/gtest.h>

namespace {

// Parsed during static initialization: if the text did not parse, the exception would end the
// program before any test ran.
const kit::Json kObject = kit::parseJson(std::string_view(R"({"name":"Box","count":2,"gone":null,"ratio":0.5})"));

TEST(JsonFields, ReadsPresentAbsentAndNullFields) {
    EXPECT_EQ(kit::readField<QString>(kObject, "name"), QStringLiteral("Box"));
    EXPECT_EQ(kit::readField<int>(kObject, "count"), 2);
    EXPECT_EQ(kit::readOptionalField<QString>(kObject, "gone"), std::nullopt);
    EXPECT_EQ(kit::readOptionalField<QString>(kObject, "absent"), std::nullopt);
    EXPECT_EQ(kit::readOptionalField<double>(kObject, "ratio"), 0.5);
    EXPECT_EQ(kit::readFieldOr<int>(kObject, "absent", 7), 7);
    EXPECT_TRUE(kit::hasField(kObject, "gone"));
    EXPECT_FALSE(kit::hasField(kObject, "absent"));
}

TEST(JsonFields, WrongTypesMissingKeysAndNonObjectsNameClassAndKey) {
    struct Case {
        kit::Json input;
        const char* key;
        bool optional;
        QString message;
    };
    // A null counts as missing for a required read, while the first test reads the same key as
    // nullopt when optional. Optional does not excuse a wrong type or a non-object.
    const Case cases[] = {
        {kObject, "count", false, QStringLiteral("type must be string, but is number")},
        {kObject, "count", true, QStringLiteral("type must be string, but is number")},
        {kObject, "gone", false, QStringLiteral("Required keys are missing: gone.")},
        {kObject, "absent", false, QStringLiteral("Required keys are missing: absent.")},
        {kit::Json::array(), "name", true, QStringLiteral("Expected a JSON object, found array")},
    };
    for (const auto& c : cases) {
        try {
            if (c.optional) {
                kit::readOptionalField<QString>(c.input, c.key, "Box");
            } else {
                kit::readField<QString>(c.input, c.key, "Box");
            }
            // Reached only when the read returned, so input that is wrongly accepted fails the
            // test.
            ADD_FAILURE() << "expected an error for " << c.key;
        } catch (const kit::CheckedFromJsonException& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.className(), QStringLiteral("Box"));
            EXPECT_EQ(e.key(), QString::fromUtf8(c.key));
            EXPECT_EQ(e.typeName(), QStringLiteral("CheckedFromJsonException"));
        }
    }
}

}  // namespace
