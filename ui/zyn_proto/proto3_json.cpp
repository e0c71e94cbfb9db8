/*
 * Converts protobuf messages to and from proto3-style JSON through reflection, so no message type
 * needs code of its own. Writing is one recursive walk, emitMessage, which drives a sink that
 * builds either a JSON tree or text. Reading has two front ends: Reader walks a parsed tree, while
 * TextReader pulls tokens from a scanner and hands scalars to Reader's store, so both follow the
 * same conversion rules. Both merge into the message they are given without clearing it first, and
 * a rejected value throws ProtoParseException, leaving the fields read before it in place.
 */
#include "ui/zyn_proto/proto3_json.h"

#include "kit/json/json_parse.h"
#include "kit/json/json_scanner.h"
#include "ui/zyn_proto/proto_parse_exception.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace zyn {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::EnumValueDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using OrderedJson = nlohmann::ordered_json;

// The index in this table is the 6-bit value, and base64Digit is its inverse, so the two must
// change together.
constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kNaN[] = "NaN";
constexpr char kInfinity[] = "Infinity";
constexpr char kMinusInfinity[] = "-Infinity";

// Writes the standard alphabet with padding. The reserve rounds up to whole groups: 4 input bytes
// give (4 + 2) / 3 * 4 = 8 characters. Empty input gives an empty string.
std::string base64Encode(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Each byte goes through uint8_t first because char may be signed; a byte such as 0xFF would
    // otherwise sign-extend and overwrite the bits of its neighbours.
    const std::uint32_t n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                            (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) |
                            std::uint32_t(std::uint8_t(bytes[i + 2]));
    out += kBase64Alphabet[(n >> 18) & 63];
    out += kBase64Alphabet[(n >> 12) & 63];
    out += kBase64Alphabet[(n >> 6) & 63];
    out += kBase64Alphabet[n & 63];
  }
  // One or two bytes are left over. The two bytes "Ma" give n = 0x4D6100, whose top three 6-bit
  // groups are 19, 22 and 4, so the output is "TWE=". A single byte gives two characters and two
  // "=".
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (rest == 2) n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    out += kBase64Alphabet[(n >> 18) & 63];
    out += kBase64Alphabet[(n >> 12) & 63];
    out += rest == 2 ? kBase64Alphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Returns 0 to 63, or -1 for a character outside both alphabets. "=" also gives -1, so padding
// anywhere but at the end makes base64Decode fail.
int base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

// Accepts the standard and the URL-safe alphabet, with or without padding.
bool base64Decode(std::string_view text, std::string& out) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  // With the padding gone, a remainder of one character carries just 6 bits, too few for a byte,
  // so no encoder output has that length.
  if (text.size() % 4 == 1) return false;
  out.clear();
  out.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const int digit = base64Digit(c);
    if (digit < 0) return false;
    bits = (bits << 6) | std::uint32_t(digit);
    if (++count == 4) {
      out += char((bits >> 16) & 0xFF);
      out += char((bits >> 8) & 0xFF);
      out += char(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  // Two leftover characters hold 12 bits, of which the low 4 are filler; three hold 18, with 2 of
  // filler. The filler is dropped without being checked, so "TWF=" decodes to the same two bytes
  // as "TWE=".
  if (count == 2) {
    out += char((bits >> 4) & 0xFF);
  } else if (count == 3) {
    out += char((bits >> 10) & 0xFF);
    out += char((bits >> 2) & 0xFF);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Writing
//
// One walk over the set fields feeds either of two sinks: a tree of ordered_json, or JSON text
// written straight into a string (no tree, far fewer allocations). Both give the same text.

// Builds the tree. Only the innermost open container receives children, so the pointers to the
// open containers stay valid while it grows.
class TreeSink {
 public:
  void beginObject() { open(OrderedJson::object()); }
  void beginArray() { open(OrderedJson::array()); }
  // Same action as endArray here. The walk calls them separately because TextSink has to write a
  // different closing bracket for each.
  void end() { stack_.pop_back(); }
  void endArray() { stack_.pop_back(); }
  // Keeps the address, not a copy, so the string must outlive the value or container that follows.
  // The walk passes a descriptor's json_name or a key held in emitMap's entries, and both do.
  void key(const std::string& key) { key_ = &key; }
  template <class T>
  void value(T&& value) {
    place(OrderedJson(std::forward<T>(value)));
  }
  // Moves the root out, so it is called once, after the outermost container has been closed.
  OrderedJson take() { return std::move(root_); }

 private:
  // Puts a value where the walk currently stands: as the root when nothing is open, at the end of
  // an open array, or under the last key of an open object. The returned address is that of the
  // stored value, which open() needs so that later children land in the tree and not in a
  // temporary.
  OrderedJson* place(OrderedJson value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    OrderedJson& parent = *stack_.back();
    if (parent.is_array()) {
      auto& elements = parent.get_ref<OrderedJson::array_t&>();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    // The keys of one object are unique: append without the ordered map's duplicate search.
    auto& members = static_cast<OrderedJson::object_t::Container&>(
        parent.get_ref<OrderedJson::object_t&>());
    // Nothing here would catch a repeated key, so callers must not send one; emitMap drops
    // duplicates before it reaches this point.
    members.emplace_back(*key_, std::move(value));
    return &members.back().second;
  }
  void open(OrderedJson container) { stack_.push_back(place(std::move(container))); }

  OrderedJson root_;
  std::vector<OrderedJson*> stack_;
  const std::string* key_ = nullptr;
};

// Decides in appendString whether the text can be escaped by hand. Lead bytes 0xC0 and 0xC1 could
// only start overlong forms and those above 0xF4 would pass U+10FFFF, so they are refused at once.
bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t point = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      point = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      point = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      point = c & 0x07;
    } else {
      return false;
    }
    // Must come before the loop below, which reads the continuation bytes without a bounds check
    // of its own.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    // Two-byte overlong forms are already excluded by the lead byte. For example E0 80 AF decodes
    // to 0x2F, below 0x800, and ED A0 80 decodes to the surrogate 0xD800; both are rejected.
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    if (overlong || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Writes the text of the tree's dump(-1, ' ', false, replace) directly.
class TextSink {
 public:
  // Appends to the caller's string and holds a reference to it, so the string must outlive the
  // sink.
  explicit TextSink(std::string& out) : out_(out) {}

  void beginObject() {
    // The comma belongs to the enclosing container, so this has to run before the new container's
    // flag is pushed. beginArray keeps the same order.
    separate();
    out_ += '{';
    first_.push_back(true);
  }
  void beginArray() {
    separate();
    out_ += '[';
    first_.push_back(true);
  }
  void end() {
    out_ += '}';
    first_.pop_back();
  }
  void endArray() {
    out_ += ']';
    first_.pop_back();
  }
  // The separator goes before the key, and afterKey_ then tells the next value or container to
  // write none of its own.
  void key(const std::string& key) {
    separate();
    appendString(key);
    out_ += ':';
    afterKey_ = true;
  }
  void value(const std::string& text) {
    separate();
    appendString(text);
  }
  // Without this overload a char pointer such as kNaN would convert to bool, which C++ prefers to
  // building a std::string, and the output would be true.
  void value(const char* text) { value(std::string(text)); }
  void value(bool b) {
    separate();
    out_ += b ? "true" : "false";
  }
  void value(std::int32_t n) { integer(n); }
  void value(std::uint32_t n) { integer(n); }
  // Uses the library's own number formatting so that the digits match those of the tree's dump.
  void value(double d) {
    separate();
    out_ += OrderedJson(d).dump();
  }

 private:
  template <class Int>
  void integer(Int n) {
    separate();
    // The longest 32-bit value, -2147483648, takes 11 characters, so to_chars cannot run out of
    // room and ec needs no check.
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
    out_.append(buffer, end);
  }

  // Writes a comma where one is due. For {"a":1,"b":2}: key a finds the object's flag true and
  // clears it, value 1 uses up afterKey_, and key b finds the flag false and writes the comma. At
  // the root no container is open and nothing is written.
  void separate() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (first_.empty()) return;
    if (first_.back()) {
      first_.back() = false;
    } else {
      out_ += ',';
    }
  }

  void appendString(const std::string& text) {
    // Invalid UTF-8 is left to the library, whose replace handler substitutes U+FFFD; the loop
    // below may therefore assume well-formed text.
    if (!isValidUtf8(text)) {
      out_ += OrderedJson(text).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
      return;
    }
    static constexpr char hex[] = "0123456789abcdef";
    out_ += '"';
    std::size_t plain = 0;  // start of the run of characters copied as they are
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      // Bytes from 0x80 up pass unescaped, so multi-byte characters are copied as UTF-8. Unescaped
      // stretches are appended in one piece when an escape or the end of the text is reached.
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      out_.append(text, plain, i - plain);
      plain = i + 1;
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
          out_ += "\\u00";
          out_ += hex[c >> 4];
          out_ += hex[c & 15];
      }
    }
    out_.append(text, plain, text.size() - plain);
    out_ += '"';
  }

  std::string& out_;
  std::vector<bool> first_;
  bool afterKey_ = false;
};

// Declared ahead because emitValue and emitMessage call each other for nested messages.
template <class Sink>
void emitMessage(const Message& message, Sink& sink);

// JSON has no number for NaN or the infinities, so they go out as strings, which floatingValue
// accepts again. Float fields arrive here widened to double, so 0.1f is written as
// 0.10000000149011612.
template <class Sink>
void emitFloating(double value, Sink& sink) {
  if (std::isnan(value)) return sink.value(kNaN);
  if (std::isinf(value)) return sink.value(value > 0 ? kInfinity : kMinusInfinity);
  sink.value(value);
}

// A singular field (index < 0) or one element of a repeated field.
template <class Sink>
void emitValue(const Message& message, const FieldDescriptor* field, int index, Sink& sink) {
  const Reflection* r = message.GetReflection();
  const bool single = index < 0;
  switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return sink.value(single ? r->GetInt32(message, field)
                               : r->GetRepeatedInt32(message, field, index));
    case FieldDescriptor::CPPTYPE_UINT32:
      return sink.value(single ? r->GetUInt32(message, field)
                               : r->GetRepeatedUInt32(message, field, index));
    // 64-bit integers are written as strings, since a JSON reader that keeps numbers as doubles
    // loses digits above 2^53: 9007199254740993 would come back as 9007199254740992. integerValue
    // accepts both forms.
    case FieldDescriptor::CPPTYPE_INT64:
      return sink.value(std::to_string(single ? r->GetInt64(message, field)
                                              : r->GetRepeatedInt64(message, field, index)));
    case FieldDescriptor::CPPTYPE_UINT64:
      return sink.value(std::to_string(single ? r->GetUInt64(message, field)
                                              : r->GetRepeatedUInt64(message, field, index)));
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return emitFloating(single ? r->GetDouble(message, field)
                                 : r->GetRepeatedDouble(message, field, index),
                          sink);
    case FieldDescriptor::CPPTYPE_FLOAT:
      return emitFloating(single ? r->GetFloat(message, field)
                                 : r->GetRepeatedFloat(message, field, index),
                          sink);
    case FieldDescriptor::CPPTYPE_BOOL:
      return sink.value(single ? r->GetBool(message, field)
                               : r->GetRepeatedBool(message, field, index));
    case FieldDescriptor::CPPTYPE_ENUM: {
      const int number = single ? r->GetEnumValue(message, field)
                                : r->GetRepeatedEnumValue(message, field, index);
      // A number the enum does not know is written as a number. Reading that back is an error in
      // strict mode, and in lenient mode the value is dropped, so such a value does not survive a
      // round trip.
      if (const EnumValueDescriptor* value = field->enum_type()->FindValueByNumber(number)) {
        return sink.value(value->name());
      }
      return sink.value(std::int32_t(number));
    }
    case FieldDescriptor::CPPTYPE_STRING: {
      // The reflection call may return a reference to this string instead of the field's own
      // storage, so it has to live as long as text is used.
      std::string scratch;
      const std::string& text =
          single ? r->GetStringReference(message, field, &scratch)
                 : r->GetRepeatedStringReference(message, field, index, &scratch);
      if (field->type() == FieldDescriptor::TYPE_BYTES) return sink.value(base64Encode(text));
      return sink.value(text);
    }
    case FieldDescriptor::CPPTYPE_MESSAGE:
      return emitMessage(single ? r->GetMessage(message, field)
                                : r->GetRepeatedMessage(message, field, index),
                         sink);
  }
}

