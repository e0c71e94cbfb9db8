#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace zyn::gallery {

// The names of the gallery's pages, one per family of components.
QStringList pageNames();
// A page of components in one theme (a widget of its own natural size).
QWidget* buildPage(const QString& name, bool dark, QWidget* parent = nullptr);
// The page in light and dark side by side.
QWidget* buildSideBySide(const QString& name);

}  // namespace zyn::gallery
