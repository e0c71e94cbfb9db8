/*
 * Answers repeated regex searches from per-thread tables, so each pattern and text pair is
 * searched once per table. The outermost scope owns the memo and publishes it through a
 * thread-local pointer, which nested scopes leave alone. A lookup that misses runs the real
 * search, then stores its result, an empty one included.
 */
#include "ui/zyn_native_regex/native_regex_memo.h"

namespace zyn {

namespace {
thread_local NativeRegexMemo* currentMemo = nullptr;
}  // namespace

template <typename Value, typename Compute>
const Value& NativeRegexMemo::memoised(Table<Value>& table, const PreparedRegex& regex, const QString& text,
                                       Compute compute) {
    const size_t hash = hashOf(&regex, text);
    auto it = table.find(KeyView{&regex, text, hash});
    if (it != table.end()) {
        return it->second;
    }
    // Runs before anything is stored, so a search that throws leaves no entry and is tried again
    // next time.
    Value found = compute();
    // The key holds a bare pointer, so the pattern must already be owned by a shared_ptr;
    // otherwise shared_from_this throws.
    held_.push_back(regex.shared_from_this());
    return table.emplace(Key{&regex, text, hash}, std::move(found)).first->second;
}

// Room for a typical recognition's searches, so that the tables rarely grow during one.
NativeRegexMemo::NativeRegexMemo() {
    first_.reserve(128);
    all_.reserve(512);
    allInWholeText_.reserve(256);
    held_.reserve(512);
}

const std::shared_ptr<const NativeMatch>& NativeRegexMemo::matchFirst(const PreparedRegex& regex, const QString& text) {
    return memoised(first_, regex, text, [&] { return regex.matchFirst(text); });
}

const NativeMatchList& NativeRegexMemo::matchAll(const PreparedRegex& regex, const QString& text) {
    return memoised(all_, regex, text, [&] { return regex.matchAll(text); });
}

const NativeMatchList& NativeRegexMemo::matchAllInWholeText(const PreparedRegex& regex, const QString& text) {
    return memoised(allInWholeText_, regex, text, [&] { return regex.matchAllInWholeText(text); });
}

const LiteralPrefilter::TextUnits& NativeRegexMemo::textUnits(const QString& text) {
    for (const KnownUnits& known : knownUnits_) {
        // Strings can share a buffer yet cover different parts of it, so start and length must
        // agree too.
        if (known.text.data_ptr().isSharedWith(text.data_ptr()) && known.text.constData() == text.constData() &&
            known.text.size() == text.size()) {
            return known.units;
        }
    }
    // Slots are reused in turn: with four, a fifth new text overwrites the first, and the
    // reference returned for that one then shows other units.
    KnownUnits& slot = knownUnits_[nextKnown_];
    nextKnown_ = (nextKnown_ + 1) % knownUnits_.size();
    slot.units = LiteralPrefilter::TextUnits::of(text);
    // A text on a borrowed buffer (no buffer of its own) is never found again: isSharedWith
    // is false for it.
    slot.text = text.data_ptr().isMutable() ? text : QString();
    return slot.units;
}

void NativeRegexMemo::clear() {
    knownUnits_ = {};
    nextKnown_ = 0;
    first_.clear();
    all_.clear();
    allInWholeText_.clear();
    held_.clear();
}

NativeRegexMemoScope::NativeRegexMemoScope() {
    if (!currentMemo) {
        owned_ = std::make_unique<NativeRegexMemo>();
        currentMemo = owned_.get();
    }
}

NativeRegexMemoScope::~NativeRegexMemoScope() {
    // Only the outermost scope has a memo; its pointer is reset before the member is destroyed.
    if (owned_) {
        currentMemo = nullptr;
    }
}

NativeRegexMemo* NativeRegexMemoScope::current() {
    return currentMemo;
}

}  // namespace zyn
