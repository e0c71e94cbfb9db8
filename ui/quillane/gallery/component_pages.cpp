/*
 * Builds the gallery pages that show the app's components in sample states, and registers them by
 * name. addComponentPages() hands the page functions to the gallery; each takes a dark flag and a
 * parent and returns a finished widget. Every page starts from page(), which gives it the theme
 * and the one image cache all pages share. That cache is filled on first use with pictures painted
 * here, so the samples need no network, while one further address is left out of it to show how
 * components look when an image fails.
 */
#include "ui/quillane/gallery/component_pages.h"

#include "kit/async/clock.h"
#include "ui/quillane/design_system/components/audio_waveform/audio_waveform_painter.h"
#include "ui/quillane/design_system/components/avatar/space_avatar.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/design_system/components/buttons/task_row_buttons.h"
#include "ui/quillane/design_system/components/buttons/zyn_button.h"
#include "ui/quillane/design_system/components/chips/chips.h"
#include "ui/quillane/design_system/components/images/cached_image.h"
#include "ui/quillane/design_system/components/images/image_cache_scope.h"
#include "ui/quillane/design_system/components/metadata/metadata_buttons.h"
#include "ui/quillane/design_system/components/pickers/quillane_date_picker.h"
#include "ui/quillane/design_system/components/sidebar/sidebar_tile.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/gallery/gallery_pages.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_image_cache/cache_folder.h"
#include "ui/zyn_image_cache/image_cache_service.h"

#include <QBuffer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cmath>

namespace quillane::gallery {

namespace {

using zyn::gallery::galleryCaption;
using zyn::gallery::themedPage;

// The .invalid domain is reserved and never resolves, so these three pictures can only come from
// the cache, where each address is the key of its entry. Use an address on a page only after
// adding it to galleryCache().
const QString photoUrl = QStringLiteral("http://images.gallery.invalid/photo.png");
const QString coverUrl = QStringLiteral("http://images.gallery.invalid/cover.png");
const QString iconUrl = QStringLiteral("http://images.gallery.invalid/source.png");
// Deliberately not written to the cache: the pages use it to show placeholders for a failed load.
const QString missingUrl = QStringLiteral("http://127.0.0.1:9/missing.png");

// Encodes in memory. The buffer writes straight into bytes and has to be open for writing before
// save().
QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Paints a sample picture with a gradient from the top left to the bottom right corner: either a
// rounded tile with clear corners, or a full rectangle with a pale circle on it.
QImage gradientImage(QSize size, QColor a, QColor b, bool round = false) {
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, and the rounded form never paints its corners;
    // without this fill they would show random colours.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, a);
    gradient.setColorAt(1, b);
    if (round) {
        painter.setBrush(gradient);
        painter.setPen(Qt::NoPen);
        // The corner radii are a quarter of each side: 12 for the 48 x 48 icon.
        painter.drawRoundedRect(QRectF(QPointF(0, 0), size), size.width() / 4.0, size.height() / 4.0);
    } else {
        painter.fillRect(image.rect(), gradient);
        painter.setBrush(QColor(255, 255, 255, 120));
        painter.setPen(Qt::NoPen);
        // Both radii come from the width, so the shape stays a circle in a picture that isn't
        // square: at 160 x 120 the centre is (112, 42) and the radius 28.8.
        painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.35), size.width() * 0.18, size.width() * 0.18);
    }
    return image;
}

// The gallery's image cache: a folder of its own with the pictures already in it.
std::shared_ptr<zyn::ImageCacheService> galleryCache() {
    // Declared before the service so that it is destroyed after it: the folder is deleted with
    // this object.
    static QTemporaryDir dir;
    // The lambda runs once, on the first call; later calls return the same service. The pictures
    // are written before the service is created, so it starts on a filled folder.
    static std::shared_ptr<zyn::ImageCacheService> service = [] {
        zyn::ImageCacheConfig config;
        config.folder = dir.path() + "/customCacheKey";
        const zyn::CacheFolder folder(config.folder);
        // Read once, so that all three entries carry the same time.
        const std::int64_t now = kit::currentClock().nowMicros();
        const std::pair<QString, QImage> images[] = {
            {photoUrl, gradientImage({96, 96}, QColor(0xFF, 0xB3, 0x47), QColor(0xE9, 0x1E, 0x63))},
            {coverUrl, gradientImage({160, 120}, QColor(0x21, 0x96, 0xF3), QColor(0x00, 0x96, 0x88))},
            {iconUrl, gradientImage({48, 48}, QColor(0x67, 0x3A, 0xB7), QColor(0x3F, 0x51, 0xB5), true)},
        };
        for (const auto& [url, image] : images) {
            const QByteArray bytes = png(image);
            folder.write({url, now, now, bytes.size()}, bytes);
        }
        return std::make_shared<zyn::ImageCacheService>(config);
    }();
    return service;
}

