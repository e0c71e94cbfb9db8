/*
 * Shows a task's conversation as a column of rows: a header for each day, then that day's messages
 * as bubbles or due-date suggestion cards. A new list is compared with the one shown and, if
 * different, matched row by row, so that unchanged widgets stay and only new or changed ones are
 * built. The rows and the layout's items run in parallel, index for index, and must change
 * together. View models of cards and audio players are kept apart from the rows by message id, so
 * they outlast a rebuilt widget and are disposed when their message leaves the list. One's own
 * bubbles also offer a menu for deleting the message.
 */
#include "ui/quillane/ui/message/view/messages_section.h"

#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/auto_style_text/view/auto_style_text.h"
#include "ui/quillane/ui/common/context_menu/app_menu.h"
#include "ui/quillane/ui/common/context_menu/zyn_context_menu.h"
#include "ui/quillane/ui/message/audio_waveform_player_view_model.h"
#include "ui/quillane/ui/message/interactive_message_view_model.h"
#include "ui/quillane/ui/message/view/audio_waveform_player.h"
#include "ui/quillane/ui/message/view/delete_message_dialog.h"
#include "ui/quillane/ui/message/view/message_bubble.h"
#include "ui/quillane/ui/task_details/task_details_values.h"
#include "ui/quillane/utils/quillane_date_format.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_native_extensions/long_press_handler.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <memory>

namespace quillane {

namespace {

// A menu at once, as a touch menu's provider answers.
QCoro::Task<std::shared_ptr<const zyn::Menu>> menuReady(std::shared_ptr<const zyn::Menu> menu) { co_return std::move(menu); }

// Serves day headers as well as answered suggestions. The margin goes above and below the text,
// inside the label, because the column itself has no spacing.
QLabel* centredLine(const QString& text, int margin, QWidget* parent) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(parent);
    auto* line = new QLabel(text, parent);
    line->setFont(theme.textTheme().metadataSingle.toFont());
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setContentsMargins(0, margin, 0, margin);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, theme.colorScheme().textSecondary);
    line->setPalette(palette);
    return line;
}

