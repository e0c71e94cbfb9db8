/*
 * Turns channel frames between their JSON array text and PhoenixMessage. Encoding writes the five
 * elements as one JSON array, or splices payload text that is already JSON behind a four-element
 * head. Decoding with a set of text events scans only far enough to find where the payload starts,
 * parses that head alone and keeps the rest as bytes. What the scan cannot follow, and events
 * outside the set, go to the whole-frame decode, which parses everything and throws
 * FormatException when the shape is wrong.
 */
#include "kit/phoenix/phoenix_message.h"

#include "kit/async/exception.h"

#include <string>
#include <string_view>

namespace kit {

namespace {
Json optionalText(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(); }
// An integer ref is read as its decimal text, so 7 and "7" compare equal to a ref from makeRef().
// Null and other kinds count as no ref.
std::optional<QString> readOptionalText(const Json& json) {
    if (json.is_string()) return QString::fromStdString(json.get<std::string>());
    if (json.is_number_integer()) return QString::number(json.get<std::int64_t>());
    return std::nullopt;
}
}  // namespace

QByteArray PhoenixMessage::encode() const {
    if (!payloadText.isEmpty()) {
        std::string head = dumpJson(Json::array({optionalText(joinRef), optionalText(ref), topic.toStdString(), event.toStdString()}));
        // The head's closing bracket becomes a comma, so [null,"7","t","e"] turns into
        // [null,"7","t","e", and the payload text and a new bracket complete the array. The
        // payload text goes in as it is, without being parsed.
        head.back() = ',';
        return QByteArray::fromStdString(head) + payloadText + ']';
    }
    Json frame = Json::array({optionalText(joinRef), optionalText(ref), topic.toStdString(), event.toStdString(), payload});
    return QByteArray::fromStdString(dumpJson(frame));
}

namespace {
bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The end of the scalar (a string, a number, null) that starts at `pos`, or npos when none
// starts there.
std::size_t endOfScalar(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return std::string_view::npos;
    if (text[pos] == '"') {
        for (std::size_t i = pos + 1; i < text.size(); ++i) {
            if (text[i] == '\\') {
                // The character after a backslash is skipped, so an escaped quote does not end the
                // string.
                ++i;
            } else if (text[i] == '"') {
                return i + 1;
            }
        }
        return std::string_view::npos;
    }
    if (text[pos] == '{' || text[pos] == '[') return std::string_view::npos;
    std::size_t i = pos;
    while (i < text.size() && text[i] != ',' && text[i] != ']' && !isSpace(text[i])) ++i;
    // Nothing is checked about the characters passed over; parsing the head later refuses a
    // malformed scalar. An empty run, as before a comma, gives npos.
    return i == pos ? std::string_view::npos : i;
}
}  // namespace

PhoenixMessage PhoenixMessage::decode(const QByteArray& text, const QSet<QString>& textEvents) {
    if (textEvents.isEmpty()) return decode(text);
    const std::string_view frame(text.constData(), static_cast<std::size_t>(text.size()));
    // The four scalars before the payload; anything unexpected is left to the whole reading,
    // which refuses what is not a frame.
    std::size_t pos = 0;
    while (pos < frame.size() && isSpace(frame[pos])) ++pos;
    if (pos >= frame.size() || frame[pos] != '[') return decode(text);
    ++pos;
    for (int element = 0; element < 4; ++element) {
        while (pos < frame.size() && isSpace(frame[pos])) ++pos;
        pos = endOfScalar(frame, pos);
        if (pos == std::string_view::npos) return decode(text);
        while (pos < frame.size() && isSpace(frame[pos])) ++pos;
        if (pos >= frame.size() || frame[pos] != ',') return decode(text);
        ++pos;
    }
    Json head;
    try {
        // pos is just past the fourth comma, so pos - 1 cuts that comma off and the added bracket
        // makes a four-element array.
        head = parseJson(std::string(frame.substr(0, pos - 1)) + "]");
    } catch (const FormatException&) {
        return decode(text);
    }
    if (!head[2].is_string() || !head[3].is_string()) return decode(text);
    const QString event = QString::fromStdString(head[3].get<std::string>());
    if (!textEvents.contains(event)) return decode(text);
    std::size_t end = frame.size();
    while (end > pos && isSpace(frame[end - 1])) --end;
    if (end <= pos || frame[end - 1] != ']') {
        throw FormatException(QStringLiteral("Not a Phoenix channels frame"), QString::fromUtf8(text.left(200)));
    }
    --end;
    while (pos < end && isSpace(frame[pos])) ++pos;
    while (end > pos && isSpace(frame[end - 1])) --end;
    // Brackets with only spaces after the fourth comma hold no payload, so [null,null,"t","e", ]
    // is refused.
    if (pos == end) throw FormatException(QStringLiteral("Not a Phoenix channels frame"), QString::fromUtf8(text.left(200)));
    PhoenixMessage message{readOptionalText(head[0]), readOptionalText(head[1]), QString::fromStdString(head[2].get<std::string>()), event,
                           Json()};
    message.payloadText = text.mid(static_cast<qsizetype>(pos), static_cast<qsizetype>(end - pos));
    return message;
}

PhoenixMessage PhoenixMessage::decode(const QByteArray& text) {
    auto frame = parseJson(text);
    if (!frame.is_array() || frame.size() != 5 || !frame[2].is_string() || !frame[3].is_string()) {
        throw FormatException(QStringLiteral("Not a Phoenix channels frame"), QString::fromUtf8(text.left(200)));
    }
    return {readOptionalText(frame[0]), readOptionalText(frame[1]), QString::fromStdString(frame[2].get<std::string>()),
            QString::fromStdString(frame[3].get<std::string>()), std::move(frame[4])};
}

}  // namespace kit
