#include "ui/nlp/src/core/recognition_scope.h"

namespace nlp {

namespace {
thread_local RecognitionMemo* currentMemo = nullptr;
}  // namespace

RecognitionMemo::Key RecognitionMemo::key(const void* owner, const QString& text, const QDateTime& reference) {
    return {owner, text, reference.isValid() ? reference.toMSecsSinceEpoch() : 0, reference.isValid() ? 1 : 0};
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
    if (owned_) {
        currentMemo = nullptr;
    }
}

RecognitionMemo* RecognitionScope::current() {
    return currentMemo;
}

}  // namespace nlp
