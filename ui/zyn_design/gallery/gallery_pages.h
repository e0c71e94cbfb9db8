#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;

namespace zyn::gallery {

// The names of the gallery's pages, one per family of components.
QStringList pageNames();
// A page of components in one theme (a widget of its own natural size).
QWidget* buildPage(const QString& name, bool dark, QWidget* parent = nullptr);
// The page in light and dark side by side.
QWidget* buildSideBySide(const QString& name);

using PageBuilder = std::function<QWidget*(bool dark, QWidget* parent)>;
// Adds a page (programs that link more components add theirs before running the gallery).
void addPage(const QString& name, PageBuilder build);
// A page's background in one theme, and a caption on it, for pages built in other files.
QWidget* themedPage(bool dark, QWidget* parent);
QLabel* galleryCaption(const QString& text, QWidget* page);
// The pages of the media components (strike-through, waveforms, orbiting avatars).
void addMediaPages();
// The gallery program: --page NAME, --theme light|dark|both, --grab FILE, --grab-screen FILE
// [--after MS].
int runGallery(int argc, char** argv);

}  // namespace zyn::gallery
