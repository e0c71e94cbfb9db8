#include "ui/quillane/gallery/feature_blocks_page.h"

#include "kit/engine/engine_instance.h"
#include "kit/engine/root_window.h"
#include "plugins/engine_context/engine_context_plugin.h"
#include "plugins/zyn_native_extensions/zyn_native_extensions_plugin.h"
#include "ui/quillane/business_logic/attachments/attachment_source.h"
#include "ui/quillane/ui/common/animated_list/collapsible_sliver.h"
#include "ui/quillane/ui/common/animated_list/diff_util_zyn_sliver_list.h"
#include "ui/quillane/ui/common/context_menu/menu_probe.h"
#include "ui/quillane/ui/common/context_menu/zyn_context_menu.h"
#include "ui/quillane/ui/common/drag_and_drop/view/drag_sources.h"
#include "ui/quillane/ui/common/drag_and_drop/view/drop_list.h"
#include "ui/zyn_design/gallery/gallery_pages.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_native_extensions/context_menu_widget.h"
#include "ui/zyn_native_extensions/menu.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPointingDevice>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

#include <unistd.h>

namespace quillane::gallery {

namespace {

// The window's engine with the two plug-ins a window engine has, so that the page's drags run
// through the native side's QDrag and X's drag and drop like the application's. One per window
// (the light and dark pages side by side share it); it goes with the window, after its pages.
class GalleryEngine final : public QObject {
public:
    explicit GalleryEngine(QWidget* window) : QObject(window) {
        setObjectName(QStringLiteral("galleryEngine"));
        kit::rootWindowOf(engine_).widget = window;
        auto context = engine_.registrarForPlugin("engine_context");
        quillane::plugins::EngineContextPlugin::registerWithRegistrar(context);
        auto extensions = engine_.registrarForPlugin("zyn_native_extensions");
        quillane::plugins::ZynNativeExtensionsPlugin::registerWithRegistrar(extensions);
        engine_.launch();
    }
    kit::EngineInstance& engine() { return engine_; }

    static kit::EngineInstance& of(QWidget* window) {
        for (QObject* child : window->children())
            if (auto* held = dynamic_cast<GalleryEngine*>(child)) return held->engine();
        return (new GalleryEngine(window))->engine();
    }

private:
    kit::EngineInstance engine_;
};

// A task row: a check circle and a title on the card colour.
class TaskRow final : public QWidget {
public:
    explicit TaskRow(QString title) : title_(std::move(title)) { setFixedHeight(40); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return 40; }
    const QString& title() const { return title_; }
    void setTitle(QString title) {
        title_ = std::move(title);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto theme = zyn::QuillaneTheme::of(this);
        const auto& c = theme.colorScheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), c.background);
        p.setPen(QPen(c.textSecondary, 1.5));
        p.drawEllipse(QRectF(14, 12, 16, 16));
        p.setPen(c.textPrimary);
        p.setFont(theme.textTheme().controlsSingle.toFont());
        p.drawText(QRectF(40, 0, width() - 48, height()), Qt::AlignVCenter, title_);
    }

private:
    QString title_;
};

// The card a list stands on.
class ListCard final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        const auto& c = zyn::QuillaneTheme::of(this).colorScheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.fill, 1));
        p.setBrush(c.background);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

struct ListSetup {
    QString name;
    QStringList rows;
    bool accepts = true;
    bool scrolls = false;
    bool asWhole = false;  // takes drops as a whole: an outline instead of a line
};

// The page's lists: a drag from one to another moves the row there, after the row before the
// line; "Done" refuses every drag and fades; "Someday" is long and scrolls at its edges.
class DropListDemo final : public QWidget {
public:
    DropListDemo(kit::EngineInstance& engine, QWidget* parent) : QWidget(parent), engine_(engine) {
        const std::vector<ListSetup> setups = {
            {QStringLiteral("Today"), {"Water the plants", "Call the garage", "Book train tickets", "Send the invoice"}, true, false},
            {QStringLiteral("Tomorrow"), {"Weekly review", "Pay the rent", "Answer Maria", "Plan the trip"}, true, false},
            {QStringLiteral("Done"), {"Tidy the kitchen", "Draft the budget", "Renew the passport"}, false, false},
            {QStringLiteral("Someday"), someday(), true, true},
            {QStringLiteral("Inbox"), {"Sort the photos", "Fix the bike"}, true, false, true},
        };
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(20);
        for (const ListSetup& setup : setups) row->addLayout(column(setup), 1);
    }

private:
    static QStringList someday() {
        QStringList out;
        for (int i = 1; i <= 24; ++i) out << QStringLiteral("Someday idea %1").arg(i);
        return out;
    }

