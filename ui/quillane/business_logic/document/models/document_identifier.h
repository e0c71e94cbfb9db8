#pragma once

#include "kit/json/json.h"

#include <QString>

#include <cstddef>
#include <functional>

namespace quillane {

// The rich-text document a piece of content belongs to: a list ("document") or the notes of a
// task ("task"). Its JSON form {"id", "runtimeType"} is stored inside persisted jobs.
class DocumentIdentifier {
public:
    enum class Kind { document, task };

    static DocumentIdentifier document(QString id) { return DocumentIdentifier(Kind::document, std::move(id)); }
    static DocumentIdentifier task(QString id) { return DocumentIdentifier(Kind::task, std::move(id)); }

    Kind kind() const { return kind_; }
    const QString& id() const { return id_; }
    bool isDocument() const { return kind_ == Kind::document; }
    bool isTask() const { return kind_ == Kind::task; }
    // The parent type its content is stored under: "document" or "task".
    QString type() const;
    // "document:<id>" or "task:<id>".
    QString topic() const;

    kit::Json toJson() const;
    // "runtimeType" other than "document" or "task" fails with the union decoding error of
    // class "DocumentIdentifier"; a missing or non-text "id" with a type error.
    static DocumentIdentifier fromJson(const kit::Json& json);
    // "DocumentIdentifier.document(id: <id>)".
    QString toString() const;
    std::size_t hash() const;

    friend bool operator==(const DocumentIdentifier&, const DocumentIdentifier&) = default;

private:
    DocumentIdentifier(Kind kind, QString id) : kind_(kind), id_(std::move(id)) {}
    Kind kind_;
    QString id_;
};

}  // namespace quillane

template <>
struct std::hash<quillane::DocumentIdentifier> {
    std::size_t operator()(const quillane::DocumentIdentifier& value) const noexcept { return value.hash(); }
};
