/*
 * Hands the index to the ArgumentError base as text and keeps both numbers as well, so a handler
 * can read them without parsing.
 */
#include "ui/zyn_utils/index_error.h"

namespace zyn {
namespace {

constexpr char kIndexOutOfRange[] = "Index out of range";

}  // namespace

IndexError::IndexError(qint64 index, qint64 length, QString name)
    : kit::ArgumentError(QString::number(index), std::move(name), QString::fromLatin1(kIndexOutOfRange)),
      index_(index),
      length_(length) {}

QString IndexError::typeName() const { return QStringLiteral("IndexError"); }

}  // namespace zyn