    QVBoxLayout* column(const ListSetup& setup) {
        auto* column = new QVBoxLayout;
        column->setSpacing(8);
        QString caption = setup.name;
        if (!setup.accepts) caption += QStringLiteral(": refuses drags");
        if (setup.asWhole) caption += QStringLiteral(": takes a task as a whole");
        if (setup.accepts && !setup.asWhole && !setup.scrolls) caption += QStringLiteral(": takes files too");
        column->addWidget(zyn::gallery::galleryCaption(caption, this));
        // The list's area: the section (and for a long list the scroll area around it).
        auto* body = new ListCard;
        auto* bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(6, 8, 6, 8);
        auto* list = new DropList(engine_, body);
        list->setObjectName(setup.name);
        DropSectionModel::Callbacks callbacks;
        const bool accepts = setup.accepts;
        const QString name = setup.name;
        // Tasks move between the lists; files dragged in from other programs are copied in.
        callbacks.canDrop = [accepts](const DropData& data, DropOperation operation, DropIdentity) -> QCoro::Task<bool> {
            if (data.hasLocalTask()) co_return accepts && operation == DropOperation::move;
            co_return accepts && data.hasExternalDropItems() && operation == DropOperation::copy;
        };
        callbacks.decodeIdentifier = [](const DropData& data) -> QCoro::Task<std::optional<QString>> {
            const auto* task = data.localDragData() ? data.localDragData()->as<LocalDragData::Task>() : nullptr;
            co_return task ? std::optional<QString>(task->taskId) : std::nullopt;
        };
        if (setup.asWhole) callbacks.dropMode = [](const DropData&) -> QCoro::Task<DropMode> { co_return DropMode::section; };
        QPointer<DropListDemo> self(this);
        callbacks.onDrop = [self, name](const DropData& data, DropOperation, DropIdentity after) {
            const auto* task = data.localDragData() ? data.localDragData()->as<LocalDragData::Task>() : nullptr;
            if (self && !task) {
                data.handleDroppedFiles([self, name, after](std::shared_ptr<AttachmentSource> file) {
                    if (self) self->addFile(std::move(file), name, after);
                });
                return;
            }
            if (!self || !task) return;
            say(QStringLiteral("drop: %1 after %2").arg(task->taskId, after ? *after : QStringLiteral("none")) + QStringLiteral(" in ") + name);
            // Moved once the drag has ended (the rows stay while it runs).
            const QString taskId = task->taskId;
            QTimer::singleShot(300, self, [self, taskId, name, after] {
                if (self) self->move(taskId, name, after);
            });
        };
        auto* section = new DropSectionWidget(list->model(), list, std::move(callbacks));
        sections_[setup.name] = section;
        QPointer<DropSectionWidget> shown(section);
        auto lineSeen = std::make_shared<std::optional<double>>();
        for (const QString& title : setup.rows) section->addRow(makeRow(title), title);
        QWidget* content = section;
        if (setup.scrolls) {
            auto* area = new QScrollArea;
            area->setObjectName(setup.name + QStringLiteral(" scroll"));
            area->setFrameShape(QFrame::NoFrame);
            area->setWidgetResizable(true);
            area->setWidget(section);
            area->setFixedHeight(360);
            // Scrolled by the wheel and by drags resting at its edges; no bar of the default style.
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->viewport()->setAutoFillBackground(false);
            section->setAutoFillBackground(false);
            area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
            QScrollBar* bar = area->verticalScrollBar();
            QObject::connect(bar, &QScrollBar::valueChanged, area, [name](int value) {
                say(QStringLiteral("scrolled: %1 %2").arg(name).arg(value));
            });
            content = new DragScroller(engine_, area, bar, 75, 75);
        }
        if (!setup.accepts) {
            auto* fade = new DropFade(content, [](const DropData&) { return false; });
            // Reported once it has reached the refused opacity.
            auto* poll = new QTimer(fade);
            QPointer<DropFade> watched(fade);
            auto reported = std::make_shared<double>(1.0);
            QObject::connect(poll, &QTimer::timeout, fade, [watched, name, reported] {
                if (!watched) return;
                const double now = watched->opacity();
                if (now == *reported || (now != DropFadeWidget::kRefused && now != 1.0)) return;
                *reported = now;
                say(QStringLiteral("faded: %1 %2").arg(name).arg(now));
            });
            poll->start(20);
            content = fade;
        }
        bodyLayout->addWidget(content);
        bodyLayout->addStretch(1);
        // The line as the list's model leaves it after each event.
        auto* watch = new QTimer(list);
        QObject::connect(watch, &QTimer::timeout, list, [shown, name, lineSeen] {
            if (!shown) return;
            const DropPlace& place = shown->model().place();
            if (place.indicatorOffset == *lineSeen) return;
            *lineSeen = place.indicatorOffset;
            if (place.indicatorOffset)
                say(QStringLiteral("line: %1 after %2").arg(name, place.dropAfter ? *place.dropAfter : QStringLiteral("none")));
            else
                say(QStringLiteral("line: %1 none").arg(name));
        });
        watch->start(20);
        column->addWidget(list, 1);
        return column;
    }

