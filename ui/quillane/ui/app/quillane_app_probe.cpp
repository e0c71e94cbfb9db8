/*
 * Takes JSON snapshots of a window for the cross-process tests, read afresh from live widgets and
 * view models on every call. One describes the window as a whole (palette, route, cards,
 * snackbars), the other the page on display; the second runs the first to borrow its "hero". The
 * page is sought in a fixed order: a task page, an updates or shared content page, a team page,
 * then the All lists page. Boxes in the window snapshot are relative to the window, those in the
 * page snapshot are in global screen coordinates. Absent things show as null, an empty value or a
 * missing key, depending on the entry.
 */
#include "ui/quillane/ui/app/quillane_app.h"

#include "ui/quillane/ui/shared_content/shared_content_page.h"
#include "ui/quillane/ui/updates/updates_page.h"

#include "ui/quillane/ui/meeting_transcript/view/meeting_transcript_page.h"
#include "ui/quillane/ui/talk/view/anchored_talk_dialog.h"
#include "ui/quillane/ui/talk/view/talk_setup.h"

#include "ui/zyn_native_extensions/long_press_session.h"

#include "ui/quillane/ui/common/context_menu/menu_probe.h"

#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"
#include "ui/panecraft/window_manager.h"
#include "ui/quillane/di/run_app/e2e_task_probe.h"
#include "ui/quillane/di/run_app/run_app.h"
#include "ui/quillane/ui/all_lists/all_lists_page.h"
#include "ui/quillane/ui/teams/team_members_view_model.h"
#include "ui/quillane/ui/teams/team_members_list.h"
#include "ui/quillane/ui/teams/team_page.h"
#include "ui/quillane/ui/teams/team_page_dialogs.h"
#include "ui/quillane/ui/teams/team_shared_lists_view_model.h"
#include "ui/quillane/ui/teams/team_view_model.h"
#include "ui/quillane/ui/banner/educational_banner.h"
#include "ui/quillane/ui/banner/educational_banner_controller.h"
#include "ui/quillane/ui/common/document_list_tile/document_list_tile.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/quillane/ui/inbox/ordering_options_button.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"
#include "ui/quillane/ui/app/routes/routes.h"
#include "ui/quillane/ui/authenticated/authenticated_page.h"
#include "ui/quillane/ui/app_layout/card_layout.h"
#include "ui/quillane/ui/common/cover_image/hero_image.h"
#include "ui/quillane/ui/home/home_page.h"
#include "ui/quillane/ui/home/traffic_lights.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_typography.h"
#include "ui/quillane/ui/document/page/document_view_model.h"
#include "ui/quillane/ui/talk/talk_view_model.h"
#include "ui/zyn_design/src/widgets/waveform/waveform.h"
#include "ui/quillane/ui/app_layout/app_layout.h"
#include "ui/quillane/ui/authenticated/authenticated_view_model.h"
#include "ui/quillane/ui/home/home_page_sidebar.h"
#include "ui/quillane/ui/home/offline_indicator.h"
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "ui/zyn_design/src/widgets/banner/zyn_banner_like.h"
#include "ui/quillane/ui/inbox/inbox_page.h"

#include <QPointer>
#include <QSet>
#include <QApplication>
#include <QDBusConnection>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>
#include <QTimer>

#include <algorithm>

