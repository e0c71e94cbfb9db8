#pragma once

#include "ui/zyn_native_regex/native_regex.h"

#include <QHash>
#include <QStringView>

#include <string_view>
#include <unordered_map>

namespace zyn {

// The match tables of one synchronous run (one recognition). Entries live as long as the memo,
// and so do the references it hands out (the tables are node-based: later entries move none).
class NativeRegexMemo {
public:
    const std::shared_ptr<const NativeMatch>& matchFirst(const PreparedRegex& regex, const QString& text);
    const NativeMatchList& matchAll(const PreparedRegex& regex, const QString& text);
    const NativeMatchList& matchAllInWholeText(const PreparedRegex& regex, const QString& text);
    void clear();

    // (compiled pattern, text). A pattern is one object: the memo holds every pattern it has
    // results of (`held_`), so no other pattern can take its address while the memo lives.
    struct Key {
        const PreparedRegex* regex = nullptr;
        QString text;
    };
    // A lookup reads the caller's text in place instead of copying it into a key.
    struct KeyView {
        const PreparedRegex* regex = nullptr;
        QStringView text;
    };
    struct KeyHash {
        using is_transparent = void;
        // The standard library's byte hash: much cheaper than Qt's keyed string hash, and a table
        // lives for one call only.
        size_t operator()(const KeyView& key) const noexcept {
            const size_t text = std::hash<std::u16string_view>{}(std::u16string_view(key.text.utf16(), size_t(key.text.size())));
            return text ^ (std::hash<const void*>{}(key.regex) + 0x9e3779b97f4a7c15ULL + (text << 6) + (text >> 2));
        }
        size_t operator()(const Key& key) const noexcept { return (*this)(KeyView{key.regex, key.text}); }
    };
    struct KeyEqual {
        using is_transparent = void;
        static KeyView view(const Key& key) { return {key.regex, key.text}; }
        static KeyView view(const KeyView& key) { return key; }
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const noexcept {
            const KeyView x = view(a);
            const KeyView y = view(b);
            return x.regex == y.regex && x.text == y.text;
        }
    };
    template <typename Value>
    using Table = std::unordered_map<Key, Value, KeyHash, KeyEqual>;

private:
    template <typename Value, typename Compute>
    const Value& memoised(Table<Value>& table, const PreparedRegex& regex, const QString& text, Compute compute);

    std::vector<std::shared_ptr<const PreparedRegex>> held_;
    Table<std::shared_ptr<const NativeMatch>> first_;
    Table<NativeMatchList> all_;
    Table<NativeMatchList> allInWholeText_;
};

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