    QWidget* makeRow(const QString& title) {
        auto* task = new TaskRow(title);
        task->setObjectName(title);
        auto* draggable = new ZynDraggable(engine_, task);
        const QString taskId = title;
        auto payload = [taskId]() -> QCoro::Task<std::optional<LocalDragData>> {
            co_return LocalDragData::task(TaskLocation::quillane(QuillaneType::today), taskId);
        };
        auto* item = new ZynDragItem(draggable, std::move(payload), {DropOperation::move, DropOperation::copy});
        // A right click shows the row's menu as the system's context menu.
        kit::EngineInstance* engine = &engine_;
        QPointer<DropListDemo> self(this);
        auto menu = [engine, self, taskId](std::shared_ptr<zyn::MenuRequest> request) -> QCoro::Task<std::shared_ptr<const zyn::Menu>> {
            zyn::MenuIds& ids = zyn::MenuIds::of(*engine);
            request->onShowMenu.addListener([taskId] { say(QStringLiteral("menu shown: ") + taskId); });
            request->onHideMenu.addListener([taskId] { say(QStringLiteral("menu hidden: ") + taskId); });
            std::vector<zyn::MenuElementPtr> items;
            items.push_back(std::make_shared<zyn::MenuAction>(
                ids, [self, taskId] {
                    if (self) self->move(taskId, QStringLiteral("Tomorrow"), std::nullopt);
                },
                QStringLiteral("Move to Tomorrow"), ZynNativeIcons::arrowRight()));
            items.push_back(std::make_shared<zyn::MenuSeparator>(ids));
            items.push_back(std::make_shared<zyn::MenuAction>(
                ids, [taskId] { say(QStringLiteral("delete: ") + taskId); }, QStringLiteral("Delete"), ZynNativeIcons::trash(), std::nullopt,
                zyn::MenuActionAttributes{false, true}));
            co_return std::make_shared<const zyn::Menu>(ids, std::move(items));
        };
        auto* withMenu = new ZynContextMenuWidget(engine_, item, std::move(menu), nullptr);
        withMenu->setFixedHeight(40);
        return withMenu;
    }

