/*
 * Turns the live sidebar widgets into JSON for the probe, and creates teams on request. The table
 * built by sidebarProbeCommands maps each command name to a coroutine. "sidebar" looks through the
 * visible top-level windows for a sidebar column, has describeSidebar read its rows, sections and
 * header, then adds the window's snack bar messages. Nothing is cached: each answer reflects the
 * widget tree at the moment of the call. "createTeam" leaves the widgets alone and goes through a
 * use case taken from the engine's container.
 */
#include "ui/quillane/ui/app/sidebar_probe.h"

#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ui/authenticated/authenticated_page.h"
#include "ui/quillane/ui/sidebar/widgets/editable_label.h"
#include "ui/quillane/ui/sidebar/widgets/sidebar_item_tile.h"
#include "ui/quillane/ui/sidebar/widgets/sidebar_page.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace quillane {
namespace {

// The origin is mapped to screen coordinates while the size is the widget's own, so a test can aim
// at a point inside the rectangle without knowing the window's position.
kit::Json screenRect(const QWidget* widget) {
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    return kit::Json{{"x", origin.x()}, {"y", origin.y()}, {"width", widget->width()}, {"height", widget->height()}};
}

// The label must not be null; callers check first. With an empty text and the hint "Name", this
// gives "Name" while the row's "title" field stays empty.
std::string shownText(const EditableLabel* label) {
    return (label->text().isEmpty() ? label->hint() : label->text()).toStdString();
}

// The views carry no meta-object of their own: found by their type, not by qobject_cast.
template <class T>
std::vector<T*> shownOfType(QWidget* root) {
    // Follows the order of findChildren, which callers rely on when they take the first match. The
    // root itself is not examined.
    std::vector<T*> found;
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (auto* typed = dynamic_cast<T*>(widget); typed && widget->isVisible()) found.push_back(typed);
    return found;
}

// The shown widget named `name` inside `root`, none when none shows. A rebuilt column's old rows
// stay in the tree, hidden, until the event loop deletes them: the first of a name may be one of
// those.
const QWidget* shownChild(const QWidget* root, const QString& name) {
    for (const QWidget* widget : root->findChildren<QWidget*>(name))
        if (widget->isVisible()) return widget;
    return nullptr;
}

}  // namespace

kit::Json describeSidebar(SidebarPageContainer& container) {
    kit::Json rows = kit::Json::array();
    for (SidebarItemTile* tile : container.page()->tiles()) {
        if (!tile->isVisible()) continue;
        // Null for a row without an editable title. Such a row must identify a page, because its
        // text is then looked up from the page's type.
        const EditableLabel* label = tile->titleLabel();
        kit::Json row{{"name", tile->objectName().toStdString()},
                      {"title", tile->item().title.value_or(QString()).toStdString()},
                      {"text", label ? shownText(label) : sidebarPageTitle(tile->item().identifier.asPage()->type).toStdString()},
                      {"editing", label && label->isEditing()},
                      {"selected", tile->isSelected()},
                      {"rect", screenRect(tile)}};
        // A drag held over the row: its zone and whether a drop there would be taken.
        if (const auto& over = tile->dragOver()) {
            // Indexed by the zone's numeric value, so the order here must match the enum's: 0
            // gives "top", 2 gives "bottom".
            static constexpr const char* zones[] = {"top", "middle", "bottom"};
            row["dragOver"] = kit::Json{{"zone", zones[int(over->zone)]}, {"takes", over->takes}};
        }
        rows.push_back(std::move(row));
    }
    std::vector<QWidget*> sectionViews;
    for (QWidget* widget : container.findChildren<QWidget*>())
        if (widget->isVisible() && widget->objectName().startsWith(QStringLiteral("sidebarSection:"))) sectionViews.push_back(widget);
    // findChildren follows the widget tree, not the screen, so the sections are put in order by
    // their global y.
    std::sort(sectionViews.begin(), sectionViews.end(), [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
    kit::Json sections = kit::Json::array();
    for (QWidget* section : sectionViews) {
        const auto labels = shownOfType<EditableLabel>(section);
        // The section's own title is its first; its rows' titles follow.
        const EditableLabel* title = labels.empty() ? nullptr : labels.front();
        // The id is all that follows the first colon: "sidebarSection:a:b" gives "a:b".
        sections.push_back(kit::Json{{"id", section->objectName().section(':', 1).toStdString()},
                                     {"text", title ? shownText(title) : std::string()},
                                     {"editing", title && title->isEditing()},
                                     {"rect", screenRect(section)}});
    }
    const QWidget* header = shownChild(&container, QStringLiteral("sidebarListsHeader"));
    const QLabel* headerTitle = header ? header->findChild<QLabel*>() : nullptr;
    // A missing or hidden header title becomes an empty string, so the answer has the same keys
    // whatever the column shows.
    return kit::Json{{"shown", true},
                     {"rows", std::move(rows)},
                     {"sections", std::move(sections)},
                     {"header", headerTitle && headerTitle->isVisible() ? headerTitle->text().toStdString() : std::string()},
                     {"headerControls", shownChild(&container, QStringLiteral("sidebarListsHeaderControls")) != nullptr},
                     {"recent", shownChild(&container, QStringLiteral("sidebarRecentHeader")) != nullptr}};
}

namespace {

// The messages of the snack bars showing in `top` that name theirs.
kit::Json snackbarTexts(QWidget* top) {
    kit::Json texts = kit::Json::array();
    // A snack bar is recognised by an object name ending in "Snackbar", and its message is read
    // from the accessible name. One with an empty accessible name is left out.
    for (QWidget* widget : top->findChildren<QWidget*>())
        if (widget->isVisible() && widget->objectName().endsWith(QStringLiteral("Snackbar")) && !widget->accessibleName().isEmpty())
            texts.push_back(widget->accessibleName().toStdString());
    return texts;
}

}  // namespace

ProbeCommands sidebarProbeCommands(EngineContext& context) {
    // The command keeps this bare pointer, so the context must outlive the returned table.
    EngineContext* engine = &context;
    ProbeCommands commands;
    commands["sidebar"] = [](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            for (SidebarPageContainer* container : shownOfType<SidebarPageContainer>(top)) {
                // A column on a switching layer can still count as visible, so it is passed over
                // and the search goes on.
                if (onASwitchingLayer(container)) continue;
                kit::Json answer = describeSidebar(*container);
                // Searched from the whole window, as describeSidebar covers just the column.
                answer["messages"] = snackbarTexts(top);
                co_return answer;
            }
        }
        // Reached when no visible window has a column that qualifies.
        co_return kit::Json{{"shown", false}};
    };
    commands["createTeam"] = [engine](kit::Json command, ProbePrint) -> QCoro::Task<kit::Json> {
        // Held until the call ends: the container makes a new use case for each request.
        const auto create = DIContainer::of(*engine).get<CreateTeamUseCase>();
        auto creating = create->call(probeText(command, "teamId"), probeText(command, "name"), QString(), QString(), QStringList());
        // The answer waits for the use case to finish and carries the id it returns.
        const QString id = co_await std::move(creating);
        co_return kit::Json{{"teamId", id.toStdString()}};
    };
    return commands;
}

}  // namespace quillane
