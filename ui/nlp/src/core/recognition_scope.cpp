/*
 * Keeps one memo of extraction results per thread while a recognition runs. The outermost
 * RecognitionScope creates the memo and publishes it through a thread-local pointer; nested scopes
 * find the pointer set and leave it alone. Entries are looked up by owner, text and reference, and
 * vanish with the scope that owns the memo.
 */
#include "ui/nlp/src/core/recognition_scope.h"

#include <QTimeZone>

namespace nlp {

namespace {
thread_local RecognitionMemo* currentMemo = nullptr;
}  // namespace

RecognitionMemo::Key RecognitionMemo::key(const void* owner, const QString& text, const QDateTime& reference) {
    if (!reference.isValid()) {
        // Kind -1 matches no real time kind, so invalid references share one entry per owner and
        // text.
        return {owner, text, 0, 0, -1, 0};
    }
    const Qt::TimeSpec kind = reference.timeSpec();
    if (kind == Qt::TimeZone) {
        // A named zone's fields alone do not name the instant: key it by the instant and the zone.
        return {owner, text, reference.toMSecsSinceEpoch(), 0, int(kind), qint64(qHash(reference.timeZone().id()))};
    }
    const qint64 offset = kind == Qt::OffsetFromUTC ? reference.offsetFromUtc() : 0;
    return {owner, text, reference.date().toJulianDay(), reference.time().msecsSinceStartOfDay(), int(kind), offset};
}

std::optional<ExtractResults> RecognitionMemo::find(const void* owner, const QString& text,
                                                    const QDateTime& reference) const {
    auto it = entries_.find(key(owner, text, reference));
    if (it == entries_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void RecognitionMemo::store(const void* owner, const QString& text, const QDateTime& reference,
                            const ExtractResults& results) {
    entries_[key(owner, text, reference)] = results;
}

RecognitionScope::RecognitionScope() {
    if (!currentMemo) {
        owned_ = std::make_unique<RecognitionMemo>();
        currentMemo = owned_.get();
    }
}

RecognitionScope::~RecognitionScope() {
    // Only the scope that made the memo clears the pointer; this runs before owned_ is destroyed,
    // so the pointer never outlives the memo.
    if (owned_) {
        currentMemo = nullptr;
    }
}

RecognitionMemo* RecognitionScope::current() {
    return currentMemo;
}

}  // namespace nlp
