/*
 * Gives the boxes' value types their named constants, hashes, text forms and JSON forms. Hashes
 * are built from the same fields that the defaulted equality compares, so equal values hash alike.
 * Both readers take the text fields first and then check the position themselves, throwing on a
 * bad one; they differ in which numbers they accept.
 */
#include "ui/quillane/business_logic/boxes/box_values.h"

#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json_fields.h"

#include <QHash>

#include <functional>

namespace quillane {

namespace {

// Mixes one more hash into a running one. The order of the arguments matters, so the same two
// texts in swapped fields generally hash differently.
std::size_t combine(std::size_t seed, std::size_t value) { return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

std::size_t textHash(const QString& text) { return qHash(text); }

// The number as it prints in a text form: whole numbers with ".0".
QString numberText(double value) {
    // Seventeen significant digits tell any two different doubles apart, at the price of 0.1
    // printing as 0.10000000000000001.
    QString text = QString::number(value, 'g', 17);
    // 3 becomes "3.0", while 2.5, 1e+20, nan and inf already hold one of these characters and stay
    // as they are.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i')) text += QStringLiteral(".0");
    return text;
}

QString textField(const kit::Json& json, std::string_view key, std::string_view className) {
    return kit::readField<QString>(json, key, className);
}

// A missing position and one of the wrong type end in the same exception.
[[noreturn]] void wrongPosition(std::string_view className) {
    throw kit::CheckedFromJsonException(QString::fromLatin1(className.data(), qsizetype(className.size())), QStringLiteral("position"),
                                        QStringLiteral("Expected a floating-point number"));
}

}  // namespace

const BoxIdentifier BoxIdentifier::inbox{QStringLiteral("inbox")};
const BoxIdentifier BoxIdentifier::focus{QStringLiteral("focus")};
const BoxIdentifier BoxIdentifier::snooze{QStringLiteral("snooze")};

std::size_t BoxIdentifier::hash() const { return textHash(name_); }
QString BoxIdentifier::toString() const { return QStringLiteral("BoxIdentifier{name: %1}").arg(name_); }

const ReasonInBox ReasonInBox::implicitSystemRule{QStringLiteral("implicit_system_rule")};
const ReasonInBox ReasonInBox::explicitUserAction{QStringLiteral("explicit_user_action")};

std::size_t ReasonInBox::hash() const { return textHash(name_); }
QString ReasonInBox::toString() const { return QStringLiteral("ReasonInBox{name: %1}").arg(name_); }

kit::Json TaskInBox::toJson() const { return kit::Json{{"taskId", taskId}, {"reasonInBox", reasonInBox}, {"position", position}}; }

TaskInBox TaskInBox::fromJson(const kit::Json& json) {
    constexpr std::string_view kClass = "TaskInBox";
    TaskInBox task;
    task.taskId = textField(json, "taskId", kClass);
    task.reasonInBox = textField(json, "reasonInBox", kClass);
    const auto it = json.find("position");
    // Whole numbers pass here: 3 is read as 3.0.
    if (it == json.end() || !it->is_number()) wrongPosition(kClass);
    task.position = it->get<double>();
    return task;
}

std::size_t TaskInBox::hash() const {
    return combine(combine(textHash(taskId), textHash(reasonInBox)), std::hash<double>{}(position));
}

QString TaskInBox::toString() const {
    // One arg() call with all three texts fills the places in a single pass, so a "%2" inside a
    // task id is not replaced; chained calls would replace it.
    return QStringLiteral("TaskInBox{taskId: %1, reasonInBox: %2, position: %3}").arg(taskId, reasonInBox, numberText(position));
}

kit::Json TaskPosition::toJson() const { return kit::Json{{"taskId", taskId}, {"position", position}}; }

TaskPosition TaskPosition::fromJson(const kit::Json& json) {
    constexpr std::string_view kClass = "TaskPosition";
    TaskPosition task;
    task.taskId = textField(json, "taskId", kClass);
    const auto it = json.find("position");
    // Stricter than TaskInBox: an integer 3 is refused, 3.0 is taken.
    if (it == json.end() || !it->is_number_float()) wrongPosition(kClass);
    task.position = it->get<double>();
    return task;
}

std::size_t TaskPosition::hash() const { return combine(textHash(taskId), std::hash<double>{}(position)); }

QString TaskPosition::toString() const { return QStringLiteral("TaskPosition{taskId: %1, position: %2}").arg(taskId, numberText(position)); }

}  // namespace quillane
