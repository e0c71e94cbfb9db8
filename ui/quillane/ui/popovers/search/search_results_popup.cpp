#include "ui/quillane/ui/popovers/search/search_results_popup.h"

#include "kit/widgets/overlay_host.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

constexpr double kRadius = 10;
constexpr int kPaddingY = 4;

// The panel the rows sit on: the popovers' face (a 1-pixel ring in the subtle fill around the
// secondary background). The rows are made inside it, never moved into it later.
class SearchPopupPanel final : public QWidget {
public:
    explicit SearchPopupPanel(QWidget* parent) : QWidget(parent) { zyn::QuillaneTheme::depend(this, [this] { update(); }); }
    void setContent(QWidget* content) {
        content_ = content;
        layoutContent();
    }
    int heightForContentWidth(int width) const {
        return content_ ? content_->heightForWidth(width - 2) + 2 * kPaddingY + 2 : 2 * kPaddingY + 2;
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutContent(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto c = zyn::QuillaneTheme::of(this).colorScheme();
        const QRectF outer = QRectF(rect());
        const QRectF box = outer.adjusted(1, 1, -1, -1);
        QPainterPath ring;
        ring.addRoundedRect(outer, kRadius + 1, kRadius + 1);
        QPainterPath face;
        face.addRoundedRect(box, kRadius, kRadius);
        painter.fillPath(ring.subtracted(face), c.fillSubtle);
        painter.fillPath(face, c.backgroundSecondary);
    }

private:
    void layoutContent() {
        if (content_) content_->setGeometry(1, 1 + kPaddingY, std::max(0, width() - 2), std::max(0, height() - 2 - 2 * kPaddingY));
    }
    QPointer<QWidget> content_;
};

// Whether `widget` belongs to one of the app's text fields (or to a popup of one).
bool inTextFieldGroup(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property("tapRegionGroupId").toString() == QLatin1String("QuillaneTextField")) return true;
    }
    return false;
}

}  // namespace

SearchResultsPopup::SearchResultsPopup(Props props, QObject* parent)
    : QObject(parent), props_(std::move(props)), anchor_(props_.anchor) {
    Q_ASSERT(props_.controller && props_.anchor);
    kit::OverlayHost& overlay = kit::WindowContext::of(props_.anchor).overlay();
    auto* panel = new SearchPopupPanel(&overlay);
    container_ = panel;
    container_->setObjectName(QStringLiteral("SearchResultsPopup"));
    container_->setFocusPolicy(Qt::NoFocus);
    container_->setProperty("tapRegionGroupId", QStringLiteral("QuillaneTextField"));
    popover_ = new zyn::SelectionPopover(config(), container_);
    popover_->setFocusPolicy(Qt::NoFocus);
    panel->setContent(popover_);
    overlay.insertEntry(container_);
    QPointer<SearchResultsPopup> self(this);
    listening_ = props_.controller->addListener([self] {
        if (self) self->rebuild();
    });
    container_->show();
    place();
    qApp->installEventFilter(this);
    // The field keeps the keyboard: focus that lands on a row goes back to it.
    connect(qApp, &QApplication::focusChanged, this, [self](QWidget*, QWidget* now) {
        if (self && now && self->container_ && self->container_->isAncestorOf(now) && self->anchor_) self->anchor_->setFocus();
    });
}

SearchResultsPopup::~SearchResultsPopup() {
    qApp->removeEventFilter(this);
    // Focus never stays in a panel that is going.
    if (container_ && anchor_ && container_->isAncestorOf(QApplication::focusWidget())) anchor_->setFocus();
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

void SearchResultsPopup::setShown(bool shown) {
    if (shown == shown_ || !container_) return;
    shown_ = shown;
    if (!shown && anchor_ && container_->isAncestorOf(QApplication::focusWidget())) anchor_->setFocus();
    container_->setVisible(shown);
    if (shown) rebuild();
    if (auto* overlay = qobject_cast<kit::OverlayHost*>(container_->parentWidget())) overlay->entriesChanged();
}

void SearchResultsPopup::setProps(Props props) {
    Q_ASSERT(props.controller == props_.controller);
    props_ = std::move(props);
    anchor_ = props_.anchor;
    rebuild();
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
    // The owner's builders are asked only while the popup is there: its rows stay in the overlay
    // until the loop deletes them, and are built again meanwhile when the theme changes, after
    // the owner (often the popup's own owner) may have gone.
    const QString selectedId = selected ? selected->id : QString();
    if (props_.leading) {
        config.iconBuilder = [self, selectedId](const QString& id) -> std::optional<zyn::QuillaneIconData> {
            if (!self || !self->props_.leading) return std::nullopt;
            return self->props_.leading(id, id == selectedId);
        };
    }
    if (props_.leadingColor) {
        config.iconColorBuilder = [self, selectedId](const QString& id, bool) -> std::optional<QColor> {
            if (!self || !self->props_.leadingColor) return std::nullopt;
            return self->props_.leadingColor(id, id == selectedId);
        };
    }
    if (props_.leadingView) {
        config.leadingViewBuilder = [self](const QString& id, QWidget* parent) -> QWidget* {
            if (!self || !self->props_.leadingView) return nullptr;
            return self->props_.leadingView(id, parent);
        };
        config.leadingViewSize = props_.leadingViewSize;
    }
    if (props_.onNewItem) {
        std::vector<QString> titles;
        for (const auto& item : c.items()) titles.push_back(item.title);
        config.newItemLabelBuilder = [self, titles](const QString& term) -> std::optional<QString> {
            if (!self || term.isEmpty() || std::find(titles.begin(), titles.end(), term) != titles.end()) return std::nullopt;
            return self->props_.newItemTitle ? self->props_.newItemTitle(term) : term;
        };
        config.onAddNewItem = [self](const QString& term) {
            if (self && self->props_.onNewItem) self->props_.onNewItem(term);
        };
    }
    return config;
}

void SearchResultsPopup::place() {
    if (!container_ || !anchor_ || !shown_) return;
    QWidget* overlay = container_->parentWidget();
    QWidget* window = anchor_->window();
    const QPoint below = anchor_->mapTo(window, QPoint(0, anchor_->height() + 6));
    QPoint at = overlay->mapFrom(window, below);
    const int width = props_.width;
    const int height = std::max(8, std::min(static_cast<SearchPopupPanel*>(container_.data())->heightForContentWidth(width), props_.maxHeight));
    // Kept inside the window: above the anchor when there is no room below.
    if (at.y() + height > overlay->height()) {
        const QPoint above = overlay->mapFrom(window, anchor_->mapTo(window, QPoint(0, -6 - height)));
        if (above.y() >= 0) at = above;
    }
    at.setX(std::clamp(at.x(), 0, std::max(0, overlay->width() - width)));
    container_->setGeometry(at.x(), at.y(), width, height);
    if (auto* host = qobject_cast<kit::OverlayHost*>(overlay)) host->entriesChanged();
}

bool SearchResultsPopup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && shown_ && container_ && props_.onTapOutside) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && anchor_ && widget->window() == anchor_->window() && !container_->isAncestorOf(widget) && widget != container_ &&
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

#include "moc_search_results_popup.cpp"