// JSON object keys are strings, so each permitted key type is turned into text. Protobuf allows no
// floating-point, bytes, enum or message keys, so the default branch is not reached for a valid
// map.
std::string mapKeyText(const Message& entry, const FieldDescriptor* keyField) {
  const Reflection* r = entry.GetReflection();
  switch (keyField->cpp_type()) {
    case FieldDescriptor::CPPTYPE_STRING: return r->GetString(entry, keyField);
    case FieldDescriptor::CPPTYPE_BOOL: return r->GetBool(entry, keyField) ? "true" : "false";
    case FieldDescriptor::CPPTYPE_INT32: return std::to_string(r->GetInt32(entry, keyField));
    case FieldDescriptor::CPPTYPE_UINT32: return std::to_string(r->GetUInt32(entry, keyField));
    case FieldDescriptor::CPPTYPE_INT64: return std::to_string(r->GetInt64(entry, keyField));
    case FieldDescriptor::CPPTYPE_UINT64: return std::to_string(r->GetUInt64(entry, keyField));
    default: return {};
  }
}

// Reflection shows a map field as a repeated field of entry messages with a key and a value. The
// sort compares key texts, so integer keys are not in numeric order: "10" comes before "9".
template <class Sink>
void emitMap(const Message& message, const FieldDescriptor* field, Sink& sink) {
  const Reflection* r = message.GetReflection();
  const FieldDescriptor* keyField = field->message_type()->map_key();
  const FieldDescriptor* valueField = field->message_type()->map_value();
  std::vector<std::pair<std::string, const Message*>> entries;
  const int size = r->FieldSize(message, field);
  entries.reserve(std::size_t(size));
  for (int i = 0; i < size; ++i) {
    const Message& entry = r->GetRepeatedMessage(message, field, i);
    entries.emplace_back(mapKeyText(entry, keyField), &entry);
  }
  // A map has no order of its own; sorting keeps the text of equal maps equal. Of entries with
  // the same key the last one counts, as when the map is read.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  sink.beginObject();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Equal keys are adjacent after the sort, and its stability keeps them in their original
    // order, so skipping all but the last of a run leaves the newest one. Entries a=1, a=2 give
    // just a=2.
    if (i + 1 < entries.size() && entries[i + 1].first == entries[i].first) continue;
    sink.key(entries[i].first);
    // The entry's value is read as a singular field without asking whether it is set, so an entry
    // holding a default value still appears, for example as "a":0.
    emitValue(*entries[i].second, valueField, -1, sink);
  }
  sink.end();
}

