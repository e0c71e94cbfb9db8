// The owner, sublist, anchor, picker, star and built-in list values: their stored JSON, text
// forms, equality and the maps they refuse.
#include "ui/quillane/business_logic/document/models/document_values.h"

#include "kit/async/exception.h"
#include "kit/json/checked_from_json_exception.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

kit::Json json(const char* text) { return kit::parseJson(std::string_view(text)); }

const Owner kTeam{QStringLiteral("t1"), OwnerType::team};
const Owner kAccount{QStringLiteral("u1"), OwnerType::account};

TEST(DocumentValuesTest, DocumentOwnersRoundTripAndCompareByKindAndOwner) {
    const struct {
        DocumentOwner value;
        const char* json;
        // Only the start of the text is fixed here, because the owner's text goes on with a hash
        // code; the end is checked apart from it.
        const char* textStart;
    } cases[] = {
        {DocumentOwner::effective(kTeam), R"({"type":"effective","owner":{"id":"t1","type":"team"}})", "EffectiveDocumentOwner{owner: Owner{id: t1, type: OwnerType.team, hashcode: "},
        {DocumentOwner::provisional(kTeam), R"({"type":"provisional","owner":{"id":"t1","type":"team"}})", "ProvisionalDocumentOwner{owner: Owner{id: t1, type: OwnerType.team, hashcode: "},
        {DocumentOwner::effective(kAccount), R"({"type":"effective","owner":{"id":"u1","type":"account"}})", "EffectiveDocumentOwner{owner: Owner{id: u1, type: OwnerType.account"},
    };
    // Each case is checked both ways: the value must write exactly the case's JSON, key order
    // included, and that JSON must read back as an equal value.
    for (const auto& c : cases) {
        EXPECT_EQ(kit::dumpJson(c.value.toJson()), c.json);
        EXPECT_EQ(DocumentOwner::fromJson(json(c.json)), c.value);
        EXPECT_TRUE(c.value.toString().startsWith(QLatin1String(c.textStart))) << c.value.toString().toStdString();
        EXPECT_TRUE(c.value.toString().endsWith(QLatin1String("}}")));
    }
    EXPECT_NE(DocumentOwner::effective(kTeam), DocumentOwner::provisional(kTeam));
    // Kind counts for equality but makes no difference to the hash here: the effective and
    // provisional values of one team share a hash, so a hashed container has to tell them apart by
    // equality.
    EXPECT_EQ(DocumentOwner::effective(kTeam).hash(), DocumentOwner::provisional(kTeam).hash());
    // The converter adds the optional case: no owner becomes a default JSON value and comes back
    // as none, while a present one reads as it does through DocumentOwner.
    EXPECT_EQ(DocumentOwnerConverter::toJson(std::nullopt), kit::Json());
    EXPECT_EQ(DocumentOwnerConverter::fromJson(kit::Json()), std::nullopt);
    EXPECT_EQ(DocumentOwnerConverter::fromJson(json(cases[0].json)), DocumentOwner::effective(kTeam));
}

TEST(DocumentValuesTest, DocumentOwnerMapsThatDoNotMatchFail) {
    // The texts cover an owner that is not a map, an unknown type, a missing type, a list and a
    // bare string; they share one error type and message form.
    for (const char* text : {R"({"type":"effective","owner":"t1"})", R"({"type":"owner"})", R"({"owner":{"id":"t1","type":"team"}})",
                             R"([1])", R"("effective")"}) {
        try {
            DocumentOwner::fromJson(json(text));
            // Reached only when nothing was thrown. It records the text and lets the loop go on,
            // so one accepted map doesn't hide the others.
            ADD_FAILURE() << text;
        } catch (const kit::StateError& e) {
            // The message quotes the whole rejected input as dumped again, not just the part that
            // didn't match.
            EXPECT_EQ(e.message(), QStringLiteral("Unknown map: ") + kit::dumpJsonText(json(text)));
        }
    }
    // The owner map's own rule: its type must be account or team.
    EXPECT_THROW(DocumentOwner::fromJson(json(R"({"type":"effective","owner":{"id":"t1","type":"robot"}})")), kit::ArgumentError);
}

