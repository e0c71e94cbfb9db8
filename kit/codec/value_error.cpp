/*
 * Renders conversion and method call errors as text, in a display form for people and a debug form
 * that names the variant. Message text and codes pass through debug_quoted, so quotes and line
 * breaks inside them can't blur the structure of the output.
 */
#include "kit/codec/method_call.h"
#include "kit/codec/value.h"
#include "kit/codec/value_error.h"

namespace panecraft {

std::string ValueError::to_string() const {
    switch (kind_) {
    // Only this kind carries text of its own; the others are built with an empty text_.
    case Kind::Message: return text_;
    case Kind::ConversionError: return "Value can't be converted to target type";
    case Kind::WrongType: return "Value is of wrong type";
    case Kind::NoList: return "Value is not a list";
    case Kind::NoMap: return "Value is not a map";
    }
    return {};
}

std::string ValueError::debug() const {
    switch (kind_) {
    case Kind::Message: return "Message(" + debug_quoted(text_) + ")";
    case Kind::ConversionError: return "ConversionError";
    case Kind::WrongType: return "WrongType";
    case Kind::NoList: return "NoList";
    case Kind::NoMap: return "NoMap";
    }
    return {};
}

std::string MethodCallError::debug() const {
    return "MethodCallError { code: " + debug_quoted(code) +
           ", message: " + (message ? "Some(" + debug_quoted(*message) + ")" : std::string("None")) +
           ", details: " + details.debug() + " }";
}

}  // namespace panecraft
