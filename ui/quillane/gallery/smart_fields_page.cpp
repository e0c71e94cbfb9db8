/*
 * Builds the "smartfields" gallery page, a two-column grid of text fields that are brought into
 * their states by typing into them. Searches are answered from small fixed lists of people and
 * labels. The fields are made first and empty; timers then insert the text character by character,
 * and some go on to decline a suggestion or accept a mention. The last cells show the pill field,
 * a styled message and a task in the document editor, which is typed into the same way through
 * editor requests.
 */
#include "ui/quillane/gallery/smart_fields_page.h"

#include "ui/quillane/ui/app/smart_field_window.h"
#include "ui/quillane/ui/auto_style_text/view/auto_style_text.h"
#include "ui/quillane/ui/textfields/simple_form_field.h"
#include "ui/quillane/ui/due_date/view/due_date_editor_view_plugin.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/model/text_requests.h"
#include "kit/editor/view/document_editor_view.h"
#include "ui/zyn_design/gallery/gallery_pages.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace quillane::gallery {

namespace {

// Shared by people() and by the user token in the auto-styled message, whose view model is given
// people(); with two different ids the token would match nobody there.
const QString bobId = QStringLiteral("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b");

// The names are read as Latin-1, one character per byte, so a name outside ASCII written in a
// UTF-8 source would come out garbled.
User person(const QString& id, const char* first, const char* last) {
    User u;
    u.id = id;
    u.firstName = QString::fromLatin1(first);
    u.lastName = QString::fromLatin1(last);
    return u;
}

// All three names contain a "b", so "@b" finds everyone while "@bob" finds only Bob.
std::vector<User> people() {
    return {person(bobId, "Bob", "Builder"), person(QStringLiteral("bea"), "Bea", "Baker"), person(QStringLiteral("ben"), "Ben", "Brown")};
}

SmartFieldWindow* smartField(SmartFieldWindow::Host host, bool dark, QWidget* parent) {
    SmartFieldWindow::Sources sources;
    // Matches any part of "First Last" without regard to case; an empty query matches everyone.
    // The body has no suspension point and QCoro starts tasks eagerly, so the result is ready when
    // the call returns. That matters to the chat field below, which submits its selected item in
    // the same event-loop turn as its typing. The query is taken by value so that the coroutine
    // keeps its own copy.
    sources.searchUsers = [](QString query) -> QCoro::Task<std::vector<User>> {
        std::vector<User> found;
        for (const User& u : people())
            if ((u.firstName + u' ' + u.lastName).contains(query.trimmed(), Qt::CaseInsensitive)) found.push_back(u);
        co_return found;
    };
    // Same matching as for people: "wo" finds "Work" and "Workshop" but not "Home".
    sources.searchLabels = [](QString query) -> QCoro::Task<std::vector<QString>> {
        std::vector<QString> found;
        for (const QString& label : {QStringLiteral("Work"), QStringLiteral("Workshop"), QStringLiteral("Home")})
            if (label.contains(query.trimmed(), Qt::CaseInsensitive)) found.push_back(label);
        co_return found;
    };
    sources.recognizers = std::make_shared<DateTimeRecognizers>();
    auto* field = new SmartFieldWindow(host, dark, std::move(sources), parent);
    field->setFixedSize(560, 250);
    return field;
}

// Types `text` once the page is shown and laid out, so that popovers find their place.
void typeLater(SmartFieldWindow* field, QString text, std::function<void(SmartFieldWindow&)> then = {}) {
    // The field is also the timer's context object, so Qt drops the call if the field is destroyed
    // within the 120 ms.
    QPointer<SmartFieldWindow> target(field);
    QTimer::singleShot(120, field, [target, text, then] {
        if (!target) return;
        // One insertion per character, as with real typing, so the field sees each intermediate
        // text. A QChar is one UTF-16 unit, so an emoji in the text would be inserted as two
        // separate halves.
        for (QChar c : text) target->controller().insertAtCaret(QString(c));
        // Follows the last character directly, with no return to the event loop in between. An
        // empty function means there is nothing more to do.
        if (then) then(*target);
    });
}

QWidget* smartFieldsPage(bool dark, QWidget* parent) {
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(16);
    int row = 0;
    int column = 0;
    // Puts a captioned cell in the next free place, left to right and then down. The order of the
    // add() calls is therefore the layout of the page.
    const auto add = [&](const char* caption, QWidget* widget) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(6);
        cell->addWidget(zyn::gallery::galleryCaption(QString::fromLatin1(caption), page));
        cell->addWidget(widget);
        cell->addStretch(1);
        grid->addLayout(cell, row, column);
        // The third cell, for example, lands in row 1, column 0, and the ninth in row 4, column 0.
        if (++column == 2) {
            column = 0;
            ++row;
        }
    };

