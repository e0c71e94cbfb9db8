#pragma once

#include "kit/editor/model/editable.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace kit::editor {

class MutableDocument;
class DocumentComposer;

// The editables of an editor by key, in the order they were put. The toolkit's commands find
// the document under "document" and the composer under "composer".
class EditContext {
public:
    static inline const QString documentKey = QStringLiteral("document");
    static inline const QString composerKey = QStringLiteral("composer");

    EditContext() = default;
    EditContext(std::shared_ptr<MutableDocument> document, std::shared_ptr<DocumentComposer> composer);

    void put(const QString& key, std::shared_ptr<Editable> editable);
    void remove(const QString& key);
    Editable* find(const QString& key) const;
    template <class T>
    T* findAs(const QString& key) const {
        return dynamic_cast<T*>(find(key));
    }
    // Throws StateError when the key is missing or holds another kind.
    template <class T>
    T& get(const QString& key) const {
        if (T* found = findAs<T>(key)) return *found;
        missing(key);
    }

    MutableDocument& document() const;
    DocumentComposer& composer() const;

    const std::vector<std::pair<QString, std::shared_ptr<Editable>>>& entries() const { return entries_; }

private:
    [[noreturn]] static void missing(const QString& key);

    std::vector<std::pair<QString, std::shared_ptr<Editable>>> entries_;
};

}  // namespace kit::editor
