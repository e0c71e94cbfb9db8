#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

namespace zyn {

// A sequence computed while it is walked. Every begin() starts a fresh walk from the factory, so
// the sequence can be walked more than once; a walk reads the state of its source at that time.
template <class V>
class LazySequence {
public:
    using Generator = std::function<std::optional<V>()>;

    explicit LazySequence(std::function<Generator()> start) : start_(std::move(start)) {}

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = V;
        using difference_type = std::ptrdiff_t;
        using pointer = const V*;
        using reference = const V&;

        iterator() = default;
        explicit iterator(Generator next) : next_(std::move(next)) { advance(); }

        reference operator*() const { return *current_; }
        pointer operator->() const { return &*current_; }
        iterator& operator++() {
            advance();
            return *this;
        }
        void operator++(int) { advance(); }
        // Only the end of a walk compares equal to the end.
        friend bool operator==(const iterator& a, const iterator& b) { return !a.current_ && !b.current_; }

    private:
        void advance() { current_ = next_(); }

        Generator next_;
        std::optional<V> current_;
    };

    iterator begin() const { return iterator(start_()); }
    iterator end() const { return iterator(); }

private:
    std::function<Generator()> start_;
};

}  // namespace zyn
