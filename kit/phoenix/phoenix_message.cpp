#include "kit/phoenix/phoenix_message.h"

#include "kit/async/exception.h"

namespace kit {

namespace {
Json optionalText(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(); }
std::optional<QString> readOptionalText(const Json& json) {
    if (json.is_string()) return QString::fromStdString(json.get<std::string>());
    if (json.is_number_integer()) return QString::number(json.get<std::int64_t>());
    return std::nullopt;
}
}  // namespace

QByteArray PhoenixMessage::encode() const {
    Json frame = Json::array({optionalText(joinRef), optionalText(ref), topic.toStdString(), event.toStdString(), payload});
    return QByteArray::fromStdString(dumpJson(frame));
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
