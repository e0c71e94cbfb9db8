#pragma once

#include "kit/json/json.h"

#include <QString>

#include <cstddef>

namespace quillane {

// The name of a box, which is also its aggregate id ("inbox", "focus", "snooze").
class BoxIdentifier {
public:
    explicit BoxIdentifier(QString name) : name_(std::move(name)) {}
    static const BoxIdentifier inbox;
    static const BoxIdentifier focus;
    static const BoxIdentifier snooze;
    // Any name is taken; the three known ones compare equal to their constants.
    static BoxIdentifier fromName(const QString& name) { return BoxIdentifier(name); }

    const QString& name() const { return name_; }
    std::size_t hash() const;
    // "BoxIdentifier{name: <name>}".
    QString toString() const;
    friend bool operator==(const BoxIdentifier&, const BoxIdentifier&) = default;

private:
    QString name_;
};

// Why a task is in a box.
class ReasonInBox {
public:
    explicit ReasonInBox(QString name) : name_(std::move(name)) {}
    static const ReasonInBox implicitSystemRule;
    static const ReasonInBox explicitUserAction;
    static ReasonInBox fromName(const QString& name) { return ReasonInBox(name); }

    const QString& name() const { return name_; }
    std::size_t hash() const;
    // "ReasonInBox{name: <name>}".
    QString toString() const;
    friend bool operator==(const ReasonInBox&, const ReasonInBox&) = default;

private:
    QString name_;
};

// A task's entry in a box as a snapshot carries it.
struct TaskInBox {
    QString taskId;
    QString reasonInBox;
    double position = 0.0;

    // {"taskId", "reasonInBox", "position"}; any number reads as a position.
    kit::Json toJson() const;
    static TaskInBox fromJson(const kit::Json& json);
    std::size_t hash() const;
    QString toString() const;
    friend bool operator==(const TaskInBox&, const TaskInBox&) = default;
};

// A task's place in a box as the position computations read and write it.
struct TaskPosition {
    QString taskId;
    double position = 0.0;

    // Reading fails unless "position" is a floating-point number.
    kit::Json toJson() const;
    static TaskPosition fromJson(const kit::Json& json);
    std::size_t hash() const;
    QString toString() const;
    friend bool operator==(const TaskPosition&, const TaskPosition&) = default;
};

}  // namespace quillane