    // A file dropped from another program, read to its end: a row of its name in the list, and
    // "dropped file: <name> <bytes read> in <list>".
    void addFile(std::shared_ptr<AttachmentSource> file, const QString& into, const DropIdentity& after) {
        const QString fileName = file->fileName().value_or(QStringLiteral("Dropped file"));
        const int id = nextRead_++;
        auto read = std::make_shared<qint64>(0);
        const std::weak_ptr<AttachmentSource> source = file;
        QPointer<DropListDemo> self(this);
        Reading& reading = reading_[id];
        reading.file = file;
        reading.subscription = file->stream().listen(
            [source, read](const QByteArray& chunk) {
                *read += chunk.size();
                if (auto held = source.lock()) held->requestMore();
            },
            [fileName](std::exception_ptr) { say(QStringLiteral("dropped file unreadable: ") + fileName); },
            [self, id, read, fileName, into, after] {
                if (!self) return;
                if (DropSectionWidget* target = self->sections_[into]) {
                    QWidget* row = self->makeRow(fileName);
                    target->insertRowAfter(row, fileName, after);
                    row->show();
                }
                say(QStringLiteral("dropped file: %1 %2 in %3").arg(fileName).arg(*read).arg(into));
                // Released after this call, which runs inside the stream.
                QTimer::singleShot(0, self, [self, id] {
                    if (!self) return;
                    if (auto found = self->reading_.find(id); found != self->reading_.end()) {
                        found->second.file->close();
                        self->reading_.erase(found);
                    }
                });
            });
        file->requestMore();
    }

    void move(const QString& taskId, const QString& into, const DropIdentity& after) {
        for (auto& [name, section] : sections_) {
            if (!section) continue;
            QWidget* row = section->takeRow(taskId);
            if (!row) continue;
            row->deleteLater();
            break;
        }
        if (DropSectionWidget* target = sections_[into]) {
            QWidget* row = makeRow(taskId);
            target->insertRowAfter(row, taskId, after);
            row->show();
        }
        say(QStringLiteral("moved: %1 into %2").arg(taskId, into));
    }

    kit::EngineInstance& engine_;
    std::map<QString, QPointer<DropSectionWidget>> sections_;
    // The dropped files being read.
    struct Reading {
        std::shared_ptr<AttachmentSource> file;
        kit::Subscription subscription;
    };
    std::map<int, Reading> reading_;
    int nextRead_ = 0;
};

// Four lists as real drop targets of the window's engine: rows dragged between them with the
// insertion line, "Done" fading while it refuses the drag, "Someday" scrolling at its edges. The
// page prints each row's centre ("row: <title> at x,y" in the window), the lines, drops, fades
// and scroll positions for the tests that drive it.
// The commands of the menus and drop list pages, a line each on standard input, for a test to
// drive their touch menus and drags (the X server has no touch screen): "touch down|move|up <finger> <x> <y>" (window coordinates)
// puts a finger of a touch screen down, moves or lifts it; "menus" answers "menus: " and the open
// menus as the probe lists them; "grab <file>" saves the window's picture and "grabscreen <file>" the
// screen's where the window stands (a drag's picture window over it included); both answer "grabbed".
class TouchPageCommands final : public QObject {
public:
    explicit TouchPageCommands(QWidget* page) : QObject(page), page_(page), notifier_(0, QSocketNotifier::Read, this) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { readLines(); });
    }

private:
    void readLines() {
        char buffer[512];
        const qint64 read = ::read(0, buffer, sizeof buffer);
        if (read <= 0) {
            notifier_.setEnabled(false);
            return;
        }
        pending_.append(buffer, read);
        for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
            pending_.remove(0, end + 1);
            run(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        }
    }
    void run(const QStringList& words) {
        if (!page_ || words.isEmpty()) return;
        QWidget* window = page_->window();
        if (words[0] == QLatin1String("touch") && words.size() == 5) {
            static QPointingDevice* screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
            const int finger = words[2].toInt();
            const QPoint at(words[3].toInt(), words[4].toInt());
            auto sequence = QTest::touchEvent(window, screen);
            if (words[1] == QLatin1String("down")) sequence.press(finger, at);
            else if (words[1] == QLatin1String("move")) sequence.move(finger, at);
            else sequence.release(finger, at);
            sequence.commit();
        } else if (words[0] == QLatin1String("menus")) {
            say(QStringLiteral("menus: ") + QString::fromStdString(probeOpenMenus(window).dump()));
        } else if (words[0] == QLatin1String("grab") && words.size() == 2) {
            window->grab().save(words[1]);
            say(QStringLiteral("grabbed"));
        } else if (words[0] == QLatin1String("grabscreen") && words.size() == 2) {
            // What the screen shows where the window stands, windows above it included (the
            // part of the window on the screen).
            const QRect frame = QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) & window->screen()->geometry();
            window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(words[1]);
            say(QStringLiteral("grabbed"));
        }
    }

    QPointer<QWidget> page_;
    QSocketNotifier notifier_;
    QByteArray pending_;
};

