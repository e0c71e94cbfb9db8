#pragma once

#include <optional>
#include <utility>

namespace panecraft {

// Stops the process with a programming-error text (a broken contract, never bad input).
[[noreturn]] void fatal(const char* text);

// A value set exactly once after construction.
template <typename T>
class Late {
public:
    bool is_set() const { return value_.has_value(); }
    void set(T value) {
        if (value_) fatal("Late variable can only be set once.");
        value_.emplace(std::move(value));
    }
    const T& get() const {
        if (!value_) fatal("Late variable used before it was set.");
        return *value_;
    }
    T& get() {
        if (!value_) fatal("Late variable used before it was set.");
        return *value_;
    }
    const T* operator->() const { return &get(); }
    T* operator->() { return &get(); }

private:
    std::optional<T> value_;
};

// A set-once cell with one-writer-or-many-readers access checked at run time. Reading before the
// value is set, or taking exclusive access while any access is outstanding, stops the process.
template <typename T>
class LateRefCell {
public:
    class Ref {
    public:
        Ref(Ref&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
        Ref(const Ref&) = delete;
        Ref& operator=(const Ref&) = delete;
        ~Ref() {
            if (cell_) --cell_->readers_;
        }
        const T& operator*() const { return *cell_->value_; }
        const T* operator->() const { return &*cell_->value_; }

    private:
        friend class LateRefCell;
        explicit Ref(const LateRefCell* cell) : cell_(cell) { ++cell_->readers_; }
        const LateRefCell* cell_;
    };

    class RefMut {
    public:
        RefMut(RefMut&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
        RefMut(const RefMut&) = delete;
        RefMut& operator=(const RefMut&) = delete;
        ~RefMut() {
            if (cell_) cell_->writer_ = false;
        }
        T& operator*() const { return *cell_->value_; }
        T* operator->() const { return &*cell_->value_; }

    private:
        friend class LateRefCell;
        explicit RefMut(LateRefCell* cell) : cell_(cell) { cell_->writer_ = true; }
        LateRefCell* cell_;
    };

    bool is_set() const { return value_.has_value(); }
    void set(T value) {
        if (value_) fatal("Value already set");
        value_.emplace(std::move(value));
    }
    Ref borrow() const {
        if (!value_) fatal("LateRefCell borrowed before it was set");
        if (writer_) fatal("LateRefCell already mutably borrowed");
        return Ref(this);
    }
    RefMut borrow_mut() {
        if (!value_) fatal("LateRefCell borrowed before it was set");
        if (writer_ || readers_ > 0) fatal("LateRefCell already borrowed");
        return RefMut(this);
    }
    // Destroys the value early (the context tears its parts down in a fixed order).
    void reset() {
        if (writer_ || readers_ > 0) fatal("LateRefCell reset while borrowed");
        value_.reset();
    }

private:
    std::optional<T> value_;
    mutable int readers_ = 0;
    bool writer_ = false;
};

}  // namespace panecraft
