/*
 * Registers the probe commands that open fields and styled texts in windows, read their state and
 * grab them as images. All handlers are lambdas put into one map, and those that open or grab
 * windows share a single window store, so a window opened by one command is found by a later one.
 * smartField must run before smartFieldPopover and grabSmartField, and autoStyleText before
 * grabAutoStyleText; otherwise these throw a StateError. chatMentions stands apart: it searches
 * the application's own windows and needs no earlier command.
 */
#include "ui/quillane/ui/app/smart_field_probe.h"

#include "ui/quillane/business_logic/tasks/use_cases/search_task_labels_use_case.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ui/app/smart_field_window.h"
#include "ui/quillane/ui/message/view/message_input_field.h"
#include "kit/async/completer.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/ui/auto_style_text/view/auto_style_text.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QLayout>
#include <QVBoxLayout>
#include "ui/quillane/utils/hour_cycle.h"

#include <QPixmap>
#include <QApplication>
#include <QPointer>

namespace quillane {

namespace {

// A missing theme counts as light, and so does any word other than "dark".
bool darkTheme(const kit::Json& command) { return command.value("theme", std::string()) == "dark"; }

// The probe windows of one engine, closed with it.
struct SmartFieldWindows {
    // Null until smartField has run. There is at most one: a second smartField replaces it.
    std::unique_ptr<SmartFieldWindow> field;
    // Grows with each autoStyleText; the last entry is the one grabAutoStyleText draws.
    std::vector<std::unique_ptr<QWidget>> others;
};

}  // namespace

// The handlers run long after this function returns. They keep the engine as a plain pointer, so
// the context must outlive the returned map, while the window store is kept alive by the handlers
// that captured it.
ProbeCommands smartFieldProbeCommands(EngineContext& context) {
    EngineContext* engine = &context;
    auto windows = std::make_shared<SmartFieldWindows>();
    ProbeCommands commands;
    commands["smartField"] = [engine, windows](kit::Json command, ProbePrint print) -> QCoro::Task<kit::Json> {
        const QString hostName = probeText(command, "host");
        // Checked before anything is built, so an unknown host leaves a window opened earlier as
        // it was.
        if (hostName != u"title" && hostName != u"chat")
            throw kit::ArgumentError(hostName, QStringLiteral("host"), QStringLiteral("Unknown smart field host"));
        DIContainer& container = DIContainer::of(*engine);
        const auto users = container.get<SearchUsersUseCase>();
        const auto labels = container.get<SearchTaskLabelsUseCase>();
        SmartFieldWindow::Sources sources;
        // The captured use case is read only before the first suspension. From then on the
        // coroutine needs just its own parameter and local, so the wait doesn't depend on the
        // lambda object still being there.
        sources.searchUsers = [users](QString query) -> QCoro::Task<std::vector<User>> {
            auto found = users->call(std::move(query));
            co_return co_await std::move(found);
        };
        // The use case answers with a set, while the window wants a list. The copy keeps the set's
        // iteration order.
        sources.searchLabels = [labels](QString query) -> QCoro::Task<std::vector<QString>> {
            auto found = labels->call(std::move(query));
            const TitleSet titles = co_await std::move(found);
            co_return std::vector<QString>(titles.begin(), titles.end());
        };
        sources.report = [print](const kit::Json& event) { print(event); };
        sources.recognizers = DateTimeRecognizers::of(*engine);
        sources.hourCycle = HourCycle::of();
        // The new window is fully built before the assignment destroys the previous one, so for a
        // moment two exist.
        windows->field = std::make_unique<SmartFieldWindow>(hostName == u"title" ? SmartFieldWindow::Host::title
                                                                                 : SmartFieldWindow::Host::chat,
                                                            darkTheme(command), std::move(sources));
        windows->field->show();
        windows->field->activateWindow();
        windows->field->raise();
        co_return kit::Json();
    };
    // What the field's token popover lists now, the row Enter or Tab would choose and the label
    // search's term (a new label's name).
    commands["smartFieldPopover"] = [windows](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        if (!windows->field) throw kit::StateError(QStringLiteral("No smart field is open"));
        const TokenSearchPopover& popover = windows->field->tokenPopover();
        kit::Json items = kit::Json::array();
        for (const auto& item : popover.items()) items.push_back(item.id.toStdString());
        co_return kit::Json::object({{"items", items}, {"selected", popover.selectedIndex()}, {"term", popover.searchTerm().toStdString()}});
    };
    // {"method": "chatMentions"}: the people list of the message box shown in the windows (a task's
    // details): {"searching", "items" (user ids in order), "titles", "selected"}; {"shown": false}
    // without a box.
    commands["chatMentions"] = [](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        // Answers for the first visible box it meets and looks no further; hidden boxes are
        // skipped. findChildren searches the whole widget tree below each top-level window, not
        // only direct children.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (const MessageInputField* box : top->findChildren<MessageInputField*>()) {
                if (!box->isVisible()) continue;
                const TokenSearchPopover& popover = *box->mentions();
                kit::Json items = kit::Json::array(), titles = kit::Json::array();
                for (const auto& item : popover.items()) {
                    items.push_back(item.id.toStdString());
                    titles.push_back(item.title.toStdString());
                }
                co_return kit::Json::object({{"shown", true}, {"searching", popover.isSearching()}, {"items", items}, {"titles", titles},
                                             {"selected", popover.selectedIndex()}});
            }
        }
        co_return kit::Json::object({{"shown", false}});
    };
    commands["grabSmartField"] = [windows](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        if (!windows->field) throw kit::StateError(QStringLiteral("No smart field is open"));
        // Without a theme in the command the window keeps the one it has. A given theme stays in
        // force after the grab.
        if (command.contains("theme")) windows->field->setDark(darkTheme(command));
        // The image is measured in device pixels: a window of 600 by 340 on a screen with a pixel
        // ratio of 2 gives 1200 by 680, and those are the numbers answered.
        const QImage image = windows->field->grab().toImage();
        image.save(probeText(command, "path"));
        co_return kit::Json::object({{"width", image.width()}, {"height", image.height()}});
    };
    commands["autoStyleText"] = [engine, windows](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        DIContainer& container = DIContainer::of(*engine);
        const bool dark = darkTheme(command);
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Message"));
        // The theme must be attached to the window before it is read back below and before the
        // text widget is created inside it.
        zyn::QuillaneTheme::provide(window.get(), zyn::themeFor(dark ? zyn::InterfaceTheme::dark : zyn::InterfaceTheme::light,
                                                                zyn::Brightness::light));
        const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(window.get());
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, theme.colorScheme().background);
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(28, 24, 28, 24);
        AutoStyleText::Props props;
        props.text = probeText(command, "text");
        props.style = theme.textTheme().textContent;
        // Drops the colour taken from the present theme, so that the style carries none of it when
        // grabAutoStyleText provides another theme later.
        props.style.color.reset();
        props.selectable = command.value("selectable", true);
        props.viewModel = container.get<AutoStyleTextViewModel>();
        props.urlHandler = container.get<UrlHandler>();
        // Copied out now because props is moved into the widget on the next line, and the wait
        // below still needs the view model.
        const std::shared_ptr<AutoStyleTextViewModel> viewModelOfText = props.viewModel;
        auto* text = new AutoStyleText(std::move(props), window.get());
        text->setObjectName(QStringLiteral("AutoStyleText"));
        column->addWidget(text);
        column->addStretch(1);
        window->resize(520, 160);
        window->show();
        window->activateWindow();
        // The answer waits for the text as shown: its pieces come once the users are known.
        if (text->items().empty() && !probeText(command, "text").isEmpty()) {
            // The listener holds a copy of the completer while the future comes from this one;
            // completing the copy ends the wait. An empty text never gets here, as it has no
            // pieces to wait for.
            kit::Completer<void> shownOnce;
            auto viewModel = viewModelOfText;
            const auto listening = viewModel->addListener([shownOnce]() mutable { shownOnce.complete(); });
            auto shown = shownOnce.future();
            co_await std::move(shown);
            viewModel->removeListener(listening);
        }
        // Qt would otherwise lay the window out at a later event. Doing it now gives the text its
        // final place and size before the link positions are read.
        window->layout()->activate();
        // Where its links are, in window coordinates, for a test that clicks them.
        kit::Json links = kit::Json::array();
        for (const auto& [link, rect] : text->linkRects()) {
            // The layout margins put the text at (28, 24), so a link centred on (40, 10) within
            // the text is answered as (68, 34).
            const QPoint centre = text->mapTo(window.get(), rect.center().toPoint());
            links.push_back({{"text", link.toStdString()}, {"x", centre.x()}, {"y", centre.y()}});
        }
        // Until here the coroutine alone owned the window, so a grab made during the wait can't
        // pick it up. Storing it keeps it open after the answer.
        windows->others.push_back(std::move(window));
        co_return kit::Json::object({{"links", links}});
    };
    commands["grabAutoStyleText"] = [windows](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        if (windows->others.empty()) throw kit::StateError(QStringLiteral("No auto-styled text is open"));
        QWidget* window = windows->others.back().get();
        if (command.contains("theme")) {
            const bool dark = darkTheme(command);
            zyn::QuillaneTheme::provide(window, zyn::themeFor(dark ? zyn::InterfaceTheme::dark : zyn::InterfaceTheme::light,
                                                              zyn::Brightness::light));
            // The palette holds a copied colour, not a link to the theme, so the background has to
            // be set again after the new theme is provided.
            QPalette palette = window->palette();
            palette.setColor(QPalette::Window, zyn::QuillaneTheme::of(window).colorScheme().background);
            window->setPalette(palette);
        }
        const QImage image = window->grab().toImage();
        image.save(probeText(command, "path"));
        co_return kit::Json::object({{"width", image.width()}, {"height", image.height()}});
    };
    return commands;
}

}  // namespace quillane
