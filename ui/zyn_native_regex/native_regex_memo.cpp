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

NativeMatchList NativeRegexMemo::matchAll(const PreparedRegex& regex, const QString& text) {
    Key key{regex.pattern(), text};
    auto it = all_.constFind(key);
    if (it != all_.constEnd()) {
        return *it;
    }
    auto matches = regex.matchAll(text);
    all_.insert(std::move(key), matches);
    return matches;
}

void NativeRegexMemo::clear() {
    first_.clear();
    last_.clear();
    all_.clear();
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
