#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zyn {

// Calls its listeners on notifyListeners(), in the order they were added. A listener removed
// during a notification is not called afterwards; one added during it is called from the
// next notification on.
class ChangeNotifier {
public:
    using Listener = std::function<void()>;
    using ListenerId = std::uint64_t;

    ChangeNotifier() = default;
    virtual ~ChangeNotifier() = default;
    ChangeNotifier(const ChangeNotifier&) = delete;
    ChangeNotifier& operator=(const ChangeNotifier&) = delete;

    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);
    bool hasListeners() const { return !listeners_.empty(); }

    virtual void notifyListeners();
    // Releases every listener.
    virtual void dispose();

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<const Listener> listener;
    };
    bool contains(ListenerId id) const;

    std::vector<Entry> listeners_;
    ListenerId nextId_ = 1;
};

// A change notifier that ignores notifications once disposed, so asynchronous work that ends
// after its view model was disposed cannot notify a dead notifier.
class DisposeAwareChangeNotifier : public ChangeNotifier {
public:
    bool isDisposed() const { return disposed_; }
    void notifyListeners() override;
    // Sets the disposed flag first, then releases the listeners.
    void dispose() override;

private:
    bool disposed_ = false;
};

// A change notifier without a value: notify() calls the listeners.
class SimpleNotifier : public ChangeNotifier {
public:
    void notify() { notifyListeners(); }
};

}  // namespace zyn