TEST(DocumentValuesTest, SublistsAndPickerModelsRoundTripAndNeedEveryKey) {
    const Sublist sublist{QStringLiteral("s1"), QStringLiteral("Groceries"), QStringLiteral("🛒")};
    EXPECT_EQ(kit::dumpJson(sublist.toJson()), R"({"id":"s1","title":"Groceries","emoji":"🛒"})");
    EXPECT_EQ(Sublist::fromJson(sublist.toJson()), sublist);
    EXPECT_EQ(sublist.toString(), QStringLiteral("Sublist{id: s1, title: Groceries, emoji: 🛒}"));

    const ShareableDocumentModel model{QStringLiteral("d1"), QStringLiteral("u1"), QStringLiteral("Plans"), QStringLiteral("🗒"), true, kTeam};
    // The JSON and the printed text order their fields differently: authorId is second here but
    // fourth in toString, so a change to one order doesn't carry over to the other.
    EXPECT_EQ(kit::dumpJson(model.toJson()),
              R"({"id":"d1","authorId":"u1","title":"Plans","emoji":"🗒","isShared":true,"owner":{"id":"t1","type":"team"}})");
    EXPECT_EQ(ShareableDocumentModel::fromJson(model.toJson()), model);
    EXPECT_TRUE(model.toString().startsWith(
        QStringLiteral("ShareableDocumentModel(id: d1, emoji: 🗒, title: Plans, authorId: u1, isShared: true, owner: Owner{id: t1")));
    auto unshared = model;
    unshared.isShared = false;
    EXPECT_NE(unshared, model);

    // A number for the id, a missing emoji and a null title fail alike: null isn't taken as an
    // empty text.
    for (const char* text : {R"({"id":1,"title":"a","emoji":"b"})", R"({"id":"s","title":"a"})", R"({"id":"s","title":null,"emoji":"b"})"}) {
        EXPECT_THROW(Sublist::fromJson(json(text)), kit::CheckedFromJsonException) << text;
    }
    // The number 1 isn't accepted for the flag, and neither owner nor authorId falls back to a
    // default when its key is missing.
    for (const char* text : {R"({"id":"d","authorId":"u","title":"t","emoji":"e","isShared":1,"owner":{"id":"t1","type":"team"}})",
                             R"({"id":"d","authorId":"u","title":"t","emoji":"e","isShared":true})",
                             R"({"id":"d","title":"t","emoji":"e","isShared":true,"owner":{"id":"t1","type":"team"}})"}) {
        EXPECT_THROW(ShareableDocumentModel::fromJson(json(text)), kit::CheckedFromJsonException) << text;
    }
}

TEST(DocumentValuesTest, AnchorsStarStatesAndBuiltInListsPrintTheirNames) {
    EXPECT_EQ(AddSublistAnchor::aboveSublist(QStringLiteral("s")).toString(), QStringLiteral("AddSublistAboveSublist{sublistId: s}"));
    EXPECT_EQ(AddSublistAnchor::belowSublist(QStringLiteral("s")).toString(), QStringLiteral("AddSublistBelowSublist{sublistId: s}"));
    EXPECT_EQ(AddSublistAnchor::atDocumentIndex(3).toString(), QStringLiteral("AddSublistAtDocumentIndex{index: 3}"));
    EXPECT_NE(AddSublistAnchor::aboveSublist(QStringLiteral("s")), AddSublistAnchor::belowSublist(QStringLiteral("s")));
    EXPECT_NE(AddSublistAnchor::atDocumentIndex(3), AddSublistAnchor::atDocumentIndex(4));
    EXPECT_EQ(toString(DocumentStarState::starred), QStringLiteral("DocumentStarState.starred"));
    EXPECT_EQ(toString(DocumentStarState::unstarred), QStringLiteral("DocumentStarState.unstarred"));
    // Listed in the enum's numeric order, since the loop casts the index: names[3] is sent, so
    // QuillaneType(3) must be sent. A value added to the enum needs its name here and a higher
    // loop bound to be covered.
    const char* names[] = {"allTasks", "completed", "myTasks", "sent", "today", "search"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(quillaneTypeName(QuillaneType(i)), QLatin1String(names[i]));
        EXPECT_EQ(quillaneTypeFromName(QLatin1String(names[i])), QuillaneType(i));
        EXPECT_EQ(toString(QuillaneType(i)), QStringLiteral("QuillaneType.") + QLatin1String(names[i]));
    }
    EXPECT_EQ(quillaneTypeFromName(QStringLiteral("inbox")), std::nullopt);
}

}  // namespace
}  // namespace quillane