// A message with nothing set becomes {}. A scalar without explicit presence counts as unset at its
// default, so a zero or an empty string in such a field leaves no key.
template <class Sink>
void emitMessage(const Message& message, Sink& sink) {
  std::vector<const FieldDescriptor*> fields;
  // Set fields only, in ascending field number.
  message.GetReflection()->ListFields(message, &fields);
  sink.beginObject();
  for (const FieldDescriptor* field : fields) {
    sink.key(field->json_name());
    // Must be tested before is_repeated, which is also true for maps; otherwise a map would be
    // written as an array of entry objects.
    if (field->is_map()) {
      emitMap(message, field, sink);
    } else if (field->is_repeated()) {
      sink.beginArray();
      const int size = message.GetReflection()->FieldSize(message, field);
      for (int i = 0; i < size; ++i) emitValue(message, field, i, sink);
      sink.endArray();
    } else {
      emitValue(message, field, -1, sink);
    }
  }
  sink.end();
}

// ---------------------------------------------------------------------------------------------
// Reading

[[noreturn]] void failField(const FieldDescriptor* field, const std::string& why) {
  throw ProtoParseException("Invalid JSON value for field " + field->full_name() + ": " + why);
}

// The field a key names: by JSON name, else by proto name.
const FieldDescriptor* findField(const Descriptor* type, const std::string& key) {
  // The camel-case lookup is hashed; a field with its own json_name must match that name.
  if (const FieldDescriptor* field = type->FindFieldByCamelcaseName(key);
      field != nullptr && field->json_name() == key) {
    return field;
  }
  if (const FieldDescriptor* field = type->FindFieldByName(key)) return field;
  // Reached for fields with a custom json_name, which the camel-case index does not know. A null
  // result means unknown, and the caller decides by its mode whether that is an error.
  for (int i = 0; i < type->field_count(); ++i) {
    if (type->field(i)->json_name() == key) return type->field(i);
  }
  return nullptr;
}

// Accepts an optional minus and decimal digits, nothing else: "", "-", "+5", " 5", "1.0" and "1e3"
// all fail. Leading zeros pass, so "007" is 7.
template <class Int>
Int integerFromText(const std::string& text, const FieldDescriptor* field) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::size_t start = negative ? 1 : 0;
  if (text.size() == start ||
      !std::all_of(text.begin() + std::ptrdiff_t(start), text.end(),
                   [](char c) { return c >= '0' && c <= '9'; })) {
    failField(field, "\"" + text + "\" is not a decimal integer");
  }
  const char* end = text.data() + text.size();
  // Negative text is parsed as int64 and the rest as uint64, so the full range of both 64-bit
  // types is covered. std::in_range compares without wrapping: "-1" for a uint32 field fails
  // instead of turning into 4294967295, and "-0" gives 0.
  if (negative) {
    std::int64_t value = 0;
    if (std::from_chars(text.data(), end, value).ec != std::errc() || !std::in_range<Int>(value)) {
      failField(field, text + " is out of range");
    }
    return Int(value);
  }
  std::uint64_t value = 0;
  if (std::from_chars(text.data(), end, value).ec != std::errc() || !std::in_range<Int>(value)) {
    failField(field, text + " is out of range");
  }
  return Int(value);
}

template <class Int, class J>
Int integerValue(const J& value, const FieldDescriptor* field) {
  // Unsigned has to be tested first, because is_number_integer is also true for unsigned values,
  // and reading one above the int64 maximum as int64 would make it negative.
  if (value.is_number_unsigned()) {
    const auto n = value.template get<std::uint64_t>();
    if (!std::in_range<Int>(n)) failField(field, std::to_string(n) + " is out of range");
    return Int(n);
  }
  if (value.is_number_integer()) {
    const auto n = value.template get<std::int64_t>();
    if (!std::in_range<Int>(n)) failField(field, std::to_string(n) + " is out of range");
    return Int(n);
  }
  // A number written with a fraction or exponent is accepted when its value is whole: 3.0 and 1e3
  // pass, 3.5 does not.
  if (value.is_number_float()) {
    const double d = value.template get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d) failField(field, value.dump() + " is not an integer");
    // Bounds as doubles: the lowest value is exact, the highest is one past the maximum.
    constexpr double lowest = double(std::numeric_limits<Int>::min());
    // Halving first keeps the arithmetic exact. For int64, max / 2 + 1 is 2^62, and doubling it
    // gives 2^63; for int32 the result is 2^31. The check comes before the cast because converting
    // an out-of-range double to an integer is undefined behaviour.
    constexpr double pastMax = (double(std::numeric_limits<Int>::max() / 2 + 1)) * 2.0;
    if (d < lowest || d >= pastMax) failField(field, value.dump() + " is out of range");
    return Int(d);
  }
  if (value.is_string()) {
    return integerFromText<Int>(value.template get_ref<const std::string&>(), field);
  }
  failField(field, "expected an integer, got " + value.dump());
}

