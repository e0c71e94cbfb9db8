/*
 * Converts document nodes to and from the JSON objects of a drag payload. Writing goes through
 * `formOf`, which picks the form by the node's exact type and gives nothing for other kinds; the
 * list writer drops those and the single-node writer throws. Reading goes through
 * `deserializeNode`, which picks the node kind by the "type" text and fetches values with the
 * small checked readers, so that a bad value ends in one kind of error naming its key. The two
 * sides must stay in step: a key or type word changed in one has to change in the other.
 */
#include "ui/quillane/ui/document/editor/serialization/document_serializer.h"

#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "kit/async/exception.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/text_node.h"

#include <optional>
#include <typeinfo>

namespace quillane {

namespace {

using kit::Json;
using kit::editor::AttributedText;
using kit::editor::NodePtr;
namespace AttributionIds = kit::editor::AttributionIds;

Json jsonText(const QString& value) { return Json(kit::textToJsonString(value)); }

// Never returns, which lets `looseInteger` end with a call to it instead of a return value.
[[noreturn]] void wrong(const char* key, const QString& expected) {
    throw kit::ArgumentError(std::nullopt, QString::fromLatin1(key), QStringLiteral("Expected %1 for \"%2\"").arg(expected, QString::fromLatin1(key)));
}

// The reference points into `object`, so it may be used only while that object lives. The test
// before `at` turns a missing key, or a value that is not an object, into the error of `wrong`.
const Json& member(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key)) wrong(key, QStringLiteral("a value"));
    return object.at(key);
}

QString requiredJsonText(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (!value.is_string()) wrong(key, QStringLiteral("a text"));
    return kit::jsonStringToText(value.get_ref<const std::string&>());
}

int requiredInteger(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (!value.is_number_integer()) wrong(key, QStringLiteral("an integer"));
    return value.get<int>();
}

// An integer, or a text holding one.
int looseInteger(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (value.is_number_integer()) return value.get<int>();
    // " 4 " is trimmed and gives 4, while "2.5" or an empty text does not parse and falls through
    // to the error. A JSON number with a fraction skips this branch and fails as well.
    if (value.is_string()) {
        bool ok = false;
        const int parsed = kit::jsonStringToText(value.get_ref<const std::string&>()).trimmed().toInt(&ok);
        if (ok) return parsed;
    }
    wrong(key, QStringLiteral("an integer"));
}

Json spansOf(const AttributedText& content) {
    Json spans = Json::array();
    // The start and end are written just as the text holds them, and `readText` hands them back
    // unaltered, so no conversion of bounds is needed on either side.
    for (const auto& span : content.spans()) {
        Json entry{{"type", jsonText(span.attribution->id())}, {"start", span.start}, {"end", span.end}};
        if (const auto* link = dynamic_cast<const kit::editor::LinkAttribution*>(span.attribution.get())) entry["url"] = jsonText(link->url());
        spans.push_back(std::move(entry));
    }
    return spans;
}

Json textData(const AttributedText& content, bool withSpans) {
    Json data{{"text", jsonText(content.text())}};
    // Text without attributions gets no "spans" key at all; `readText` takes the missing key as
    // plain text.
    if (withSpans && !content.spans().empty()) data["spans"] = spansOf(content);
    return data;
}

AttributedText readText(const Json& data, bool withSpans) {
    AttributedText result(requiredJsonText(data, "text"));
    // With `withSpans` false, spans present in the data are ignored rather than refused.
    if (!withSpans || !data.contains("spans")) return result;
    const Json& spans = data.at("spans");
    if (!spans.is_array()) wrong("spans", QStringLiteral("a list"));
    for (const Json& span : spans) {
        const QString type = requiredJsonText(span, "type");
        const int start = looseInteger(span, "start");
        const int end = looseInteger(span, "end");
        kit::editor::AttributionPtr attribution;
        if (type == QStringLiteral("link")) {
            // A link without a "url" key becomes a link to an empty address, but a "url" that is
            // there and is not a text fails.
            attribution = std::make_shared<kit::editor::LinkAttribution>(span.contains("url") ? requiredJsonText(span, "url") : QString());
        } else {
            attribution = kit::editor::named(type);
        }
        result.addAttribution(attribution, start, end);
    }
    return result;
}

