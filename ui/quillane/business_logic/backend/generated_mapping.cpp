/*
 * Implements the lookup from model type to JSON factory and the errors the decoder raises when a
 * value cannot become a model.
 */
#include "ui/quillane/business_logic/backend/generated_mapping.h"

#include "kit/async/exception.h"

namespace quillane {

std::optional<std::any> GeneratedMapping::create(std::type_index type, const kit::Json& object) const {
    const auto found = entries_.find(type);
    if (found == entries_.end()) return std::nullopt;
    return found->second(object);
}

// Keeps the first factory when the type is already there, so repeated registration by later
// operations changes nothing.
void GeneratedMapping::add(std::type_index type, Factory factory) { entries_.try_emplace(type, std::move(factory)); }

// Both markers are %1, so one arg call fills every place: for "Account" the hint reads 'Account:
// Account.fromJsonFactory'.
QString CustomJsonDecoder::noFactoryMessage(const QString& typeName) {
    return QStringLiteral("Could not find factory for type %1. Is '%1: %1.fromJsonFactory' included in the CustomJsonDecoder "
                          "instance creation in bootstrapper?")
        .arg(typeName);
}

void CustomJsonDecoder::throwNotA(const char* expected, const kit::Json& value) {
    throw kit::FormatException(QStringLiteral("Expected %1, got %2").arg(QString::fromLatin1(expected), QString::fromLatin1(value.type_name())),
                               kit::dumpJsonText(value));
}

void CustomJsonDecoder::throwNoFactory(const QString& typeName) { throw kit::StateError(noFactoryMessage(typeName)); }

}  // namespace quillane