zyn::ZynButton* pill(const QString& label, zyn::ZynButtonVariant variant, std::function<void()> onPressed, const QString& name, QWidget* parent) {
    zyn::ZynButton::Props props;
    props.label = label;
    props.style = zyn::PlainZynButtonStyle::make(variant);
    props.onPressed = std::move(onPressed);
    auto* button = new zyn::ZynButton(std::move(props), parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

// A due-date suggestion's card and its view model: the actions until the row records an answer,
// then the answered line.
struct MessagesSection::Card {
    // Links the card to its message; applyMessages drops the card once no shown message has this
    // id.
    QString messageId;
    std::shared_ptr<InteractiveMessageViewModel> vm;
    // Turns null by itself when the widget is destroyed elsewhere, for instance after dropRow, so
    // deleting through it later does nothing.
    QPointer<QWidget> view;
    // What shows, for the probe: the question or the answered line.
    QString shown;
};

namespace {

// The card's widget: rebuilt from its view model at each change.
class SuggestionCard final : public QWidget {
public:
    // The string behind the pointer belongs to the Card. Cards are held by unique_ptr, so its
    // address stays the same while the vector of cards grows or shifts.
    SuggestionCard(std::shared_ptr<InteractiveMessageViewModel> vm, QString taskId, QString* shown, QWidget* parent)
        : QWidget(parent), vm_(std::move(vm)), taskId_(std::move(taskId)), shown_(shown) {
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
        listener_ = vm_->addListener([this] { refresh(); });
        // The listener reports later changes only, so the first content is built here.
        refresh();
    }
    // The shared pointer keeps the view model alive until this has run, even if the section has
    // already let its Card go.
    ~SuggestionCard() override { vm_->removeListener(listener_); }

private:
    void refresh() {
        // Empties the column before filling it again. A refresh may come from a press on one of
        // these very widgets, so they are hidden at once but deleted later, when control is back
        // in the event loop.
        while (QLayoutItem* item = column_->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            // takeAt hands over the layout item, which has to be deleted separately; doing so
            // leaves its widget alone.
            delete item;
        }
        const AppLocalizations& t = AppLocalizations::current();
        // Once answered, the card is a single line: the view model's own text if it has one,
        // otherwise the general dismissed text. No actions are built in this state.
        if (vm_->dismissed()) {
            *shown_ = vm_->dismissalText().value_or(t.dueDateChangeSuggestedDismissedText());
            QLabel* line = centredLine(*shown_, 8, this);
            line->setObjectName(QStringLiteral("suggestionDismissed"));
            column_->addWidget(line);
        } else {
            *shown_ = t.dueDateChangeSuggestedMessageText(vm_->suggestedDays());
            // The callbacks below hold the view model weakly, so a button doesn't keep it alive,
            // and a press after it has gone does nothing.
            std::weak_ptr<InteractiveMessageViewModel> weak = vm_;
            const QString taskId = taskId_;
            MessageBubble::Props props;
            props.isAuthorCurrentUser = true;
            props.type = MessageBubbleType::interactive;
            props.message = *shown_;
            props.alertText = t.dueDateChangeSuggestedAlertText();
            props.onAlertDismissed = [weak] {
                if (const auto vm = weak.lock()) kit::startDetached(vm->dismiss(DueDateChangeDismissReason::close));
            };
            // Actions are handed over as builders because each button needs a parent that the
            // bubble supplies when it builds them.
            props.actions.push_back([weak, taskId](QWidget* parent) -> QWidget* {
                return pill(AppLocalizations::current().dueDateChangeSuggestedUpdateDueDateTitle(), zyn::ZynButtonVariant::bright,
                            [weak, taskId] {
                                if (const auto vm = weak.lock()) kit::startDetached(vm->updateTaskDueDate(taskId));
                            },
                            QStringLiteral("suggestionChangeDueDate"), parent);
            });
            props.actions.push_back([weak, taskId](QWidget* parent) -> QWidget* {
                return pill(AppLocalizations::current().dueDateChangeSuggestedRemoveDueDateTitle(), zyn::ZynButtonVariant::outline,
                            [weak, taskId] {
                                if (const auto vm = weak.lock()) kit::startDetached(vm->removeDueDate(taskId));
                            },
                            QStringLiteral("suggestionRemove"), parent);
            });
            auto* bubble = new MessageBubble(std::move(props), this);
            bubble->setObjectName(QStringLiteral("suggestionCard"));
            column_->addWidget(bubble);
        }
        updateGeometry();
        // The section's height may change with the card's.
        if (parentWidget()) parentWidget()->updateGeometry();
    }

    std::shared_ptr<InteractiveMessageViewModel> vm_;
    QString taskId_;
    QString* shown_;
    QVBoxLayout* column_ = nullptr;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
};

}  // namespace

MessagesSection::MessagesSection(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("taskDetailsMessages"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(props_.horizontalInset, 0, props_.horizontalInset, 0);
    column_->setSpacing(0);
    // Fonts and colours are copied into labels when they are made, so a theme change has to make
    // every row again.
    zyn::QuillaneTheme::depend(this, [this] { rebuild(); });
    // Hidden while there are no messages; applyMessages shows it once there are some.
    hide();
}

// Qt would delete the child widgets only after this body has run and the members are gone. They
// are therefore deleted by hand first, so that no view is left when its view model is disposed.
MessagesSection::~MessagesSection() {
    // The cards' widgets go first (they listen to their view models).
    for (const auto& card : cards_) delete card->view.data();
    for (const auto& card : cards_) card->vm->dispose();
    // The players' views go with the rows (children), then their view models.
    qDeleteAll(findChildren<AudioWaveformPlayer*>());
    for (const auto& [id, player] : players_) player->dispose();
}

// Compares the lists by the text form of each message, in order, so two messages that swap places
// count as a change. The same list again returns false, leaves all widgets alone and emits
// nothing.
bool MessagesSection::setMessages(const std::vector<ChatMessage>& messages) {
    QStringList keys;
    for (const ChatMessage& m : messages) keys << m.toString();
    if (keys == shownKeys_) return false;
    shownKeys_ = std::move(keys);
    shown_ = messages;
    applyMessages();
    return true;
}

// Reads the rows back from the layout, in the order shown. A header gives its text, a card "<id>
// card <text>", and a bubble "<id> mine <time>" or "<id> theirs <time>", followed by " audio " and
// the player's time if it has one.
QStringList MessagesSection::shownRows() const {
    QStringList rows;
    for (int i = 0; i < column_->count(); ++i) {
        const QWidget* row = column_->itemAt(i)->widget();
        if (!row) continue;
        const QString kind = row->property("chatRow").toString();
        // The cast holds because makeRow sets this kind only on the label it has just created.
        if (kind == u"header") {
            rows << static_cast<const QLabel*>(row)->text();
        } else if (kind == u"card") {
            const QString id = row->property("messageId").toString();
            const auto found = std::find_if(cards_.begin(), cards_.end(), [&](const auto& c) { return c->messageId == id; });
            // A card made without a view model has no entry in the list, so its text is left empty
            // here.
            rows << id + QStringLiteral(" card ") + (found != cards_.end() ? (*found)->shown : QString());
        } else {
            QString line = row->property("rowText").toString();
            if (const auto* player = row->findChild<const AudioWaveformPlayer*>()) line += QStringLiteral(" audio ") + player->timeText();
            rows << line;
        }
    }
    return rows;
}

// Joins the styled pieces of each bubble. A mention counts twice: pieces "Hi " and "@Ann", the
// second a mention, give the text "Hi @Ann" and the mentions ["@Ann"]. Messages with no styled
// text widget are left out.
std::vector<std::pair<QString, MessagesSection::ShownText>> MessagesSection::shownTexts() const {
    std::vector<std::pair<QString, ShownText>> texts;
    for (const ChatMessage& message : shown_) {
        const QWidget* bubble = bubbleOf(message.id);
        const auto* styled = bubble ? bubble->findChild<const AutoStyleText*>() : nullptr;
        if (!styled) continue;
        ShownText shown;
        for (const StyledTextItem& item : styled->items()) {
            shown.text += item.text;
            if (item.type == StyledTextType::mention) shown.mentions << item.text;
        }
        texts.emplace_back(message.id, std::move(shown));
    }
    return texts;
}

// Finds the inner bubble through the object name that makeBubble gives it, not the whole row. Null
// if the id has no row, or if the row is a card, which makeCard gives no such name.
QWidget* MessagesSection::bubbleOf(const QString& messageId) const {
    for (const Row& row : rows_)
        if (row.key == messageId) return row.widget->findChild<QWidget*>(QStringLiteral("taskDetailsMessage:") + messageId);
    return nullptr;
}

// Returns the row under a height together with the distance from its top. With tops at 0, 40 and
// 100, y = 60 finds the row at 40 with an offset of 20. Nothing is returned above the first row or
// below the last.
std::optional<MessagesSection::RowPoint> MessagesSection::rowAt(int y) const {
    // The rows stand in their order from the top: the last whose top is at or above `y`.
    const auto after = std::upper_bound(rows_.begin(), rows_.end(), y, [](int at, const Row& row) { return at < row.widget->y(); });
    if (after == rows_.begin()) return std::nullopt;
    const Row& row = *(after - 1);
    // QRect::bottom() is the last line inside the row, hence the + 1. Only the last row is
    // checked: any space between two rows counts as part of the upper one.
    if (y >= row.widget->geometry().bottom() + 1 && after == rows_.end()) return std::nullopt;
    return RowPoint{row.key, y - row.widget->y()};
}

// The counterpart of rowAt: the top of the same key plus the offset kept from there gives the new
// place of that point after rows above have changed. Headers can be looked up too, by "day:" and
// the ISO date.
std::optional<int> MessagesSection::rowTop(const QString& key) const {
    for (const Row& row : rows_)
        if (row.key == key) return row.widget->y();
    return std::nullopt;
}

int MessagesSection::heightForWidth(int width) const { return column_->totalHeightForWidth(width); }

// Builds a text or audio row. The builders given to the bubble capture copies and not the message,
// because the reference need not outlive this call.
QWidget* MessagesSection::makeBubble(const ChatMessage& message) {
    MessageBubble::Props props;
    props.isAuthorCurrentUser = message.isAuthorCurrentUser;
    props.type = message.messageType == MessageType::audio ? MessageBubbleType::audio : MessageBubbleType::text;
    // Author details are filled in only for other people's messages that carry a name; otherwise
    // the bubble gets no author.
    if (!message.isAuthorCurrentUser && !message.displayName.isEmpty()) {
        UserStub author;
        author.userId = message.authorId;
        author.displayName = message.displayName;
        // The first word of the name: "Ann Lee" gives "Ann". Empty parts are skipped, and a name
        // of spaces alone gives an empty string.
        author.storedFirstName = message.displayName.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
        author.photoUrl = message.photoUrl;
        props.author = author;
    }
    props.createdAt = localDateTimeOf(message.createdAt);
    if (message.messageType == MessageType::audio) {
        // A row made again, after an edit or a theme change, finds the player it had before by
        // message id, so a second one isn't created.
        auto kept = std::find_if(players_.begin(), players_.end(), [&](const auto& p) { return p.first == message.id; });
        if (kept == players_.end() && props_.makeAudioPlayerViewModel) {
            if (auto vm = props_.makeAudioPlayerViewModel(message.isAuthorCurrentUser)) {
                players_.emplace_back(message.id, std::move(vm));
                // Adding to the vector may move its contents, which makes the earlier iterator
                // invalid.
                kept = players_.end() - 1;
            }
        }
        // With no factory, or one that returns null, the bubble is made without an audio builder.
        if (kept != players_.end()) {
            const ChatMessage audio = message;
            const std::shared_ptr<AudioWaveformPlayerViewModel> vm = kept->second;
            props.audioBuilder = [audio, vm](QWidget* parent) -> QWidget* { return new AudioWaveformPlayer(audio, vm, false, parent); };
        }
    } else {
        props.message = message.message;
        if (props_.makeTextViewModel) {
            // The factory and the link handler are copied out of the properties so that the
            // builder doesn't depend on this section.
            const auto make = props_.makeTextViewModel;
            const auto urls = props_.urlHandler;
            props.textBuilder = [make, urls](const QString& text, const kit::TextStyle& style, QWidget* parent) -> QWidget* {
                AutoStyleText::Props styled;
                styled.text = text;
                styled.style = style;
                styled.selectable = true;
                // Called for each text widget built, not once for the section.
                styled.viewModel = make();
                styled.urlHandler = urls;
                return new AutoStyleText(std::move(styled), parent);
            };
        }
    }
    auto* bubble = new MessageBubble(std::move(props), this);
    // Both bubbleOf and eventFilter depend on this exact prefix followed by the id, so a change
    // here has to be made in all three places.
    bubble->bubble()->setObjectName(QStringLiteral("taskDetailsMessage:") + message.id);
    bubble->setProperty("messageId", message.id);
    const QString time = QuillaneDateFormat::format12HourHoursMinutes(localDateTimeOf(message.createdAt));
    // The three values go in with one call, so an id that happens to contain "%2" isn't itself
    // filled in.
    bubble->setProperty("rowText", QStringLiteral("%1 %2 %3").arg(message.id, message.isAuthorCurrentUser ? QStringLiteral("mine") : QStringLiteral("theirs"), time));
    // Only one's own messages have a menu.
    if (message.isAuthorCurrentUser) {
        // Context menu events of the bubble arrive in eventFilter below.
        bubble->bubble()->installEventFilter(this);
        if (props_.engine) {
            // The callback may be asked after the section has gone, in which case it answers with
            // a null menu.
            QPointer<MessagesSection> self(this);
            const QString id = message.id;
            auto* touch = new zyn::TouchMenuDetector(*props_.engine, bubble->bubble(), [self, id](std::shared_ptr<zyn::MenuRequest>) {
                return menuReady(self ? self->menuOf(id) : nullptr);
            });
            // Looked up whenever it is asked for, so the answer follows the bubble's current look
            // and not the one at creation.
            touch->setDark([held = QPointer<QWidget>(bubble->bubble())] { return held && appMenuLook(held).dark; });
            touch->setMenuImages(appMenuLook(this).paintImage);
        }
    }
    return bubble;
}

// Creates the view model the first time an id is seen and only a new widget after that, so an
// answer already given survives a rebuild.
QWidget* MessagesSection::makeCard(const ChatMessage& message) {
    auto found = std::find_if(cards_.begin(), cards_.end(), [&](const auto& c) { return c->messageId == message.id; });
    if (found == cards_.end()) {
        auto card = std::make_unique<Card>();
        card->messageId = message.id;
        card->vm = props_.makeInteractiveViewModel ? props_.makeInteractiveViewModel() : nullptr;
        // Without a view model there is nothing to act on, so a plain dismissed line stands in. It
        // isn't added to the cards, so the factory is asked again the next time this row is made.
        if (!card->vm) {
            QLabel* line = centredLine(AppLocalizations::current().dueDateChangeSuggestedDismissedText(), 8, this);
            line->setProperty("chatRow", QStringLiteral("card"));
            line->setProperty("messageId", message.id);
            return line;
        }
        // Runs once for each card, before its widget exists, so the widget's first refresh reads
        // an initialised view model.
        card->vm->initialize(message.id, props_.taskId);
        cards_.push_back(std::move(card));
        found = cards_.end() - 1;
    }
    Card& card = **found;
    // Made again with the rows: the view model (and its answer) stays.
    delete card.view.data();
    auto* view = new SuggestionCard(card.vm, props_.taskId, &card.shown, this);
    view->setProperty("chatRow", QStringLiteral("card"));
    view->setProperty("messageId", message.id);
    card.view = view;
    return view;
}

// Drops all rows but leaves the messages, cards and players as they are. Their ids are all still
// shown, so applyMessages disposes none of them and simply finds no row to reuse.
void MessagesSection::rebuild() {
    while (!rows_.empty()) dropRow(rows_.size() - 1);
    applyMessages();
}

// Removes the same index from the layout and from the row list, which keeps the two in step. The
// widget is hidden at once because deleteLater leaves it alive until the event loop runs.
void MessagesSection::dropRow(std::size_t index) {
    delete column_->takeAt(int(index));
    QWidget* widget = rows_[index].widget;
    widget->hide();
    widget->deleteLater();
    rows_.erase(rows_.begin() + std::ptrdiff_t(index));
}

// A null message asks for the header of the day; otherwise the day isn't used.
QWidget* MessagesSection::makeRow(const ChatMessage* message, const QDate& day) {
    if (!message) {
        QLabel* header = centredLine(chatDayText(day), 12, this);
        header->setProperty("chatRow", QStringLiteral("header"));
        return header;
    }
    return message->messageType == MessageType::dueDateChangeSuggested ? makeCard(*message) : makeBubble(*message);
}

// Brings the rows in line with the current messages while touching as few widgets as possible.
// With a header and one message on show, adding a second message of that day keeps both rows and
// builds one.
void MessagesSection::applyMessages() {
    // Cards and players of messages no longer shown go with their view models.
    QSet<QString> ids;
    ids.reserve(qsizetype(shown_.size()));
    for (const ChatMessage& m : shown_) ids.insert(m.id);
    cards_.erase(std::remove_if(cards_.begin(), cards_.end(),
                                [&ids](const std::unique_ptr<Card>& card) {
                                    const bool kept = ids.contains(card->messageId);
                                    // remove_if tests each element exactly once, so each dropped
                                    // view model is disposed once, before its entry is erased.
                                    if (!kept) card->vm->dispose();
                                    return !kept;
                                }),
                 cards_.end());
    players_.erase(std::remove_if(players_.begin(), players_.end(),
                                  [&ids](const auto& player) {
                                      const bool kept = ids.contains(player.first);
                                      if (!kept) player.second->dispose();
                                      return !kept;
                                  }),
                   players_.end());

    // The rows wanted, top down: each day's header, then its messages. A message's row shows its
    // fields; a card follows its own view model, so only its id counts.
    struct Wanted {
        // The key says which row this is, and the text beside it what the row displays. A matching
        // key with a different text means the row has to be made again.
        QString key;
        QString shows;
        // Points into the list of days below, which must therefore stay alive and unchanged until
        // the last row is made.
        const ChatMessage* message = nullptr;
        QDate day;
    };
    const std::vector<ChatDay> days = chatMessagesByDay(shown_);
    std::vector<Wanted> wanted;
    wanted.reserve(shown_.size() + days.size());
    for (const ChatDay& day : days) {
        wanted.push_back({QStringLiteral("day:") + day.day.toString(Qt::ISODate), chatDayText(day.day), nullptr, day.day});
        for (const ChatMessage& m : day.messages)
            wanted.push_back({m.id, m.messageType == MessageType::dueDateChangeSuggested ? QString() : m.toString(), &m, day.day});
    }
    QSet<QString> keys;
    keys.reserve(qsizetype(wanted.size()));
    for (const Wanted& w : wanted) keys.insert(w.key);

    // Shown before its rows come, as each of them then shows on its own (a section shown over
    // all its rows at once lays them all out at the width it had hidden, then again).
    const bool wasShown = isVisible();
    setVisible(!shown_.empty());

    // Rows of what no longer shows go; then each place takes its row: the one there, one moved up
    // from further down, or a new one.
    for (std::size_t i = rows_.size(); i-- > 0;)
        if (!keys.contains(rows_[i].key)) dropRow(i);
    // Tells quickly whether a key had a row at the start, so the linear search below is skipped
    // for new messages.
    QSet<QString> present;
    present.reserve(qsizetype(rows_.size()));
    for (const Row& row : rows_) present.insert(row.key);
    std::vector<QWidget*> made;
    // After each pass, the rows up to and including i are the wanted ones in the wanted order.
    // Later passes search only from i on, so settled rows aren't disturbed.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const Wanted& w = wanted[i];
        bool there = i < rows_.size() && rows_[i].key == w.key;
        if (!there && i < rows_.size() && present.contains(w.key)) {
            // An id delivered twice has no second row to move up: it gets its own.
            const auto from = std::find_if(rows_.begin() + std::ptrdiff_t(i), rows_.end(), [&](const Row& row) { return row.key == w.key; });
            if (from != rows_.end()) {
                // Moves the layout item and the list entry together and keeps the widget. With
                // rows A, B, C and C, A, B wanted, C moves to the front at the first step, after
                // which A and B are already in place.
                QLayoutItem* item = column_->takeAt(int(from - rows_.begin()));
                Row moved = std::move(*from);
                rows_.erase(from);
                column_->insertItem(int(i), item);
                rows_.insert(rows_.begin() + std::ptrdiff_t(i), std::move(moved));
                there = true;
            }
        }
        if (there) {
            // Same key and same content: the widget stays as it is, along with any state it holds,
            // such as a text selection.
            if (rows_[i].shows == w.shows) continue;
            // Changed (an edit, its author's name or picture, its recording): made again in its place.
            dropRow(i);
        }
        // Reached for a new key or after dropping a changed row; either way the new widget goes in
        // at i and pushes the rest down.
        QWidget* row = makeRow(w.message, w.day);
        column_->insertWidget(int(i), row);
        rows_.insert(rows_.begin() + std::ptrdiff_t(i), Row{w.key, w.shows, row});
        made.push_back(row);
    }
    while (rows_.size() > wanted.size()) dropRow(rows_.size() - 1);
    // New rows of a section already shown are placed before they show, so that none is drawn at
    // another size or place for a frame (a section shown now is laid out with the page first);
    // shown now, not when the layout gets to it, so that the height asked for next counts them.
    if (wasShown && !made.empty()) column_->activate();
    for (QWidget* row : made) row->show();
    updateGeometry();
    // Sent last, when the rows are final, and also after a theme change, not only for new
    // messages.
    emit rebuilt();
}

// Returns false without opening anything when the message has no menu.
bool MessagesSection::openMenu(const QString& messageId, QPoint globalPosition) {
    std::shared_ptr<const zyn::Menu> menu = menuOf(messageId);
    if (!menu) return false;
    openAppContextMenu(this, std::move(menu), globalPosition);
    return true;
}

// Looks the message up in the current list each time, so one that has since gone gives null. Other
// people's messages and due-date suggestions give null as well.
std::shared_ptr<const zyn::Menu> MessagesSection::menuOf(const QString& messageId) {
    const auto found = std::find_if(shown_.begin(), shown_.end(), [&](const ChatMessage& m) { return m.id == messageId; });
    if (found == shown_.end() || !found->isAuthorCurrentUser || found->messageType == MessageType::dueDateChangeSuggested) return nullptr;
    QPointer<MessagesSection> self(this);
    const QString id = messageId;
    std::vector<zyn::MenuElementPtr> elements{std::make_shared<zyn::MenuAction>(
        menuIds_,
        [self, id] {
            if (!self) return;
            // Choosing the entry opens a dialog, and the deletion is passed to it as a callback.
            // The row isn't removed here: it stays until setMessages receives a list without it.
            // Both steps check that the section still exists.
            showDeleteMessageDialog(self, [self, id] {
                if (self && self->props_.onDelete) self->props_.onDelete(id);
            });
        },
        AppLocalizations::current().messagesContextMenuDelete(), ZynNativeIcons::trash(), std::nullopt, zyn::MenuActionAttributes{false, true})};
    return std::make_shared<zyn::Menu>(menuIds_, std::move(elements));
}

// Handles context menu requests from the bubbles watched since makeBubble, taking the message id
// from the object name after the prefix.
bool MessagesSection::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        const QString name = watched->objectName();
        const QString prefix = QStringLiteral("taskDetailsMessage:");
        if (name.startsWith(prefix)) {
            openMenu(name.mid(prefix.size()), static_cast<QContextMenuEvent*>(event)->globalPos());
            // The event is consumed even if no menu opened, so it doesn't travel on to the widgets
            // around the bubble.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillane

#include "moc_messages_section.cpp"
