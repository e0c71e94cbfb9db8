/*
 * Keeps editables in a small list searched by key, with at most one entry per key. The typed
 * getters go through find and a dynamic_cast, and end in missing when that gives null.
 */
#include "kit/editor/model/edit_context.h"

#include "kit/async/exception.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/mutable_document.h"

namespace kit::editor {

EditContext::EditContext(std::shared_ptr<MutableDocument> document, std::shared_ptr<DocumentComposer> composer) {
    put(documentKey, std::move(document));
    put(composerKey, std::move(composer));
}

void EditContext::put(const QString& key, std::shared_ptr<Editable> editable) {
    for (auto& entry : entries_)
        if (entry.first == key) {
            // Replacing in place keeps the entry's position in the order; only a new key goes to
            // the back.
            entry.second = std::move(editable);
            return;
        }
    entries_.emplace_back(key, std::move(editable));
}

void EditContext::remove(const QString& key) {
    std::erase_if(entries_, [&](const auto& entry) { return entry.first == key; });
}

// The pointer is borrowed: replacing or removing the entry may destroy the editable behind it.
Editable* EditContext::find(const QString& key) const {
    for (const auto& entry : entries_)
        if (entry.first == key) return entry.second.get();
    return nullptr;
}

// Defined here because the dynamic_cast inside get needs the complete type.
MutableDocument& EditContext::document() const { return get<MutableDocument>(documentKey); }

DocumentComposer& EditContext::composer() const { return get<DocumentComposer>(composerKey); }

void EditContext::missing(const QString& key) {
    throw StateError(QStringLiteral("The edit context has no editable of the expected kind under \"%1\"").arg(key));
}

}  // namespace kit::editor