namespace quillane {

namespace {
// The rectangle is in the coordinates of `window`, which must be an ancestor of `widget` for
// mapTo(). A widget at (10, 20) inside a parent at (100, 0) of the window gives x 110, y 20.
kit::Json box(const QWidget* widget, const QWidget* window) {
    const QRect r(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return kit::Json::object({{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}});
}

// The probe's screen line of a team page.
kit::Json describeTeamPage(const TeamPage& page) {
    // Both tables are indexed by the integer value of an enum, so their order must follow the
    // enumerators of the team state and of the tab. A new enumerator needs its name here at the
    // same position, or the index runs past the end.
    static const char* const states[] = {"ok", "loading", "teamNotFound", "userNotMember", "spaceDisabled"};
    static const char* const tabs[] = {"search", "sharedLists", "members"};
    const TeamViewModel& model = page.viewModel();
    // A missing control and a hidden one both give null, so a rectangle here means the control is
    // on screen. Unlike box(), the origin is global, ready for a pointer press.
    const auto at = [](const QWidget* w) -> kit::Json {
        if (!w || !w->isVisible()) return kit::Json();
        const QPoint origin = w->mapToGlobal(QPoint(0, 0));
        return kit::Json::object({{"x", origin.x()}, {"y", origin.y()}, {"width", w->width()}, {"height", w->height()}});
    };
    kit::Json screen = kit::Json::object();
    // Both the page and its model have to say draft: a page opened as a draft reports "TeamPage"
    // as soon as its model no longer is one.
    const bool draft = page.isDraftPage() && model.isDraft();
    screen["page"] = draft ? "DraftTeamPage" : "TeamPage";
    screen["state"] = states[static_cast<int>(model.teamState())];
    screen["view"] = page.stateView() ? page.stateView()->objectName().toStdString() : std::string();
    screen["name"] = model.name().toStdString();
    screen["teamId"] = model.teamId().value_or(QString()).toStdString();
    // The selected tab is optional; without one the entry is null rather than a default name.
    const auto tab = page.selectedTab();
    screen["tab"] = tab ? kit::Json(tabs[static_cast<int>(*tab)]) : kit::Json();
    kit::Json members = kit::Json::array();
    const TeamMembersViewModel* membersModel = page.membersViewModel();
    // Without a members model the array stays empty. With one, the rows are the filtered members,
    // so what is listed depends on the model's current filter and need not be the whole team.
    if (membersModel)
        for (const TeamMemberDisplayModel& member : membersModel->filteredMembers()) {
            kit::Json row = kit::Json::object({{"id", member.id.toStdString()},
                                               {"displayName", member.displayName.toStdString()},
                                               {"active", member.isActiveMember},
                                               {"currentUser", member.isCurrentUser}});
            // "rect" and "remove" exist only while the list is visible. A visible list that has no
            // rectangle for a member gives null instead, so a missing key and a null tell the two
            // cases apart.
            if (const TeamMembersList* list = page.membersList(); list && list->isVisible()) {
                // The list hands out rectangles in its own coordinates; only the corner needs
                // mapping, the size stays. A row at (0, 40) in a list whose corner is at (300,
                // 200) on screen comes out at x 300, y 240.
                const auto inList = [list](const std::optional<QRect>& r) -> kit::Json {
                    if (!r) return kit::Json();
                    const QPoint origin = list->mapToGlobal(r->topLeft());
                    return kit::Json::object({{"x", origin.x()}, {"y", origin.y()}, {"width", r->width()}, {"height", r->height()}});
                };
                row["rect"] = inList(list->rowRect(member.id));
                row["remove"] = inList(list->removeButtonRect(member.id));
            }
            members.push_back(row);
        }
    screen["members"] = members;
    kit::Json lists = kit::Json::array();
    if (const TeamSharedLists* shared = page.sharedLists())
        for (const TeamSharedListModel& row : shared->rows()) {
            kit::Json entry = kit::Json::object({{"id", row.id.toStdString()}, {"level", row.level}, {"expansion", treeNodeExpansionName(row.expansion)}});
            // The rows come from the model and the tiles from the view, so a row without a visible
            // tile is still listed, only with no "rect".
            if (const DocumentListTile* tile = shared->tileOf(row.id); tile && tile->isVisible()) entry["rect"] = at(tile);
            lists.push_back(entry);
        }
    screen["lists"] = lists;
    screen["canCreate"] = model.canCreateTeam();
    // Without a members model the && stops early and the answer is false: leaving is offered only
    // when that model says so.
    screen["canLeave"] = membersModel && membersModel->canLeaveTeam();
    screen["canDelete"] = model.canDeleteTeam();
    screen["welcome"] = page.welcomeShown();
    // The team's own cover (its watch), or null.
    screen["cover"] = model.coverImage() ? kit::Json(model.coverImage()->url.toStdString()) : kit::Json();
    // Null as a whole without a members model. Otherwise "results" is only the number of users
    // found, and "check" stays null until an invite check has given a result.
    screen["search"] = membersModel ? kit::Json::object({{"term", membersModel->searchTerm().toStdString()},
                                                         {"results", static_cast<int>(membersModel->userSearchResults().size())},
                                                         {"check", membersModel->inviteCheckResult() ? kit::Json(membersModel->inviteCheckResult()->message.toStdString()) : kit::Json()}})
                                    : kit::Json();
    kit::Json controls = kit::Json::object();
    controls["more"] = at(page.moreButton());
    controls["createList"] = at(page.createListButton());
    controls["createTeam"] = at(page.createTeamButton());
    controls["cancel"] = at(page.cancelButton());
    controls["avatar"] = at(page.avatarView());
    controls["dismiss"] = at(page.dismissButton());
    controls["name"] = at(page.nameField());
    controls["pencil"] = page.nameField() && page.nameField()->pencil() ? at(page.nameField()->pencil()) : kit::Json();
    controls["invite"] = at(page.membersList() ? page.membersList()->inviteRow() : nullptr);
    // A hidden tile is pushed as null instead of being skipped, so the position in "tabs" still
    // matches the position in the bar. Without a bar the key is missing.
    if (const zyn::ZynTabBar* bar = page.tabBar()) {
        kit::Json rects = kit::Json::array();
        for (const zyn::TabTileContainer* tile : bar->tiles()) rects.push_back(at(tile));
        controls["tabs"] = rects;
    }
    screen["controls"] = controls;
    // The settings panel while it shows: its title, whether it searches photos, the photos shown.
    if (const auto* settings = dynamic_cast<const TeamPageSettings*>(page.settingsPanel()); settings && settings->isVisible()) {
        kit::Json photos = kit::Json::array();
        // Photos are recognised by their object name, so the prefix is part of the contract with
        // the panel. It is 6 characters long and mid(6) drops it: "photo-ab12" gives the id
        // "ab12".
        for (const QWidget* photo : settings->findChildren<QWidget*>())
            if (photo->isVisible() && photo->objectName().startsWith(QStringLiteral("photo-")))
                photos.push_back(kit::Json::object({{"id", photo->objectName().mid(6).toStdString()}, {"rect", at(photo)}}));
        // Written only while the panel is visible; a missing "settings" key means that it is
        // closed.
        screen["settings"] = kit::Json::object({{"title", settings->title().toStdString()}, {"search", settings->showsImageSearch()}, {"photos", photos}});
    }
    screen["editing"] = page.nameField() && page.nameField()->isEditing();
    return screen;
}

}  // namespace

namespace {

// The open talk dialog for the probe: its capture state, the waveform's look, the target, the
// language, the last snackbar and its main button (label, enabled, screen rectangle); null
// while none is open.
kit::Json talkButtonProbe(const zyn::ZynButton* button, const QString& label) {
    // The button is used without a null check, so callers pass one that exists. Its visibility is
    // not tested either: the rectangle is the widget's geometry even while the button is hidden.
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    // "enabled" is derived from the press handler: a button with no handler counts as disabled.
    // The label is a parameter because the permission button's text is put together by the caller.
    return kit::Json{{"label", label.toStdString()},
                     {"enabled", bool(button->props().onPressed)},
                     {"rect", kit::Json{{"x", origin.x()}, {"y", origin.y()}, {"width", button->width()}, {"height", button->height()}}}};
}

// The set-up while it shows: the tutorial or the shown permission's step.
kit::Json talkSetupProbe(const talk::TalkContainer& container) {
    // No set-up in the container gives null, which the talk probe passes on as its "setup".
    const talk::TalkSetup* setup = container.setup();
    if (!setup) return kit::Json();
    const talk::TalkSetupViewModel& vm = container.setupViewModel();
    kit::Json out = kit::Json::object();
    out["tutorial"] = vm.showTutorial();
    out["title"] = setup->title().toStdString();
    out["description"] = setup->description().toStdString();
    out["step"] = setup->stepCounter().toStdString();
    // Written in either step; "tutorial" tells the reader whether this button is the one in use.
    out["submit"] = talkButtonProbe(setup->tutorialButton(), setup->tutorialButton()->props().label);
    const std::vector<talk::TalkSetupPermission> missing = vm.missingPermissions();
    // The permission step is described only once the tutorial is over and something is still
    // missing. The empty() test also guards front(), which must not be called on an empty vector;
    // with several missing, only the first is reported.
    if (!vm.showTutorial() && !missing.empty()) {
        const talk::TalkPermissionButton shown = talk::talkPermissionButton(missing.front(), vm);
        // A permission drawn with an icon has its plain label; otherwise the emoji and a space go
        // in front. An emoji "E" with the label "Allow" gives "E Allow".
        out["permission"] = talkButtonProbe(setup->permissionButton(), (shown.usesIcon ? QString() : shown.emoji + QLatin1Char(' ')) + shown.label);
        out["continue"] = talkButtonProbe(setup->continueButton(), setup->continueButton()->props().label);
    }
    return out;
}

// Three outcomes, told apart by shape: null with no dialog open, an object with an empty "state"
// and a "setup" while the container has no content, and the full description once it has.
kit::Json talkProbe(QWidget* window) {
    const talk::TalkContainer* container = talk::openTalkContainer(window);
    if (!container) return kit::Json();
    // Everything below dereferences the content, so this return has to come first.
    if (!container->content()) return kit::Json{{"state", ""}, {"setup", talkSetupProbe(*container)}};
    const talk::TalkContent* content = container->content();
    const zyn::ZynButton* main = content->mainButton();
    kit::Json out = kit::Json::object();
    out["state"] = content->viewModel().state().toString().toStdString();
    out["waveform"] = zyn::toString(content->waveform()->props().state).toStdString();
    out["target"] = talk::toString(content->viewModel().targetStub()).toStdString();
    out["language"] = content->viewModel().talkLanguageCode().toStdString();
    out["snackbar"] = content->lastSnackbar().toStdString();
    // The main button's label comes from its own props, so the probe reports the text the button
    // was given.
    out["main"] = talkButtonProbe(main, main->props().label);
    return out;
}

// The transcript page on display: its metadata line, whether it has the dismiss button, and its
// built items (speaker, time, text, its first word's place and its selection) in order.
kit::Json transcriptProbe(const QWidget* window) {
    // Hidden transcript pages are passed over and the first visible one is the answer; with none
    // the result is null.
    for (const MeetingTranscriptPage* page : window->findChildren<MeetingTranscriptPage*>()) {
        if (!page->isVisible()) continue;
        kit::Json out{{"ready", page->isReady()}, {"metadata", page->metadataText().toStdString()}, {"dismiss", page->dismissButton() != nullptr}};
        kit::Json items = kit::Json::array();
        // itemAt() can give null for an index, and such items are left out. The position in
        // "items" is therefore not the item's index: if only items 2 and 3 exist, they become
        // entries 0 and 1.
        for (int i = 0; i < page->itemCount(); ++i)
            if (const MeetingTranscriptTimelineItem* item = page->itemAt(i)) {
                // The text's first word on screen, the selected text and whether the keyboard is
                // in the item.
                const QString& text = item->utterance().transcript;
                // The first word ends at the first space: in "Hello there" that is index 5, so the
                // span is 0 to 5. Text without a space gives -1 and the whole text is taken as the
                // word.
                const qsizetype space = text.indexOf(QLatin1Char(' '));
                const QRect word = item->textSpanRect(0, static_cast<int>(space < 0 ? text.size() : space));
                // Only the corner is mapped from the item to the screen; the word's width and
                // height below are used as they are.
                const QPoint at = item->mapToGlobal(word.topLeft());
                items.push_back(kit::Json{{"speaker", item->speakerName().toStdString()}, {"time", item->time().toStdString()},
                                          {"text", text.toStdString()}, {"selected", item->selectedText().toStdString()},
                                          {"focused", item->hasFocus()},
                                          {"firstWord", kit::Json{{"x", at.x()}, {"y", at.y()}, {"width", word.width()}, {"height", word.height()}}}});
            }
        out["items"] = items;
        return out;
    }
    return kit::Json();
}

}  // namespace

// The general entries are filled first, then the page is searched for. A task, updates, shared
// content or team page returns at once, so later searches run only when the earlier ones found
// nothing visible.
kit::Json QuillaneApp::probeScreen() const {
    kit::Json out = kit::Json::object();
    // The route passes through redactSecrets() before it enters the output. The router is made in
    // launch(), so until then the route is an empty string.
    out["route"] = router_ ? redactSecrets(router_->location().toString()).toStdString() : std::string();
    out["title"] = window()->windowTitle().toStdString();
    kit::Json dialogs = kit::Json::array();
    // followDialogs() appends on push and erases on leaving, which keeps the oldest first. Only
    // the names are read here; the content pointers serve there as keys for finding the entry to
    // erase.
    for (const auto& [content, name] : dialogs_) dialogs.push_back(name.toStdString());
    out["dialogs"] = dialogs;
    // "hero" is written only while the signed-in home is visible, hence the contains() test before
    // the lookup in a const object; in every other state it becomes null.
    const kit::Json shown = describe();
    out["hero"] = shown.contains("hero") ? shown["hero"] : kit::Json();
    // The context menus open over the window, bottom first.
    out["menus"] = probeOpenMenus(window());
    out["menuHeld"] = probeContextMenuHeld(window());
    // A touch interaction still running (its menu shown or its overlay fading out): a long press
    // starts none until it has ended.
    kit::EngineInstance* engine = EngineStartState::of(context_).engine;
    // Without an engine there is no session to ask and the answer is false; otherwise a depth
    // above zero means that an interaction is still running.
    out["touchInteraction"] = engine && zyn::LongPressSession::of(*engine).depth() > 0;
    // Set before any search so that "screen" is an object on each way out: it stays empty when no
    // known page is visible, and the page found replaces it.
    out["screen"] = kit::Json::object();
    // The cast is needed because this method is const while the talk probe takes a mutable widget.
    out["talk"] = talkProbe(const_cast<QuillaneApp*>(this));
    out["transcript"] = transcriptProbe(window());
    // A task page: its ordering (with its button and, while open, the popover's rows by option
    // name, in screen coordinates) and its sections.
    auto screenRect = [](const QWidget* widget) {
        // No visibility test here: callers check it themselves where a hidden widget must not be
        // reported, as for the tabs and the popover's rows.
        const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
        return kit::Json{{"x", origin.x()}, {"y", origin.y()}, {"width", widget->width()}, {"height", widget->height()}};
    };
    // The search covers the top-level widgets of the whole application, not just this window. The
    // first visible task page found ends the probe.
    for (const QWidget* top : QApplication::topLevelWidgets())
        for (const InboxPage* page : top->findChildren<InboxPage*>()) {
            if (!page->isVisible()) continue;
            kit::Json screen = kit::Json::object();
            // The object name is asked first, since the model only tells inbox from not inbox; a
            // page that is neither "allTasksPage" nor an inbox is reported as "today".
            screen["page"] = page->objectName() == "allTasksPage" ? "allTasks" : page->model().isInbox() ? "inbox" : "today";
            screen["ordering"] = orderingOptionName(page->model().orderingOption()).toStdString();
            // Indexed by the model's selected tab, so the order must follow that enum. A page
            // without a tab bar reports null, whatever tab its model holds.
            static const char* tabNames[] = {"search", "me", "others", "upcoming", "done"};
            screen["tab"] = page->tabBar() ? kit::Json(tabNames[int(page->model().selectedTab())]) : kit::Json();
            // The banner: whether it shows (fully, once its expansion has ended) and where its
            // dismiss button is.
            screen["banner"] = false;
            // "banner" changes type: it stays false when the page has no banner and becomes an
            // object when it has one, so a reader has to test for that before looking inside.
            if (const EducationalBanner* banner = page->banner()) {
                // The controller may be null. That counts as dismissed below, which makes 0.0 the
                // visibility at which the banner rests.
                const EducationalBannerController* controller = page->model().bannerController();
                kit::Json b = kit::Json::object();
                b["id"] = page->model().bannerId().toStdString();
                b["dismissed"] = !controller || controller->bannerIsDismissed();
                b["visibility"] = banner->visibility();
                // Counts only when fully expanded: at a visibility of 0.6 the banner is on screen,
                // yet "shown" is false.
                b["shown"] = banner->isVisible() && banner->visibility() >= 1.0;
                // Whether the account has answered, and whether the banner is at rest (not
                // expanding or collapsing, so the rows below stay where they are).
                const double target = !controller || controller->bannerIsDismissed() ? 0.0 : 1.0;
                b["known"] = controller && controller->known();
                // An exact comparison with the end value. A banner that is not dismissed has the
                // target 1.0, so 0.6 is unsettled and 1.0 settled; a dismissed one settles at 0.0.
                // It relies on the animation ending on exactly those values.
                b["settled"] = banner->visibility() == target;
                // The button is recognised by its tooltip text; if that text changes, the
                // "dismiss" key disappears from the output.
                for (const zyn::ZynButton* button : banner->findChildren<zyn::ZynButton*>())
                    if (button->isVisible() && button->props().tooltip == QStringLiteral("Dismiss")) b["dismiss"] = screenRect(button);
                screen["banner"] = b;
            }
            kit::Json sections = kit::Json::array();
            // Sections and the ids inside them keep the order the model returns, so the output can
            // be compared with the order of the rows.
            for (const Section& section : page->model().getSections()) {
                kit::Json ids = kit::Json::array();
                for (const QString& id : page->model().getTasksForSection(section.id)) ids.push_back(id.toStdString());
                sections.push_back(kit::Json{{"id", section.id.id.toStdString()}, {"name", section.name.toStdString()}, {"taskIds", ids}});
            }
            screen["sections"] = sections;
            screen["headers"] = page->model().sectionHeadersEnabled();
            // The tab bar's tabs from left to right, the search tab first.
            if (const QWidget* bar = page->tabBar()) {
                // Hidden tiles are dropped here, unlike on the team page, so an index in "tabs"
                // counts visible tabs only.
                std::vector<const QWidget*> tiles;
                for (const zyn::TabTileContainer* tile : bar->findChildren<zyn::TabTileContainer*>())
                    if (tile->isVisible()) tiles.push_back(tile);
                // findChildren() follows the object tree, which need not match the layout, hence
                // the sort by left edge on screen: tiles at x 240, 80 and 160 come out as 80, 160,
                // 240.
                std::sort(tiles.begin(), tiles.end(), [](const QWidget* l, const QWidget* r) { return l->mapToGlobal(QPoint()).x() < r->mapToGlobal(QPoint()).x(); });
                kit::Json rects = kit::Json::array();
                for (const QWidget* tile : tiles) rects.push_back(screenRect(tile));
                screen["tabs"] = rects;
            }
            if (const OrderingOptionsButton* button = page->orderingButton()) {
                screen["orderingButton"] = screenRect(button);
                kit::Json rows = kit::Json::object();
                // The popover is looked up by object name from every top-level widget, because it
                // is not expected inside the page that opened it.
                for (const QWidget* popoverTop : QApplication::topLevelWidgets())
                    for (const QWidget* popover : popoverTop->findChildren<QWidget*>(QStringLiteral("orderingOptionsPopover"))) {
                        if (!popover->isVisible()) continue;
                        const auto tiles = popover->findChildren<zyn::PopoverTile*>();
                        // Rows are keyed by title, so two tiles with the same title would share
                        // one entry. While the popover is closed the object stays empty, which
                        // tells it apart from a page without the button.
                        for (const zyn::PopoverTile* tile : tiles)
                            if (tile->isVisible()) rows[tile->props().title.toStdString()] = screenRect(tile);
                    }
                screen["orderingPopover"] = rows;
            }
            out["screen"] = screen;
            return out;
        }
    for (const QWidget* top : QApplication::topLevelWidgets())
        for (const QWidget* page : top->findChildren<QWidget*>()) {
            if (!page->isVisible()) continue;
            // These two pages describe themselves, and their object is taken over unchanged. Any
            // other visible widget goes on to the next one; a match returns right after.
            if (const auto* feed = qobject_cast<const UpdatesPage*>(page)) out["screen"] = feed->describe();
            else if (const auto* shared = qobject_cast<const SharedContentPage*>(page)) out["screen"] = shared->describe();
            else continue;
            return out;
        }
    // A team page: its state, name, tab, members and lists, and where its controls are.
    for (const QWidget* widget : findChildren<QWidget*>()) {
        // From here on only descendants of this root are searched. isVisibleTo() ignores whether
        // the window itself is shown, so a team page in a hidden window is still described, though
        // its controls then come out as null because their rectangles ask isVisible().
        const auto* team = dynamic_cast<const TeamPage*>(widget);
        if (!team || !team->isVisibleTo(window())) continue;
        out["screen"] = describeTeamPage(*team);
        return out;
    }
    // The page on display adds its own lines: the All lists page its rows.
    for (const QWidget* widget : findChildren<QWidget*>()) {
        // The same test as for the team page: it is enough that nothing between the page and the
        // window hides it.
        const auto* lists = dynamic_cast<const AllListsPage*>(widget);
        if (!lists || !lists->isVisibleTo(window())) continue;
        kit::Json rows = kit::Json::array();
        for (const AllListsDocumentModel& row : lists->rows()) {
            // "starred" is first taken from the view model. When the row has a tile, it is
            // overwritten below with what the tile draws, so the model's answer remains only for
            // rows without one.
            rows.push_back(kit::Json::object({{"id", row.id.toStdString()},
                                              {"level", row.level},
                                              {"expansion", treeNodeExpansionName(row.expansion)},
                                              {"starred", lists->viewModel().documentIsPinned(row.id)},
                                              {"author", row.author ? kit::Json(row.author->displayName.value_or(QString()).toStdString()) : kit::Json()}}));
            // Where a hand reaches the row, its star and its chevron, in screen coordinates.
            if (const DocumentListTile* tile = lists->tileOf(row.id)) {
                // Takes a rectangle in the widget's own coordinates, so it also serves for a part
                // of a tile. `r` is a copy, and moving it leaves the caller's rectangle alone.
                const auto at = [](const QWidget* w, QRect r) {
                    r.moveTopLeft(w->mapToGlobal(r.topLeft()));
                    return kit::Json::object({{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}});
                };
                // What the row shows: its star filled or not.
                rows.back()["starred"] = tile->showsStarred();
                rows.back()["rect"] = at(tile, tile->rect());
                rows.back()["star"] = at(tile->star(), tile->star()->rect());
                // A row without an emoji button has neither "emoji" nor "emojiText".
                if (const DocumentListTileEmojiButton* emoji = tile->emoji()) {
                    rows.back()["emoji"] = at(emoji->button(), emoji->button()->rect());
                    rows.back()["emojiText"] = emoji->emoji().toStdString();
                }
                // The chevron has no widget to ask, so its box is derived from the tile: 24 wide,
                // ending where the leading part ends. A leading width of 60 gives x 36 to 60 and y
                // 4 to 36 within the tile, before mapping to the screen.
                const int chevronRight = int(tile->leadingWidth());
                rows.back()["chevron"] = at(tile, QRect(chevronRight - 24, 4, 24, 32));
            }
        }
        // Set after the loop over the rows, so a page with no rows still reports its name with an
        // empty array.
        out["screen"] = kit::Json::object({{"page", "AllListsPage"}, {"rows", rows}});
    }
    return out;
}

// Can be called in any state of the window: what depends on launch(), the screen or the signed-in
// home is tested before use. Keys for the home are missing, not null, while it is not on display.
kit::Json QuillaneApp::describe() const {
    const QWidget* top = window();
    kit::Json out = kit::Json::object();
    // The screen is held by a guarded pointer, which turns null when the widget is deleted, so the
    // name is then empty.
    out["screen"] = screen_ ? screen_->objectName().toStdString() : std::string();
    out["dark"] = zyn::QuillaneTheme::of(this).brightness() == zyn::Brightness::dark;
    // Which of the palettes the window paints with.
    const zyn::ColorScheme& colors = zyn::QuillaneTheme::of(this).colorScheme();
    // The palettes are compared by value and "light" is the fallback: a scheme equal to neither of
    // the other two is reported as light.
    out["palette"] = colors == zyn::ColorScheme::blackout() ? "blackout" : colors == zyn::ColorScheme::dark() ? "dark" : "light";
    out["window"] = kit::Json::object({{"width", top->width()}, {"height", top->height()}});
    out["route"] = router_ ? redactSecrets(router_->location().toString()).toStdString() : std::string();
    out["historyEntries"] = router_ ? static_cast<int>(router_->history().entries().size()) : 0;
    // The active popup is application-wide, so one opened from another window also makes this
    // true.
    out["popup"] = QApplication::activePopupWidget() != nullptr;
    out["active"] = top->isActiveWindow();
    kit::Json snackbars = kit::Json::array();
    bool snackbarsMoving = false;
    // The placements are listed by hand: entries at a placement that is not in this list would not
    // be reported.
    for (zyn::SnackbarPlacement placement : {zyn::SnackbarPlacement::bottomLeft, zyn::SnackbarPlacement::topRight, zyn::SnackbarPlacement::bottomCenter})
        for (auto* entry : snackbars_->entries(placement)) {
            // An entry may have no snackbar. It then adds no name but still counts for the
            // movement flag, so "snackbarsMoving" can be true with an empty list.
            if (entry->snackbar()) snackbars.push_back(entry->snackbar()->objectName().toStdString());
            snackbarsMoving = snackbarsMoving || entry->moving();
        }
    out["snackbars"] = snackbars;
    // A snackbar sliding in or out: its buttons are not yet (or no longer) where they rest.
    out["snackbarsMoving"] = snackbarsMoving;
    // The tutorial's coachmarks: on or off, the current key and the one shown.
    if (conductor_) {
        CoachmarkOverlayState& coachmarks = conductor_->state();
        // The first value also covers a coachmark that is waiting to be shown, the second only one
        // that is. "current" set with "active" null therefore means that it is still pending.
        const auto pending = coachmarks.activeOrPendingCoachmark();
        const auto active = coachmarks.activeCoachmark();
        out["coachmarks"] = kit::Json::object({{"enabled", coachmarks.enabled()},
                                               {"current", pending ? kit::Json(pending->toStdString()) : kit::Json()},
                                               {"active", active ? kit::Json(active->toStdString()) : kit::Json()}});
    }
    // The widgets here carry no meta-object of their own: found by their type, not by qobject_cast.
    for (const QWidget* widget : findChildren<QWidget*>())
        if (const auto* lights = dynamic_cast<const TrafficLights*>(widget); lights && lights->isVisibleTo(top)) out["trafficLights"] = box(lights, top);
    // The default for each screen; it becomes true only further down, when the signed-in home
    // exists and is not hidden.
    out["home"] = false;
    // The dynamic_cast proves the type once, which is what makes the plain static_casts below
    // valid.
    if (auto* container = qobject_cast<const QWidget*>(screen_.data()); container && dynamic_cast<const AuthenticatedPageContainer*>(container)) {
        const AuthenticatedPage* page = static_cast<const AuthenticatedPageContainer*>(container)->page();
        out["overlay"] = page->overlay() ? page->overlay()->objectName().toStdString() : std::string();
        out["menu"] = page->menuReady();
        // A layer still on its way in or out.
        out["switching"] = page->isSwitching();
        out["developerWindows"] = page->developerWindowsShown();
        out["staff"] = static_cast<const AuthenticatedPageContainer*>(container)->viewModel().isQuillaneEmployee();
        // The home can exist while hidden in the signed-in page. "home" then stays false and none
        // of the entries in this block are written.
        if (const HomePageContainer* home = page->home(); home && home->isVisibleTo(top)) {
            out["home"] = true;
            out["sidebarWidth"] = home->appLayout()->dimensions().sidebarWidth;
            // A hidden sidebar gives null here, while "sidebarWidth" still reports the layout's
            // value.
            out["sidebar"] = home->sidebar()->isVisibleTo(top) ? box(home->sidebar(), top) : kit::Json();
            kit::Json cards = kit::Json::array();
            for (const CardLayout::Card& card : home->cardLayout()->cards()) {
                // A card without a widget has no box to report and is skipped, so the array can be
                // shorter than the layout's own list.
                if (!card.widget) continue;
                kit::Json entry = box(card.widget, top);
                entry["key"] = card.key.toStdString();
                cards.push_back(entry);
            }
            out["cards"] = cards;
            out["cardsMoving"] = home->cardLayout()->isMoving();
            {
                // The spine: its state, the right edge of its shown column in the window, how far
                // its background has faded to the newest picture, and the back button's rest colour.
                const CardLayout* layout = home->cardLayout();
                // Optional: without a rest colour, "buttonColor" is null.
                const std::optional<QColor> rest = layout->spineButtonColor();
                // "right" adds the layout's left edge in the window, the rounded left edge of the
                // spine and 128. With the layout at 280 and the spine at 12.4 that is 280 + 12 +
                // 128 = 420.
                out["spine"] = kit::Json{{"state", toString(layout->spineState()).toStdString()},
                                         {"right", layout->mapTo(top, QPoint(0, 0)).x() + qRound(layout->spineLeft()) + 128},
                                         {"fade", layout->spineFade()},
                                         {"buttonColor", rest ? kit::Json(rest->name().toStdString()) : kit::Json()}};
                out["cardsOffset"] = layout->scrollOffset();
            }
            out["offline"] = home->offlineBadge()->isVisibleTo(top);
            // The cover shown behind the cards (its URL), or null.
            out["hero"] = kit::Json();
            // The key is set to null just before and replaced only when there is an image widget
            // with a URL. The page snapshot copies this entry.
            if (const HeroImage* hero = home->heroImage(); hero && hero->url()) out["hero"] = hero->url()->toStdString();
            // Needs a picture as well as a visible widget, so "hero" can already hold a URL while
            // "heroShown" is still false.
            out["heroShown"] = home->heroImage() && home->heroImage()->isVisibleTo(top) && !home->heroImage()->image().isNull();
            out["heroSwitching"] = home->heroImage() && home->heroImage()->isSwitching();
        }
    }
    return out;
}

}  // namespace quillane