// Takes a JSON number, one of the three special names, or a string that from_chars consumes to the
// last character. "1.5x" stops early and "1e999" overflows the double, so both end in failField.
template <class J>
double floatingValue(const J& value, const FieldDescriptor* field) {
  if (value.is_number()) return value.template get<double>();
  if (value.is_string()) {
    const auto& text = value.template get_ref<const std::string&>();
    if (text == kNaN) return std::numeric_limits<double>::quiet_NaN();
    if (text == kInfinity) return std::numeric_limits<double>::infinity();
    if (text == kMinusInfinity) return -std::numeric_limits<double>::infinity();
    double d = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return d;
  }
  failField(field, "expected a number, got " + value.dump());
}

// Works on either nlohmann tree type. It keeps no state but the mode, which is why its methods are
// const and TextReader can use one instance for a whole document.
template <class J>
class Reader {
 public:
  explicit Reader(JsonReadMode mode) : strict_(mode == JsonReadMode::Strict) {}

  void mergeMessage(const J& json, Message& message) const {
    const Descriptor* type = message.GetDescriptor();
    if (!json.is_object()) {
      throw ProtoParseException("Expected a JSON object for " + type->full_name() + ", got " +
                                json.dump());
    }
    const Reflection* r = message.GetReflection();
    for (auto it = json.begin(); it != json.end(); ++it) {
      const FieldDescriptor* field = findField(type, it.key());
      if (field == nullptr) {
        if (strict_) {
          throw ProtoParseException("Unknown field \"" + it.key() + "\" in " + type->full_name());
        }
        // A lenient read passes over the unknown key together with everything under it.
        continue;
      }
      mergeField(it.value(), message, r, field);
    }
  }

  bool strict() const { return strict_; }

