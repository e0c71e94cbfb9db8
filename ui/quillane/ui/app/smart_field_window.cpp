/*
 * Builds a window around one text field and reports what happens in it as JSON events. The
 * constructor creates the controller, hands it to the popovers and the field, and joins them
 * through key handlers and callbacks that end in report(). Edits and caret moves come back through
 * the controller's listener, which drops repeats. Keys the field leaves climb through the box to
 * the window, where the popovers are asked. The parts hold plain pointers to one another, so both
 * the order of building and the order of teardown matter.
 */
#include "ui/quillane/ui/app/smart_field_window.h"

#include "ui/quillane/business_logic/tasks/models/task_repetition.h"
#include "ui/quillane/ui/due_date/due_date_attributions.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/theme/quillane_typography.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quillane {

using kit::editor::TextFieldContext;
using kit::editor::TextFieldKeyboardHandlerResult;

namespace {

// The box around the field. Keys the field leaves go on to the window, Tab too: a plain widget
// would take Tab for its focus chain before the window's popovers saw it. A press on the padding
// gives the field the keyboard and goes no further (the window would count it as a press outside
// the field).
class FieldBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The box has the field as its focus proxy, so focusing the box puts the keyboard in the
        // field.
        setFocus(Qt::MouseFocusReason);
        event->accept();
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                // Qt offers an ignored key event to the parent widget, which is how Tab arrives at
                // SmartFieldWindow::event.
                event->ignore();
                return false;
            }
        }
        return QWidget::event(event);
    }
};

}  // namespace

