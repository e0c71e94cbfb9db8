#pragma once

#include <string>
#include <variant>

namespace panecraft {

// The error of converting between records and values.
class ValueError {
public:
    enum class Kind { Message, ConversionError, WrongType, NoList, NoMap };

    static ValueError message(std::string text) { return ValueError(Kind::Message, std::move(text)); }
    static ValueError conversion_error() { return ValueError(Kind::ConversionError, {}); }
    static ValueError wrong_type() { return ValueError(Kind::WrongType, {}); }
    static ValueError no_list() { return ValueError(Kind::NoList, {}); }
    static ValueError no_map() { return ValueError(Kind::NoMap, {}); }

    Kind kind() const { return kind_; }
    // Display text: the message itself, or the variant's fixed sentence.
    std::string to_string() const;
    // Debug text: "Message(\"...\")", "WrongType", ...
    std::string debug() const;

    bool operator==(const ValueError&) const = default;

private:
    ValueError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    std::string text_;
};

}  // namespace panecraft