  void mergeField(const J& value, Message& message, const Reflection* r,
                  const FieldDescriptor* field) const {
    // Null is handled before the kind of field is looked at, so it clears lists, maps and messages
    // as well as scalars, along with whatever the message held before the read.
    if (value.is_null()) {
      r->ClearField(&message, field);
    } else if (field->is_map()) {
      mergeMap(value, message, r, field);
    } else if (field->is_repeated()) {
      if (!value.is_array()) failField(field, "expected an array, got " + value.dump());
      // Elements are appended: a list already holding [1] that is merged with [2] becomes [1, 2].
      // A null element fails for message lists too, because mergeMessage demands an object.
      for (const J& element : value) {
        if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
          mergeMessage(element, *r->AddMessage(&message, field));
        } else {
          if (element.is_null()) failField(field, "null is not a list element");
          store(element, message, r, field, true);
        }
      }
    } else if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
      // MutableMessage creates the submessage if needed, so {} marks the field as present, while
      // an existing submessage keeps the fields the JSON does not name.
      mergeMessage(value, *r->MutableMessage(&message, field));
    } else {
      store(value, message, r, field, false);
    }
  }

  void mergeMap(const J& value, Message& message, const Reflection* r,
                const FieldDescriptor* field) const {
    if (!value.is_object()) failField(field, "expected an object, got " + value.dump());
    const FieldDescriptor* keyField = field->message_type()->map_key();
    const FieldDescriptor* valueField = field->message_type()->map_value();
    for (auto it = value.begin(); it != value.end(); ++it) {
      // Entries are added as messages; a later entry with the same key wins.
      Message* entry = r->AddMessage(&message, field);
      const Reflection* er = entry->GetReflection();
      // store accepts nothing but JSON booleans for a bool field, while an object key is text, so
      // bool keys are converted here.
      if (keyField->cpp_type() == FieldDescriptor::CPPTYPE_BOOL) {
        if (it.key() != "true" && it.key() != "false") {
          failField(field, "\"" + it.key() + "\" is not a bool key");
        }
        er->SetBool(entry, keyField, it.key() == "true");
      } else {
        // The key is wrapped as a JSON string, so an integer key such as "42" goes through
        // integerFromText with the same range checks as a quoted value.
        store(J(it.key()), *entry, er, keyField, false);
      }
      const J& element = it.value();
      if (element.is_null()) failField(field, "null is not a map value");
      bool kept = true;
      if (valueField->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        mergeMessage(element, *er->MutableMessage(entry, valueField));
      } else {
        kept = store(element, *entry, er, valueField, false);
      }
      // The entry was added before its value was known to be usable. When a lenient read drops an
      // enum value, the entry is taken out again so that the key does not stay behind with a
      // default value.
      if (!kept) r->RemoveLast(&message, field);
    }
  }

  // Sets a singular field or adds one element. Returns false when a lenient read drops an
  // enum value the enum does not have.
  bool store(const J& value, Message& message, const Reflection* r, const FieldDescriptor* field,
             bool add) const {
    switch (field->cpp_type()) {
      case FieldDescriptor::CPPTYPE_INT32: {
        const auto n = integerValue<std::int32_t>(value, field);
        add ? r->AddInt32(&message, field, n) : r->SetInt32(&message, field, n);
        return true;
      }
      case FieldDescriptor::CPPTYPE_UINT32: {
        const auto n = integerValue<std::uint32_t>(value, field);
        add ? r->AddUInt32(&message, field, n) : r->SetUInt32(&message, field, n);
        return true;
      }
      case FieldDescriptor::CPPTYPE_INT64: {
        const auto n = integerValue<std::int64_t>(value, field);
        add ? r->AddInt64(&message, field, n) : r->SetInt64(&message, field, n);
        return true;
      }
      case FieldDescriptor::CPPTYPE_UINT64: {
        const auto n = integerValue<std::uint64_t>(value, field);
        add ? r->AddUInt64(&message, field, n) : r->SetUInt64(&message, field, n);
        return true;
      }
      case FieldDescriptor::CPPTYPE_DOUBLE: {
        const double d = floatingValue(value, field);
        add ? r->AddDouble(&message, field, d) : r->SetDouble(&message, field, d);
        return true;
      }
      case FieldDescriptor::CPPTYPE_FLOAT: {
        const double d = floatingValue(value, field);
        // A finite value beyond the float range, such as 1e39, is refused before the cast;
        // infinities and NaN get through because a float can hold them.
        if (std::isfinite(d) && std::abs(d) > double(std::numeric_limits<float>::max())) {
          failField(field, value.dump() + " is out of range");
        }
        add ? r->AddFloat(&message, field, float(d)) : r->SetFloat(&message, field, float(d));
        return true;
      }
      case FieldDescriptor::CPPTYPE_BOOL: {
        if (!value.is_boolean()) failField(field, "expected true or false, got " + value.dump());
        const bool b = value.template get<bool>();
        add ? r->AddBool(&message, field, b) : r->SetBool(&message, field, b);
        return true;
      }
      case FieldDescriptor::CPPTYPE_ENUM:
        return storeEnum(value, message, r, field, add);
      case FieldDescriptor::CPPTYPE_STRING: {
        if (!value.is_string()) failField(field, "expected a string, got " + value.dump());
        const auto& text = value.template get_ref<const std::string&>();
        // Bytes are decoded before the NUL test below is reached, so zero bytes in binary data are
        // stored unchanged.
        if (field->type() == FieldDescriptor::TYPE_BYTES) {
          std::string bytes;
          if (!base64Decode(text, bytes)) failField(field, "\"" + text + "\" is not Base64");
          add ? r->AddString(&message, field, std::move(bytes))
              : r->SetString(&message, field, std::move(bytes));
        } else if (text.find('\0') != std::string::npos) {
          // A NUL from outside would cut the text short wherever it meets a C string (a file
          // name, the database's text functions, a notification): it reads as U+FFFD instead.
          std::string kept;
          // Each NUL grows from one byte to three, so the 8 spare bytes cover four of them before
          // the string has to reallocate.
          kept.reserve(text.size() + 8);
          for (const char c : text) {
            if (c == '\0') kept += "\xEF\xBF\xBD";
            else kept += c;
          }
          add ? r->AddString(&message, field, std::move(kept)) : r->SetString(&message, field, std::move(kept));
        } else {
          add ? r->AddString(&message, field, text) : r->SetString(&message, field, text);
        }
        return true;
      }
      // The callers send message fields to their own recursive readers, so nothing should arrive
      // here; if it does, it ends in the failure below.
      case FieldDescriptor::CPPTYPE_MESSAGE:
        break;
    }
    failField(field, "cannot hold " + value.dump());
  }

  // Names must match exactly. Numbers go through integerValue, so 2.0 counts as 2, while 2.5 fails
  // even in lenient mode.
  bool storeEnum(const J& value, Message& message, const Reflection* r,
                 const FieldDescriptor* field, bool add) const {
    const EnumValueDescriptor* known = nullptr;
    if (value.is_string()) {
      known = field->enum_type()->FindValueByName(value.template get_ref<const std::string&>());
    } else if (value.is_number()) {
      known = field->enum_type()->FindValueByNumber(integerValue<std::int32_t>(value, field));
    } else {
      failField(field, "expected an enum name or number, got " + value.dump());
    }
    if (known == nullptr) {
      if (strict_) failField(field, value.dump() + " is not a value of " +
                                        field->enum_type()->full_name());
      // False tells the caller that nothing was stored: a singular field keeps its earlier value,
      // a list gets one element fewer, and a map reader removes the entry it had begun.
      return false;
    }
    add ? r->AddEnumValue(&message, field, known->number())
        : r->SetEnumValue(&message, field, known->number());
    return true;
  }

  bool strict_;
};

