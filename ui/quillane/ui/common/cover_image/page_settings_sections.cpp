/*
 * Builds blocks of a settings column: pageSettingsSection puts a widget in a box with an optional
 * title and margins, and addCoverPhotoSearch makes an image search view and passes it through that
 * function, untitled and unpadded, to the end of the column.
 */
#include "ui/quillane/ui/common/cover_image/page_settings_sections.h"

#include "ui/quillane/design_system/components/text/styled_label.h"
#include "ui/quillane/ui/image_search/view/image_search_view.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace quillane {
namespace {

// How far the photo search's field stands below the title: clear of the side pane's Done button.
constexpr int kSearchBelowDone = 16;

}  // namespace

QWidget* pageSettingsSection(const QString& title, QWidget* child, bool padded, QWidget* parent) {
    const auto theme = zyn::QuillaneTheme::of(parent);
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    const int side = padded ? 16 : 0;
    column->setContentsMargins(side, padded ? 8 : 0, side, padded ? 12 : 0);
    column->setSpacing(8);
    if (!title.isEmpty()) column->addWidget(styledLabel(title, theme.textTheme().metadataSingle, theme.colorScheme().textSecondary, box));
    child->setParent(box);
    column->addWidget(child);
    return box;
}

void addCoverPhotoSearch(QVBoxLayout* column, ImageSearchViewModel* model, const QString& objectName, QWidget* host, QWidget* parent) {
    ImageSearchView::Props search;
    search.model = model;
    // The error callback is kept by the view and may run after `host` is gone; the QPointer is
    // null by then and the message is dropped.
    const QPointer<QWidget> shown(host);
    search.showError = [shown](const QString& message) {
        if (shown) zyn::showSnackbar(shown, message, zyn::SnackbarType::error);
    };
    auto* view = new ImageSearchView(std::move(search));
    view->setObjectName(objectName);
    column->addSpacing(kSearchBelowDone);
    // The view was created without a parent. The section puts it in its box, so it is deleted
    // together with that box.
    column->addWidget(pageSettingsSection(QString(), view, false, parent));
}

}  // namespace quillane
