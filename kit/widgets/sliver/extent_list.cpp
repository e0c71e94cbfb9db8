/*
 * Keeps one extent per list item, measured or estimated, and converts between item indices and
 * scroll offsets. ExtentManager wraps an ExtentList, which holds the extents, a dirty flag per
 * item and a running total; its Fenwick tree is built on the first offset query and dropped on
 * resize. New items start from the delegate's estimates, and setExtent later puts a measurement in
 * their place. Changes made while performLayout runs set one flag, which decides whether listeners
 * are told at its end.
 */
#include "kit/widgets/sliver/extent_list.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace kit::sliver {

namespace {
// Totals closer to zero than this become zero, so rounding left by many additions and subtractions
// does not look like extent.
constexpr double kSnap = 1e-10;
}

std::size_t ResizableFloat64List::checked(int index) const {
    if (index < 0 || index >= length_) throw std::out_of_range("ResizableFloat64List index out of range");
    return static_cast<std::size_t>(index);
}

void ResizableFloat64List::ensureCapacity(int n) {
    int c = capacity();
    if (c >= n) return;
    while (c < n) c *= 2;
    reallocate(c);
}

// Halves only while the smaller buffer still holds the whole length: length 20 in 64 slots ends at
// 32, since 16 would be too small.
void ResizableFloat64List::maybeTrim() {
    int c = capacity();
    while (c > kMinCapacity && c / 2 >= length_) c /= 2;
    reallocate(c);
}

void ResizableFloat64List::reallocate(int c) {
    if (c == capacity()) return;
    std::vector<double> next(static_cast<std::size_t>(c), 0.0);
    std::copy(buffer_.begin(), buffer_.begin() + length_, next.begin());
    buffer_ = std::move(next);
}

void ResizableFloat64List::resize(int newLength, const std::function<double(int)>& fill) {
    if (newLength == length_) return;
    ensureCapacity(newLength);
    for (int i = length_; i < newLength; ++i) buffer_[static_cast<std::size_t>(i)] = fill(i);
    length_ = newLength;
    maybeTrim();
}

void ResizableFloat64List::resizeWithDefault(int newLength, double value) {
    resize(newLength, [value](int) { return value; });
}

FenwickTree FenwickTree::fromList(const std::vector<double>& values) {
    FenwickTree t;
    t.n_ = static_cast<int>(values.size());
    t.tree_.assign(values.size() + 1, 0.0);
    // Linear build: node i has already received all its children when it is reached, so its sum is
    // final and can be added to its parent j. For i = 6 the lowest set bit is 2, so j is 8.
    for (int i = 1; i <= t.n_; ++i) {
        t.tree_[static_cast<std::size_t>(i)] += values[static_cast<std::size_t>(i - 1)];
        const int j = i + (i & -i);
        if (j <= t.n_) t.tree_[static_cast<std::size_t>(j)] += t.tree_[static_cast<std::size_t>(i)];
    }
    return t;
}

// Drops the lowest set bit at each step: k = 6 adds node 6 (values 5 and 6), then node 4 (values 1
// to 4). k must not exceed n_.
double FenwickTree::prefixSum(int k) const {
    double sum = 0;
    while (k > 0) {
        sum += tree_[static_cast<std::size_t>(k)];
        k -= k & -k;
    }
    return sum;
}

void FenwickTree::add(int position, double delta) {
    for (int i = position + 1; i <= n_; i += i & -i) tree_[static_cast<std::size_t>(i)] += delta;
}

// Descends by powers of two, taking a node when its whole sum fits in what is left of x, which
// relies on no value being negative. With values 10, 20, 30 and x = 10, step 2 sees 30 and stays,
// step 1 takes 10, and the result is 1: an offset on a boundary belongs to the item that starts
// there.
int FenwickTree::indexForOffset(double x) const {
    if (n_ == 0) return 0;
    int step = static_cast<int>(std::bit_floor(static_cast<unsigned>(n_)));
    int pos = 0;
    while (step > 0 && pos < n_) {
        const int idx = pos + step;
        if (idx <= n_ && tree_[static_cast<std::size_t>(idx)] <= x) {
            pos = idx;
            x -= tree_[static_cast<std::size_t>(idx)];
        }
        step >>= 1;
    }
    return pos;
}

