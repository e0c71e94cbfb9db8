#include "ui/quillane/ui/popovers/search/search_results_popup.h"

#include "kit/widgets/overlay_host.h"
#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

// Whether `widget` belongs to one of the app's text fields (or to a popup of one).
bool inTextFieldGroup(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property("tapRegionGroupId").toString() == QLatin1String("QuillaneTextField")) return true;
    }
    return false;
}

}  // namespace

SearchResultsPopup::SearchResultsPopup(Props props, QObject* parent) : QObject(parent), props_(std::move(props)) {
    Q_ASSERT(props_.controller && props_.anchor);
    kit::OverlayHost& overlay = kit::WindowContext::of(props_.anchor).overlay();
    zyn::PopoverContainer::Props panel;
    panel.padding = QMarginsF(0, 4, 0, 4);
    container_ = new zyn::PopoverContainer(panel, &overlay);
    container_->setObjectName(QStringLiteral("SearchResultsPopup"));
    container_->setFocusPolicy(Qt::NoFocus);
    container_->setProperty("tapRegionGroupId", QStringLiteral("QuillaneTextField"));
    popover_ = new zyn::SelectionPopover(config(), container_);
    popover_->setFocusPolicy(Qt::NoFocus);
    container_->setChild(popover_);
    overlay.insertEntry(container_);
    QPointer<SearchResultsPopup> self(this);
    listening_ = props_.controller->addListener([self] {
        if (self) self->rebuild();
    });
    container_->show();
    place();
    qApp->installEventFilter(this);
}

SearchResultsPopup::~SearchResultsPopup() {
    qApp->removeEventFilter(this);
    props_.controller->removeListener(listening_);
    if (container_) {
        container_->hide();
        if (auto* overlay = qobject_cast<kit::OverlayHost*>(container_->parentWidget())) {
            overlay->removeEntry(container_);
        } else {
            container_->deleteLater();
        }
    }
}

void SearchResultsPopup::rebuild() {
    if (!popover_) return;
    popover_->setConfig(config());
    place();
}

zyn::SelectionPopoverConfig SearchResultsPopup::config() {
    const SearchPopupController& c = *props_.controller;
    zyn::SelectionPopoverConfig config;
    const std::optional<zyn::PopoverItemValue> selected = c.selectedItem();
    for (const zyn::PopoverItemValue& item : c.items()) config.items.push_back(item);
    if (c.selectedItemIndex() >= 0) config.highlightedIndex = c.selectedItemIndex();
    config.searchTerm = c.searchTerm();
    config.showSearchField = false;
    config.selectionType = zyn::PopoverSelectionType::none;
    QPointer<SearchResultsPopup> self(this);
    config.onSelect = [self](const QString& id) {
        if (self && self->props_.onItemSelected) self->props_.onItemSelected(id);
    };
    if (props_.leading) {
        const QString selectedId = selected ? selected->id : QString();
        auto leading = props_.leading;
        config.iconBuilder = [leading, selectedId](const QString& id) { return leading(id, id == selectedId); };
    }
    if (props_.onNewItem) {
        std::vector<QString> titles;
        for (const auto& item : c.items()) titles.push_back(item.title);
        auto title = props_.newItemTitle;
        config.newItemLabelBuilder = [titles, title](const QString& term) -> std::optional<QString> {
            if (term.isEmpty() || std::find(titles.begin(), titles.end(), term) != titles.end()) return std::nullopt;
            return title ? title(term) : term;
        };
        config.onAddNewItem = [self](const QString& term) {
            if (self && self->props_.onNewItem) self->props_.onNewItem(term);
        };
    }
    return config;
}

void SearchResultsPopup::place() {
    if (!container_ || !props_.anchor) return;
    QWidget* overlay = container_->parentWidget();
    QWidget* window = props_.anchor->window();
    const QPoint below = props_.anchor->mapTo(window, QPoint(0, props_.anchor->height() + 6));
    QPoint at = overlay->mapFrom(window, below);
    const int width = props_.width;
    const int height = std::max(8, std::min(int(std::ceil(container_->boxHeightForWidth(width - 2))) + 2, props_.maxHeight));
    // Kept inside the window: above the anchor when there is no room below.
    if (at.y() + height > overlay->height()) {
        const QPoint above = overlay->mapFrom(window, props_.anchor->mapTo(window, QPoint(0, -6 - height)));
        if (above.y() >= 0) at = above;
    }
    at.setX(std::clamp(at.x(), 0, std::max(0, overlay->width() - width)));
    container_->setGeometry(at.x(), at.y(), width, height);
    if (auto* host = qobject_cast<kit::OverlayHost*>(overlay)) host->entriesChanged();
}

bool SearchResultsPopup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && container_ && props_.onTapOutside) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == props_.anchor->window() && !container_->isAncestorOf(widget) && widget != container_ &&
            !inTextFieldGroup(widget)) {
            QPointer<SearchResultsPopup> self(this);
            auto tapped = props_.onTapOutside;
            QMetaObject::invokeMethod(this, [self, tapped] {
                if (self) tapped();
            }, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillane
