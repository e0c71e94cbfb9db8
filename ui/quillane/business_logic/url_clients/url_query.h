#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace quillane {

// `url` with the query parameter `name` set to `value` (percent-encoded, commas kept as they
// are), or to a bare key when `value` is absent. An earlier parameter of that name is
// replaced; the other parameters keep their order.
QUrl withQueryParameter(QUrl url, const QString& name, const std::optional<QString>& value);

}  // namespace quillane
