#pragma once

#include "ui/zyn_native_regex/native_regex.h"

#include <QHash>

namespace zyn {

// The match tables of one synchronous run (one recognition). Entries live as long as the memo.
class NativeRegexMemo {
public:
    std::shared_ptr<const NativeMatch> matchFirst(const PreparedRegex& regex, const QString& text);
    NativeMatchList matchAll(const PreparedRegex& regex, const QString& text);
    NativeMatchList matchAllInWholeText(const PreparedRegex& regex, const QString& text);
    void clear();

    // (pattern before rewriting, text); the pattern's hash is the regex's, computed once.
    struct Key {
        QString pattern;
        size_t patternHash = 0;
        QString text;
        bool operator==(const Key& other) const;
    };

private:
    QHash<Key, std::shared_ptr<const NativeMatch>> first_;
    QHash<Key, std::shared_ptr<const NativeMatch>> last_;  // kept for parity; nothing fills it
    QHash<Key, NativeMatchList> all_;
    QHash<Key, NativeMatchList> allInWholeText_;
};

size_t qHash(const NativeRegexMemo::Key& key, size_t seed = 0) noexcept;

// Makes the memoised searches of this thread use one memo for the scope's lifetime. Nested
// scopes share the outermost memo, which is emptied when the outermost scope ends.
class NativeRegexMemoScope {
public:
    NativeRegexMemoScope();
    ~NativeRegexMemoScope();
    NativeRegexMemoScope(const NativeRegexMemoScope&) = delete;
    NativeRegexMemoScope& operator=(const NativeRegexMemoScope&) = delete;

    // The memo of the innermost active scope of this thread, or null.
    static NativeRegexMemo* current();

private:
    std::unique_ptr<NativeRegexMemo> owned_;
};

}  // namespace zyn
