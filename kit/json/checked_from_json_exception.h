#pragma once

#include "kit/async/exception.h"

#include <string_view>

namespace kit {

// A JSON value could not be read into a type: names the type being read (`className`, may be
// empty), the key whose value was wrong and what was wrong, e.g. class "AttachmentUploadState",
// key "runtimeType", message "Invalid union type \"x\"!". message() is that text unchanged.
class CheckedFromJsonException : public Exception {
public:
    CheckedFromJsonException(QString className, QString key, QString message);
    QString typeName() const override;

    const QString& className() const { return className_; }
    const QString& key() const { return key_; }

private:
    QString className_;
    QString key_;
};

}  // namespace kit
