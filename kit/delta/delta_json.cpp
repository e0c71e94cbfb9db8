/*
 * Converts deltas to and from JSON along two routes. One goes through a Json tree and holds the
 * full rules for what an operation may look like. The other writes and reads the text directly,
 * operation by operation, and its reader takes in only the plain form that the writer produces and
 * close variants of it. Whatever the direct reader declines is parsed again from the start through
 * the tree, so callers see the tree route's result or exception. A change to the format has to be
 * made in both routes.
 */
#include "kit/delta/delta.h"
#include "kit/delta/delta_text.h"

#include "kit/async/exception.h"
#include "kit/json/json_scanner.h"
#include "kit/json/json_write.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kit {
namespace {

// Does not return, which lets readLength end in a call to it without a value. The JSON passed in
// becomes the source text of the exception.
[[noreturn]] void malformed(const QString& what, const Json& json) {
    throw FormatException(QStringLiteral("Malformed delta operation: ") + what, QString::fromStdString(dumpJson(json)));
}

qsizetype readLength(const Json& value, const Json& op) {
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (n >= 0) return static_cast<qsizetype>(n);
    } else if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(Delta::kInfinity)) return static_cast<qsizetype>(n);
    } else if (value.is_number_float()) {
        const double n = value.get<double>();
        // NaN fails the first comparison and infinity the second, so the cast sees only values
        // that fit.
        if (n >= 0 && n < 9.0e15 && std::floor(n) == n) return static_cast<qsizetype>(n);
    }
    malformed(QStringLiteral("a length must be a non-negative integer"), op);
}

}  // namespace

Json DeltaOperation::toJson() const {
    Json object = Json::object();
    switch (kind) {
        case Kind::Insert:
            if (embed) {
                object["insert"] = *embed;
            } else {
                object["insert"] = textToJsonString(text);
            }
            break;
        case Kind::Retain: object["retain"] = static_cast<std::int64_t>(count); break;
        case Kind::Delete: object["delete"] = static_cast<std::int64_t>(count); break;
    }
    // A delete's attributes are not written, just as fromJson drops them when reading.
    if (kind != Kind::Delete && !attributes.empty()) object["attributes"] = attributes.toJson();
    return object;
}

DeltaOperation DeltaOperation::fromJson(const Json& json) {
    if (!json.is_object()) malformed(QStringLiteral("an operation must be an object"), json);
    // Counts keys, not usable values: {} gives 0 and {"insert":"a","retain":1} gives 2, both
    // refused here, while {"insert":null} passes and is refused below for its type. Unknown keys
    // are ignored.
    const int kinds = static_cast<int>(json.contains("insert")) + static_cast<int>(json.contains("retain")) +
                      static_cast<int>(json.contains("delete"));
    if (kinds != 1) malformed(QStringLiteral("an operation needs exactly one of insert, retain and delete"), json);
    DeltaAttributes attributes;
    // A null counts as no attributes. The check comes before the kind is looked at, so a delete
    // with attributes of the wrong type is refused too, although it would not use them.
    if (const auto it = json.find("attributes"); it != json.end() && !it->is_null()) {
        if (!it->is_object()) malformed(QStringLiteral("attributes must be an object"), json);
        attributes = DeltaAttributes::fromJson(*it);
    }
    if (const auto it = json.find("insert"); it != json.end()) {
        if (it->is_string()) return insert(jsonStringToText(it->get_ref<const std::string&>()), std::move(attributes));
        if (it->is_object()) return insertEmbed(*it, std::move(attributes));
        malformed(QStringLiteral("an insert must be a text or an object"), json);
    }
    if (const auto it = json.find("retain"); it != json.end()) return retain(readLength(*it, json), std::move(attributes));
    // The count above leaves delete as the one key present, so at() finds it.
    return remove(readLength(json.at("delete"), json));
}

Json Delta::toJson() const {
    Json array = Json::array();
    for (const auto& op : operations()) array.push_back(op.toJson());
    return array;
}

Delta Delta::fromJson(const Json& json) {
    if (!json.is_array()) {
        throw FormatException(QStringLiteral("A delta must be a JSON array"), QString::fromStdString(dumpJson(json)));
    }
    std::vector<DeltaOperation> operations;
    operations.reserve(json.size());
    for (const auto& op : json) operations.push_back(DeltaOperation::fromJson(op));
    return Delta(std::move(operations));
}

}  // namespace kit