std::optional<Json> formOf(const NodePtr& node) {
    const auto& n = *node;
    Json object{{"uuid", jsonText(n.id())}};
    // `typeid` on the dereferenced node compares the exact dynamic type, so a class derived from
    // one of these kinds does not match and ends up without a form. It is also what makes the
    // `static_cast` in each branch valid. The node must not be null.
    if (typeid(n) == typeid(TaskItemNode)) {
        const auto& task = static_cast<const TaskItemNode&>(n);
        Json data{{"task_uuid", jsonText(task.taskId())}};
        // The title travels together with the update time: a task without one is written by its
        // id, plus the completion time and assignee if set. Reading takes back just the task id,
        // so these further keys serve other readers of the payload.
        if (task.updatedAt()) {
            data["title"] = jsonText(task.text().text());
            data["updated_at"] = jsonText(task.updatedAt()->toIso8601String());
        }
        if (task.completedAt()) data["completed_at"] = jsonText(task.completedAt()->toIso8601String());
        if (task.assigneeId()) data["assignee_id"] = jsonText(*task.assigneeId());
        object["type"] = "task";
        object["data"] = std::move(data);
    } else if (typeid(n) == typeid(kit::editor::ParagraphNode)) {
        const auto& paragraph = static_cast<const kit::editor::ParagraphNode&>(n);
        const QString type = n.blockType() ? n.blockType()->id() : QString();
        // Headings are written without spans and read without them, so inline formatting in a
        // heading does not survive a drag.
        if (type == AttributionIds::header1 || type == AttributionIds::header2 || type == AttributionIds::header3) {
            object["type"] = jsonText(type);
            object["data"] = textData(paragraph.text(), false);
        } else {
            // A block type other than the headings and the quote, or none, is written as
            // "paragraph". The quote's word is spelled out here but compared with
            // `AttributionIds::blockquote` on reading, so the two must remain equal.
            object["type"] = type == AttributionIds::blockquote ? "blockquote" : "paragraph";
            object["data"] = textData(paragraph.text(), true);
        }
    } else if (typeid(n) == typeid(kit::editor::ListItemNode)) {
        const auto& item = static_cast<const kit::editor::ListItemNode&>(n);
        Json data = textData(item.text(), true);
        data["indent"] = item.indent();
        data["list_item_type"] = item.itemType() == kit::editor::ListItemType::ordered ? "ordered" : "unordered";
        object["type"] = "list_item";
        object["data"] = std::move(data);
    } else if (typeid(n) == typeid(SublistNode)) {
        object["type"] = "sublist";
        object["data"] = Json{{"sublist_id", jsonText(static_cast<const SublistNode&>(n).sublistId())}};
    } else if (typeid(n) == typeid(AttachmentNode)) {
        object["type"] = "attachment";
        object["data"] = Json{{"attachment_id", jsonText(static_cast<const AttachmentNode&>(n).attachmentId())}};
    } else if (typeid(n) == typeid(DividerNode)) {
        const auto& divider = static_cast<const DividerNode&>(n);
        object["type"] = "divider";
        // These sit beside "type", not under "data", and `deserializeNode` looks for them there.
        object["color_index"] = divider.colorIndex();
        object["variant_index"] = divider.variantIndex();
    } else {
        return std::nullopt;
    }
    return object;
}

kit::editor::NodeMetadata blockType(const QString& type) { return {{kit::editor::kBlockTypeKey, kit::editor::named(type)}}; }

}  // namespace

Json DocumentSerializer::serialize(const std::vector<NodePtr>& nodes) {
    Json list = Json::array();
    for (const auto& node : nodes) {
        // A skipped node leaves no gap or placeholder, so the list can be shorter than `nodes` and
        // positions in the two need not agree.
        if (auto form = formOf(node)) list.push_back(std::move(*form));
    }
    return list;
}

Json DocumentSerializer::serializeNode(const NodePtr& node) {
    auto form = formOf(node);
    if (!form) {
        throw kit::ArgumentError(node->describe(), QStringLiteral("node"), QStringLiteral("The node has no drag-data form"));
    }
    return std::move(*form);
}

std::vector<NodePtr> DocumentSerializer::deserialize(const Json& objects) {
    if (!objects.is_array()) wrong("nodes", QStringLiteral("a list"));
    std::vector<NodePtr> nodes;
    // An object that fails throws out of the loop and the nodes read so far are dropped, so a
    // caller gets the full list or none.
    for (const Json& object : objects) nodes.push_back(deserializeNode(object));
    return nodes;
}

NodePtr DocumentSerializer::deserializeNode(const Json& object) {
    const QString type = requiredJsonText(object, "type");
    // Read before the kind is looked at, so an object of whatever type fails without a text
    // "uuid".
    const QString id = requiredJsonText(object, "uuid");
    if (type == QStringLiteral("attachment")) return std::make_shared<AttachmentNode>(id, requiredJsonText(member(object, "data"), "attachment_id"));
    if (type == AttributionIds::header1 || type == AttributionIds::header2 || type == AttributionIds::header3) {
        return std::make_shared<kit::editor::ParagraphNode>(id, readText(member(object, "data"), false), blockType(type));
    }
    if (type == AttributionIds::blockquote) {
        return std::make_shared<kit::editor::ParagraphNode>(id, readText(member(object, "data"), true), blockType(AttributionIds::blockquote));
    }
    if (type == QStringLiteral("task")) {
        TaskItemFields fields;
        fields.taskId = requiredJsonText(member(object, "data"), "task_uuid");
        return std::make_shared<TaskItemNode>(id, std::move(fields));
    }
    if (type == QStringLiteral("list_item")) {
        const Json& data = member(object, "data");
        const int indent = requiredInteger(data, "indent");
        // A word other than "ordered" is taken as unordered, though the key itself must be there
        // and hold a text.
        const bool ordered = requiredJsonText(data, "list_item_type") == QStringLiteral("ordered");
        return std::make_shared<kit::editor::ListItemNode>(id, ordered ? kit::editor::ListItemType::ordered : kit::editor::ListItemType::unordered,
                                                           readText(data, true), indent);
    }
    if (type == QStringLiteral("divider")) {
        return std::make_shared<DividerNode>(id, requiredInteger(object, "color_index"), requiredInteger(object, "variant_index"));
    }
    if (type == QStringLiteral("sublist")) return std::make_shared<SublistNode>(id, requiredJsonText(member(object, "data"), "sublist_id"));
    // An unknown type is not refused: {"type": "x", "uuid": "a", "data": {"text": "hi"}} becomes a
    // paragraph "hi". It still needs "data" with a "text".
    return std::make_shared<kit::editor::ParagraphNode>(id, readText(member(object, "data"), true), blockType(kit::editor::kParagraphBlockType));
}

}  // namespace quillane