void ExtentList::setTotal(double value) { totalExtent_ = std::abs(value) < kSnap ? 0.0 : value; }

FenwickTree& ExtentList::tree() {
    if (!tree_) tree_ = std::make_unique<FenwickTree>(FenwickTree::fromList(extents_.buffer()));
    return *tree_;
}

void ExtentList::setExtent(int index, double extent) {
    // Read first, so that a bad index throws before any state has changed.
    const double old = extents_[index];
    if (dirty_.at(static_cast<std::size_t>(index))) {
        dirty_[static_cast<std::size_t>(index)] = false;
        --dirtyCount_;
    }
    // The known clean run shrinks to this item; cleanRangeStart and cleanRangeEnd widen it over
    // clean neighbours when asked.
    cleanRangeStart_ = index;
    cleanRangeEnd_ = index;
    const double delta = extent - old;
    extents_[index] = extent;
    setTotal(totalExtent_ + delta);
    if (tree_) tree_->add(index, delta);
}

void ExtentList::markDirty(int index) {
    if (dirty_.at(static_cast<std::size_t>(index))) return;
    dirty_[static_cast<std::size_t>(index)] = true;
    ++dirtyCount_;
    // The known clean run must not span the item: it keeps the part before it, else the part
    // after it.
    if (!cleanRangeStart_ || index < *cleanRangeStart_ || index > *cleanRangeEnd_) return;
    // In a clean run from 2 to 8, marking 5 leaves 2 to 4 and marking 2 leaves 3 to 8; a run of
    // one item vanishes.
    if (index > *cleanRangeStart_) {
        cleanRangeEnd_ = index - 1;
    } else if (index < *cleanRangeEnd_) {
        cleanRangeStart_ = index + 1;
    } else {
        cleanRangeStart_.reset();
        cleanRangeEnd_.reset();
    }
}

double ExtentList::offsetForIndex(int index) {
    if (index <= 0) return 0;
    return tree().prefixSum(index);
}

std::optional<int> ExtentList::indexForOffset(double offset) {
    // An offset equal to the total is already past the last item. A negative offset in a non-empty
    // list finds item 0.
    if (offset >= totalExtent_) return std::nullopt;
    const int index = tree().indexForOffset(offset);
    // The running total may drift above the true sums, and the tree spans the spare slots of
    // the buffer: an answer at or past the length means the offset lies past the end.
    if (index >= length()) return std::nullopt;
    return index;
}

void ExtentList::markAllDirty() {
    if (length() == 0) return;
    dirty_.assign(dirty_.size(), true);
    dirtyCount_ = length();
    cleanRangeStart_.reset();
    cleanRangeEnd_.reset();
}

void ExtentList::resize(int newLength, const std::function<double(std::optional<int>)>& estimate) {
    const int oldLength = length();
    if (newLength < oldLength) {
        // Works on the smaller side: going from 100 to 90 subtracts the 10 removed, going from 100
        // to 10 adds up the 10 kept. Both read the old extents and flags, so they run before the
        // lists are cut.
        if (oldLength - newLength < newLength) {
            for (int i = newLength; i < oldLength; ++i) {
                setTotal(totalExtent_ - extents_[i]);
                if (dirty_[static_cast<std::size_t>(i)]) --dirtyCount_;
            }
        } else {
            setTotal(0);
            dirtyCount_ = 0;
            for (int i = 0; i < newLength; ++i) {
                setTotal(totalExtent_ + extents_[i]);
                if (dirty_[static_cast<std::size_t>(i)]) ++dirtyCount_;
            }
        }
    }
    double added = 0;
    // Asked without an index, the delegate may give one extent for every new item. A result of 0
    // or less means each new index is asked on its own.
    const double fallback = estimate(std::nullopt);
    if (fallback > 0) {
        extents_.resizeWithDefault(newLength, fallback);
        if (newLength > oldLength) added = (newLength - oldLength) * fallback;
    } else {
        extents_.resize(newLength, [&](int i) {
            const double e = estimate(i);
            added += e;
            return e;
        });
    }
    dirty_.resize(static_cast<std::size_t>(newLength), true);
    if (newLength > oldLength) {
        dirtyCount_ += newLength - oldLength;
        setTotal(totalExtent_ + added);
    }
    if (cleanRangeStart_ && *cleanRangeStart_ >= newLength) {
        cleanRangeStart_.reset();
        cleanRangeEnd_.reset();
    }
    // Runs that start past the new end are gone by now, so this cut cannot put the end before the
    // start.
    if (cleanRangeEnd_ && *cleanRangeEnd_ >= newLength) cleanRangeEnd_ = newLength - 1;
    tree_.reset();
}