namespace kit {
namespace {

// What the operation reader found in one object, before the rules of DeltaOperation::fromJson.
struct ReadOperation {
    // Set when the key is seen, whatever its value, so that repeated keys and conflicting kinds
    // can be told.
    bool insert = false, retain = false, remove = false, attributes = false;
    std::string text;            // an insert's text, as its JSON string's bytes
    std::optional<Json> embed;   // an insert of an object
    Json length;                 // a retain's or delete's number
    Json attributeValue;
};

// Thrown where the direct reader leaves a text to the tree reader, which gives its answer (a
// delta or the exception) for everything the direct reader does not take in itself.
struct LeftToTheTreeReader {};

// Has to give the same bytes as dumping toJson(): the kind's key first, then attributes unless
// they are empty or the operation is a delete. A retain of 3 with bold true becomes
// {"retain":3,"attributes":{"bold":true}}.
void appendOperation(std::string& out, const DeltaOperation& op) {
    switch (op.kind) {
        case DeltaOperation::Kind::Insert:
            out += "{\"insert\":";
            if (op.embed) {
                appendJson(out, *op.embed);
            } else {
                appendJsonString(out, textToJsonString(op.text));
            }
            break;
        case DeltaOperation::Kind::Retain:
            out += "{\"retain\":";
            out += std::to_string(static_cast<std::int64_t>(op.count));
            break;
        case DeltaOperation::Kind::Delete:
            out += "{\"delete\":";
            out += std::to_string(static_cast<std::int64_t>(op.count));
            break;
    }
    if (op.kind != DeltaOperation::Kind::Delete && !op.attributes.empty()) {
        out += ",\"attributes\":{";
        bool first = true;
        for (const auto& [key, value] : op.attributes.entries()) {
            if (!first) out += ',';
            first = false;
            appendJsonString(out, key.toStdString());
            out += ':';
            appendJson(out, value);
        }
        out += '}';
    }
    out += '}';
}

// One operation object at the cursor. Only the keys an operation has, each once, with an insert
// of a text or an object; anything else goes to the tree reader.
DeltaOperation readOperation(JsonScanner& scan, std::string& key) {
    if (scan.peek() != '{') throw LeftToTheTreeReader{};
    scan.advance();
    ReadOperation read;
    if (!scan.take('}')) {
        do {
            scan.readKey(key);
            // Leaves it to the tree parser to decide what a repeated key means, instead of letting
            // the later value overwrite the earlier one here.
            const auto once = [](bool& seen) {
                if (seen) throw LeftToTheTreeReader{};
                seen = true;
            };
            if (key == "insert") {
                once(read.insert);
                const char c = scan.peek();
                if (c == '"') {
                    scan.readString(read.text);
                } else if (c == '{') {
                    read.embed = scan.readValue(2);
                } else {
                    throw LeftToTheTreeReader{};
                }
            } else if (key == "retain" || key == "delete") {
                // Both kinds share read.length. If an object has both, the second number
                // overwrites the first, but the count after the loop turns that object away before
                // the length is used.
                once(key == "retain" ? read.retain : read.remove);
                read.length = scan.readValue(2);
            } else if (key == "attributes") {
                once(read.attributes);
                read.attributeValue = scan.readValue(2);
            } else {
                // An unknown key is no error: the tree reader ignores it, so {"insert":"a","x":1}
                // still reads as an insert, only by the longer way.
                throw LeftToTheTreeReader{};
            }
        } while (scan.take(','));
        scan.expect('}', "expected ',' or '}'");
    }
    if (int(read.insert) + int(read.retain) + int(read.remove) != 1) throw LeftToTheTreeReader{};
    DeltaAttributes attributes;
    if (read.attributes && !read.attributeValue.is_null()) {
        if (!read.attributeValue.is_object()) throw LeftToTheTreeReader{};
        attributes = DeltaAttributes::fromJson(read.attributeValue);
    }
    if (read.insert) {
        if (read.embed) return DeltaOperation::insertEmbed(std::move(*read.embed), std::move(attributes));
        return DeltaOperation::insert(jsonStringToText(read.text), std::move(attributes));
    }
    // A length the rules refuse is refused by the tree reader, with its message.
    const Json object = Json::object();
    // The empty object stands in for the operation in the error text, which deltaFromJsonText
    // discards when it catches the exception.
    const qsizetype length = readLength(read.length, object);
    if (read.retain) return DeltaOperation::retain(length, std::move(attributes));
    return DeltaOperation::remove(length);
}

}  // namespace

std::string deltaToJsonText(const Delta& delta) {
    std::string out;
    out.reserve(delta.operations().size() * 48 + 2);
    out += '[';
    bool first = true;
    for (const auto& op : delta.operations()) {
        if (!first) out += ',';
        first = false;
        appendOperation(out, op);
    }
    out += ']';
    return out;
}

// Tries the direct reader first. Both exceptions it may end in are swallowed, the operations
// gathered so far are dropped, and the whole text is read again through the tree. Malformed text
// is thus scanned twice, and the exception the caller gets comes from the second reading.
Delta deltaFromJsonText(std::string_view utf8) {
    try {
        JsonScanner scan(utf8);
        if (scan.peek() != '[') throw LeftToTheTreeReader{};
        scan.advance();
        std::vector<DeltaOperation> operations;
        std::string key;
        if (!scan.take(']')) {
            do {
                // Each comma must be followed by another object, so a trailing comma as in
                // [{"retain":1},] also ends in the tree reader.
                operations.push_back(readOperation(scan, key));
            } while (scan.take(','));
            scan.expect(']', "expected ',' or ']'");
        }
        scan.expectEnd();
        return Delta(std::move(operations));
    } catch (const LeftToTheTreeReader&) {
    } catch (const FormatException&) {
    }
    return Delta::fromJson(parseJson(utf8));
}

}  // namespace kit
