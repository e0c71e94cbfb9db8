/*
 * Gives the small list values their stored and printed forms. The JSON writers and readers are
 * pairs that share literal key names, so a key changed in one must change in the other. Readers
 * throw before returning a value when the input doesn't fit, but with different errors:
 * DocumentOwner reports the whole unknown map, while the others hand their class name to the field
 * reader. The built-in task lists map to names and back through one table indexed by enum value.
 */
#include "ui/quillane/business_logic/document/models/document_values.h"

#include "kit/async/exception.h"
#include "kit/json/json_fields.h"

#include <QHashFunctions>

#include <array>

namespace quillane {

namespace {

constexpr std::string_view kSublistClass = "Sublist";
constexpr std::string_view kShareableClass = "ShareableDocumentModel";

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The order must follow QuillaneType, as quillaneTypeName indexes by the enum's value: today is
// value 4 and entry 4.
const std::array<QLatin1StringView, 6> kQuillaneTypeNames = {
    QLatin1StringView("allTasks"), QLatin1StringView("completed"), QLatin1StringView("myTasks"),
    QLatin1StringView("sent"),     QLatin1StringView("today"),     QLatin1StringView("search")};

}  // namespace

kit::Json DocumentOwner::toJson() const {
    kit::Json json = kit::Json::object();
    json["type"] = isEffective() ? "effective" : "provisional";
    json["owner"] = owner_.toJson();
    return json;
}

DocumentOwner DocumentOwner::fromJson(const kit::Json& json) {
    if (json.is_object()) {
        const auto type = json.find("type");
        const auto owner = json.find("owner");
        // The order matters: each iterator is compared with end() before it is dereferenced, and
        // the type is known to be text before get_ref, which throws for another kind of value.
        if (type != json.end() && type->is_string() && owner != json.end() && owner->is_object()) {
            const auto& name = type->get_ref<const std::string&>();
            if (name == "effective") return effective(Owner::fromJson(*owner));
            if (name == "provisional") return provisional(Owner::fromJson(*owner));
        }
    }
    // Input that isn't a map, a missing or mistyped key and an unknown type such as "shared" all
    // fall through to here.
    throw kit::StateError(QStringLiteral("Unknown map: ") + kit::dumpJsonText(json));
}

QString DocumentOwner::toString() const {
    return (isEffective() ? QStringLiteral("EffectiveDocumentOwner{owner: ") : QStringLiteral("ProvisionalDocumentOwner{owner: ")) +
           owner_.toString() + QLatin1Char('}');
}

kit::Json Sublist::toJson() const {
    kit::Json json = kit::Json::object();
    json["id"] = id;
    json["title"] = title;
    json["emoji"] = emoji;
    return json;
}

Sublist Sublist::fromJson(const kit::Json& json) {
    return {kit::readField<QString>(json, "id", kSublistClass), kit::readField<QString>(json, "title", kSublistClass),
            kit::readField<QString>(json, "emoji", kSublistClass)};
}

QString Sublist::toString() const { return QStringLiteral("Sublist{id: %1, title: %2, emoji: %3}").arg(id, title, emoji); }

std::size_t Sublist::hash() const { return qHashMulti(0, id, title, emoji); }

QString AddSublistAnchor::toString() const {
    switch (kind_) {
        case Kind::aboveSublist:
            return QStringLiteral("AddSublistAboveSublist{sublistId: %1}").arg(sublistId_);
        case Kind::belowSublist:
            return QStringLiteral("AddSublistBelowSublist{sublistId: %1}").arg(sublistId_);
        // Leaves the switch for the return below it, so the function also ends in a return for a
        // value outside the enumerators.
        case Kind::atDocumentIndex:
            break;
    }
    return QStringLiteral("AddSublistAtDocumentIndex{index: %1}").arg(index_);
}

kit::Json ShareableDocumentModel::toJson() const {
    kit::Json json = kit::Json::object();
    json["id"] = id;
    json["authorId"] = authorId;
    json["title"] = title;
    json["emoji"] = emoji;
    json["isShared"] = isShared;
    json["owner"] = owner.toJson();
    return json;
}

ShareableDocumentModel ShareableDocumentModel::fromJson(const kit::Json& json) {
    ShareableDocumentModel model;
    model.id = kit::readField<QString>(json, "id", kShareableClass);
    model.authorId = kit::readField<QString>(json, "authorId", kShareableClass);
    model.title = kit::readField<QString>(json, "title", kShareableClass);
    model.emoji = kit::readField<QString>(json, "emoji", kShareableClass);
    // nlohmann would turn a number into a flag; the stored form holds true or false only.
    const auto shared = json.find("isShared");
    // Missing and null values pass this check and are left to readField below.
    if (shared != json.end() && !shared->is_boolean() && !shared->is_null()) {
        throw kit::CheckedFromJsonException(QString::fromLatin1(kShareableClass), QStringLiteral("isShared"), QStringLiteral("Expected true or false"));
    }
    model.isShared = kit::readField<bool>(json, "isShared", kShareableClass);
    const auto owner = json.find("owner");
    // Checked here so that a missing or non-map owner is reported under this class and key; errors
    // within the map come from Owner::fromJson.
    if (owner == json.end() || !owner->is_object()) {
        throw kit::CheckedFromJsonException(QString::fromLatin1(kShareableClass), QStringLiteral("owner"), QStringLiteral("Expected an owner map"));
    }
    model.owner = Owner::fromJson(*owner);
    return model;
}

QString ShareableDocumentModel::toString() const {
    // One arg call with all the values fills the places in a single pass, so a title that contains
    // "%4" is printed as it is. Chained arg calls would replace it with the author's id.
    return QStringLiteral("ShareableDocumentModel(id: %1, emoji: %2, title: %3, authorId: %4, isShared: %5, owner: %6)")
        .arg(id, emoji, title, authorId, boolText(isShared), owner.toString());
}

// The fields are those equality compares, so equal models hash alike; the owner goes in by its own
// hash.
std::size_t ShareableDocumentModel::hash() const { return qHashMulti(0, id, authorId, title, emoji, isShared, owner.hash()); }

QString toString(DocumentStarState state) {
    return state == DocumentStarState::starred ? QStringLiteral("DocumentStarState.starred") : QStringLiteral("DocumentStarState.unstarred");
}

QString quillaneTypeName(QuillaneType type) { return kQuillaneTypeNames[std::size_t(type)]; }

std::optional<QuillaneType> quillaneTypeFromName(const QString& name) {
    // The position of the match is the enum value: "sent" is found at 3. Case counts, so "Sent"
    // gives none.
    for (std::size_t i = 0; i < kQuillaneTypeNames.size(); ++i) {
        if (name == kQuillaneTypeNames[i]) return QuillaneType(i);
    }
    return std::nullopt;
}

QString toString(QuillaneType type) { return QStringLiteral("QuillaneType.") + quillaneTypeName(type); }

}  // namespace quillane