QWidget* dropListPage(bool dark, QWidget* parent) {
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    page->setMinimumSize(1320, 500);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    // Built once the page is in its window, whose engine the drags go through.
    QPointer<QWidget> held(page);
    QTimer::singleShot(0, page, [held, layout] {
        if (!held) return;
        QWidget* window = held->window();
        auto* monitor = new ZynDropMonitor(GalleryEngine::of(window), new DropListDemo(GalleryEngine::of(window), nullptr));
        layout->addWidget(monitor, 1);
        monitor->show();
        QTimer::singleShot(200, held, [held, window] {
            if (!held) return;
            // The rows have no meta-object of their own: found by their type.
            for (QWidget* widget : held->findChildren<QWidget*>()) {
                auto* row = dynamic_cast<TaskRow*>(widget);
                if (!row || !row->isVisibleTo(window)) continue;
                const QPoint centre = row->mapTo(window, row->rect().center());
                say(QStringLiteral("row: %1 at %2,%3").arg(row->title()).arg(centre.x()).arg(centre.y()));
            }
            new TouchPageCommands(held);
            say(QStringLiteral("drop lists ready"));
        });
    });
    return page;
}

// A section's header: a chevron turning as it folds, its title and count; a click folds or
// unfolds the section.
class SectionHeader final : public QWidget {
public:
    SectionHeader(QString title, int count, std::function<void()> toggle)
        : title_(std::move(title)), count_(count), toggle_(std::move(toggle)) {
        setCursor(Qt::PointingHandCursor);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return 44; }
    void setFolded(bool folded) {
        folded_ = folded;
        update();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && toggle_) toggle_();
    }
    void paintEvent(QPaintEvent*) override {
        const auto theme = zyn::QuillaneTheme::of(this);
        const auto& c = theme.colorScheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), c.background);
        // The chevron points down while unfolded, right while folded.
        p.save();
        p.translate(22, height() / 2.0);
        p.rotate(folded_ ? -90 : 0);
        p.setPen(QPen(c.textSecondary, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(-4, -2), QPointF(0, 2), QPointF(4, -2)}));
        p.restore();
        QFont font = theme.textTheme().controlsSingle.toFont();
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(c.textPrimary);
        const QRectF text(40, 0, width() - 80, height());
        p.drawText(text, Qt::AlignVCenter, title_);
        p.setPen(c.textSecondary);
        p.drawText(QRectF(0, 0, width() - 20, height()), Qt::AlignVCenter | Qt::AlignRight, QString::number(count_));
        p.setPen(QPen(c.fill, 1));
        p.drawLine(QPointF(16, height() - 0.5), QPointF(width() - 16, height() - 0.5));
    }

private:
    QString title_;
    int count_;
    std::function<void()> toggle_;
    bool folded_ = false;
};