    auto* mention = smartField(SmartFieldWindow::Host::title, dark, page);
    typeLater(mention, QStringLiteral("Fix the roof @b"));
    add("title: a mention", mention);
    auto* label = smartField(SmartFieldWindow::Host::title, dark, page);
    typeLater(label, QStringLiteral("Plan the trip #wo"));
    add("title: a label", label);
    auto* due = smartField(SmartFieldWindow::Host::title, dark, page);
    typeLater(due, QStringLiteral("Call mom tomorrow at 17:30"));
    add("title: a due date", due);
    auto* repeating = smartField(SmartFieldWindow::Host::title, dark, page);
    typeLater(repeating, QStringLiteral("Gym every friday"));
    add("title: a repetition", repeating);
    auto* declined = smartField(SmartFieldWindow::Host::title, dark, page);
    // The popover is declined between "tomorrow" and " please", so the typing that follows shows
    // what a declined date looks like as the text goes on changing. With no popover open, the
    // decline is skipped and the rest is still typed.
    typeLater(declined, QStringLiteral("Call mom tomorrow"), [](SmartFieldWindow& f) {
        if (f.dueDatePopover()) f.dueDatePopover()->decline();
        for (QChar c : QStringLiteral(" please")) f.controller().insertAtCaret(QString(c));
    });
    add("title: a declined due date", declined);
    auto* chat = smartField(SmartFieldWindow::Host::chat, dark, page);
    // "@bob" leaves a single match, so the selected item can only be Bob. The sentence typed after
    // it brings no leading space of its own.
    typeLater(chat, QStringLiteral("@bob"), [](SmartFieldWindow& f) {
        f.tokenPopover().submitSelectedSearchItem();
        for (QChar c : QStringLiteral("can you check the roof?")) f.controller().insertAtCaret(QString(c));
    });
    add("chat: a kept mention", chat);

    // The pill field: empty with its hint, and with text, the clear button and an action.
    auto* pills = new QWidget(page);
    auto* pillColumn = new QVBoxLayout(pills);
    pillColumn->setContentsMargins(0, 0, 0, 0);
    pillColumn->setSpacing(12);
    // The controllers have no parent and the fields get them as plain pointers; the lambda
    // connected to the destroyed signal below frees them.
    auto* emptyController = new kit::editor::AttributedTextEditingController();
    // The caret, at offset 4, stands right after "bob@".
    auto* typedController = new kit::editor::AttributedTextEditingController(kit::editor::AttributedText(QStringLiteral("bob@")),
                                                                             kit::editor::TextSelection::collapsed(4));
    SimpleFormField::Props emptyProps;
    emptyProps.controller = emptyController;
    emptyProps.hint = QStringLiteral("Invite collaborators by name or email");
    emptyProps.showBorder = true;
    auto* emptyField = new SimpleFormField(std::move(emptyProps), pills);
    SimpleFormField::Props typedProps;
    typedProps.controller = typedController;
    typedProps.hint = QStringLiteral("Invite collaborators by name or email");
    typedProps.showBorder = true;
    zyn::ZynButton::Props invite;
    invite.label = QStringLiteral("Invite");
    invite.onPressed = [] {};
    typedProps.action = new zyn::ZynButton(std::move(invite));
    auto* typedField = new SimpleFormField(std::move(typedProps), pills);
    // A QWidget's destructor deletes its child widgets before QObject's emits destroyed, so both
    // fields are gone by the time their controllers are deleted. Deleting them earlier would leave
    // the fields with dangling pointers.
    QObject::connect(pills, &QObject::destroyed, [emptyController, typedController] {
        delete emptyController;
        delete typedController;
    });
    emptyField->setFixedWidth(420);
    typedField->setFixedWidth(420);
    pillColumn->addWidget(emptyField);
    pillColumn->addWidget(typedField);
    add("pill search field", pills);

