#pragma once

// The blocks of a page's settings in the home's side pane (a list's, a team's): a section under
// its small title, and the cover-photo search that stands there instead of the cover's choice.

#include <QString>

class QVBoxLayout;
class QWidget;

namespace quillane {

class ImageSearchViewModel;

// `child` under `title` (none when empty) in a box of `parent`, with the pane's margins when
// `padded`.
QWidget* pageSettingsSection(const QString& title, QWidget* child, bool padded, QWidget* parent);

// The photo search over `model` as the last section of `column` (in `parent`), its field clear of
// the side pane's Done button, which stands at the panel's top right beside the title. A choice
// the server refuses says so in the red snackbar over `host` (the cover stays as it was).
void addCoverPhotoSearch(QVBoxLayout* column, ImageSearchViewModel* model, const QString& objectName, QWidget* host, QWidget* parent);

}  // namespace quillane