// Three task sections in one scrolling list, each folding its rows under its header with a
// click (140 ms, ease-in-out) and unfolding them with the next; "Later" starts folded. The page
// prints each header's centre and each section's rest ("folded: <name>" / "unfolded: <name>
// <extent>") for the tests that drive it.
QWidget* foldingSectionsPage(bool dark, QWidget* parent) {
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    page->setMinimumSize(520, 640);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* card = new ListCard;
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(1, 8, 1, 8);
    auto* view = new kit::sliver::SliverScrollView;
    inner->addWidget(view);
    layout->addWidget(card, 1);
    struct Section {
        const char* name;
        std::vector<const char*> rows;
        bool folded;
    };
    static const Section sections[] = {
        {"Today", {"Water the plants", "Call the garage", "Book train tickets", "Send the invoice"}, false},
        {"Tomorrow", {"Weekly review", "Pay the rent", "Answer Maria"}, false},
        {"Later", {"Renew the passport", "Plan the trip", "Draft the budget", "Tidy the kitchen", "Sort the photos"}, true},
    };
    auto held = std::make_shared<std::vector<std::unique_ptr<CollapsibleSliver>>>();
    for (const Section& setup : sections) {
        const QString name = QString::fromUtf8(setup.name);
        std::vector<QString> titles;
        for (const char* row : setup.rows) titles.push_back(QString::fromUtf8(row));
        auto slot = std::make_shared<CollapsibleSliver*>(nullptr);
        auto* header = new SectionHeader(name, static_cast<int>(titles.size()), [slot, name] {
            if (!*slot) return;
            (*slot)->setCollapsed(!(*slot)->collapsed());
            say(QStringLiteral("folding: %1").arg(name));
        });
        header->setObjectName(name);
        header->setFolded(setup.folded);
        view->addBoxRow(header);
        QPointer<SectionHeader> shownHeader(header);
        auto section = std::make_unique<CollapsibleSliver>(
            *view,
            [titles](int index) {
                auto* row = new TaskRow(titles[static_cast<std::size_t>(index)]);
                row->setFixedHeight(40);
                return row;
            },
            static_cast<int>(titles.size()), setup.folded, kit::curves::easeInOut(), [slot, name, shownHeader] {
                if (!*slot) return;
                if (shownHeader) shownHeader->setFolded((*slot)->collapsed());
                if ((*slot)->collapsed()) say(QStringLiteral("folded: %1").arg(name));
                else say(QStringLiteral("unfolded: %1 %2").arg(name).arg((*slot)->scrollExtent()));
            });
        *slot = section.get();
        held->push_back(std::move(section));
    }
    // The sections go with the view.
    auto* keeper = new QObject(view);
    QObject::connect(keeper, &QObject::destroyed, [held] { held->clear(); });
    QPointer<QWidget> shown(page);
    QTimer::singleShot(200, page, [shown, view] {
        if (!shown) return;
        for (QWidget* widget : view->findChildren<QWidget*>()) {
            auto* header = dynamic_cast<SectionHeader*>(widget);
            if (!header || !header->isVisible()) continue;
            const QPoint centre = header->mapTo(shown->window(), header->rect().center());
            say(QStringLiteral("header: %1 at %2,%3").arg(header->objectName()).arg(centre.x()).arg(centre.y()));
        }
        say(QStringLiteral("sections ready"));
    });
    return page;
}


// A task list animated by the difference between one list and the next: "Add a task" puts a new
// task second, "Complete the first" takes the first away, "Move the last up" moves the last task
// to the top. Rows come in and go out over 400 ms; each change prints "animated list: <tasks>".
QWidget* animatedListPage(bool dark, QWidget* parent) {
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    page->setMinimumSize(520, 560);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(zyn::gallery::galleryCaption(QStringLiteral("animated list: rows fade and grow in, fade and shrink away"), page));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    layout->addLayout(buttons);
    auto* card = new ListCard;
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(1, 8, 1, 8);
    auto* view = new kit::sliver::SliverScrollView;
    inner->addWidget(view);
    layout->addWidget(card, 1);
    const std::vector<QString> start{QStringLiteral("Water the plants"), QStringLiteral("Call the garage"), QStringLiteral("Book train tickets"),
                                     QStringLiteral("Send the invoice"), QStringLiteral("Weekly review"), QStringLiteral("Pay the rent")};
    auto list = std::make_shared<DiffUtilZynSliverList>(
        *view, start, [](const QString& title) { return new TaskRow(title); },
        [](QWidget* row, const QString& title) {
            static_cast<TaskRow*>(row)->setTitle(title);
            return true;
        });
    // The list goes with its view.
    auto* keeper = new QObject(view);
    QObject::connect(keeper, &QObject::destroyed, [list]() mutable { list.reset(); });
    const std::weak_ptr<DiffUtilZynSliverList> weak = list;
    auto added = std::make_shared<int>(0);
    const auto change = [weak](const std::function<void(std::vector<QString>&)>& edit) {
        const auto shown = weak.lock();
        if (!shown) return;
        std::vector<QString> items = shown->items();
        edit(items);
        QStringList said(items.begin(), items.end());
        shown->setItems(std::move(items));
        say(QStringLiteral("animated list: ") + said.join(QStringLiteral(", ")));
    };
    const struct {
        const char* label;
        const char* name;
        std::function<void(std::vector<QString>&)> edit;
    } actions[] = {
        {"Add a task", "addTask",
         [added](std::vector<QString>& items) {
             items.insert(items.begin() + std::min<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(items.size())),
                          QStringLiteral("New task %1").arg(++*added));
         }},
        {"Complete the first", "completeFirst",
         [](std::vector<QString>& items) {
             if (!items.empty()) items.erase(items.begin());
         }},
        {"Move the last up", "moveLastUp",
         [](std::vector<QString>& items) {
             if (items.size() > 1) std::rotate(items.rbegin(), items.rbegin() + 1, items.rend());
         }},
    };
    for (const auto& action : actions) {
        zyn::ZynButton::Props props;
        props.label = QString::fromUtf8(action.label);
        props.onPressed = [change, edit = action.edit] { change(edit); };
        auto* button = new zyn::ZynButton(std::move(props), page);
        button->setObjectName(QString::fromUtf8(action.name));
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    return page;
}

