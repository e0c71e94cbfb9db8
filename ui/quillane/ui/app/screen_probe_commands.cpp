#include "ui/quillane/ui/popovers/emoji/view/emoji_picker_popover.h"
#include "ui/quillane/ui/app/screen_probe_commands.h"

#include "ui/quillane/ui/common/error_views/error_views.h"
#include "ui/quillane/ui/document/page/view/document_page_settings.h"
#include "ui/quillane/design_system/components/buttons/toggle_icon_button.h"
#include "ui/quillane/design_system/components/metadata/metadata_buttons.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ipc/engine_context.h"
#include "kit/router/router.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/app/body_probe.h"
#include "ui/quillane/ui/app/input_trace_probe.h"
#include "ui/quillane/ui/app/quillane_app.h"
#include "ui/quillane/ui/app/sidebar_probe.h"
#include "ui/quillane/ui/app/smart_field_probe.h"
#include "ui/quillane/ui/app/touch_probe.h"
#include "ui/quillane/ui/authenticated/authenticated_page.h"
#include "ui/quillane/ui/document/editor/content/row_decorations.h"
#include "ui/quillane/ui/document/page/view/ancestor_breadcrumbs.h"
#include "ui/quillane/ui/document/page/view/document_page_meeting_card.h"
#include "ui/quillane/ui/common/search/view/search_views.h"
#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/view/app_node_components.h"
#include "ui/quillane/ui/document/make/view/make_paragraph_component.h"
#include "ui/quillane/ui/document/make/view/make_toolbar.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/document_position.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/view/attributed_text_field.h"
#include "kit/editor/view/document_editor_view.h"
#include "kit/editor/view/node_components.h"
#include "ui/quillane/ui/task_list/view/new_task_row.h"
#include "ui/quillane/ui/task_list/view/task_list_view.h"
#include "ui/quillane/ui/task_list/view/task_title_field.h"
#include "ui/quillane/ui/textfields/token_search_popover.h"
#include "ui/quillane/ui/onboarding/intro_flow_page.h"
#include "ui/quillane/ui/quick_command/quick_command_controller.h"
#include "ui/quillane/ui/onboarding/intro_flow_survey_page.h"
#include "ui/quillane/ui/onboarding/terms_of_service_checkbox.h"
#include "ui/quillane/ui/task_list/view/task_row.h"
#include "ui/quillane/ui/message/view/messages_section.h"
#include "ui/quillane/ui/textfields/tokenizing_zyn_text_field.h"
#include "ui/zyn_design/src/widgets/coachmark/coachmark.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"
#include "ui/zyn_design/src/widgets/form/form_input_checkbox.h"
#include "ui/zyn_design/src/widgets/form/form_input_dropdown.h"
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"
#include "ui/quillane/ui/dev/debug_page.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/input_fields/input_field.h"
#include "ui/zyn_design/src/widgets/banner/zyn_banner_like.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "ui/quillane/ui/common/dialogs/confirmation_dialog.h"
#include "kit/router/router.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"

#include <QVariant>
#include <QAbstractButton>
#include <QPoint>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <optional>

