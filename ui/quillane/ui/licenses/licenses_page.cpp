/*
 * Shows third-party licences as a scrolling list, with a loading state before it and an error line
 * in its place on failure. The constructor starts one read of the source; entries collect in
 * entries_ while the state is loading, and the first end or failure picks the final view and
 * closes the page to later calls. The switcher holds whichever state is current. LicenseItem
 * measures and paints its own text, so its height calculation and its painting have to agree.
 */
#include "ui/quillane/ui/licenses/licenses_page.h"

#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/text_style.h"
#include "ui/quillane/design_system/components/buttons/task_row_buttons.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/loaders/state_switcher.h"
#include "ui/zyn_design/src/widgets/page_card/page_card_legacy.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace quillane {

namespace {

constexpr int kInset = 24;            // the text's left and right inset in the list
constexpr int kListTop = 64;          // space above the large title
constexpr int kTitleBelow = 24;       // space between the title and the first item
constexpr int kItemBelow = 48;        // space after each item's divider

kit::TextStyle colored(kit::TextStyle style, const QWidget* widget) {
    // Fills in the primary text colour only where the style has none; a colour set by the theme's
    // style is kept.
    if (!style.color) style.color = zyn::QuillaneTheme::of(widget).colorScheme().textPrimary;
    return style;
}

// The state shown while nothing has arrived: the loading icon in the middle.
QWidget* loadingState() {
    auto* state = new QWidget;
    auto* grid = new QGridLayout(state);
    grid->addWidget(new zyn::LoadingIcon(state), 0, 0, Qt::AlignCenter);
    state->setObjectName(QStringLiteral("licensesLoading"));
    return state;
}

// The failure line in the card's body style, centred.
class ErrorLine final : public QWidget {
public:
    ErrorLine() {
        setObjectName(QStringLiteral("licensesError"));
        zyn::QuillaneTheme::depend(this, [this] { update(); });
    }
    QString text() const { return AppLocalizations::current().licensesLoadingError(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const kit::TextStyle style = colored(zyn::QuillaneTheme::of(this).textTheme().textContent, this);
        const kit::TextMetrics m = kit::layoutText(text(), style, width() - 2 * kInset, Qt::AlignHCenter);
        kit::layoutText(text(), style, width() - 2 * kInset, Qt::AlignHCenter, &painter, QPointF(kInset, (height() - m.height) / 2));
    }
};

}  // namespace

LicenseItem::LicenseItem(LicenseEntry entry, QWidget* parent) : QWidget(parent), entry_(std::move(entry)) {
    setObjectName(QStringLiteral("licenseItem"));
    zyn::QuillaneTheme::depend(this, [this] {
        updateGeometry();
        update();
    });
}

QString LicenseItem::heading() const { return entry_.packages.join(QStringLiteral(", ")); }

QString LicenseItem::text() const {
    // Two paragraphs "a" and "b" give "\na\n\nb\n\n"; without paragraphs the text is a single line
    // break.
    QString text = QStringLiteral("\n");
    for (const QString& paragraph : entry_.paragraphs) text += paragraph + QStringLiteral("\n\n");
    return text;
}

int LicenseItem::heightForWidth(int width) const {
    const auto& theme = zyn::QuillaneTheme::of(this).textTheme();
    // Keeps the layout width positive in a very narrow list: a width of 40 less two insets of 24
    // would be -8, and becomes 1.
    const double inner = std::max(1, width - 2 * kInset);
    const double h = kit::layoutText(heading(), theme.h4, inner).height + kit::layoutText(text(), theme.textContent, inner).height;
    // Has to match paintEvent(): the same styles, inner width and rounding, or the divider and the
    // space below it drift from the item's edge. Text heights of 30.4 and 100.2 round up to 131,
    // then 1 for the divider and 48 of space give 180.
    return static_cast<int>(std::ceil(h)) + 1 + kItemBelow;
}

// The height depends on the width, so the hint measures it at a sample width of 400.
QSize LicenseItem::sizeHint() const { return {400, heightForWidth(400)}; }

void LicenseItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto data = zyn::QuillaneTheme::of(this);
    const double inner = std::max(1, width() - 2 * kInset);
    const kit::TextMetrics head = kit::layoutText(heading(), colored(data.textTheme().h4, this), inner, Qt::AlignLeft, &painter, QPointF(kInset, 0));
    const kit::TextMetrics body =
        kit::layoutText(text(), colored(data.textTheme().textContent, this), inner, Qt::AlignLeft, &painter, QPointF(kInset, head.height));
    // Rounded up from the sum, as in heightForWidth(), so the line falls below the last text row
    // and leaves exactly kItemBelow under it.
    const int divider = static_cast<int>(std::ceil(head.height + body.height));
    painter.fillRect(QRect(0, divider, width(), 1), data.colorScheme().fill);
}

LicensesPage::LicensesPage(LicenseSource source, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("licensesPage"));
    const QString title = AppLocalizations::current().licensesPageTitle();
    // The switcher has to exist before the source is looked at, because showFailed() can run
    // within this constructor and puts its child there.
    switcher_ = new zyn::StateSwitcher(nullptr, kFadeMs);
    switcher_->setChild(loadingState(), QStringLiteral("loading"));
    card_ = new zyn::PageCardLegacy([title](bool visible) { return new zyn::PageCardToolbarLegacy(visible, title); }, switcher_, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(card_);

    // Calling an empty std::function would throw, so a missing source goes straight to the error
    // line.
    if (!source) {
        showFailed();
        return;
    }
    // The handlers can be held longer than the page lives, so they reach it through a QPointer.
    // The state check in each makes the first end or failure final: what comes later changes
    // nothing.
    QPointer<LicensesPage> page = this;
    LicenseStreamHandlers handlers;
    handlers.entry = [page](LicenseEntry entry) {
        if (page && page->state_ == State::loading) page->entries_.push_back(std::move(entry));
    };
    handlers.done = [page] {
        if (page && page->state_ == State::loading) page->showLoaded();
    };
    handlers.failed = [page](const QString&) {
        if (page && page->state_ == State::loading) page->showFailed();
    };
    source(this, std::move(handlers));
}

void LicensesPage::showFailed() {
    // Entries that arrived before the failure stay in entries_, but no list is made for them.
    state_ = State::failed;
    switcher_->setChild(new ErrorLine, QStringLiteral("failed"));
}

void LicensesPage::showLoaded() {
    state_ = State::loaded;
    auto* view = new kit::sliver::SliverScrollView;
    view->setObjectName(QStringLiteral("licensesList"));
    auto* titleRow = new QWidget;
    auto* titleColumn = new QVBoxLayout(titleRow);
    titleColumn->setContentsMargins(kInset, kListTop, kInset, kTitleBelow);
    titleColumn->addWidget(new PageTitle(AppLocalizations::current().licensesPageTitle(), titleRow));
    view->addBoxRow(titleRow);
    // Items are built from a copy of the entries so that the page's list stays what arrived.
    auto entries = std::make_shared<const std::vector<LicenseEntry>>(entries_);
    // The builder runs after this function has returned, whenever a row is needed, so it owns a
    // share of the vector; capturing a local by reference would dangle.
    list_ = &view->addList([entries](int index) { return new LicenseItem((*entries)[static_cast<std::size_t>(index)]); },
                           static_cast<int>(entries->size()));
    // scrollView() and list() turn from null to set only here, so callers can take either as a
    // sign of the loaded list.
    view_ = view;
    switcher_->setChild(view, QStringLiteral("loaded"));
    new zyn::PageCardOverlapNotifier(*view, titleRow);
}

}  // namespace quillane


#include "moc_licenses_page.cpp"
