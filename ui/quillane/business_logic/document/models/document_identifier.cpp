/*
 * Turns an identifier into its tagged JSON, topic and text forms, all of which take their word
 * from type(), and reads the JSON back by the same two words, so type() and fromJson must change
 * together.
 */
#include "ui/quillane/business_logic/document/models/document_identifier.h"

#include "kit/json/json_fields.h"
#include "kit/json/json_union.h"

#include <QHashFunctions>

namespace quillane {

namespace {
constexpr std::string_view kClassName = "DocumentIdentifier";
}

QString DocumentIdentifier::type() const {
    return isDocument() ? QStringLiteral("document") : QStringLiteral("task");
}

QString DocumentIdentifier::topic() const { return type() + QLatin1Char(':') + id_; }

kit::Json DocumentIdentifier::toJson() const { return kit::Json{{"id", id_}, {"runtimeType", type()}}; }

DocumentIdentifier DocumentIdentifier::fromJson(const kit::Json& json) {
    const kit::Json* tag = kit::detail::findRuntimeType(json, kClassName);
    if (tag && tag->is_string()) {
        const auto& name = tag->get_ref<const std::string&>();
        if (name == "document") return document(kit::readField<QString>(json, "id", kClassName));
        if (name == "task") return task(kit::readField<QString>(json, "id", kClassName));
    }
    // Reached for a missing tag, a tag that isn't text and an unknown word such as "list".
    kit::detail::throwUnknownUnionCase(kClassName, tag);
}

QString DocumentIdentifier::toString() const {
    return QStringLiteral("DocumentIdentifier.%1(id: %2)").arg(type(), id_);
}

// Mixing in the kind keeps document a and task a apart, as equality does.
std::size_t DocumentIdentifier::hash() const { return qHashMulti(0, int(kind_), id_); }

}  // namespace quillane