// Widens the stored run to the left and keeps the result for later calls. Empty when no run is
// known, even if clean items exist.
std::optional<int> ExtentList::cleanRangeStart() {
    while (cleanRangeStart_ && *cleanRangeStart_ > 0 && !dirty_[static_cast<std::size_t>(*cleanRangeStart_ - 1)])
        --*cleanRangeStart_;
    return cleanRangeStart_;
}

std::optional<int> ExtentList::cleanRangeEnd() {
    while (cleanRangeEnd_ && *cleanRangeEnd_ < length() - 1 && !dirty_[static_cast<std::size_t>(*cleanRangeEnd_ + 1)])
        ++*cleanRangeEnd_;
    return cleanRangeEnd_;
}

ExtentManager::ExtentManager(ExtentManagerDelegate& delegate) : delegate_(delegate), identity_(nextIdentity()) {}

void ExtentManager::setExtent(int index, double extent) {
    list_.setExtent(index, extent);
    isModified_ = true;
}

void ExtentManager::resize(int newCount) {
    if (newCount == numberOfItems()) return;
    isModified_ = true;
    list_.resize(newCount, [this](std::optional<int> i) { return delegate_.estimateExtentForItem(i); });
}

void ExtentManager::markAllDirty() {
    isModified_ = true;
    list_.markAllDirty();
}

void ExtentManager::reportVisibleChildren(std::optional<ItemRange> range) {
    if (range != visibleRange_) {
        visibleRange_ = range;
        isModified_ = true;
    }
    didReportVisible_ = true;
}

void ExtentManager::reportUnobstructedVisibleChildren(std::optional<ItemRange> range) {
    if (range != unobstructedVisibleRange_) {
        unobstructedVisibleRange_ = range;
        isModified_ = true;
    }
    didReportUnobstructed_ = true;
}

void ExtentManager::performLayout(const std::function<void()>& layout) {
    isModified_ = false;
    didReportVisible_ = false;
    didReportUnobstructed_ = false;
    std::exception_ptr error;
    try {
        layout();
    } catch (...) {
        // Held back until unreported ranges are cleared and listeners told, so a failed layout
        // does not keep ranges from the one before.
        error = std::current_exception();
    }
    if (!didReportVisible_) reportVisibleChildren(std::nullopt);
    if (!didReportUnobstructed_) reportUnobstructedVisibleChildren(std::nullopt);
    if (isModified_) notifyListeners();
    if (error) std::rethrow_exception(error);
}

double ExtentManager::getOffsetToReveal(int index, double alignment, bool estimationOnly) {
    return delegate_.getOffsetToReveal(index, alignment, estimationOnly);
}

std::string ExtentManager::toString() const { return "ExtentManager " + hex8(identity_); }

int ExtentManager::addListener(Listener listener) {
    const int id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void ExtentManager::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void ExtentManager::notifyListeners() {
    // Iterating a copy lets a listener add or remove listeners without breaking the loop.
    const auto copy = listeners_;
    for (const auto& [id, listener] : copy) listener();
}

// The multiplier is odd, so different counter values give different ids until the 32-bit counter
// wraps.
std::uint32_t nextIdentity() {
    static std::atomic<std::uint32_t> counter{0};
    // Spread consecutive numbers over the whole range so ids of neighbouring lists differ visibly.
    return (counter.fetch_add(1) + 1) * 2654435761u;
}

std::string hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

}  // namespace kit::sliver
