#pragma once

#include <QString>

namespace quillane {

// The personal space as the space a document lives in; it has no fields.
struct DocumentPersonalSpaceModel {
    friend bool operator==(const DocumentPersonalSpaceModel&, const DocumentPersonalSpaceModel&) = default;
    QString toString() const { return QStringLiteral("DocumentPersonalSpaceModel"); }
};

}  // namespace quillane