    AutoStyleText::Props text;
    // Puts the cases side by side: a user token, a web address ending in parentheses, one without
    // a scheme and followed by a full stop, and a file address meant to stay plain text. The
    // token's %1 becomes Bob's id.
    text.text = QStringLiteral("@[user:%1] please check https://quillane.app/docs/(guide) and www.example.com. "
                               "Not this one: file:///etc/passwd")
                    .arg(bobId);
    text.style = zyn::QuillaneTheme::of(page).textTheme().textContent;
    // Drops the colour that comes with the theme's text style, so the style passed on does not fix
    // one.
    text.style.color.reset();
    text.selectable = true;
    // The lambda below captures this list by value, so the view model can go on using it after the
    // page function has returned.
    const std::vector<User> users = people();
    text.viewModel = std::make_shared<AutoStyleTextViewModel>([users] { return kit::Stream<std::vector<User>>::value(users); },
                                                              std::make_shared<const AutoStyleTextPatterns>());
    auto* message = new AutoStyleText(std::move(text), page);
    message->setFixedWidth(420);
    add("auto-styled message", message);
    // A task item in the document editor with its due-date suggestion.
    auto* editorCell = new QWidget(page);
    // The view takes the top 110 of these 170 pixels and leaves 60 free below it.
    editorCell->setFixedSize(420, 170);
    using namespace kit::editor;
    auto document = std::make_shared<MutableDocument>(std::vector<NodePtr>{std::make_shared<TaskNode>(QStringLiteral("t"), AttributedText())});
    // The caret has to be in the empty task "t", since the timer's requests insert wherever the
    // caret is.
    auto composer = std::make_shared<DocumentComposer>(DocumentSelection::collapsed(textPosition(QStringLiteral("t"), 0)));
    auto* editor = new Editor(EditContext(document, composer), defaultRequestHandlers(), {}, editorCell);
    DocumentEditorView::Props editorProps;
    editorProps.editor = editor;
    editorProps.stylesheet = Stylesheet::defaults(dark);
    // The hour cycle goes to both the match finder and the view plugin; keep the two equal, so
    // that dates are read and shown alike. The callback ignores the date it gets, as there is no
    // task here to store it in.
    editorProps.plugins = {std::make_shared<DueDateEditorViewPlugin>(
        std::make_shared<DueDateEditorPlugin>(DueDateMatchFinder(HourCycle::twentyFour, std::make_shared<DateTimeRecognizers>())),
        HourCycle::twentyFour, [](const QString&, const DueDate&) {})};
    auto* editorView = new DocumentEditorView(std::move(editorProps), editorCell);
    editorView->setGeometry(0, 0, 420, 110);
    QPointer<Editor> typing(editor);
    QTimer::singleShot(120, editorCell, [typing] {
        if (!typing) return;
        // A request of its own for each character takes the text through the editor's normal edit
        // path, so the due-date plugin meets "tomorrow" as it grows.
        for (QChar c : QStringLiteral("Buy milk tomorrow")) typing->execute(std::make_shared<InsertPlainTextAtCaretRequest>(QString(c)));
    });
    add("editor: a due date in a task item", editorCell);
    return page;
}

}  // namespace

void addSmartFieldsPage() { zyn::gallery::addPage(QStringLiteral("smartfields"), smartFieldsPage); }

}  // namespace quillane::gallery
