#pragma once

#include <QString>
#include <QStringList>
#include <google/protobuf/repeated_ptr_field.h>

#include <string>

namespace quillane {

// A wire message's repeated text field as texts, in order.
inline QStringList textList(const google::protobuf::RepeatedPtrField<std::string>& items) {
    QStringList list;
    list.reserve(items.size());
    for (const auto& item : items) list.push_back(QString::fromStdString(item));
    return list;
}

}  // namespace quillane