// Reads JSON text into a message in one pass, without building the text's tree first: objects
// and arrays are walked as they come and only each scalar becomes a (small) JSON value, stored by
// the tree reader's own rules. The text is held to nlohmann's grammar by kit::JsonScanner, except
// that a lone surrogate escape is read as the rest of the system reads it (kit::parseJson).
class TextReader {
 public:
  TextReader(std::string_view text, JsonReadMode mode) : scan_(text), values_(mode) {}

  // Reads one object and then insists that the text ends. By then the message is filled, so
  // trailing text throws after the fields have been stored.
  void document(Message& message) {
    try {
      readMessage(message, 0);
      scan_.expectEnd();
    } catch (const ProtoParseException&) {
      // Field and type errors pass through with their own wording; the scanner's format errors are
      // rethrown with the byte offset, or 0 when they carry none.
      throw;
    } catch (const kit::FormatException& e) {
      throw ProtoParseException("Invalid JSON text at byte " + std::to_string(e.offset().value_or(0)) + ": " +
                                e.message().toStdString());
    }
  }

 private:
  void readMessage(Message& message, int depth) {
    const Descriptor* type = message.GetDescriptor();
    scan_.checkDepth(depth);
    // The offending value is read in full so that the error can quote it.
    if (scan_.peek() != '{') {
      const OrderedJson value = scan_.readValue(depth);
      throw ProtoParseException("Expected a JSON object for " + type->full_name() + ", got " +
                                value.dump());
    }
    scan_.advance();
    // An empty object is settled here, so the loop below can expect a key at the start of each
    // round.
    if (scan_.take('}')) return;
    const Reflection* r = message.GetReflection();
    do {
      // key_ is shared by all nesting levels, and a nested message overwrites it. The field is
      // therefore looked up at once, and key_ is not used again after readField has run.
      scan_.readKey(key_);
      const FieldDescriptor* field = fieldOf(type, key_);
      if (field == nullptr) {
        if (values_.strict()) {
          throw ProtoParseException("Unknown field \"" + key_ + "\" in " + type->full_name());
        }
        // The value has to be consumed even though it is ignored, or the scanner would not stand
        // at the next comma. In a do-while loop, continue jumps to the condition, so that comma is
        // still taken.
        scan_.readValue(depth + 1);
        continue;
      }
      readField(message, r, field, depth + 1);
    } while (scan_.take(','));
    scan_.expect('}', "expected ',' or '}'");
  }

  // Follows the same cases as Reader::mergeField, but on tokens; a change to the rules of one has
  // to be made in the other.
  void readField(Message& message, const Reflection* r, const FieldDescriptor* field, int depth) {
    if (scan_.takeNull()) {
      r->ClearField(&message, field);
      return;
    }
    const bool isMessage = field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE;
    if (field->is_map()) {
      readMap(message, r, field, depth);
    } else if (field->is_repeated()) {
      if (scan_.peek() != '[') {
        failField(field, "expected an array, got " + scan_.readValue(depth).dump());
      }
      scan_.advance();
      if (scan_.take(']')) return;
      do {
        if (isMessage) {
          readMessage(*r->AddMessage(&message, field), depth + 1);
        } else {
          if (scan_.takeNull()) failField(field, "null is not a list element");
          values_.store(scan_.readValue(depth + 1), message, r, field, true);
        }
      } while (scan_.take(','));
      scan_.expect(']', "expected ',' or ']'");
    } else if (isMessage) {
      // The depth is passed on unchanged because readMessage already added one for this field's
      // value; list elements and map values sit one level further in and add another.
      readMessage(*r->MutableMessage(&message, field), depth);
    } else if (field->cpp_type() == FieldDescriptor::CPPTYPE_STRING && field->type() != FieldDescriptor::TYPE_BYTES &&
               scan_.peek() == '"') {
      // A text goes from the frame into the message without a JSON value between, as the value
      // reader would store it (a NUL read as U+FFFD).
      text_.clear();
      scan_.readString(text_);
      if (text_.find('\0') != std::string::npos) {
        // Takes the slower way through store, which replaces the NULs. A value that is not a
        // string also ends up in store, through the last branch, and gets its error there.
        values_.store(OrderedJson(text_), message, r, field, false);
      } else {
        r->SetString(&message, field, text_);
      }
    } else {
      values_.store(scan_.readValue(depth), message, r, field, false);
    }
  }

