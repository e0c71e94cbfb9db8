#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace quillane {

// An optional column value: absent (it says nothing about its column or field), present with a
// value, or present and empty (the column or optional field holds no value). Used as the
// replacement of an optional field in a row's copyWith.
template <typename T>
class ColumnValue {
public:
    ColumnValue() = default;
    // Present with this value.
    ColumnValue(T value) : present_(true), value_(std::move(value)) {}  // NOLINT: implicit by design

    static ColumnValue absent() { return ColumnValue(); }
    static ColumnValue empty() {
        ColumnValue v;
        v.present_ = true;
        return v;
    }

    bool isPresent() const { return present_; }
    // The value when present; none when absent or empty.
    const std::optional<T>& value() const { return value_; }

    // Puts a present value (an empty one included) in the field; an absent one keeps it.
    void applyTo(std::optional<T>& field) const {
        if (present_) field = value_;
    }

    friend bool operator==(const ColumnValue&, const ColumnValue&) = default;

private:
    bool present_ = false;
    std::optional<T> value_;
};

// The replacements of a row's copyWith, each of which may be left out. A field that always holds
// a value takes a given value and keeps its own when none is given; an optional field takes a
// present value, an empty one leaving it without a value, and keeps its own for an absent one.
// Fields a copy cannot replace are always carried over.
template <typename T>
void replaceField(T& field, const std::optional<T>& replacement) {
    if (replacement) field = *replacement;
}
template <typename T>
void replaceField(std::optional<T>& field, const ColumnValue<T>& replacement) {
    replacement.applyTo(field);
}

}  // namespace quillane