// The drawn and platform context menus on two targets: A at the left, B against the right edge
// (where its submenus flip). Each target's menu: "Open" (Ctrl+O), "Move to" with a submenu and a
// nested "More", a separator, "Duplicate" with an icon and the destructive "Delete"; a chosen
// action prints "menu action: <title>", a menu shown and hidden "menu shown: <target>" and
// "menu hidden: <target>".
std::shared_ptr<const zyn::Menu> galleryMenu(kit::EngineInstance& engine) {
    auto& ids = zyn::MenuIds::of(engine);
    auto action = [&ids](const char* title, bool destructive = false, std::optional<zyn::MenuImage> image = std::nullopt,
                         std::optional<zyn::MenuActivator> activator = std::nullopt) {
        const QString text = QString::fromUtf8(title);
        return std::make_shared<zyn::MenuAction>(ids, [text] { say(QStringLiteral("menu action: ") + text); }, text, image, activator,
                                                 zyn::MenuActionAttributes{false, destructive});
    };
    auto more = std::make_shared<zyn::Menu>(ids, std::vector<zyn::MenuElementPtr>{action("Archive"), action("Trash", true)},
                                            QStringLiteral("More"));
    auto moveTo = std::make_shared<zyn::Menu>(
        ids, std::vector<zyn::MenuElementPtr>{action("Work"), action("Home"), std::make_shared<zyn::MenuSeparator>(ids), more},
        QStringLiteral("Move to"));
    return std::make_shared<zyn::Menu>(
        ids, std::vector<zyn::MenuElementPtr>{action("Open", false, std::nullopt, zyn::MenuActivator{"O", false, false, true, false}),
                                              moveTo, std::make_shared<zyn::MenuSeparator>(ids),
                                              action("Duplicate", false, zyn::MenuImage::icon(U'\u2605')), action("Delete", true)});
}

// Target A is also dragged, and two cards under it travel with its drags: a finger held on A and
// pulled away brings them in under the finger, fanned out behind it, and the drag carries the
// three (a mouse drag likewise). Each item says "drag item: <name>" when its drag is made, the drag
// "drag: <n> items" and, once over, "drag ended: <operation>".
zyn::dnd::DragItemWidget* galleryDragItem(QWidget* child, const QString& name, QWidget* parent) {
    return new zyn::dnd::DragItemWidget(
        child,
        [name](zyn::dnd::DragItemRequest) -> QCoro::Task<std::optional<zyn::dnd::DragItem>> {
            say(QStringLiteral("drag item: ") + name);
            co_return DragItemFactory::make(LocalDragData::task(TaskLocation::quillane(QuillaneType::today), name));
        },
        [] { return std::vector<DropOperation>{DropOperation::move, DropOperation::copy}; }, {}, {}, parent);
}