SmartFieldWindow::SmartFieldWindow(Host host, bool dark, Sources sources, QWidget* parent)
    : QWidget(parent), host_(host), sources_(std::move(sources)) {
    setWindowTitle(host_ == Host::title ? QStringLiteral("Task title") : QStringLiteral("Chat message"));
    resize(600, 340);
    // The theme has to be provided before the text style is read from it further down. The labels
    // don't exist yet, so this call sets only the window's own colours.
    setDark(dark);

    std::vector<TokenizingZynTextFieldPlugin*> plugins;
    if (host_ == Host::title) {
        // Only the title host has a plugin; for chat plugin_ stays null and the list empty. The
        // controller gets a plain pointer, which stays valid because plugin_ is declared before
        // controller_ and is therefore destroyed after it.
        plugin_ = std::make_unique<DueDateZynTextFieldPlugin>(DueDateMatchFinder(sources_.hourCycle, sources_.recognizers));
        plugins.push_back(plugin_.get());
    }
    const QStringList triggers = host_ == Host::title ? QStringList{"@", "#"} : QStringList{"@"};
    controller_ = std::make_unique<TokenizingAttributedTextEditingController>(triggers, plugins);
    controller_->setSelection(kit::editor::TextSelection::collapsed(0));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 28, 20, 28);
    column->setSpacing(4);
    heading_ = new QLabel(windowTitle(), this);
    hint_ = new QLabel(host_ == Host::title ? QStringLiteral("Type @ to assign, # to label, or a due date such as \u201Ctomorrow at 5\u201D")
                                            : QStringLiteral("Type @ to mention someone; Enter sends"),
                       this);
    const int headingIndent = 12;
    heading_->setContentsMargins(headingIndent, 0, headingIndent, 0);
    hint_->setContentsMargins(headingIndent, 0, headingIndent, 0);
    column->addWidget(heading_);
    column->addWidget(hint_);
    column->addSpacing(4);

    TokenSearchPopover::Host popoverHost;
    popoverHost.controller = controller_.get();
    popoverHost.searchUsers = sources_.searchUsers;
    // For chat the label search stays an empty function, matching the missing "#" trigger above.
    if (host_ == Host::title) popoverHost.searchLabels = sources_.searchLabels;
    popoverHost.keepChosenItems = host_ == Host::chat;
    popoverHost.onUserSubmitted = [this](const User& user) { report(kit::Json::object({{"userSubmitted", user.id.toStdString()}})); };
    popoverHost.onLabelSubmitted = [this](const QString& label) { report(kit::Json::object({{"labelSubmitted", label.toStdString()}})); };
    // The popover is given the controller and the controller is given the popover as its listener,
    // so neither may be destroyed while the other can still call it. The destructor cuts this link
    // first.
    tokenPopover_ = new TokenSearchPopover(std::move(popoverHost), this);
    controller_->setTokenListener(tokenPopover_);

    TokenizingZynTextField::Props props;
    props.controller = controller_.get();
    props.textStyle = zyn::QuillaneTheme::of(this).textTheme().textContent;
    props.textStyle.size = 16;
    // The colour follows the theme at every build.
    props.textStyle.color.reset();
    props.hintText = host_ == Host::title ? QStringLiteral("Task title") : QStringLiteral("Write a message…");
    if (host_ == Host::chat) props.maxLines = 5;
    std::vector<kit::editor::TextFieldKeyboardHandler> handlers;
    if (host_ == Host::title) {
        // Created for the title host only. Every later use of dueDatePopover_ has to allow for
        // null.
        dueDatePopover_ = new DueDateZynTextFieldPopover(nullptr, controller_.get(), plugin_.get(), sources_.hourCycle,
                                                         [this](const DueDate& due) { report(kit::Json::object({{"dueDate", dueDateJson(due)}})); },
                                                         this);
        // The due-date popup is asked first, then the token popover.
        handlers.push_back(dueDatePopover_->blocker());
        handlers.push_back(tokenPopover_->blocker());
        // Composing due-date text looks like a token being typed.
        props.textStyleBuilder = std::make_shared<const kit::editor::InlineTextStyler>(
            [this](const kit::editor::AttributionSet& attributions, QTextCharFormat& format) {
                // The styler is handed over before the field exists, so field_ may still be null
                // if it is called while the field is being constructed. Such text then keeps its
                // ordinary colour.
                if (field_ && attributions.contains(*dueDateComposing())) format.setForeground(field_->tokenColor());
            });
    } else {
        // Placed ahead of the sending handler, so that the popover can hold back an Enter meant to
        // choose a row before it counts as sending.
        handlers.push_back(tokenPopover_->blocker());
        // Enter without Shift sends the message.
        handlers.push_back([this](const QKeyEvent& event, TextFieldContext&) {
            // Key_Return is the main key and Key_Enter the one on the keypad. With Shift held the
            // key is left unhandled and can still break the line. Sending only reports the text;
            // the controller keeps it.
            if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && !(event.modifiers() & Qt::ShiftModifier)) {
                report(kit::Json::object({{"submitted", controller_->text().text().toStdString()}}));
                return TextFieldKeyboardHandlerResult::handled;
            }
            return TextFieldKeyboardHandlerResult::notHandled;
        });
    }
    props.hostHandlers = std::move(handlers);
    props.onSubmit = [this](const QString& text) { report(kit::Json::object({{"submitted", text.toStdString()}})); };
    // The field's rounded box: the popovers open under the box, not under the text inside it, and
    // a press on its padding belongs to the field.
    fieldBox_ = new FieldBox(this);
    fieldBox_->setProperty("tapRegionGroupId", QStringLiteral("QuillaneTextField"));
    auto* boxLayout = new QVBoxLayout(fieldBox_);
    boxLayout->setContentsMargins(12, 10, 12, 10);
    field_ = new TokenizingZynTextField(std::move(props), fieldBox_);
    boxLayout->addWidget(field_);
    // The window and the box both pass their focus on to the field, so focusing any of the three
    // lets the user type.
    fieldBox_->setFocusProxy(field_);
    tokenPopover_->setAnchor(fieldBox_);
    if (dueDatePopover_) dueDatePopover_->setAnchor(fieldBox_);
    column->addWidget(fieldBox_);
    column->addStretch(1);
    setFocusProxy(field_);
    field_->setFocus();
    // Now that the labels exist, they take the theme's fonts and colours.
    setDark(dark);
    // Attached last, so nothing done during construction is reported. lastField_ is still null at
    // this point, so the first notification always produces an event.
    fieldListening_ = controller_->addListener([this] { fieldChanged(); });
}

