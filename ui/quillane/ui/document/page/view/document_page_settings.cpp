/*
 * Builds the panel for a list's emoji and cover image, and swaps those settings for a photo search
 * in the same space. The panel keeps only a little state of its own (which of the two views shows,
 * and whether the home is online) and makes its whole body again from it whenever the view or the
 * theme changes. Within the body, the emoji row works the same way: a choice is stored, the chips
 * are brought in line with it, and then the owner's callback hears of it. Callbacks that may
 * outlive a widget hold it through a QPointer and do nothing once it is gone.
 */
#include "ui/quillane/ui/document/page/view/document_page_settings.h"

#include "ui/quillane/design_system/components/chips/chips.h"
#include "ui/quillane/design_system/components/text/styled_label.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/cover_image/cover_image_selector.h"
#include "ui/quillane/ui/common/cover_image/page_settings_sections.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"

#include <QPointer>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quillane {

const QStringList& EmojiSelector::defaultEmojis() {
    static const QStringList emojis{QStringLiteral("🚀"), QStringLiteral("📝"), QStringLiteral("🎉"), QStringLiteral("🛒")};
    return emojis;
}

EmojiSelector::EmojiSelector(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)), selected_(props_.initialEmoji) {
    setObjectName(QStringLiteral("emojiSelector"));
    // Layouts ask heightForWidth() only when the size policy says so; without the flag, wrapped
    // rows would not get their height.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuild();
}

QStringList EmojiSelector::shownEmoji() const {
    const QStringList& defaults = defaultEmojis();
    QStringList shown;
    // An empty string counts as no emoji, and a default is never shown twice. With 🐶 as the list's
    // emoji, choosing 🎉 still shows 🐶 before the four defaults, while choosing 🐱 puts 🐱 in its
    // place.
    const auto custom = [&](const std::optional<QString>& emoji) { return emoji && !emoji->isEmpty() && !defaults.contains(*emoji); };
    if (custom(selected_)) shown << *selected_;
    else if (custom(props_.initialEmoji)) shown << *props_.initialEmoji;
    shown += defaults;
    return shown;
}

// The choice is stored before the rebuild, which reads it to mark the chip. The callback also runs
// when the emoji was already selected.
void EmojiSelector::select(const QString& emoji) {
    selected_ = emoji;
    rebuild();
    if (props_.onEmojiSelected) props_.onEmojiSelected(emoji);
}

