#include "ui/zyn_proto/delta_proto_mapper.h"

#include "kit/async/exception.h"
#include "ui/zyn_proto/proto/delta_documents/changes.pb.h"

namespace quillane {

namespace dd = delta_documents;

namespace {

enum class Kind { Text, Integer, Boolean };

// One wire key: its value field and null flag, by accessors.
struct WireKey {
    const char* key;
    Kind kind;
    bool (dd::Attributes::*has)() const;
    bool (dd::Attributes::*hasNull)() const;
    bool (dd::Attributes::*isNull)() const;
    void (dd::Attributes::*setNull)(bool);
    std::function<kit::Json(const dd::Attributes&)> read;
    std::function<void(dd::Attributes&, const kit::Json&)> write;
};

#define QUILLANE_TEXT_KEY(name, field)                                                                                         \
    WireKey {                                                                                                                  \
        name, Kind::Text, &dd::Attributes::has_##field, &dd::Attributes::has_null_##field, &dd::Attributes::null_##field,    \
            &dd::Attributes::set_null_##field, [](const dd::Attributes& a) { return kit::Json(a.field()); },                 \
            [](dd::Attributes& a, const kit::Json& v) { a.set_##field(v.get<std::string>()); }                               \
    }
#define QUILLANE_INT_KEY(name, field)                                                                                          \
    WireKey {                                                                                                                  \
        name, Kind::Integer, &dd::Attributes::has_##field, &dd::Attributes::has_null_##field, &dd::Attributes::null_##field, \
            &dd::Attributes::set_null_##field, [](const dd::Attributes& a) { return kit::Json(static_cast<std::int64_t>(a.field())); }, \
            [](dd::Attributes& a, const kit::Json& v) { a.set_##field(static_cast<std::uint32_t>(v.get<std::int64_t>())); }  \
    }
#define QUILLANE_BOOL_KEY(name, field)                                                                                         \
    WireKey {                                                                                                                  \
        name, Kind::Boolean, &dd::Attributes::has_##field, &dd::Attributes::has_null_##field, &dd::Attributes::null_##field, \
            &dd::Attributes::set_null_##field, [](const dd::Attributes& a) { return kit::Json(a.field()); },                 \
            [](dd::Attributes& a, const kit::Json& v) { a.set_##field(v.get<bool>()); }                                      \
    }

// In the order attributes are read from the wire.
const std::vector<WireKey>& wireKeys() {
    static const std::vector<WireKey> keys{
        QUILLANE_TEXT_KEY("node_id", node_id),
        QUILLANE_TEXT_KEY("task_id", task_id),
        QUILLANE_TEXT_KEY("attachment_id", attachment_id),
        QUILLANE_TEXT_KEY("sublist_id", list_id),
        QUILLANE_TEXT_KEY("link", link),
        QUILLANE_TEXT_KEY("alt_text", alt_text),
        QUILLANE_INT_KEY("heading", heading),
        QUILLANE_BOOL_KEY("blockquote", blockquote),
        QUILLANE_TEXT_KEY("list_item", list_item),
        QUILLANE_INT_KEY("indent", indent),
        QUILLANE_BOOL_KEY("bold", bold),
        QUILLANE_BOOL_KEY("italic", italic),
        QUILLANE_BOOL_KEY("strike", strike),
        QUILLANE_BOOL_KEY("horizontal_rule", horizontal_rule),
        QUILLANE_INT_KEY("divider_color_index", divider_color_index),
        QUILLANE_INT_KEY("divider_variant_index", divider_variant_index),
    };
    return keys;
}

bool fits(Kind kind, const kit::Json& value) {
    switch (kind) {
        case Kind::Text: return value.is_string();
        case Kind::Integer: return value.is_number_integer() || value.is_number_unsigned();
        case Kind::Boolean: return value.is_boolean();
    }
    return false;
}

// No map gives no Attributes; a map of unknown keys only gives an empty one, still attached.
std::optional<dd::Attributes> toProtoAttributes(const kit::DeltaAttributes& attributes) {
    if (attributes.empty()) return std::nullopt;
    dd::Attributes out;
    for (const WireKey& key : wireKeys()) {
        const kit::Json* value = attributes.find(QLatin1String(key.key));
        if (value == nullptr) continue;
        if (value->is_null()) {
            (out.*key.setNull)(true);
        } else if (fits(key.kind, *value)) {
            key.write(out, *value);
        } else {
            throw kit::ArgumentError(QString::fromStdString(kit::dumpJson(*value)), QString::fromLatin1(key.key),
                                     QStringLiteral("Attribute value of the wrong type"));
        }
    }
    return out;
}

kit::DeltaAttributes fromProtoAttributes(const dd::Attributes& attributes) {
    kit::DeltaAttributes out;
    for (const WireKey& key : wireKeys()) {
        if ((attributes.*key.hasNull)() && (attributes.*key.isNull)()) {
            out.set(QLatin1String(key.key), nullptr);
        } else if ((attributes.*key.has)()) {
            out.set(QLatin1String(key.key), key.read(attributes));
        }
    }
    return out;
}

QString textOf(const std::string& bytes) { return kit::jsonStringToText(bytes); }

}  // namespace

std::vector<dd::Operation> DeltaProtoMapper::deltaToProto(const kit::Delta& delta) {
    std::vector<dd::Operation> out;
    out.reserve(delta.operations().size());
    for (const auto& op : delta.operations()) {
        dd::Operation wire;
        if (op.isInsert()) {
            if (op.embed) throw kit::ArgumentError(std::nullopt, QStringLiteral("delta"), QStringLiteral("An embed cannot be sent"));
            auto* insert = wire.mutable_insert();
            insert->set_text(kit::textToJsonString(op.text));
            if (auto attributes = toProtoAttributes(op.attributes)) *insert->mutable_attributes() = *attributes;
        } else if (op.isRetain()) {
            auto* retain = wire.mutable_retain();
            retain->set_length(static_cast<std::uint32_t>(op.count));
            if (auto attributes = toProtoAttributes(op.attributes)) *retain->mutable_attributes() = *attributes;
        } else {
            wire.mutable_delete_()->set_length(static_cast<std::uint32_t>(op.count));
        }
        out.push_back(std::move(wire));
    }
    return out;
}

kit::Delta DeltaProtoMapper::protoToDelta(const google::protobuf::RepeatedPtrField<dd::Operation>& operations) {
    kit::Delta delta;
    for (const auto& op : operations) {
        if (op.has_insert()) {
            delta.insert(textOf(op.insert().text()),
                         op.insert().has_attributes() ? fromProtoAttributes(op.insert().attributes()) : kit::DeltaAttributes());
        } else if (op.has_retain()) {
            delta.retain(op.retain().length(),
                         op.retain().has_attributes() ? fromProtoAttributes(op.retain().attributes()) : kit::DeltaAttributes());
        } else if (op.has_delete_()) {
            delta.remove(op.delete_().length());
        } else {
            throw kit::StateError(QStringLiteral("Unknown operation: ") + QString::fromStdString(op.ShortDebugString()));
        }
    }
    return delta;
}

kit::Delta DeltaProtoMapper::protoInsertOpsToDelta(const google::protobuf::RepeatedPtrField<dd::InsertOp>& insertOps) {
    kit::Delta delta;
    for (const auto& op : insertOps) {
        delta.insert(textOf(op.text()), op.has_attributes() ? fromProtoAttributes(op.attributes()) : kit::DeltaAttributes());
    }
    return delta;
}

}  // namespace quillane
