#pragma once

#include <QtCore/QStringView>

#include <cstdint>
#include <span>

namespace quillane {

enum class MessageArgumentType : std::uint8_t { Text, Integer, Number, DateTime };

struct MessageArgument {
  QStringView name;
  MessageArgumentType type;
  QStringView dateFormat;  // a date pattern or skeleton; empty for other types
};

// One message of the English table. A plain message has `text`; a plural message selects
// among `one`, `other` and `zero` by the argument at `pluralArgument`. Texts mark an argument's
// place as <name>.
struct MessageDefinition {
  QStringView name;
  std::span<const MessageArgument> arguments;
  std::span<const QStringView> metadata;  // the argument names the translation layer is told
  QStringView text;
  qsizetype pluralArgument;  // -1 for a plain message
  QStringView one;
  QStringView other;
  QStringView zero;

  bool isPlural() const { return pluralArgument >= 0; }
};

// Every English message, in ascending code-unit order of names (generated from
// messages_en.json).
std::span<const MessageDefinition> englishMessageDefinitions();

// The message called `name`, or nullptr.
const MessageDefinition* findEnglishMessage(QStringView name);

}  // namespace quillane
