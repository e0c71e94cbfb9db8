#pragma once

#include "kit/async/exception.h"

#include <QtGlobal>

namespace zyn {

// An index outside 0..length: invalid value is the index, name the argument, message
// "Index out of range".
class IndexError : public kit::ArgumentError {
public:
    IndexError(qint64 index, qint64 length, QString name);
    QString typeName() const override;

    qint64 index() const { return index_; }
    qint64 length() const { return length_; }

private:
    qint64 index_;
    qint64 length_;
};

}  // namespace zyn
