#include "ui/zyn_native_regex/native_regex_memo.h"

namespace zyn {

namespace {
thread_local NativeRegexMemo* currentMemo = nullptr;
}  // namespace

std::shared_ptr<const NativeMatch> NativeRegexMemo::matchFirst(const PreparedRegex& regex, const QString& text) {
    Key key{regex.pattern(), text};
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
NativeMatchList memoised(QHash<std::pair<QString, QString>, NativeMatchList>& table, const PreparedRegex& regex,
                         const QString& text, Compute compute) {
    std::pair<QString, QString> key{regex.pattern(), text};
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
