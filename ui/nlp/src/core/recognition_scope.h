#pragma once

#include "ui/nlp/src/core/extract_result.h"
#include "ui/zyn_native_regex/native_regex_memo.h"

#include <QDateTime>

#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace nlp {

// Results memoised for one recognition call: the date extractor's per (text, reference) and the
// number extractors' per text. Readers get copies, so nothing handed out can be changed in the
// memo.
class RecognitionMemo {
public:
    std::optional<ExtractResults> find(const void* owner, const QString& text, const QDateTime& reference) const;
    void store(const void* owner, const QString& text, const QDateTime& reference, const ExtractResults& results);

private:
    // (owner, text, the reference's day, its time of day in milliseconds, its kind of time
    // (local, UTC, offset, zone), its offset). The reference is keyed by the fields it holds, so that a lookup converts nothing
    // to and from local time (each such conversion asks the C library, which re-reads the zone).
    using Key = std::tuple<const void*, QString, qint64, int, int, qint64>;
    static Key key(const void* owner, const QString& text, const QDateTime& reference);
    std::map<Key, ExtractResults> entries_;
};

// Scopes the memos (these and the native matches) to one synchronous recognition. Nested scopes
// share the outermost one; everything is dropped when it ends, so nothing grows across calls and
// no event loop is needed.
class RecognitionScope {
public:
    RecognitionScope();
    ~RecognitionScope();
    RecognitionScope(const RecognitionScope&) = delete;
    RecognitionScope& operator=(const RecognitionScope&) = delete;

    // The memo of the active scope of this thread, or null (then nothing is memoised).
    static RecognitionMemo* current();

private:
    zyn::NativeRegexMemoScope nativeScope_;
    std::unique_ptr<RecognitionMemo> owned_;
};

}  // namespace nlp