  // findField's answer, kept for the keys this reader has met: a batch repeats the same few
  // keys of the same few messages for each of its events.
  const FieldDescriptor* fieldOf(const Descriptor* type, const std::string& key) {
    for (const KnownField& known : knownFields_) {
      // Both parts must match, since the same key can name different fields in different message
      // types. Descriptors are compared by address.
      if (known.type == type && known.key == key) return known.field;
    }
    const FieldDescriptor* field = findField(type, key);
    // Unknown keys are remembered too, with a null field. After 64 entries nothing more is added,
    // which bounds both memory and the linear search; later keys go to findField each time.
    if (knownFields_.size() < 64) knownFields_.push_back({type, key, field});
    return field;
  }

  // The token counterpart of Reader::mergeMap: same key conversion, same refusal of null values,
  // same removal of an entry whose enum value was dropped.
  void readMap(Message& message, const Reflection* r, const FieldDescriptor* field, int depth) {
    if (scan_.peek() != '{') {
      failField(field, "expected an object, got " + scan_.readValue(depth).dump());
    }
    scan_.advance();
    if (scan_.take('}')) return;
    const FieldDescriptor* keyField = field->message_type()->map_key();
    const FieldDescriptor* valueField = field->message_type()->map_value();
    do {
      // A local string, since it is moved into a JSON value below; moving key_ instead would give
      // away the buffer that is reused from key to key.
      std::string key;
      scan_.readKey(key);
      // Entries are added as messages; a later entry with the same key wins.
      Message* entry = r->AddMessage(&message, field);
      const Reflection* er = entry->GetReflection();
      if (keyField->cpp_type() == FieldDescriptor::CPPTYPE_BOOL) {
        if (key != "true" && key != "false") failField(field, "\"" + key + "\" is not a bool key");
        er->SetBool(entry, keyField, key == "true");
      } else {
        values_.store(OrderedJson(std::move(key)), *entry, er, keyField, false);
      }
      if (scan_.takeNull()) failField(field, "null is not a map value");
      bool kept = true;
      if (valueField->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        readMessage(*er->MutableMessage(entry, valueField), depth + 1);
      } else {
        kept = values_.store(scan_.readValue(depth + 1), *entry, er, valueField, false);
      }
      if (!kept) r->RemoveLast(&message, field);
    } while (scan_.take(','));
    scan_.expect('}', "expected ',' or '}'");
  }

  struct KnownField {
    const Descriptor* type;
    std::string key;
    const FieldDescriptor* field;
  };
  kit::JsonScanner scan_;
  Reader<OrderedJson> values_;
  std::string key_;
  std::string text_;
  std::vector<KnownField> knownFields_;
};

}  // namespace

// Strings are placed in the tree as they are, so dumping a tree that holds invalid UTF-8 throws
// under the library's default error handler; the replace handler gives the same text as writeText.
nlohmann::ordered_json Proto3Json::write(const google::protobuf::Message& message) {
  TreeSink sink;
  emitMessage(message, sink);
  return sink.take();
}

std::string Proto3Json::writeText(const google::protobuf::Message& message) {
  std::string text;
  TextSink sink(text);
  emitMessage(message, sink);
  return text;
}

// Adds to what the message already holds, so a caller wanting just the JSON's content passes an
// empty message.
void Proto3Json::merge(const nlohmann::ordered_json& json, google::protobuf::Message& message,
                       JsonReadMode mode) {
  Reader<nlohmann::ordered_json>(mode).mergeMessage(json, message);
}

// This tree type iterates in sorted key order, the ordered one in insertion order. That matters
// when an object names two members of one oneof: the field set last wins, so the two overloads can
// differ.
void Proto3Json::merge(const nlohmann::json& json, google::protobuf::Message& message,
                       JsonReadMode mode) {
  Reader<nlohmann::json>(mode).mergeMessage(json, message);
}

// The text is parsed completely before the merge starts, so a syntax error throws with the message
// untouched; a field error can still leave it partly filled.
void Proto3Json::mergeText(std::string_view text, google::protobuf::Message& message,
                           JsonReadMode mode) {
  const OrderedJson json = kit::parseJsonOrDiscarded(text);
  if (json.is_discarded()) {
    throw ProtoParseException("Invalid JSON text for " + message.GetDescriptor()->full_name());
  }
  merge(json, message, mode);
}

}  // namespace zyn

namespace zyn {

// Fields are stored while the text is being scanned, so, unlike mergeText, a syntax error late in
// the text leaves the earlier fields set. A caller that needs all or nothing reads into a fresh
// message and discards it on failure.
void Proto3Json::readText(std::string_view text, google::protobuf::Message& message,
                          JsonReadMode mode) {
  TextReader(text, mode).document(message);
}

}  // namespace zyn
