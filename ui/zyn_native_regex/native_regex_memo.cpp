#include "ui/zyn_native_regex/native_regex_memo.h"

namespace zyn {

namespace {
thread_local NativeRegexMemo* currentMemo = nullptr;

NativeRegexMemo::Key keyOf(const PreparedRegex& regex, const QString& text) {
    return NativeRegexMemo::Key{regex.pattern(), regex.patternHash(), text};
}

bool sameText(const QString& a, const QString& b) {
    // Copies of one pattern share their data; comparing thousands of units again is the cost
    // this avoids.
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}
}  // namespace

bool NativeRegexMemo::Key::operator==(const Key& other) const {
    return patternHash == other.patternHash && text == other.text && sameText(pattern, other.pattern);
}

size_t qHash(const NativeRegexMemo::Key& key, size_t seed) noexcept {
    return qHashMulti(seed, key.patternHash, key.text);
}

std::shared_ptr<const NativeMatch> NativeRegexMemo::matchFirst(const PreparedRegex& regex, const QString& text) {
    Key key = keyOf(regex, text);
    auto it = first_.constFind(key);
    if (it != first_.constEnd()) {
        return *it;
    }
    auto match = regex.matchFirst(text);
    first_.insert(std::move(key), match);
    return match;
}

namespace {
template <typename Compute>
NativeMatchList memoised(QHash<NativeRegexMemo::Key, NativeMatchList>& table, const PreparedRegex& regex,
                         const QString& text, Compute compute) {
    NativeRegexMemo::Key key = keyOf(regex, text);
    auto it = table.constFind(key);
    if (it != table.constEnd()) {
        return *it;
    }
    auto matches = compute();
    table.insert(std::move(key), matches);
    return matches;
}
}  // namespace

NativeMatchList NativeRegexMemo::matchAll(const PreparedRegex& regex, const QString& text) {
    return memoised(all_, regex, text, [&] { return regex.matchAll(text); });
}

NativeMatchList NativeRegexMemo::matchAllInWholeText(const PreparedRegex& regex, const QString& text) {
    return memoised(allInWholeText_, regex, text, [&] { return regex.matchAllInWholeText(text); });
}

void NativeRegexMemo::clear() {
    first_.clear();
    last_.clear();
    all_.clear();
    allInWholeText_.clear();
}

NativeRegexMemoScope::NativeRegexMemoScope() {
    if (!currentMemo) {
        owned_ = std::make_unique<NativeRegexMemo>();
        currentMemo = owned_.get();
    }
}

NativeRegexMemoScope::~NativeRegexMemoScope() {
    if (owned_) {
        currentMemo = nullptr;
    }
}

NativeRegexMemo* NativeRegexMemoScope::current() {
    return currentMemo;
}

}  // namespace zyn
