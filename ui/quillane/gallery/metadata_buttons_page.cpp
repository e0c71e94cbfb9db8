/*
 * Lays out the task metadata buttons in captioned rows, first empty and then with values, for the
 * "metadata buttons" gallery page. The list buttons open on view models fed by one fixed set of
 * documents held in memory, so the page needs no task store. A choice made in a list button is
 * printed through say(), while the due-date, assignee and label buttons are only given values to
 * show.
 */
#include "ui/quillane/gallery/feature_blocks_page.h"

#include "kit/async/behavior_subject.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/ui/metadata_button/document_metadata_button.h"
#include "ui/quillane/ui/popovers/metadata/metadata_buttons.h"
#include "ui/zyn_design/gallery/gallery_pages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace quillane::gallery {

namespace {

// Sets only what these samples need; the other fields of the Document keep their defaults.
Document list(const QString& id, const QString& title, const QString& emoji) {
    Document d;
    d.id = id;
    d.title = title;
    d.emoji = emoji;
    return d;
}

// A few lists for "Choose a list".
std::shared_ptr<DocumentSelectionViewModel> galleryLists() {
    // Static, so that the view models of both themes read the same subject, and so that the lambda
    // below can name it without a capture. It is built on the first call and lasts until the
    // program ends.
    static kit::BehaviorSubject<std::vector<Document>> lists{
        std::vector<Document>{list("trip", "Trip to Lisbon", "🧳"), list("home", "Home", "🏠"), list("garden", "Garden", "🌱")}};
    DocumentSelectionViewModel::Services s;
    s.watchDocuments = [] { return lists.stream(); };
    // Each lookup yields one empty value: no list has parent tasks and none is a sublist.
    s.watchTaskParents = [](QString) { return kit::Stream<std::vector<DocumentIdentifier>>::value({}); };
    s.watchSublistParent = [](QString) { return kit::Stream<std::optional<QString>>::value(std::nullopt); };
    return std::make_shared<DocumentSelectionViewModel>(std::move(s));
}

// The task metadata buttons, each empty (dashed) and set: the target list (Inbox, Today, a list,
// a task, a long title cut in the middle, disabled), the due date, the assignee and the labels.
// Choices are printed as "metadata: <what>".
QWidget* metadataButtonsPage(bool dark, QWidget* parent) {
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    page->setObjectName(QStringLiteral("metadataButtonsPage"));
    page->setMinimumSize(560, 360);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(6);
    // Adds a caption and a line of buttons to the column. The buttons arrive in the order they are
    // to stand in, and the stretch at the end takes up the spare width.
    const auto row = [&](const QString& caption, const std::vector<QWidget*>& buttons) {
        column->addWidget(zyn::gallery::galleryCaption(caption, page));
        auto* line = new QWidget(page);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 12);
        layout->setSpacing(8);
        for (QWidget* button : buttons) {
            // The buttons are made without a parent; from here on the line owns them and deletes
            // them.
            button->setParent(line);
            layout->addWidget(button);
        }
        layout->addStretch(1);
        column->addWidget(line);
    };
    const auto listButton = [](std::optional<DocumentStub> stub, bool enabled = true, std::optional<Qt::TextElideMode> cut = std::nullopt) {
        DocumentMetadataButton::Props props;
        props.document = std::move(stub);
        props.enabled = enabled;
        props.labelOverflow = cut;
        // The function itself is passed, not a model: each call makes a new view model over the
        // shared lists.
        props.makeViewModel = galleryLists;
        // Choosing "Trip to Lisbon" prints "metadata: list trip"; an empty choice prints
        // "metadata: list none".
        props.onDocumentSelected = [](const std::optional<DocumentStub>& chosen) {
            say(QStringLiteral("metadata: list ") + (chosen ? chosen->id : QStringLiteral("none")));
        };
        return new DocumentMetadataButton(std::move(props));
    };
    // Made ahead of its row because it also needs a width limit: the title has to outgrow 200
    // pixels for the cut in the middle to show.
    auto* longTitle = listButton(DocumentStub{"long", "A list with a title far too long for its button", "📚"}, true, Qt::ElideMiddle);
    longTitle->setMaximumWidth(200);
    // "trip" and "home" are also ids in galleryLists(), while "long" and "t1" are not, so those
    // two show a target that the choices do not offer.
    row(QStringLiteral("list"), {listButton(std::nullopt), listButton(DocumentMetadataButton::todayStub()),
                                 listButton(DocumentStub{"trip", "Trip to Lisbon", "🧳"}),
                                 listButton(DocumentMetadataButton::taskStub("t1", "Call the plumber")), longTitle,
                                 listButton(DocumentStub{"home", "Home", "🏠"}, false)});
    // A fixed day, not one reckoned from today, with no second value beside the date.
    const DueDate due{TaskDue::date(zyn::LocalDate(2031, 3, 4)), std::nullopt};
    // Fields left out of the braces keep their defaults, so {} gives the empty button.
    row(QStringLiteral("due date"), {new DueDateMetadataButton({}), new DueDateMetadataButton({.dueDate = due})});
    User ada;
    ada.id = QStringLiteral("ada");
    ada.firstName = QStringLiteral("Ada");
    ada.lastName = QStringLiteral("Lovelace");
    row(QStringLiteral("assignee"), {new AssigneeMetadataButton({}), new AssigneeMetadataButton({.assignee = ada})});
    row(QStringLiteral("labels"), {new LabelsMetadataButton({}), new LabelsMetadataButton({.labels = {QStringLiteral("Work"), QStringLiteral("home")}})});
    column->addStretch(1);
    return page;
}

}  // namespace

void addMetadataButtonsPage() { zyn::gallery::addPage(QStringLiteral("metadata buttons"), metadataButtonsPage); }

}  // namespace quillane::gallery