// The common start of the pages: a themed widget with the shared cache attached, so that the image
// components placed in it can find their pictures.
QWidget* page(bool dark, QWidget* parent) {
    QWidget* p = themedPage(dark, parent);
    provideImageCache(p, galleryCache());
    return p;
}

// Constructing the layout with p installs it there. Widgets added later, directly or through a
// nested row, become children of p, which is why the pages can create them without a parent.
QGridLayout* grid(QWidget* p) {
    auto* g = new QGridLayout(p);
    g->setContentsMargins(16, 16, 16, 16);
    g->setHorizontalSpacing(16);
    g->setVerticalSpacing(12);
    return g;
}

// Returns its argument, so a widget can be created, sized and added in one expression.
QWidget* fixed(QWidget* w, int width, int height) {
    w->setFixedSize(width, height);
    return w;
}

QWidget* avatarsPage(bool dark, QWidget* parent) {
    QWidget* p = page(dark, parent);
    auto* g = grid(p);
    g->addWidget(galleryCaption("initials 16 / 24 / 32 / 40", p), 0, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    const std::pair<const char*, const char*> people[] = {
        {"u-1", "Ada Lovelace"}, {"u-2", "grace hopper"}, {"u-3", "Linus"}, {"u-4", "Margaret Heafield Hamilton"}};
    // Grows by 8 per person, giving 16, 24, 32 and 40 as the caption says; a fifth person would
    // need a new caption.
    int size = 16;
    for (const auto& [id, name] : people) {
        // The size is converted explicitly because braces reject the narrowing from a variable int
        // to double.
        row->addWidget(fixed(new UserAvatar({.user = {.userId = id, .displayName = name}, .size = double(size)}), size, size));
        size += 8;
    }
    g->addLayout(row, 0, 1, Qt::AlignLeft);
    g->addWidget(galleryCaption("photo, default, failed photo", p), 1, 0);
    auto* row2 = new QHBoxLayout;
    row2->setSpacing(10);
    // Four cases in turn: a cached photo, a user with neither name nor photo, a named user whose
    // photo fails, and initials at 40 % opacity.
    row2->addWidget(fixed(new UserAvatar({.user = {.photoUrl = photoUrl}, .size = 40}), 40, 40));
    row2->addWidget(fixed(new UserAvatar({.user = {.userId = "x"}, .size = 40}), 40, 40));
    row2->addWidget(fixed(new UserAvatar({.user = {.displayName = "Ada", .photoUrl = missingUrl}, .size = 40}), 40, 40));
    row2->addWidget(fixed(new UserAvatar({.user = {.displayName = "Half Faded"}, .size = 40, .opacity = 0.4}), 40, 40));
    g->addLayout(row2, 1, 1, Qt::AlignLeft);
    g->addWidget(galleryCaption("spaces: team, personal, other", p), 2, 0);
    auto* row3 = new QHBoxLayout;
    row3->setSpacing(10);
    // Only "team" has a photo; the other two ids get nullopt, so their avatars must do without
    // one.
    const auto lookup = [](const QString& id) -> std::optional<QString> {
        return id == "team" ? std::optional<QString>(photoUrl) : std::nullopt;
    };
    for (const char* id : {"team", "personal_space", "other-team"}) row3->addWidget(fixed(new SpaceAvatar(id, 32, lookup), 32, 32));
    auto* orbit = new OrbitingAvatarsButton(fixed(new UserAvatar({.user = {.displayName = "Settings"}, .size = 32}), 32, 32), [] {});
    row3->addWidget(fixed(orbit, 32, 32));
    g->addLayout(row3, 2, 1, Qt::AlignLeft);
    return p;
}

QWidget* imagesPage(bool dark, QWidget* parent) {
    QWidget* p = page(dark, parent);
    auto* g = grid(p);
    g->addWidget(galleryCaption("cover, contain", p), 0, 0);
    auto* row = new QHBoxLayout;
    // The picture is 160 x 120 and the box 120 x 60, so the two fits visibly differ: filling the
    // box takes a scale of 0.75 (120 x 90, cut by 30 in height), showing all of it a scale of 0.5
    // (80 x 60, with 40 of the width left free).
    row->addWidget(fixed(new CachedImage({.url = coverUrl, .fit = ImageFit::cover, .width = 120, .height = 60}), 120, 60));
    row->addWidget(fixed(new CachedImage({.url = coverUrl, .fit = ImageFit::contain, .width = 120, .height = 60}), 120, 60));
    g->addLayout(row, 0, 1, Qt::AlignLeft);
    g->addWidget(galleryCaption("error placeholder", p), 1, 0);
    // The placeholder is passed as a function that makes the widget when called. The cast gives
    // the lambda the return type QWidget*.
    g->addWidget(fixed(new CachedImage({.url = missingUrl,
                                        .errorPlaceholder = [p] { return static_cast<QWidget*>(galleryCaption("(no image)", p)); },
                                        .width = 120,
                                        .height = 24}),
                       120, 24),
                 1, 1);
    return p;
}

QWidget* datePickerPage(bool dark, QWidget* parent) {
    QWidget* p = page(dark, parent);
    auto* g = grid(p);
    const zyn::LocalDate today = zyn::LocalDate::today();
    // Stays in today's month, so the picked day is on the page shown: the 19th gives the 24th, the
    // 20th gives the 15th, and even a month of 28 days has room.
    const zyn::LocalDate picked = today.addDays(today.day() < 20 ? 5 : -5);
    g->addWidget(galleryCaption("en_US (Sunday first)", p), 0, 0);
    g->addWidget(fixed(new QuillaneDatePicker({.initialDate = today, .selectedDate = picked, .locale = QLocale("en_US")}), 320, 240), 1, 0);
    g->addWidget(galleryCaption("en_GB (Monday first), nothing picked", p), 0, 1);
    g->addWidget(fixed(new QuillaneDatePicker({.initialDate = today, .locale = QLocale("en_GB")}), 320, 240), 1, 1);
    return p;
}

QWidget* audioPage(bool dark, QWidget* parent) {
    QWidget* p = page(dark, parent);
    auto* g = grid(p);
    std::vector<double> data;
    // A fixed formula, so the bars are the same on every run. The sine gives the waves and the
    // factor, between 0.3 and 0.93, roughens them: for i = 1 it is 0.79, and 0.43 x 0.79 gives
    // about 0.34. No value is negative or reaches 1.
    for (int i = 0; i < 48; ++i) data.push_back(std::abs(std::sin(i * 0.45)) * (0.3 + 0.7 * ((i * 7) % 10) / 10.0));
    const QColor colour = zyn::QuillaneTheme::of(p).colorScheme().textPrimary;
    int row = 0;
    // The same data and colour in each row, so that only the progress differs.
    for (double progress : {0.0, 0.5, 1.0}) {
        g->addWidget(galleryCaption(QStringLiteral("progress %1").arg(progress), p), row, 0);
        g->addWidget(fixed(new AudioWaveformView(AudioWaveformPainter(data, progress, colour)), 240, 44), row, 1);
        ++row;
    }
    return p;
}

QWidget* sidebarPage(bool dark, QWidget* parent) {
    QWidget* p = page(dark, parent);
    auto* column = new QVBoxLayout(p);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(0);
    // The widget is wider and higher than the 16 pixel icon, which gives every tile the same
    // leading space.
    const auto icon = [](const zyn::QuillaneIconData& data) {
        auto* w = new zyn::QuillaneIcon({.icon = data, .size = 16});
        w->setFixedSize(28, 20);
        return w;
    };
    const auto tile = [&](const char* title, bool selected, bool highlighted, QWidget* trailing = nullptr) {
        auto* t = new SidebarTile({.leading = icon(zyn::QuillaneIcons::list), .title = new QLabel(title), .trailing = trailing,
                                   .isSelected = selected, .isHighlighted = highlighted, .onTap = [] {}});
        t->setFixedWidth(260);
        return t;
    };
    // The tiles that follow are added to the column beside this header, not to a group, so
    // isExpanded only affects how the header itself is drawn.
    column->addWidget(new SidebarGroupHeader({.title = new QLabel("Work"), .onTap = [] {}, .isExpanded = true}));
    column->addWidget(tile("Inbox", false, false));
    column->addWidget(tile("Today (selected)", true, false, new QLabel("3")));
    column->addWidget(tile("Just added (highlighted)", false, true));
    column->addWidget(new SidebarGroupHeader({.title = new QLabel("Highlighted group"), .onTap = [] {}, .isHighlighted = true}));
    // Here a real group owns its tile: false keeps it collapsed, so "Hidden" should not be seen.
    column->addWidget(new components::SidebarGroup(new SidebarGroupHeader({.title = new QLabel("Collapsed group"), .onTap = [] {}}), false,
                                       {tile("Hidden", false, false)}));
    // Gives the headers and the group the tiles' width, since they were added without one.
    // widget() is null for a layout or a spacer. The tile inside the group is not an item of this
    // column and has its width from tile().
    for (int i = 0; i < column->count(); ++i) {
        if (auto* w = column->itemAt(i)->widget()) w->setFixedWidth(260);
    }
    return p;
}

QWidget* metadataPage(bool dark, QWidget* parent) {
    QWidget* p = page(dark, parent);
    auto* g = grid(p);
    const auto& l10n = AppLocalizations::current();
    // The tooltips are functions of a number because their wording depends on the count.
    const auto labelsTip = [&l10n](int n) { return l10n.generalMetadataLabelsTooltip(n); };
    const auto subtasksTip = [&l10n](int n) { return l10n.generalMetadataSubtaskCountTooltip(n); };
    int row = 0;
    const auto add = [&](const char* name, QWidget* w) {
        g->addWidget(galleryCaption(name, p), row, 0);
        // The row moves on only here, after the caption has used it, so caption and widget share a
        // row.
        g->addWidget(w, row++, 1, Qt::AlignLeft | Qt::AlignVCenter);
    };
    add("task parents", new TaskParentsButton({.parentTitles = {"Work", "Q3 planning"}, .onPressed = [] {}}));
    auto* narrow = new TaskParentsButton({.parentTitles = {"A very long list title", "Another one"}, .onPressed = [] {}});
    // Narrower than the titles need, to force the text to be cut.
    narrow->setFixedSize(150, 22);
    add("task parents, cut", narrow);
    add("list parents", new ListParentsButton({.parentTitles = {"Work", "Projects", "Q3"}, .onParentPressed = [](int) {}}));
    add("labels: none", new LabelsButton({.onPressed = [] {}, .tooltipBuilder = labelsTip}));
    add("labels", new LabelsButton({.labels = {"home", "urgent"}, .onPressed = [] {}, .tooltipBuilder = labelsTip}));
    add("messages", new MessageCountButton(3, l10n.generalMetadataUnreadMessagesTooltip()));
    add("sub-tasks 3/4", new SubTasksLabel(3, 4, subtasksTip));
    add("sub-tasks 0/2", new SubTasksLabel(0, 2, subtasksTip));
    return p;
}

QWidget* chipsPage(bool dark, QWidget* parent) {
    QWidget* p = page(dark, parent);
    auto* g = grid(p);
    int row = 0;
    const auto add = [&](const char* name, std::initializer_list<QWidget*> ws) {
        g->addWidget(galleryCaption(name, p), row, 0);
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        for (QWidget* w : ws) line->addWidget(w, 0, Qt::AlignVCenter);
        // The stretch takes the spare width, so the widgets stay together on the left.
        line->addStretch();
        g->addLayout(line, row++, 1);
    };
    // Fixes a widget at the size it asks for when it is built, and returns QWidget* so that
    // different types fit in one list.
    const auto sized = [](QWidget* w) {
        w->setFixedSize(w->sizeHint());
        return w;
    };
    add("emoji chips", {sized(new EmojiChip(QString::fromUtf8("\xF0\x9F\x8C\xB1"), false, [] {})),
                        sized(new EmojiChip(QString::fromUtf8("\xF0\x9F\x9A\x80"), true, [] {}))});
    add("thumbnail chips", {sized(new ThumbnailChip(coverUrl, false, [] {})), sized(new ThumbnailChip(coverUrl, true, [] {}))});
    add("dots", {sized(new Dot()), sized(new Dot(10, QColor::fromRgba(0xFF4CAF50))), sized(new NotificationDot(zyn::accentRed()))});
    // With no callback the icon is only shown; with one it acts as a button. The third uses the
    // address that fails.
    add("source icon, button, failed", {sized(new ExternalSourceButton(iconUrl, 24, nullptr)),
                                        sized(new ExternalSourceButton(iconUrl, 24, [] {})),
                                        sized(new ExternalSourceButton(missingUrl, 24, nullptr))});
    add("open details", {sized(new OpenTaskDetailsButton([] {}))});
    // The first two share a colour and differ in alpha, 0xFF against 0x80, about half. fromRgba()
    // is needed because QColor's constructor from a QRgb ignores the alpha. The null callback
    // gives the disabled button.
    add("icon button, translucent, disabled",
        {makeQuillaneIconButton([] {}, QColor::fromRgba(0xFF2590F2)), makeQuillaneIconButton([] {}, QColor::fromRgba(0x802590F2)),
         makeQuillaneIconButton(nullptr, zyn::QuillaneTheme::of(p).colorScheme().textSecondary)});
    add("page title", {sized(new PageTitle(AppLocalizations::current().allListsPageHeaderText()))});
    return p;
}

}  // namespace

// Passes the functions and not finished widgets, so that the gallery can build a page in either
// theme. It has to run before a page is looked up by name.
void addComponentPages() {
    zyn::gallery::addPage(QStringLiteral("avatars"), avatarsPage);
    zyn::gallery::addPage(QStringLiteral("images"), imagesPage);
    zyn::gallery::addPage(QStringLiteral("datepicker"), datePickerPage);
    zyn::gallery::addPage(QStringLiteral("audiowaveform"), audioPage);
    zyn::gallery::addPage(QStringLiteral("sidebar"), sidebarPage);
    zyn::gallery::addPage(QStringLiteral("metadata"), metadataPage);
    zyn::gallery::addPage(QStringLiteral("chips"), chipsPage);
}

}  // namespace quillane::gallery
