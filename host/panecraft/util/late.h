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

// A cell with one-writer-or-many-readers access checked at run time: taking exclusive access
// while any access is outstanding, or shared access while it is held exclusively, stops the
// process (a broken contract of the caller, never bad input).
template <typename T>
class RefCell {
public:
    class Ref {
    public:
        Ref(Ref&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
        Ref(const Ref&) = delete;
        Ref& operator=(const Ref&) = delete;
        ~Ref() {
            if (cell_) --cell_->readers_;
        }
        const T& operator*() const { return cell_->value_; }
        const T* operator->() const { return &cell_->value_; }

    private:
        friend class RefCell;
        explicit Ref(const RefCell* cell) : cell_(cell) { ++cell_->readers_; }
        const RefCell* cell_;
    };

    class RefMut {
    public:
        RefMut(RefMut&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
        RefMut(const RefMut&) = delete;
        RefMut& operator=(const RefMut&) = delete;
        ~RefMut() {
            if (cell_) cell_->writer_ = false;
        }
        T& operator*() const { return cell_->value_; }
        T* operator->() const { return &cell_->value_; }

    private:
        friend class RefCell;
        explicit RefMut(RefCell* cell) : cell_(cell) { cell_->writer_ = true; }
        RefCell* cell_;
    };

    template <typename... Args>
    explicit RefCell(Args&&... args) : value_(std::forward<Args>(args)...) {}
    RefCell(const RefCell&) = delete;
    RefCell& operator=(const RefCell&) = delete;

    Ref borrow() const {
        if (writer_) fatal("already mutably borrowed");
        return Ref(this);
    }
    RefMut borrow_mut() {
        if (writer_ || readers_ > 0) fatal("already borrowed");
        return RefMut(this);
    }
    bool is_borrowed() const { return writer_ || readers_ > 0; }

private:
    T value_;
    mutable int readers_ = 0;
    bool writer_ = false;
};

// A RefCell whose value is set exactly once after construction. Setting it twice stops the
// process with "Value already set"; borrowing it before it is set is a programming error too.
template <typename T>
class LateRefCell {
public:
    class Ref {
    public:
        const T& operator*() const { return **ref_; }
        const T* operator->() const { return &**ref_; }

    private:
        friend class LateRefCell;
        explicit Ref(typename RefCell<std::optional<T>>::Ref ref) : ref_(std::move(ref)) {}
        typename RefCell<std::optional<T>>::Ref ref_;
    };
    class RefMut {
    public:
        T& operator*() const { return **ref_; }
        T* operator->() const { return &**ref_; }

    private:
        friend class LateRefCell;
        explicit RefMut(typename RefCell<std::optional<T>>::RefMut ref) : ref_(std::move(ref)) {}
        typename RefCell<std::optional<T>>::RefMut ref_;
    };

    bool is_set() const { return cell_.borrow()->has_value(); }
    template <typename... Args>
    void set(Args&&... args) {
        auto slot = cell_.borrow_mut();
        if (slot->has_value()) fatal("Value already set");
        slot->emplace(std::forward<Args>(args)...);
    }
    Ref borrow() const {
        auto ref = cell_.borrow();
        if (!ref->has_value()) fatal("LateRefCell borrowed before it was set");
        return Ref(std::move(ref));
    }
    RefMut borrow_mut() {
        auto ref = cell_.borrow_mut();
        if (!ref->has_value()) fatal("LateRefCell borrowed before it was set");
        return RefMut(std::move(ref));
    }
    // Destroys the value early: the context tears its parts down in a fixed order.
    void reset() { cell_.borrow_mut()->reset(); }

private:
    RefCell<std::optional<T>> cell_;
};

}  // namespace panecraft