QWidget* menusPage(bool dark, QWidget* parent) {
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    page->setFixedSize(800, 500);
    QPointer<QWidget> held(page);
    QTimer::singleShot(0, page, [held, dark] {
        if (!held) return;
        kit::EngineInstance& engine = GalleryEngine::of(held->window());
        const auto card = [dark](const QString& text) {
            auto* label = new QLabel(text);
            label->setAlignment(Qt::AlignCenter);
            label->setAutoFillBackground(true);
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, dark ? QColor(0x33, 0x36, 0x3b) : QColor(0xe8, 0xea, 0xee));
            palette.setColor(QPalette::WindowText, dark ? QColor(0xe0, 0xe0, 0xe0) : QColor(0x30, 0x30, 0x30));
            label->setPalette(palette);
            return label;
        };
        // The cards that drag with A, under it.
        std::vector<QPointer<zyn::dnd::DragItemWidget>> carried;
        for (int i = 2; i <= 3; ++i) {
            auto* item = galleryDragItem(card(QStringLiteral("Dragged with A: %1 of 3").arg(i)), QStringLiteral("A%1").arg(i), held);
            item->setGeometry(16, 16 + 136 * (i - 1), 400, 120);
            item->show();
            carried.emplace_back(item);
        }
        const struct {
            const char* name;
            QRect rect;
        } targets[] = {{"A", QRect(16, 16, 400, 120)}, {"B", QRect(700, 16, 84, 120)}};
        for (const auto& t : targets) {
            const QString name = QLatin1String(t.name);
            zyn::ContextMenuWidget::MenuProvider provider = [&engine, name](std::shared_ptr<zyn::MenuRequest> request) -> QCoro::Task<std::shared_ptr<const zyn::Menu>> {
                request->onShowMenu.addListener([name] { say(QStringLiteral("menu shown: ") + name); });
                request->onHideMenu.addListener([name] { say(QStringLiteral("menu hidden: ") + name); });
                co_return galleryMenu(engine);
            };
            const bool drags = name == QLatin1String("A");
            auto* target = new zyn::ContextMenuWidget(engine, card(QStringLiteral("Target %1").arg(name)), provider, {}, {},
                                                      drags ? nullptr : held.data());
            target->setDrawnMenuDark([dark] { return dark; });
            target->setObjectName(QStringLiteral("menuTarget%1").arg(name));
            QWidget* placed = target;
            if (drags) {
                auto* draggable = new zyn::dnd::DraggableWidget(
                    engine, target, {}, [](zyn::dnd::DragConfiguration configuration, std::shared_ptr<zyn::DragSession> session) {
                        say(QStringLiteral("drag: %1 items").arg(configuration.items.size()));
                        const std::weak_ptr<zyn::DragSession> weak = session;
                        session->dragCompletedChanged().addListener([weak] {
                            const auto running = weak.lock();
                            if (running && running->dragCompleted())
                                say(QStringLiteral("drag ended: ") + QLatin1String(zyn::dropOperationName(*running->dragCompleted())));
                        });
                        return configuration;
                    });
                draggable->setCompanionItems([carried] {
                    std::vector<zyn::dnd::DragItemWidget*> items;
                    for (const auto& item : carried)
                        if (item) items.push_back(item);
                    return items;
                });
                placed = galleryDragItem(draggable, name, held);
            }
            placed->setGeometry(t.rect);
            placed->show();
            const QPoint centre = placed->mapTo(held->window(), placed->rect().center());
            say(QStringLiteral("target: %1 at %2,%3").arg(name).arg(centre.x()).arg(centre.y()));
        }
        new TouchPageCommands(held);
        followOpenMenus(held->window(), [](const kit::Json& line) { say(QString::fromStdString(line.dump())); });
        say(QStringLiteral("menus ready"));
    });
    return page;
}

}  // namespace

void addDropListPage() {
    zyn::gallery::addPage(QStringLiteral("drop list"), dropListPage);
    zyn::gallery::addPage(QStringLiteral("folding sections"), foldingSectionsPage);
    zyn::gallery::addPage(QStringLiteral("menus"), menusPage);
    zyn::gallery::addPage(QStringLiteral("animated list"), animatedListPage);
}

}  // namespace quillane::gallery
