#pragma once

#include "ui/zyn_native_regex/literal_prefilter.h"
#include "ui/zyn_native_regex/native_regex.h"

#include <QHash>
#include <QStringView>

#include <array>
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
    NativeRegexMemo();
    void clear();

    // The units of `text` as the prefilters check them, worked out once for each of the last few
    // texts asked about (a recognition checks hundreds of patterns against each text).
    const LiteralPrefilter::TextUnits& textUnits(const QString& text);

    // (compiled pattern, text, their hash). A pattern is one object: the memo holds every
    // pattern it has results of (`held_`), so no other pattern can take its address while the
    // memo lives. The hash is worked out once per lookup and kept with the entry, so growing a
    // table hashes no text again.
    struct Key {
        const PreparedRegex* regex = nullptr;
        QString text;
        size_t hash = 0;
    };
    // A lookup reads the caller's text in place instead of copying it into a key.
    struct KeyView {
        const PreparedRegex* regex = nullptr;
        QStringView text;
        size_t hash = 0;
    };
    // The standard library's byte hash: much cheaper than Qt's keyed string hash, and a table
    // lives for one call only.
    static size_t hashOf(const PreparedRegex* regex, QStringView text) noexcept {
        const size_t h = std::hash<std::u16string_view>{}(std::u16string_view(text.utf16(), size_t(text.size())));
        return h ^ (std::hash<const void*>{}(regex) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(const KeyView& key) const noexcept { return key.hash; }
        size_t operator()(const Key& key) const noexcept { return key.hash; }
    };
    struct KeyEqual {
        using is_transparent = void;
        static KeyView view(const Key& key) { return {key.regex, key.text, key.hash}; }
        static KeyView view(const KeyView& key) { return key; }
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const noexcept {
            const KeyView x = view(a);
            const KeyView y = view(b);
            return x.hash == y.hash && x.regex == y.regex && x.text == y.text;
        }
    };
    template <typename Value>
    using Table = std::unordered_map<Key, Value, KeyHash, KeyEqual>;

private:
    template <typename Value, typename Compute>
    const Value& memoised(Table<Value>& table, const PreparedRegex& regex, const QString& text, Compute compute);

    // A text is known by its buffer: the copy kept here shares it, so it can neither be freed
    // nor written in place while it is kept (texts on borrowed buffers are not kept).
    struct KnownUnits {
        QString text;
        LiteralPrefilter::TextUnits units;
    };
    std::array<KnownUnits, 4> knownUnits_;
    size_t nextKnown_ = 0;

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