namespace quillane {

namespace {

// The first list editor that shows in the application's windows (with its view), if any.
ZynDocumentEditor* firstShownListEditor() {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (ZynDocumentEditor* editor : top->findChildren<ZynDocumentEditor*>())
            if (editor->isVisible() && editor->view()) return editor;
    return nullptr;
}

// What reads the list editors' lines, marks and offers meets the due-date recognition the last
// keys left waiting for their frame, as the user meets it.
void runHeldRecognitions() {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (ZynDocumentEditor* editor : top->findChildren<ZynDocumentEditor*>()) editor->runHeldRecognition();
}

// The probe's "taskList" answer for a shown list of the window `top` (see the command).
kit::Json describeTaskList(QWidget* top, TaskListView* list, bool switching, const std::optional<QString>& titled) {
    auto rectJson = [](const QWidget* widget, QRect local) {
        const QPoint origin = widget->mapToGlobal(local.topLeft());
        return kit::Json{{"x", origin.x()}, {"y", origin.y()}, {"width", local.width()}, {"height", local.height()}};
    };
    kit::Json answer = kit::Json::object({{"shown", true}});
    if (switching) answer["switching"] = true;
    if (NewTaskRow* row = list->newTaskRow())
        answer["newTask"] = kit::Json{{"rect", rectJson(row, row->rect())},
                                      {"editing", row->isEditing()},
                                      {"title", row->title().toStdString()}};
    kit::Json rows = kit::Json::array();
    for (TaskRow* row : list->rows()) {
        if (titled && row->task().title != *titled) continue;
        // A row still growing in is reported once it stands where it stays.
        if (list->isArriving(row->task().id)) continue;
        rows.push_back(kit::Json{{"id", row->task().id.toStdString()},
                                 {"title", row->task().title.toStdString()},
                                 {"due", row->dueText().toStdString()},
                                 {"labels", [&] {
                                      kit::Json labels = kit::Json::array();
                                      for (const QString& label : row->task().labels) labels.push_back(label.toStdString());
                                      return labels;
                                  }()},
                                 {"checked", row->isChecked()},
                                 {"editing", row->isEditing()},
                                 {"struck", row->isChecked()},
                                 {"titleLines", row->titleLines(row->width())},
                                 {"detailsOpen", row->isDetailsOpen()},
                                 {"hovered", row->isHovered()},
                                 {"rect", rectJson(row, row->rect())},
                                 {"checkbox", rectJson(row, row->checkboxRect())},
                                 {"open", rectJson(row, row->openDetailsRect())}});
        if (const QWidget* favicon = row->favicon()) rows.back()["favicon"] = rectJson(favicon, favicon->rect());
    }
    answer["rows"] = std::move(rows);
    // The section headers while the page groups its tasks, in order.
    kit::Json headers = kit::Json::array();
    for (const Section& section : list->sections())
        if (const SectionHeaderTile* header = list->headerFor(section.id))
            headers.push_back(kit::Json{{"id", section.id.id.toStdString()},
                                        {"name", header->name().toStdString()},
                                        {"expanded", header->configuration().isExpanded},
                                        {"rect", rectJson(header, header->rect())}});
    answer["headers"] = std::move(headers);
    answer["empty"] = list->emptyState() != nullptr;
    // When a row of the list was first painted (steady clock, ms since its epoch).
    if (const std::optional<double> painted = list->rowsFirstPaintedAtMs()) answer["rowsPaintedAtMs"] = *painted;
    // The list's room on screen and its scroll bar ({"shown", "rect", "value", "maximum"}).
    answer["rect"] = rectJson(list, list->rect());
    const QScrollBar* bar = list->verticalScrollBar();
    answer["scrollBar"] = kit::Json{{"shown", bar->isVisible()},
                                    {"rect", rectJson(bar, bar->rect())},
                                    {"value", bar->value()},
                                    {"maximum", bar->maximum()}};
    // The "@"/"#" popup of a title being typed: its rows by title.
    for (const TokenSearchPopover* tokens : list->findChildren<TokenSearchPopover*>()) {
        const zyn::SelectionPopover* popup = tokens->popover();
        if (!popup) continue;
        kit::Json tiles = kit::Json::object();
        for (const zyn::PopoverTile* tile : popup->findChildren<zyn::PopoverTile*>())
            if (tile->isVisible()) tiles[tile->props().title.toStdString()] = rectJson(tile, tile->rect());
        answer["tokenPopup"] = kit::Json{{"rows", tiles}};
    }
    if (const QWidget* line = list->dropLine()) answer["dropLine"] = rectJson(line, line->rect());
    if (const std::optional<QPoint> at = list->dragPosition()) answer["dragAt"] = kit::Json{{"x", at->x()}, {"y", at->y()}};
    answer["dragFade"] = kit::Json{{"newTask", list->newTaskDragOpacity()}, {"sections", list->sectionsDragOpacity()}};
    for (const char* name : {"dueDateSelectionPopover", "labelsSelectionPopover", "usersSelectionPopover"}) {
        for (QWidget* popover : top->findChildren<QWidget*>(QString::fromLatin1(name))) {
            if (!popover->isVisible()) continue;
            kit::Json tiles = kit::Json::object();
            for (const zyn::PopoverTile* tile : popover->findChildren<zyn::PopoverTile*>())
                if (tile->isVisible() && !tile->objectName().isEmpty())
                    tiles[tile->objectName().toStdString()] = rectJson(tile, tile->rect());
            answer["popover"] = kit::Json{{"name", name}, {"rect", rectJson(popover, popover->rect())}, {"rows", tiles}};
        }
    }
    return answer;
}

// The first task list the application's windows show (none on a layer still moving in, unless
// `evenSwitching`), with its window.
struct ShownTaskList {
    QWidget* top = nullptr;
    TaskListView* list = nullptr;
};
ShownTaskList shownTaskList(bool evenSwitching) {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (TaskListView* list : top->findChildren<TaskListView*>())
            if (list->isVisible() && (evenSwitching || !onASwitchingLayer(list))) return {top, list};
    return {};
}

}  // namespace

ProbeCommands screenProbeCommands(EngineContext& context) {
    ProbeCommands commands;
    commands.merge(smartFieldProbeCommands(context));
    commands.merge(sidebarProbeCommands(context));
    commands.merge(bodyProbeCommands(DIContainer::of(context)));
    commands.merge(inputTraceProbeCommands());
    commands.merge(touchProbeCommands());
    EngineContext* engine = &context;
    // {"method": "changeAccountSettings", "appearance": "dark", "lastViewedListsEnabled": true}:
    // the account's appearance (and whether the sidebar shows Recent), as the settings change it.
    commands["changeAccountSettings"] = [engine](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        ChangeAccountSettingsUseCase::Arguments arguments;
        if (const std::optional<QString> name = probeOptionalText(command, "appearance")) {
            arguments.appearance = appearanceNamed(*name);
            if (!arguments.appearance) throw kit::ArgumentError(*name, QStringLiteral("appearance"), QStringLiteral("Unknown appearance"));
        }
        if (command.contains("lastViewedListsEnabled") && command["lastViewedListsEnabled"].is_boolean())
            arguments.lastViewedListsEnabled = command["lastViewedListsEnabled"].get<bool>();
        auto changing = DIContainer::of(*engine).get<ChangeAccountSettingsUseCase>()->call(arguments);
        co_await std::move(changing);
        co_return kit::Json::object();
    };
    // {"method": "controlRect", "name": objectName, "window": title, "topmost": bool}: the first
    // shown control of that name in the application's windows (in the window of that title when
    // one is named: a name that two windows show, such as the window buttons', is otherwise
    // ambiguous, as the windows come in no fixed order; with "topmost", the one highest on the
    // screen, for controls such as a list's gap buttons that the widget tree holds in no order),
    // in screen coordinates: {"x", "y", "width", "height"}; {"shown": false} when none shows.
    // Also what a test reads of some controls: "enabled" (a button takes presses), "text" (a
    // label, an input field, a task's title field), "checked" (a checkable button, a switch, a form's checkbox row, the terms row, a star), "titles" and "nearest" (a list's parents: each title's rectangle, the one drawn as the pointer's), "links" (the terms row: its box, its links' rectangles in order),
    // "loaderLoaded", "loaderProgress", "introCompleted", "curtains" and "indicator" (the intro
    // page: its loader's drawing shows and how far it played, its intro's run is over, its
    // curtains' value, the slide indicator's strip),
    // "tabs", "tab", "emoji" and "noRecents" (the emoji picker: its tabs' rectangles, the one shown,
    // the emoji its grid shows, whether it reads "No Recents"),
    // "text" (a confirmation dialog: its title), "text" and "subtitle" (an error page's indicator:
    // its title and its description), "photos" (a list's settings: the photos its search shows,
    // each "id" and "rect"), "switching" (the survey: a step gives way to the next), "texts" and "step" (a tutorial card:
    // its texts in order, its counter's step or null), "items" (a menu: its entries' texts,
    // "-" for a separator), "searchText" (the first line edit inside the control, a popover's
    // search), "dark" (the make button: its mark is drawn in the dark set), "entries" (a form's
    // dropdown: each entry's "title", "subtitle" and "selected"), "tabs" (a tab bar: its tabs'
    // rectangles), "text" (a list's breadcrumbs: the titles as painted with their separators, "..."
    // for the hidden middle), "text" (a list's meeting card: the meeting's date, and its length
    // once it has ended), "text" and "subtitle" (a search or share row), "tiles" (a popover's
    // shown choices: their rectangles by title; "highlighted": the title of the one the keyboard's highlight is on; "tileInfo":
    // the secondary text a choice shows beside its title, by title), "rows" (the debug page's list: how many rows it holds), "rows" (a task's conversation:
    // its days and its messages as "<id> <mine|theirs> <time>", an audio message's with " audio
    // <time left>", a due-date suggestion as "<id> card <its text or answered line>"; "texts": each text message's
    // words as shown and its mentions, by id), "focused" (the keyboard goes to
    // the control or into it), "count" (how many controls of that name the windows hold, shown or
    // not). A control on a layer of the signed-in page that is still moving in or out does not
    // count as shown.
    // {"method": "focus"}: where the keyboard goes: {"focus": the focused control's class, "name":
    // its object name, "path": the object names of it and its named ancestors, innermost first},
    // {"focus": null} when no control of the application has it.
    commands["focus"] = [](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        const QWidget* focus = QApplication::focusWidget();
        if (!focus) co_return kit::Json{{"focus", nullptr}};
        kit::Json path = kit::Json::array();
        for (const QWidget* at = focus; at; at = at->parentWidget())
            if (!at->objectName().isEmpty()) path.push_back(at->objectName().toStdString());
        co_return kit::Json{{"focus", focus->metaObject()->className()}, {"name", focus->objectName().toStdString()}, {"path", path}};
    };
    commands["controlRect"] = [](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        runHeldRecognitions();
        const QString name = probeText(command, "name");
        const std::optional<QString> title = probeOptionalText(command, "window");
        const bool topmost = command.value("topmost", false);
        int count = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) count += int(top->objectName() == name) + int(top->findChildren<QWidget*>(name).size());
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (title && top->windowTitle() != *title) continue;
            QList<QWidget*> found = top->findChildren<QWidget*>(name);
            if (top->objectName() == name) found.prepend(top);
            if (topmost)
                std::stable_sort(found.begin(), found.end(), [](const QWidget* a, const QWidget* b) {
                    return a->mapToGlobal(QPoint(0, 0)).y() < b->mapToGlobal(QPoint(0, 0)).y();
                });
            for (QWidget* widget : found) {
                if (!widget->isVisible() || onASwitchingLayer(widget)) continue;
                const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
                kit::Json answer{{"shown", true}, {"x", origin.x()}, {"y", origin.y()}, {"width", widget->width()}, {"height", widget->height()}, {"count", count}};
                answer["enabled"] = widget->isEnabled();
                // Whether the keyboard goes to the control or to a control inside it.
                const QWidget* focus = QApplication::focusWidget();
                answer["focused"] = focus && (focus == widget || widget->isAncestorOf(focus));
                if (const auto* button = qobject_cast<const zyn::ZynButton*>(widget)) answer["enabled"] = widget->isEnabled() && bool(button->props().onPressed);
                if (const auto* label = qobject_cast<const QLabel*>(widget)) answer["text"] = label->text().toStdString();
                if (const auto* line = qobject_cast<const QLineEdit*>(widget)) answer["text"] = line->text().toStdString();
                if (const auto* box = qobject_cast<const QAbstractButton*>(widget); box && box->isCheckable()) answer["checked"] = box->isChecked();
                if (const auto* title = qobject_cast<const TaskTitleField*>(widget)) answer["text"] = title->text().toStdString();
                if (const auto* input = qobject_cast<const zyn::InputField*>(widget)) answer["text"] = input->controller().text().text().toStdString();
                if (const auto* field = qobject_cast<const kit::editor::AttributedTextField*>(widget); field && field->props().controller)
                    answer["text"] = field->props().controller->text().text().toStdString();
                if (const auto* dialog = dynamic_cast<const ConfirmationDialog*>(widget)) answer["text"] = dialog->title().toStdString();
                // A drawn control that tells what it shows.
                if (const QVariant shown = widget->property("shownText"); shown.isValid()) answer["text"] = shown.toString().toStdString();
                // A list's settings: the photos its photo search shows ("photo-<id>").
                if (dynamic_cast<const DocumentPageSettings*>(widget)) {
                    kit::Json photos = kit::Json::array();
                    for (const QWidget* photo : widget->findChildren<QWidget*>())
                        if (photo->isVisible() && photo->objectName().startsWith(QStringLiteral("photo-"))) {
                            const QPoint at = photo->mapToGlobal(QPoint(0, 0));
                            photos.push_back(kit::Json::object({{"id", photo->objectName().mid(6).toStdString()},
                                                                {"rect", kit::Json::object({{"x", at.x()}, {"y", at.y()}, {"width", photo->width()}, {"height", photo->height()}})}}));
                        }
                    answer["photos"] = photos;
                }
                if (const auto* indicator = dynamic_cast<const ErrorIndicator*>(widget)) {
                    answer["text"] = indicator->title().toStdString();
                    answer["subtitle"] = indicator->description().toStdString();
                }
                if (const auto* intro = qobject_cast<const IntroFlowPage*>(widget)) {
                    answer["loaderLoaded"] = intro->loaderLoaded();
                    answer["loaderProgress"] = intro->loaderProgress();
                    answer["introCompleted"] = intro->introCompleted();
                    if (const auto slide = intro->slidePage()) answer["slide"] = *slide;
                    answer["curtains"] = intro->curtainsValue();
                    const QRect strip = intro->indicatorRect().toAlignedRect().translated(origin);
                    answer["indicator"] = kit::Json{{"x", strip.x()}, {"y", strip.y()}, {"width", strip.width()}, {"height", strip.height()}};
                }
                if (const auto* survey = qobject_cast<const IntroFlowSurveyPage*>(widget)) answer["switching"] = survey->switching();
                // A tutorial card: its texts in order and its counter's step.
                if (const auto* bubble = qobject_cast<const zyn::Coachmark*>(widget)) {
                    kit::Json texts = kit::Json::array();
                    for (const QLabel* label : bubble->findChildren<QLabel*>()) texts.push_back(label->text().toStdString());
                    answer["texts"] = texts;
                    answer["step"] = bubble->progress() ? kit::Json(bubble->progress()->current()) : kit::Json();
                }
                // A popover's search: the text of the first line edit inside the control.
                if (const auto* edit = widget->findChild<const QLineEdit*>()) answer["searchText"] = edit->text().toStdString();
                if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
                    kit::Json items = kit::Json::array();
                    for (const QAction* action : menu->actions()) items.push_back(action->isSeparator() ? std::string("-") : action->text().toStdString());
                    answer["items"] = items;
                }
                if (const auto* make = qobject_cast<const MakeButton*>(widget)) answer["dark"] = make->mark()->dark();
                if (const auto* toggle = qobject_cast<const zyn::ZynToggleButton*>(widget)) answer["checked"] = toggle->isOn();
                if (const auto* toggle = qobject_cast<const ToggleIconButton*>(widget)) answer["checked"] = toggle->props().value;
                // A list's parents: each title's rectangle as laid out, top-most first, and the one
                // drawn as the pointer's ("nearest", null for none).
                if (const auto* parents = qobject_cast<const ListParentsButton*>(widget)) {
                    kit::Json titles = kit::Json::array();
                    for (const std::optional<QRectF>& box : parents->titleBoxes()) {
                        if (!box) {
                            titles.push_back(nullptr);
                            continue;
                        }
                        const QRect at = box->toAlignedRect().translated(origin);
                        titles.push_back(kit::Json{{"x", at.x()}, {"y", at.y()}, {"width", at.width()}, {"height", at.height()}});
                    }
                    answer["titles"] = titles;
                    answer["nearest"] = parents->nearestLabelIndex() ? kit::Json(*parents->nearestLabelIndex()) : kit::Json();
                }
                if (const auto* bar = qobject_cast<const zyn::ZynTabBar*>(widget)) {
                    kit::Json tabs = kit::Json::array();
                    for (const QWidget* tile : bar->tiles()) {
                        const QPoint at = tile->mapToGlobal(QPoint(0, 0));
                        tabs.push_back(kit::Json{{"x", at.x()}, {"y", at.y()}, {"width", tile->width()}, {"height", tile->height()}});
                    }
                    answer["tabs"] = tabs;
                }
                if (const auto* rows = qobject_cast<const DebugRows*>(widget)) answer["rows"] = rows->rowCount();
                if (const auto* card = qobject_cast<const DocumentPageMeetingCard*>(widget)) answer["text"] = meetingTranscriptMetadata(card->meeting()).toStdString();
                // The emoji picker: its tabs' rectangles, the tab shown and the emoji its grid shows.
                if (const auto* picker = qobject_cast<const EmojiPickerPopover*>(widget)) {
                    kit::Json tabs = kit::Json::array();
                    for (int i = 0; i < picker->tabNames().size(); ++i) {
                        const QRect tab = picker->tabRect(i).translated(origin);
                        tabs.push_back(kit::Json{{"x", tab.x()}, {"y", tab.y()}, {"width", tab.width()}, {"height", tab.height()}});
                    }
                    answer["tabs"] = tabs;
                    answer["tab"] = picker->currentTab();
                    kit::Json emoji = kit::Json::array();
                    for (const QString& e : picker->shownEmoji()) emoji.push_back(e.toStdString());
                    answer["emoji"] = emoji;
                    answer["noRecents"] = picker->showsNoRecents();
                }
                // A popover's choices: each shown row's rectangle by its title.
                if (const auto tiles = widget->findChildren<const zyn::PopoverTile*>(); !tiles.isEmpty()) {
                    kit::Json rows = kit::Json::object(), infos = kit::Json::object();
                    for (const zyn::PopoverTile* tile : tiles) {
                        if (!tile->isVisible()) continue;
                        const QPoint at = tile->mapToGlobal(QPoint(0, 0));
                        rows[tile->props().title.toStdString()] = kit::Json{{"x", at.x()}, {"y", at.y()}, {"width", tile->width()}, {"height", tile->height()}};
                        if (tile->props().info) infos[tile->props().title.toStdString()] = tile->props().info->toStdString();
                        if (tile->props().isHighlighted) answer["highlighted"] = tile->props().title.toStdString();
                    }
                    answer["tiles"] = rows;
                    answer["tileInfo"] = infos;
                }
                if (const auto* tile = dynamic_cast<const SearchTile*>(widget)) {
                    answer["text"] = tile->title().toStdString();
                    answer["subtitle"] = tile->subtitle().toStdString();
                }
                if (const auto* crumbs = qobject_cast<const AncestorBreadcrumbs*>(widget)) {
                    QStringList painted;
                    for (const auto& title : crumbs->lastLayout().drawn) painted.append(title.text);
                    if (crumbs->lastLayout().hidesMiddleTitles && painted.size() == 2) painted.insert(1, QStringLiteral("..."));
                    answer["text"] = painted.join(QStringLiteral(" / ")).toStdString();
                }
                if (const auto* dropdown = qobject_cast<const zyn::FormInputDropdown*>(widget)) {
                    kit::Json entries = kit::Json::array();
                    for (const zyn::FormInputDropdownItem& entry : dropdown->props().entries)
                        entries.push_back(kit::Json{{"title", entry.title.toStdString()},
                                                    {"subtitle", entry.subtitle.value_or(QString()).toStdString()},
                                                    {"selected", entry.isSelected}});
                    answer["entries"] = entries;
                }
                if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) answer["text"] = edit->toPlainText().toStdString();
                if (const auto* field = qobject_cast<const TokenizingZynTextField*>(widget)) answer["text"] = field->controller().text().text().toStdString();
                if (const auto* bar = qobject_cast<const zyn::MutableSliverPageCardToolbar*>(widget)) answer["collapsed"] = bar->values().collapsed;
                if (const auto* chat = qobject_cast<const MessagesSection*>(widget)) {
                    kit::Json rows = kit::Json::array();
                    for (const QString& row : chat->shownRows()) rows.push_back(row.toStdString());
                    answer["rows"] = rows;
                    kit::Json texts = kit::Json::object();
                    for (const auto& [id, shown] : chat->shownTexts()) {
                        kit::Json mentions = kit::Json::array();
                        for (const QString& mention : shown.mentions) mentions.push_back(mention.toStdString());
                        texts[id.toStdString()] = kit::Json{{"text", shown.text.toStdString()}, {"mentions", mentions}};
                    }
                    answer["texts"] = texts;
                }
                if (const auto* row = qobject_cast<const zyn::FormInputCheckbox*>(widget)) answer["checked"] = row->props().value;
                if (const auto* terms = qobject_cast<const TermsOfServiceCheckbox*>(widget)) {
                    answer["checked"] = terms->value();
                    kit::Json links = kit::Json::array();
                    for (int link : {0, 1}) {
                        const QRect r = terms->label().linkRect(link).toAlignedRect().translated(terms->label().mapToGlobal(QPoint(0, 0)));
                        links.push_back(kit::Json{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}});
                    }
                    answer["links"] = links;
                }
                co_return answer;
            }
        }
        co_return kit::Json{{"shown", false}, {"count", count}};
    };
    // {"method": "editorText"}: the shown list editor (the first of the windows' top levels) as a
    // user sees it: "lines" (each line's text), "focused" (the keyboard goes to it), "selection"
    // ({"base": [line, offset], "extent": [line, offset]}, an offset of -1 for a position that
    // is not in text; null when none); {"shown": false} when no editor shows.
    commands["editorText"] = [](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        runHeldRecognitions();
        // What the user sees is the painted frame: a frame on its way (an edit's) is waited for,
        // with what runs once it is painted.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            kit::WindowContext* context = top->findChild<ZynDocumentEditor*>() ? kit::WindowContext::find(top) : nullptr;
            if (!context || !context->scheduler().hasScheduledFrame()) continue;
            kit::Completer<void> painted;
            auto frame = painted.future();
            context->scheduler().addPostFrameCallback([painted]() mutable { painted.complete(); });
            // A window that goes before its frame answers as it stands then.
            QTimer::singleShot(200, qApp, [painted]() mutable { painted.complete(); });
            co_await std::move(frame);
            break;
        }
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (ZynDocumentEditor* editor : top->findChildren<ZynDocumentEditor*>()) {
                if (!editor->isVisible() || !editor->view()) continue;
                const auto& document = editor->view()->documentLayout().document();
                kit::Json lines = kit::Json::array();
                for (int i = 0; i < document.nodeCount(); ++i) {
                    const auto* line = dynamic_cast<const kit::editor::TextNode*>(document.nodeAt(i).get());
                    lines.push_back(line ? line->text().text().toStdString() : std::string());
                }
                QWidget* focus = QApplication::focusWidget();
                kit::Json answer{{"shown", true}, {"lines", lines},
                                 {"focused", focus && (focus == editor || editor->isAncestorOf(focus)) && top->isActiveWindow()}};
                const auto* composer = editor->props().composer.get();
                const auto& selection = composer ? composer->selection() : std::nullopt;
                const auto place = [&](const kit::editor::DocumentPosition& p) {
                    return kit::Json::array({document.indexOfNode(p.nodeId), p.textOffset().value_or(-1)});
                };
                answer["selection"] = selection ? kit::Json{{"base", place(selection->base)}, {"extent", place(selection->extent)}} : kit::Json();
                co_return answer;
            }
        }
        co_return kit::Json{{"shown", false}};
    };

    // {"method": "editorLineRect", "text": text}: the first line of a shown list editor whose
    // text holds `text`, in screen coordinates: {"x", "y", "width", "height", "handle": {...}}
    // (the line's handle in the gutter, while the line is hovered), and for a task line "draft"
    // (its task not yet known), "checkbox" (the centre of its box, {"x", "y"}), "struckThrough"
    // (its title drawn struck through) and, once its title's last link has a favicon, "favicon":
    // that link and "faviconImage": whether its image has come; "taskPaintedAtMs", when the line
    // was first painted with its task (the steady clock: CLOCK_MONOTONIC, ms); "rowsOpacity", the editor's rows'
    // opacity (below 1 while the page's light switch dims them), "dark" (the editor draws in the
    // dark look); {"shown": false} when no such
    // line shows. With "index" instead, the line at that place; "task" and "blockType" (the
    // line's block type, "" for none) say what the line is.
    commands["editorLineRect"] = [](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        runHeldRecognitions();
        const int index = command.contains("index") ? command.value("index", -1) : -1;
        const QString text = index >= 0 ? QString() : probeText(command, "text");
        const auto rectJson = [](const QRect& r) { return kit::Json{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}}; };
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (ZynDocumentEditor* editor : top->findChildren<ZynDocumentEditor*>()) {
                if (!editor->isVisible() || !editor->view()) continue;
                const auto& layout = editor->view()->documentLayout();
                const auto& document = layout.document();
                for (int i = 0; i < document.nodeCount(); ++i) {
                    const auto* line = dynamic_cast<const kit::editor::TextNode*>(document.nodeAt(i).get());
                    if (!line || (index >= 0 ? i != index : !line->text().text().contains(text))) continue;
                    const auto rect = layout.componentRect(line->id());
                    QWidget* host = editor->rowDecorations().host();
                    if (!rect || !host) continue;
                    const QRectF inHost = editor->view()->documentToViewport(*rect);
                    const QRect row(host->mapToGlobal(inHost.topLeft().toPoint()), inHost.size().toSize());
                    kit::Json answer = rectJson(row);
                    answer["shown"] = true;
                    answer["rowsOpacity"] = editor->rowsOpacity();
                    answer["dark"] = editor->props().dark;
                    if (NodeHandle* handle = editor->rowDecorations().handleOf(line->id()))
                        answer["handle"] = rectJson(QRect(handle->mapToGlobal(QPoint(0, 0)), handle->size()));
                    if (typeid(*line) == typeid(TaskItemNode)) {
                        answer["draft"] = static_cast<const TaskItemNode*>(line)->draft();
                        answer["hasContent"] = static_cast<const TaskItemNode*>(line)->fields().hasContent;
                    }
                    answer["task"] = typeid(*line) == typeid(TaskItemNode);
                    answer["blockType"] = line->blockType() ? line->blockType()->id().toStdString() : std::string();
                    const auto* laidOut = layout.componentByNodeId(line->id());
                    const auto* component = dynamic_cast<const kit::editor::NodeComponent*>(laidOut);
                    if (laidOut)
                        if (const std::optional<double> painted = taskLinePaintedAtMs(*laidOut)) answer["taskPaintedAtMs"] = *painted;
                    if (const auto* task = component ? dynamic_cast<const TaskLineViewModel*>(&component->viewModel()) : nullptr) {
                        // The box left of the title's first character, and whether the title is struck through.
                        const QRectF first = laidOut->rectForPosition(kit::editor::TextNodePosition{0});
                        const QPoint box = host->mapToGlobal((inHost.topLeft() + QPointF(first.left() - 17, first.center().y())).toPoint());
                        answer["checkbox"] = kit::Json{{"x", box.x()}, {"y", box.y()}};
                        answer["struckThrough"] = task->struckThrough;
                        if (task->hasFavicon) {
                            answer["favicon"] = task->faviconLink.toStdString();
                            answer["faviconImage"] = !task->favicon.isNull();
                        }
                    }
                    co_return answer;
                }
            }
        }
        co_return kit::Json{{"shown", false}};
    };
    // {"method": "editorAttachments"}: the attachment lines of the first shown list editor, in
    // order: {"lines": [{"attachmentId", "kind" ("picture", "file" or "unknown"), "picture": the
    // drawn image's {"width", "height"} (absent while none is drawn; a BlurHash placeholder is
    // 32 x 32), "rect": the line in screen coordinates (absent while it is not laid out),
    // "hoverButtons": a picture's replace, download and delete buttons there}]};
    // {"shown": false} without an editor.
    commands["editorAttachments"] = [](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        ZynDocumentEditor* editor = firstShownListEditor();
        if (!editor) co_return kit::Json{{"shown", false}};
        const auto& layout = editor->view()->documentLayout();
        const auto& document = layout.document();
        kit::Json lines = kit::Json::array();
        for (int i = 0; i < document.nodeCount(); ++i) {
            const auto* component = dynamic_cast<const kit::editor::NodeComponent*>(layout.componentByNodeId(document.nodeAt(i)->id()));
            const auto* vm = component ? dynamic_cast<const AttachmentComponentViewModel*>(&component->viewModel()) : nullptr;
            if (!vm) continue;
            using Kind = AttachmentComponentViewModel::Kind;
            kit::Json line{{"attachmentId", vm->attachmentId.toStdString()},
                           {"kind", vm->kind == Kind::picture ? "picture" : (vm->kind == Kind::file ? "file" : "unknown")}};
            if (!vm->picture.isNull()) line["picture"] = kit::Json{{"width", vm->picture.width()}, {"height", vm->picture.height()}};
            const auto rect = layout.componentRect(document.nodeAt(i)->id());
            if (QWidget* host = editor->rowDecorations().host(); rect && host) {
                const QRectF inHost = editor->view()->documentToViewport(*rect);
                const QPoint at = host->mapToGlobal(inHost.topLeft().toPoint());
                line["rect"] = kit::Json{{"x", at.x()}, {"y", at.y()}, {"width", int(inHost.width())}, {"height", int(inHost.height())}};
                // A picture's hover bar: its replace, download and delete buttons.
                kit::Json buttons = kit::Json::array();
                for (const QRectF& button : attachmentHoverButtons(*layout.componentByNodeId(document.nodeAt(i)->id()))) {
                    const QPoint corner = host->mapToGlobal((inHost.topLeft() + button.topLeft()).toPoint());
                    buttons.push_back(kit::Json{{"x", corner.x()}, {"y", corner.y()}, {"width", int(button.width())}, {"height", int(button.height())}});
                }
                if (!buttons.empty()) line["hoverButtons"] = buttons;
            }
            lines.push_back(line);
        }
        co_return kit::Json{{"shown", true}, {"lines", lines}};
    };
    // {"method": "editorMake"}: the AI writer as a shown list editor draws it: "hint", the
    // suggestion a prompt line holding the caret shows (absent without one), and "preview", the
    // lines of a running generation's preview, each {"text", "colors"}, "colors" the colours of
    // its last six characters ("#aarrggbb", "" where none is set); {"shown": false} without an
    // editor.
    commands["editorMake"] = [](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        ZynDocumentEditor* editor = firstShownListEditor();
        if (!editor) co_return kit::Json{{"shown", false}};
        const auto& layout = editor->view()->documentLayout();
        const auto& document = layout.document();
        kit::Json answer{{"shown", true}};
        for (int i = 0; i < document.nodeCount(); ++i) {
            const auto* component = layout.componentByNodeId(document.nodeAt(i)->id());
            if (const auto* prompt = dynamic_cast<const MakePromptComponent*>(component))
                answer["hint"] = static_cast<const MakePromptViewModel&>(prompt->viewModel()).hintText.toStdString();
            const auto* preview = dynamic_cast<const MakePreviewComponent*>(component);
            if (!preview) continue;
            kit::Json lines = kit::Json::array();
            for (const auto& line : preview->lines()) {
                const auto* text = dynamic_cast<const kit::editor::TextNodeComponent*>(line.get());
                if (!text) {
                    lines.push_back(kit::Json{{"text", ""}});
                    continue;
                }
                const kit::editor::AttributedText& shown = text->textViewModel().text;
                kit::Json colors = kit::Json::array();
                for (int at = std::max(0, int(shown.text().size()) - 6); at < shown.text().size(); ++at) {
                    QString color;
                    for (const auto& attribution : shown.attributionsAt(at))
                        if (const auto* argb = dynamic_cast<const kit::editor::ColorAttribution*>(attribution.get()))
                            color = QStringLiteral("#%1").arg(argb->argb(), 8, 16, QLatin1Char('0'));
                    colors.push_back(color.toStdString());
                }
                lines.push_back(kit::Json{{"text", shown.text().toStdString()}, {"colors", colors}});
            }
            answer["preview"] = lines;
        }
        co_return answer;
    };
    // {"method": "grabWindow", "path": file, "title": "Feature Flags"}: what the screen shows of
    // the window (a PNG), the one of that title when one is named (a developer window of the
    // process), or the window's own drawing where the screen cannot be read (Wayland); the
    // window's place on the screen and the picture's size.
    commands["grabWindow"] = [](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const QString path = probeText(command, "path");
        const std::optional<QString> title = probeOptionalText(command, "title");
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // Not a tool tip or a drag's picture over the window (it shows in the window's grab).
            if (!top->isVisible() || !top->windowHandle() || top->windowType() == Qt::ToolTip) continue;
            if (title && top->windowTitle() != *title) continue;
            QPixmap shot = top->screen()->grabWindow(top->winId());
            // A Wayland compositor lets no client read the screen: the window's own drawing.
            if (shot.isNull()) shot = top->grab();
            if (!shot.save(path, "PNG")) throw kit::StateError(QStringLiteral("Cannot write ") + path);
            const QPoint origin = top->mapToGlobal(QPoint(0, 0));
            co_return kit::Json{{"x", origin.x()}, {"y", origin.y()}, {"width", shot.width()}, {"height", shot.height()}};
        }
        throw kit::StateError(QStringLiteral("No window shows"));
    };
    // {"method": "popupMenu"}: the menu that pops up in front (a submenu once it opened), its
    // entries in order with their rectangles on the screen: {"shown", "items": [{"text", "x",
    // "y", "width", "height", "enabled", "submenu"}]} ("-" for a separator); {"shown": false}
    // without one.
    commands["popupMenu"] = [](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) co_return kit::Json{{"shown", false}};
        kit::Json items = kit::Json::array();
        for (QAction* action : menu->actions()) {
            const QRect r = menu->actionGeometry(action).translated(menu->mapToGlobal(QPoint(0, 0)));
            items.push_back(kit::Json{{"text", action->isSeparator() ? std::string("-") : action->text().toStdString()},
                                      {"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()},
                                      {"enabled", action->isEnabled()}, {"submenu", action->menu() != nullptr}});
        }
        co_return kit::Json{{"shown", true}, {"items", items}};
    };
    // {"method": "snackbars"}: the messages of the snackbars the application's windows show, in
    // the order they came: {"messages": [...]}.
    commands["snackbars"] = [](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        kit::Json messages = kit::Json::array();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            for (const zyn::ZynSnackbarDismissible* entry : top->findChildren<zyn::ZynSnackbarDismissible*>())
                if (entry->snackbar()) messages.push_back(entry->snackbar()->message().toStdString());
        }
        co_return kit::Json{{"messages", messages}};
    };
    // {"method": "replaceRoute", "path": "/today"}: the window's route replaced, as a sidebar row
    // does it; the path may carry a query ("/team/<id>?draft").
    commands["replaceRoute"] = [engine](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        QuillaneApp* app = QuillaneApp::of(*engine);
        if (!app || !app->router()) throw kit::StateError(QStringLiteral("The main window has no router yet"));
        const kit::router::RouteLocation location = kit::router::RouteLocation::parse(probeText(command, "path"));
        app->router()->replace(location.path, location.query);
        co_return kit::Json::object();
    };
    // {"method": "taskList", "evenSwitching": true}: the same for a list on a signed-in page's
    // layer while the layers switch (moving and fading in), with "switching": true.
    // {"method": "taskList"}: the shown task list: its new-task row {"rect", "editing", "title"}
    // and its rows in order (once each has arrived), its section headers {"id", "name", "expanded",
    // "rect"} while the page groups its tasks, the "@"/"#" popup of a title ("tokenPopup": {"rows":
    // {title: rect}}) while one shows, each {"id", "title", "due", "labels", "checked", "editing", "struck", "titleLines",
    // "rect", "checkbox", "open" (the open-details button, shown while hovered), "hovered" (it
    // shows the pointer's hover look)} and, once its title's link has a favicon, "favicon" (screen coordinates), and the insertion line of a task dragged over
    // them ("dropLine", a rect) while one shows, where the list last saw a dragged task ("dragAt":
    // {"x", "y"}) while one is over it, the drag fades' opacities ("dragFade": {"newTask",
    // "sections"}, 1 while no drag is over the window), the list's "rect" and its "scrollBar" {"shown", "rect",
    // "value", "maximum"}, when a row of it was first painted ("rowsPaintedAtMs", on the steady
    // clock, ms since its epoch: CLOCK_MONOTONIC, the X server's clock); the metadata popover open over it, if any, as
    // {"name", "rect", "rows": {row name: rect}}; {"shown": false} when no list shows (or only one
    // on a layer still moving in). With "titled": a title, the rows are only those of that title
    // (a caller waiting for one row asks for no others); with "waitMs" beside it, the answer waits
    // up to that long for such a row, looking again each time the list's rows change (not asked
    // again and again meanwhile), and tells what the list shows when the time is up.
    commands["taskList"] = [](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        const bool evenSwitching = command.is_object() && command.value("evenSwitching", false);
        const std::optional<QString> titled = command.is_object() && command.contains("titled")
                                                  ? std::optional<QString>(QString::fromStdString(command.value("titled", std::string())))
                                                  : std::nullopt;
        const int waitMs = titled && command.is_object() ? std::max(0, command.value("waitMs", 0)) : 0;
        QElapsedTimer waited;
        waited.start();
        ShownTaskList shown = shownTaskList(evenSwitching);
        for (;;) {
            if (!shown.list) co_return kit::Json{{"shown", false}};
            const bool switching = onASwitchingLayer(shown.list);
            kit::Json answer = describeTaskList(shown.top, shown.list, switching, titled);
            const qint64 left = waitMs - waited.elapsed();
            if (!answer["rows"].empty() || left <= 0) co_return answer;
            // Woken when the list's rows change (or it goes), or when the time is up.
            QTimer wake;
            wake.setSingleShot(true);
            QPointer<TaskListView> list = shown.list;
            QObject::connect(list, &TaskListView::rowsChanged, &wake, [&wake] { wake.start(0); });
            QObject::connect(list, &QObject::destroyed, &wake, [&wake] { wake.start(0); });
            wake.start(int(left));
            co_await qCoro(&wake, &QTimer::timeout);
            // The same list while it still shows; another one (a page replaced) is looked for.
            if (!list || !list->isVisible() || (!evenSwitching && onASwitchingLayer(list))) shown = shownTaskList(evenSwitching);
        }
    };
    // {"method": "shell"}: what the main window shows (QuillaneApp::describe).
    commands["shell"] = [engine](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        QuillaneApp* app = QuillaneApp::of(*engine);
        if (!app) throw kit::StateError(QStringLiteral("The main window has no root yet"));
        co_return kit::Json::object({{"shell", app->describe()}});
    };
    // {"method": "screen"}: the window's route, title, open dialogs and shown cover, and what the
    // page on display adds (QuillaneApp::probeScreen).
    commands["screen"] = [engine](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        QuillaneApp* app = QuillaneApp::of(*engine);
        if (!app) throw kit::StateError(QStringLiteral("The main window has no root yet"));
        co_return app->probeScreen();
    };
    // {"method": "navigate", "path": "/inbox/today"}: a push on the window's router.
    commands["navigate"] = [engine](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        QuillaneApp* app = QuillaneApp::of(*engine);
        if (!app || !app->router()) throw kit::StateError(QStringLiteral("The main window has no router yet"));
        app->router()->pushLocation(probeText(command, "path"));
        co_return kit::Json::object({{"route", app->router()->location().toString().toStdString()}});
    };
    // {"method": "quickCommandShowTwice"}: asks for the quick command window twice in a row, as
    // a window asks the helper's relay for it: {"first": how the first asking ended, its failure's
    // message or "shown"}. The second is left waiting for the window to hide.
    commands["quickCommandShowTwice"] = [engine](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        const std::shared_ptr<QuickCommandController> controller = DIContainer::of(*engine).get<QuickCommandController>();
        auto first = controller->showWindow(false);
        kit::startDetached([](std::shared_ptr<QuickCommandController> held) -> QCoro::Task<> {
            auto second = held->showWindow(false);
            co_await std::move(second);
        }(controller));
        QString ended = QStringLiteral("shown");
        try {
            co_await std::move(first);
        } catch (const kit::Exception& failure) {
            ended = failure.message();
        }
        co_return kit::Json{{"first", ended.toStdString()}};
    };
    return commands;
}

}  // namespace quillane