SmartFieldWindow::~SmartFieldWindow() {
    // Stops the listening before anything is taken apart, so that no change made during teardown
    // is reported from a half-destroyed window.
    fieldListening_ = {};
    controller_->setTokenListener(nullptr);
    // The field and the popovers use the controller and the plugin, which go with this object's
    // members, before QWidget would delete its children.
    delete field_;
    delete dueDatePopover_;
    delete tokenPopover_;
}

// Both keys are present in every answer; a due date that doesn't repeat has a null repetition.
kit::Json SmartFieldWindow::dueDateJson(const DueDate& dueDate) {
    kit::Json json = kit::Json::object();
    json["due"] = dueDate.due.toJson();
    json["repetition"] = dueDate.repetition ? taskRepetitionJson(*dueDate.repetition) : kit::Json();
    return json;
}

void SmartFieldWindow::setDark(bool dark) {
    zyn::QuillaneTheme::provide(this, zyn::themeFor(dark ? zyn::InterfaceTheme::dark : zyn::InterfaceTheme::light, zyn::Brightness::light));
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.colorScheme().background);
    palette.setColor(QPalette::WindowText, theme.colorScheme().textPrimary);
    setPalette(palette);
    setAutoFillBackground(true);
    // Null during the constructor's first call. Once heading_ is set, hint_ is set too by the time
    // this runs again, so one test covers both.
    if (heading_) {
        QFont font = theme.textTheme().h3.toFont();
        heading_->setFont(font);
        QFont small = theme.textTheme().textInfo.toFont();
        hint_->setFont(small);
        QPalette faint = palette;
        faint.setColor(QPalette::WindowText, theme.colorScheme().textSecondary);
        hint_->setPalette(faint);
        QPalette strong = palette;
        heading_->setPalette(strong);
        // Other fonts may need other heights, so the layout has to forget the sizes it has cached.
        if (layout()) layout()->invalidate();
    }
    update();
}

void SmartFieldWindow::report(const kit::Json& event) const {
    if (sources_.report) sources_.report(event);
}

void SmartFieldWindow::fieldChanged() {
    // The caret is the selection's extent. Its base isn't reported, so a change that moves only
    // the base looks like no change here.
    const kit::Json field = kit::Json::object(
        {{"text", controller_->text().text().toStdString()}, {"caret", controller_->selection().extentOffset}});
    if (field == lastField_) return;
    lastField_ = field;
    report(kit::Json::object({{"field", field}}));
}

bool SmartFieldWindow::event(QEvent* event) {
    // Tab would move the focus before keyPressEvent saw it; the popovers take it first.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (dueDatePopover_ && dueDatePopover_->handlePopoverKeyboardInteraction(*key)) return true;
        if (tokenPopover_->handlePopoverKeyboardInteraction(*key)) return true;
    }
    return QWidget::event(event);
}

void SmartFieldWindow::keyPressEvent(QKeyEvent* event) {
    if (dueDatePopover_ && dueDatePopover_->handlePopoverKeyboardInteraction(*event)) return event->accept();
    if (tokenPopover_->handlePopoverKeyboardInteraction(*event)) return event->accept();
    // The base class ignores a key it has no use for, which lets it travel on to a parent if there
    // is one.
    QWidget::keyPressEvent(event);
}

void SmartFieldWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!field_) return;
    // The field sits in a rounded, softly filled box.
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen one pixel wide is centred on its path, so the path is drawn half a pixel inside the
    // box. With the window 600 wide and margins of 20 the box spans 20 to 580; the path runs from
    // 20.5 to 579.5 and the stroke fills whole pixels.
    const QRectF box = QRectF(fieldBox_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    painter.fillPath(path, theme.colorScheme().fillSubtle);
    // The keyboard focus may lie on the field's wrapper or on the editor inside it, and either one
    // turns the border blue.
    painter.setPen(QPen(field_->hasFocus() || field_->field().hasFocus() ? theme.colorScheme().blue : theme.colorScheme().fill, 1));
    painter.drawPath(path);
}

}  // namespace quillane

#include "moc_smart_field_window.cpp"
