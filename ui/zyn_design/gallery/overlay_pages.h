#pragma once

#include <QWidget>

#include <functional>
#include <map>

namespace zyn::gallery {

// The pages of fields, overlays and bars, added to the gallery's table.
void addOverlayPages(std::map<QString, std::function<QWidget*(bool, QWidget*)>>& table);

}  // namespace zyn::gallery