void EmojiSelector::rebuild() {
    const QStringList shown = shownEmoji();
    // The chips' object names are the record of what is shown: the text after the prefix is
    // compared with the wanted list, so the prefix here must match the one set on new chips.
    QStringList current;
    for (const auto& chip : chips_)
        if (chip) current << chip->objectName().mid(QStringLiteral("emojiChip:").size());
    if (current == shown) {
        // The same chips: only the mark moves (a tap lands here from inside the tapped chip).
        for (const auto& chip : chips_)
            if (auto* c = static_cast<EmojiChip*>(chip.data())) c->setSelected(selected_ == chip->objectName().mid(QStringLiteral("emojiChip:").size()));
        return;
    }
    // Another custom emoji: new chips; the old ones go once the tap that replaced them is over.
    for (const auto& chip : chips_) {
        if (!chip) continue;
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    const QPointer<EmojiSelector> self(this);
    for (const QString& emoji : shown) {
        auto* chip = new EmojiChip(emoji, selected_ == emoji, [self, emoji] {
            if (self) self->select(emoji);
        }, this);
        chip->setObjectName(QStringLiteral("emojiChip:") + emoji);
        chip->show();
        chips_.emplace_back(chip);
    }
    // The add button is made once and kept through later rebuilds; only the chips are replaced.
    if (!add_) {
        zyn::ZynButton::Props add;
        add.icon = zyn::QuillaneIcons::add;
        add.fixedSize = QSizeF(37, 37);
        add.padding = QMarginsF();
        add.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
        // Made with empty props first, because its press handler needs the button itself as the
        // picker's opener.
        auto* button = new zyn::ZynButton({}, this);
        button->setObjectName(QStringLiteral("emojiSelectorAdd"));
        add.onPressed = [self, button] {
            if (!self || !self->props_.openPicker) return;
            self->props_.openPicker(button, [self](const QString& emoji) {
                if (self) self->select(emoji);
            });
        };
        button->setProps(std::move(add));
        add_ = button;
    }
    // A chip more or less can change the number of rows, so the parent layout is told; the chips
    // are also placed at once, as an unchanged size brings no resize event.
    updateGeometry();
    place(width(), true);
}

// Chips and the add button in rows that wrap, 4 apart; answers the height taken.
int EmojiSelector::place(int width, bool apply) const {
    int x = 0, y = 0, rowHeight = 0;
    std::vector<QWidget*> items;
    for (const auto& chip : chips_)
        if (chip) items.push_back(chip);
    if (add_) items.push_back(add_);
    for (QWidget* item : items) {
        const QSize size = item->sizeHint();
        // With items 37 wide and a width of 100, the second starts at 41 and the third at 82; 82 +
        // 37 = 119 is too wide, so it moves to x 0, y 41, and the height is 78. The x > 0 test
        // keeps an item wider than the row from leaving an empty row above it.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + kSpacing;
            rowHeight = 0;
        }
        // Measuring for heightForWidth() takes the same path without moving anything, so the
        // height answered matches the rows laid out.
        if (apply) item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + kSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight;
}

int EmojiSelector::heightForWidth(int width) const { return place(width, false); }

QSize EmojiSelector::sizeHint() const { return {240, heightForWidth(240)}; }

void EmojiSelector::resizeEvent(QResizeEvent*) { place(width(), true); }

DocumentPageSettings::DocumentPageSettings(QString documentId, Services services, QWidget* parent)
    : QWidget(parent), documentId_(std::move(documentId)), services_(std::move(services)) {
    setObjectName(QStringLiteral("documentPageSettings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Made before it reaches the side pane: its views take the theme they land in.
    const QPointer<DocumentPageSettings> self(this);
    zyn::QuillaneTheme::depend(this, [self] {
        if (self) self->rebuild();
    });
    // Read before the first rebuild, which hands the state to the new cover selector.
    if (services_.isOnline) online_ = services_.isOnline();
    if (services_.listenOnline) unlistenOnline_ = services_.listenOnline([self] {
        if (self) self->followOnline();
    });
    rebuild();
}

// Members are destroyed before QWidget deletes its children, so the body has to be deleted here,
// while the view model still exists.
DocumentPageSettings::~DocumentPageSettings() {
    if (unlistenOnline_) std::exchange(unlistenOnline_, nullptr)();
    // The search's view goes before its view model.
    delete body_.data();
}

QString DocumentPageSettings::title() const {
    const AppLocalizations& t = AppLocalizations::current();
    return showImageSearch_ ? t.unsplashTitle() : t.documentCustomizeListTitle();
}

void DocumentPageSettings::followOnline() {
    if (!services_.isOnline) return;
    online_ = services_.isOnline();
    // There is no cover selector during the photo search; the stored state reaches the next one
    // when the settings are built again.
    if (cover_) cover_->setOnline(online_);
}

void DocumentPageSettings::toggleImageSearch() {
    showImageSearch_ = !showImageSearch_;
    rebuild();
}

void DocumentPageSettings::rebuild() {
    const AppLocalizations& t = AppLocalizations::current();
    const auto theme = zyn::QuillaneTheme::of(this);
    // Deleted before the view model is reset or replaced below, since the search's view may still
    // use it. This also clears the QPointers to the widgets inside.
    delete body_.data();
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = styledLabel(title(), theme.textTheme().h4, theme.colorScheme().textPrimary, body_);
    heading->setObjectName(QStringLiteral("documentPageSettingsTitle"));
    heading->setContentsMargins(16, 16, 16, 8);
    titleLabel_ = heading;
    column->addWidget(heading);
    const QPointer<DocumentPageSettings> self(this);
    if (!showImageSearch_) {
        imageSearch_.reset();
        EmojiSelector::Props emoji;
        emoji.initialEmoji = services_.emoji;
        emoji.onEmojiSelected = services_.onEmojiSelected;
        emoji.openPicker = services_.openPicker;
        emoji_ = new EmojiSelector(std::move(emoji));
        column->addWidget(pageSettingsSection(t.documentEmojiSectionHeader(), emoji_, true, body_));
        auto* cover = new CoverImageSelector([self] {
            if (self) self->toggleImageSearch();
        }, ListImageSearch{documentId_});
        cover->setObjectName(QStringLiteral("documentCoverImageSelector"));
        cover->setOnline(online_);
        cover_ = cover;
        column->addWidget(pageSettingsSection(t.pageSettingsCoverImageSectionHeader(), cover, true, body_));
    } else {
        // Each rebuild in this mode, a theme change included, asks for a new view model. Without
        // one, only the heading shows.
        if (services_.makeImageSearch) imageSearch_ = services_.makeImageSearch();
        if (imageSearch_) addCoverPhotoSearch(column, imageSearch_.get(), QStringLiteral("documentImageSearch"), this, body_);
    }
    column->addStretch(1);
    layout()->addWidget(body_);
    body_->show();
}

}  // namespace quillane

#include "moc_document_page_settings.cpp"
