#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kit::sliver {

// A growable array of doubles whose capacity doubles on growth and halves on trim, never below 16.
// Positions past `length()` up to the capacity are spare: 0 after a reallocation, or the values
// left by a shrink that kept the buffer.
class ResizableFloat64List {
public:
    static constexpr int kMinCapacity = 16;

    int length() const { return length_; }
    int capacity() const { return static_cast<int>(buffer_.size()); }
    double operator[](int index) const { return buffer_.at(checked(index)); }
    double& operator[](int index) { return buffer_.at(checked(index)); }
    // The whole backing buffer, spare slots included.
    const std::vector<double>& buffer() const { return buffer_; }

    void resize(int newLength, const std::function<double(int)>& fill);
    void resizeWithDefault(int newLength, double value);

private:
    std::size_t checked(int index) const;
    void ensureCapacity(int n);
    void maybeTrim();
    void reallocate(int capacity);

    std::vector<double> buffer_ = std::vector<double>(kMinCapacity, 0.0);
    int length_ = 0;
};

// Partial sums of non-negative values in one 1-based array.
class FenwickTree {
public:
    static FenwickTree fromList(const std::vector<double>& values);

    int size() const { return n_; }
    double prefixSum(int count) const;
    void add(int position, double delta);
    // The number of leading values whose cumulative sum is at most `offset`.
    int indexForOffset(double offset) const;

private:
    int n_ = 0;
    std::vector<double> tree_;
};

// One extent per item, the measured/estimated flags, their running total and an offset index.
class ExtentList {
public:
    int length() const { return extents_.length(); }
    double operator[](int index) const { return extents_[index]; }
    bool isDirty(int index) const { return dirty_.at(static_cast<std::size_t>(index)); }
    int dirtyCount() const { return dirtyCount_; }
    double totalExtent() const { return totalExtent_; }
    int capacity() const { return extents_.capacity(); }
    bool hasTree() const { return tree_ != nullptr; }

    void setExtent(int index, double extent);
    // The item's extent becomes an estimate again; it stays as it is until set anew.
    void markDirty(int index);
    double offsetForIndex(int index);
    std::optional<int> indexForOffset(double offset);
    void markAllDirty();
    void resize(int newLength, const std::function<double(std::optional<int>)>& estimate);

    std::optional<int> cleanRangeStart();
    std::optional<int> cleanRangeEnd();

    // Test hook: lets a test put the running total where floating-point drift could take it.
    void setTotalExtentForTesting(double value) { setTotal(value); }

private:
    void setTotal(double value);
    FenwickTree& tree();

    ResizableFloat64List extents_;
    std::vector<bool> dirty_;
    int dirtyCount_ = 0;
    double totalExtent_ = 0;
    std::optional<int> cleanRangeStart_;
    std::optional<int> cleanRangeEnd_;
    std::unique_ptr<FenwickTree> tree_;
};

// First and last index of a run of items.
using ItemRange = std::pair<int, int>;

class ExtentManagerDelegate {
public:
    virtual ~ExtentManagerDelegate() = default;
    virtual double estimateExtentForItem(std::optional<int> index) = 0;
    virtual double getOffsetToReveal(int index, double alignment, bool estimationOnly) = 0;
};

// The extents of one list, with the visible ranges of its last layout; listeners hear once at
// the end of every layout in which something changed.
class ExtentManager {
public:
    using Listener = std::function<void()>;

    explicit ExtentManager(ExtentManagerDelegate& delegate);
    ExtentManager(const ExtentManager&) = delete;
    ExtentManager& operator=(const ExtentManager&) = delete;

    int numberOfItems() const { return list_.length(); }
    int numberOfItemsWithEstimatedExtent() const { return list_.dirtyCount(); }
    bool hasDirtyItems() const { return list_.dirtyCount() > 0; }
    double totalExtent() const { return list_.totalExtent(); }
    double extentOf(int index) const { return list_[index]; }
    double offsetForIndex(int index) { return list_.offsetForIndex(index); }
    std::optional<int> indexForOffset(double offset) { return list_.indexForOffset(offset); }
    ExtentList& extentList() { return list_; }

    void setExtent(int index, double extent);
    void resize(int newCount);
    void markAllDirty();
    void reportVisibleChildren(std::optional<ItemRange> range);
    void reportUnobstructedVisibleChildren(std::optional<ItemRange> range);
    void performLayout(const std::function<void()>& layout);
    double getOffsetToReveal(int index, double alignment, bool estimationOnly);

    std::optional<ItemRange> visibleRange() const { return visibleRange_; }
    std::optional<ItemRange> unobstructedVisibleRange() const { return unobstructedVisibleRange_; }
    std::string toString() const;

    int addListener(Listener listener);
    void removeListener(int id);
    // A guarded handle: empty once the manager goes.
    std::weak_ptr<ExtentManager*> weakSelf() const { return self_; }
    ~ExtentManager() { *self_ = nullptr; }

private:
    void notifyListeners();

    ExtentManagerDelegate& delegate_;
    ExtentList list_;
    bool isModified_ = false;
    bool didReportVisible_ = false;
    bool didReportUnobstructed_ = false;
    std::optional<ItemRange> visibleRange_;
    std::optional<ItemRange> unobstructedVisibleRange_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListenerId_ = 1;
    std::uint32_t identity_;
    std::shared_ptr<ExtentManager*> self_ = std::make_shared<ExtentManager*>(this);
};

// Eight lower-case hexadecimal digits of an identity that lasts the object's life.
std::uint32_t nextIdentity();
std::string hex8(std::uint32_t value);

}  // namespace kit::sliver
