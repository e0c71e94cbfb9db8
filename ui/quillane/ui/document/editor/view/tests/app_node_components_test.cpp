/*
 * Exercises the editor's lines through a live view: a fixture opens nodes with page callbacks that
 * only record, then tests press, hover and right-click, move a fake clock, and judge the outcome
 * by painted pixels, view models and the recorded calls. The fixture holds a single view, so a
 * test that opens several in turn deletes the old one and resets the pointer first. Nodes are
 * replaced by edits, which is why helpers look them up by id each time. Pixel checks render the
 * view over a plain page colour, so whatever differs from it counts as ink.
 */
#include "ui/quillane/ui/document/editor/view/app_node_components.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/view/text_block_components.h"
#include "ui/quillane/ui/document/editor/view/divider_component.h"
#include "ui/quillane/ui/document/editor/view/task_line_seen_layer.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"

#include "ui/quillane/ui/document/editor/integrations/tests/task_line_rig.h"
#include "ui/quillane/ui/document/editor/serialization/editor_document_to_delta_converter.h"
#include "ui/quillane/ui/document/editor/task_item/task_commands.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_commands.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_request.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_commands.h"

#include "kit/editor/model/attribution.h"
#include "ui/quillane/ui/popovers/due_date/view/due_date_selection_popover.h"
#include "ui/quillane/ui/popovers/labels/view/labels_selection_popover.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "kit/editor/model/text_requests.h"
#include "kit/editor/view/image_loader.h"
#include "kit/async/completer.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_parser.h"
#include "kit/editor/view/tests/editor_view_fixture.h"
#include "kit/json/json.h"
#include "ui/zyn_utils/local_date.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QHoverEvent>
#include <QLabel>
#include <QSvgRenderer>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>

// Runs events until `condition` holds; a wait that runs out fails the test (Qt's own QTRY
// macros only return from it under GoogleTest, which then counts it passed).
#define WAIT_UNTIL(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); })) << "waited in vain for " #condition

namespace quillane {
namespace app_node_components_test {

using kit::editor::DocumentEditorView;
using namespace kit::editor;

// Order matters here: the fixture changes nodes by position, with the heading at 0, t1 at 1 and t2
// at 2. Inserting a line before them would put the chips on the wrong node. Divider d7 carries a
// colour and a variant outside the drawn range on purpose of the fallback checks, and the four
// attachment ids match the holders that page() fills.
const char* kBody = R"([
  {"insert":"Shopping","attributes":{"heading":1}},{"insert":"\n","attributes":{"node_id":"h","heading":1}},
  {"insert":"Buy oat milk\n","attributes":{"node_id":"t1","task_id":"task-1"}},
  {"insert":"Call the plumber\n","attributes":{"node_id":"t2","task_id":"task-2"}},
  {"insert":"\n","attributes":{"node_id":"d0","horizontal_rule":true,"divider_color_index":0,"divider_variant_index":0}},
  {"insert":"\n","attributes":{"node_id":"d1","horizontal_rule":true,"divider_color_index":1,"divider_variant_index":2}},
  {"insert":"\n","attributes":{"node_id":"d2","horizontal_rule":true,"divider_color_index":2,"divider_variant_index":4}},
  {"insert":"\n","attributes":{"node_id":"d3","horizontal_rule":true,"divider_color_index":3,"divider_variant_index":5}},
  {"insert":"\n","attributes":{"node_id":"d4","horizontal_rule":true,"divider_color_index":4,"divider_variant_index":7}},
  {"insert":"\n","attributes":{"node_id":"d7","horizontal_rule":true,"divider_color_index":7,"divider_variant_index":9}},
  {"insert":"First\n","attributes":{"node_id":"l1","list_item":"ordered","indent":0}},
  {"insert":"Nested\n","attributes":{"node_id":"l2","list_item":"unordered","indent":1}},
  {"insert":"A quote\n","attributes":{"node_id":"q","blockquote":true}},
  {"insert":"\n","attributes":{"node_id":"s1","sublist_id":"list-1"}},
  {"insert":"\n","attributes":{"node_id":"s2","sublist_id":"list-2"}},
  {"insert":"\n","attributes":{"node_id":"a1","attachment_id":"att-up"}},
  {"insert":"\n","attributes":{"node_id":"a2","attachment_id":"att-failed"}},
  {"insert":"\n","attributes":{"node_id":"a3","attachment_id":"att-done"}},
  {"insert":"\n","attributes":{"node_id":"a4","attachment_id":"att-picture"}}
])";

// A BlurHash of one colour (no details): what the placeholder of a picture paints all over.
QString uniformBlurHash(int r, int g, int b) {
    // BlurHash writes numbers in base 83 with this alphabet, so the order of the characters is
    // part of the format. The leading "00" declares a single component and no detail, and four
    // digits of average colour follow. For (0, 160, 80) the value is 160 * 256 + 80 = 41040, which
    // gives the digits 0, 5, 79 and 38, filled from the last place to the first.
    static const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz#$%*+,-.:;=?@[]^_{|}~";
    int value = (r << 16) | (g << 8) | b;
    QString dc(4, QLatin1Char('0'));
    for (int i = 3; i >= 0; --i) {
        dc[i] = QLatin1Char(digits[value % 83]);
        value /= 83;
    }
    return QStringLiteral("00") + dc;
}

// The size is the same for every attachment made here, so a test cannot tell two rows apart by it.
// Without metadata a picture has neither proportions nor a placeholder hash; tests that need them
// pass an "image" object with width, height and perhaps hash.
ZynAttachment attachment(const char* id, const char* name, const char* mime, AttachmentUploadState state, kit::Json metadata = kit::Json::object()) {
    ZynAttachment a;
    a.id = QString::fromUtf8(id);
    a.fileName = QString::fromUtf8(name);
    a.mimeType = QString::fromUtf8(mime);
    a.size = 2'400'000;
    a.uploadState = std::move(state);
    a.metadata = std::move(metadata);
    return a;
}

// Holds the recorders and the fake page for one test. The lambdas given to the view capture
// `this`, so what they record lands in the members below, and a test that loops over cases has to
// clear those lists itself between rounds.
class AppNodeComponentsTest : public kit::editor::testing::EditorViewTest {
protected:
    // Gives t1 and t2 the states the tests rely on. Nodes are immutable, so each change makes a
    // copy that takes the old one's place in the vector; the raw pointers taken from the vector
    // are last used to make that copy, before the assignment releases the old node.
    static std::vector<NodePtr> bodyNodes() {
        auto nodes = EditorDocumentToDeltaConverter::deltaToNodes(kit::Delta::fromJson(kit::parseJson(std::string_view(kBody))));
        // The second task line is completed; the first unseen, with every chip, assigned.
        const auto* second = static_cast<const TaskItemNode*>(nodes[2].get());
        // Lines read from a body are drafts until their tasks are known; these are known.
        nodes[2] = second->copyTaskItemNodeWith({.externalSourceIconUrl = FieldChange<QString>::set(QStringLiteral("https://mail.example/icon.png")),
                                                 .externalSourceUrl = FieldChange<QString>::set(QStringLiteral("https://mail.example/m/7")),
                                                 .completedAt = FieldChange<zyn::UtcDateTime>::set(zyn::UtcDateTime(2024, 1, 1)),
                                                 .draft = false});
        const auto* first = static_cast<const TaskItemNode*>(nodes[1].get());
        TaskItemNodeChanges chips;
        // Unseen and not a draft is what the seen layer looks for, which makes t1 the line it may
        // mark; t2 is left with the seen state it was read with.
        chips.seen = false;
        chips.draft = false;
        chips.dueDate = FieldChange<DueDate>::set(DueDate{TaskDue::date(zyn::LocalDate(2023, 11, 10)), std::nullopt});
        chips.reminderOffset = FieldChange<ReminderOffset>::set(ReminderOffset::fromMinutes(60));
        chips.labels = QStringList{QStringLiteral("home"), QStringLiteral("errands")};
        chips.subtasksCount = 3;
        chips.completedSubtasksCount = 1;
        chips.newMessagesCount = 2;
        chips.assigneeId = FieldChange<QString>::set(QStringLiteral("bob"));
        // t1 gets a source icon but no source address, while t2 has both. The test of the source
        // icon depends on this difference: pressing t1's icon must open nothing.
        chips.externalSourceIconUrl = FieldChange<QString>::set(QStringLiteral("https://slack.example/icon.png"));
        nodes[1] = first->copyTaskItemNodeWith(chips);
        return nodes;
    }

    // Builds the page callbacks anew for each opening. The attachment holders are also kept in the
    // fixture's map, so a test can push a later state into the holder that the open view is
    // watching; opening again replaces them with the initial states.
    std::shared_ptr<ZynDocumentEditorIntegrations> page() {
        auto page = std::make_shared<ZynDocumentEditorIntegrations>();
        auto holder = [](std::optional<ZynAttachment> value) {
            auto h = std::make_shared<kit::BehaviorSubject<std::optional<ZynAttachment>>>();
            h->add(std::move(value));
            return h;
        };
        attachments["att-up"] = holder(attachment("att-up", "Quarterly report.pdf", "application/pdf", AttachmentUploading{0.4}));
        attachments["att-failed"] = holder(attachment("att-failed", "photo.heic", "image/heic", AttachmentUploadFailed{}));
        attachments["att-done"] = holder(attachment("att-done", "receipt.pdf", "application/pdf", AttachmentUploadSuccess{}));
        attachments["att-picture"] = holder(attachment("att-picture", "beach.jpg", "image/jpeg", AttachmentUploadSuccess{},
                                                       kit::Json{{"image", {{"width", 480}, {"height", 200}, {"hash", uniformBlurHash(0, 160, 80).toStdString()}}}}));
        // A holder the page has not filled yet.
        attachments["att-later"] = std::make_shared<kit::BehaviorSubject<std::optional<ZynAttachment>>>();
        // Looking up with [] adds an empty pointer for an id that is not in the map, so a body
        // with another attachment needs its holder put in place above.
        page->attachmentHolder = [this](QString id) { return attachments[id]; };
        page->sublistHolder = [](QString id) {
            auto h = std::make_shared<kit::BehaviorSubject<std::optional<Sublist>>>();
            // list-1 is the named list whose title the deletion modal quotes. Any other id gives a
            // list with an empty name and icon.
            h->add(id == "list-1" ? std::optional<Sublist>(Sublist{id, QStringLiteral("Groceries"), QStringLiteral("🥕")})
                                  : std::optional<Sublist>(Sublist{id, QString(), QString()}));
            return h;
        };
        page->downloadAndSaveAttachment = [this](ZynAttachment a) { pageCalls << QStringLiteral("download ") + a.id; };
        page->disconnectSublist = [this](QString nodeId, QString sublistId) { pageCalls << QStringLiteral("disconnect %1 %2").arg(nodeId, sublistId); };
        page->generateSublistLink = [](QString id) { return QStringLiteral("https://app.example/lists/") + id; };
        page->generateTaskLink = [](QString id) { return QStringLiteral("https://app.example/tasks/") + id; };
        page->addTaskToBox = [this](QString box, QString id) { pageCalls << QStringLiteral("box %1 %2").arg(box, id); };
        page->openList = [this](QString id) { pageCalls << QStringLiteral("open list ") + id; };
        // Records just the first node's id, which is enough for the single-line deletions here,
        // and answers with whatever confirmDeletion says at the time of the question, so a test
        // can change the answer between two presses.
        page->confirmNodesDeletion = [this](std::vector<NodePtr> nodes) -> QCoro::Task<bool> {
            pageCalls << QStringLiteral("confirm ") + nodes.front()->id();
            co_return confirmDeletion;
        };
        page->favicon = [this](QString link) -> QCoro::Task<std::optional<QString>> {
            faviconsAsked << link;
            auto& answer = faviconAnswers[link];
            // The question and the answer may come in either order: whichever is first creates the
            // completer for the link, and the other finds it in the map. The view's coroutine then
            // stays suspended until answerFavicon completes it, which lets a test look at the line
            // before the address is known.
            if (!answer) answer = std::make_shared<kit::Completer<std::optional<QString>>>();
            auto waiting = answer->future();
            co_return co_await std::move(waiting);
        };
        // Left unset, the callback itself is absent, which is the case of a page that does not
        // say. The value is copied into the lambda, so changing completedTasksShown afterwards
        // takes effect at the next opening.
        if (completedTasksShown) page->completedTasksShown = [shown = *completedTasksShown] { return shown; };
        // Only "bob" is known, the assignee given to t1; other ids resolve to no user.
        page->userById = [](QString id) -> std::optional<User> {
            if (id != "bob") return std::nullopt;
            User bob;
            bob.id = id;
            bob.firstName = QStringLiteral("Bob");
            bob.lastName = QStringLiteral("Stone");
            return bob;
        };
        return page;
    }

    // Opens a view with the app's builders, tap delegate, seen layer and request handlers around
    // the given nodes. The builder callback runs inside open(), when the model already exists but
    // the view does not; whatever needs the view is connected after open() returns.
    void openNodes(std::vector<NodePtr> nodes, bool dark, QSize size = QSize(560, 1100), LocalFolders folders = {},
                   std::function<void(QString)> reportInvalid = {}) {
        AppNodeViewOptions options;
        options.reportInvalid = std::move(reportInvalid);
        options.localFolders = folders;
        options.dark = dark;
        options.integrations = page();
        options.openTask = [this](QString id) { opened << id; };
        options.linkPatterns = std::make_shared<const AutoStyleTextPatterns>();
        options.faviconImages = faviconImages;
        options.pictureImages = pictureImages;
        options.playCompletionSound = [this](bool completed) { sounds << (completed ? QStringLiteral("completed") : QStringLiteral("uncompleted")); };
        options.closeTaskDetails = [this](QString id) { pageCalls << QStringLiteral("close details ") + id; };
        options.openExternalSource = [this](QString url) {
            openedUrls << url;
            if (failOpeningUrls) throw std::runtime_error("no browser");
        };
        // The options are copied into lambdas, but the copies share this one function object.
        // Filling it in after open() therefore reaches the components too, although it is empty
        // while they are first built.
        refresh = options.refresh;
        open(std::move(nodes), {}, [this, dark, options](DocumentEditorView::Props& props) {
            props.stylesheet = kit::editor::Stylesheet::defaults(dark);
            props.stylesheet.documentPadding = QMarginsF(0, 8, 0, 8);
            auto builders = appNodeComponentBuilders(options);
            for (auto& b : kit::editor::defaultComponentBuilders()) builders.push_back(b);
            props.componentBuilders = builders;
            props.tapDelegateFactories = {[options](EditorViewContext& context) { return taskLineTapDelegate(context, options.openTask); }};
            props.layers.push_back(taskLineSeenLayer(*model->editor));
            model->editor->prependRequestHandlers(taskRequestHandlers({handler, {}, {}}));
            auto lineHandlers = attachmentRequestHandlers(options.integrations);
            lineHandlers.push_back(removeSublistRequestHandler());
            // Conversions are recorded as "node to type <origin>" and answered with a command that
            // does nothing, so the document keeps its line and a test can press a second button on
            // the same picture.
            lineHandlers.push_back(handlerFor<ConvertNodeRequest>([this](Editor&, const ConvertNodeRequest& r) -> EditCommandPtr {
                conversions << QStringLiteral("%1 to %2 <%3>").arg(r.nodeId, blockTypeId(r.blockType), r.origin);
                return std::make_shared<NoCommand>();
            }));
            model->editor->prependRequestHandlers(lineHandlers);
        }, size);
        *refresh = [this](const QStringList& ids) { view->refreshNodes(ids); };
        // A view made in the window after it was first shown shows only when told to.
        view->show();
        // Lays the lines out before returning. Tests ask for component rectangles straight away
        // and dereference them, so they need a finished layout without waiting for events.
        view->layoutNow();
    }
    // The view over the page's background, as a page shows it.
    QImage grabbed(bool dark) {
        // A caret would add dark pixels to the ink counts. Rendering draws children without the
        // window's own background, so the fill above is the page colour: plain white when light,
        // which several checks compare against.
        view->setCaretHidden(true);
        QImage image(view->size(), QImage::Format_ARGB32);
        image.fill(dark ? QColor(0x1C, 0x1C, 0x1E) : QColor(Qt::white));
        QPainter painter(&image);
        view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    void save(const QImage& image, const QString& name) {
        // Pictures are written only when the environment names a folder; otherwise this does
        // nothing and no check depends on the files.
        const QByteArray dir = qgetenv("QUILLANE_SHOTS_DIR");
        if (!dir.isEmpty()) image.save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
    }
    // The colours painted inside the node's row (or a part of it, in the row's coordinates).
    QSet<QRgb> colorsIn(const QImage& image, const QString& nodeId, std::optional<QRectF> part = {}) {
        // The node must be laid out, as its rectangle is dereferenced unchecked. A part is given
        // relative to the row and then cut to it, so a part reaching past the edge does not
        // collect a neighbour's colours. Alpha is forced to opaque so that the values compare
        // equal to QColor::rgb() and qRgb().
        QRect row = layout().componentRect(nodeId)->toRect();
        if (part) row = part->translated(row.topLeft()).toRect().intersected(row);
        QSet<QRgb> colors;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x) colors.insert(image.pixel(x, y) | 0xFF000000);
        return colors;
    }
    // Works in the layout's coordinates, which serve for clicks on the view as long as it has not
    // been scrolled.
    QPoint inView(const QString& nodeId, QPointF local) { return (layout().componentRect(nodeId)->topLeft() + local).toPoint(); }

    // Declared before the handler, which is built from it: members are initialised in order of
    // declaration, and both must share the same list for the tests to see the handler's calls.
    std::shared_ptr<task_line_testing::Calls> calls = std::make_shared<task_line_testing::Calls>();
    std::shared_ptr<task_line_testing::RecordingHandler> handler = std::make_shared<task_line_testing::RecordingHandler>(calls);
    std::map<QString, std::shared_ptr<kit::BehaviorSubject<std::optional<ZynAttachment>>>> attachments;
    std::shared_ptr<std::function<void(const QStringList&)>> refresh;
    QStringList opened;
    QStringList openedUrls;
    QStringList pageCalls;
    QStringList conversions;
    bool confirmDeletion = true;
    bool failOpeningUrls = false;
    // The page's favicon addresses, answered when the test says; the images, by address (a
    // null image: the address could not be read).
    QStringList faviconsAsked;
    std::map<QString, std::shared_ptr<kit::Completer<std::optional<QString>>>> faviconAnswers;
    // Answers inside load() itself, so an image is there as soon as the address is known. The
    // record of loads shows whether an address was fetched more than once.
    struct FaviconImages : kit::editor::EditorImageLoader {
        std::map<QString, QImage> images;
        QStringList loaded;
        void load(const QString& url, std::function<void(QImage)> done) override {
            loaded << url;
            done(images.count(url) ? images[url] : QImage());
        }
    };
    std::shared_ptr<FaviconImages> faviconImages = std::make_shared<FaviconImages>();
    // The pictures at web addresses: each load waits until the test answers it.
    struct PictureImages : kit::editor::EditorImageLoader {
        QStringList loaded;
        // Callbacks are kept in the order of their loads. Answering does not remove them, so a
        // test that answers twice has to empty the list in between.
        std::vector<std::function<void(QImage)>> waiting;
        void load(const QString& url, std::function<void(QImage)> done) override {
            loaded << url;
            waiting.push_back(std::move(done));
        }
        // As the engine's cache does when `keeps`: the pictures it holds within its budget.
        bool keeps = false;
        std::map<QString, QImage> held;
        bool keepsImages() const override { return keeps; }
        QImage heldImage(const QString& url) override { return held.count(url) ? held[url] : QImage(); }
    };
    std::shared_ptr<PictureImages> pictureImages = std::make_shared<PictureImages>();
    // Works before the line has asked as well as after, because the completer stays in the map
    // until the other side comes for it. An empty address means the link has no favicon.
    void answerFavicon(const QString& link, std::optional<QString> address) {
        auto& answer = faviconAnswers[link];
        if (!answer) answer = std::make_shared<kit::Completer<std::optional<QString>>>();
        answer->complete(std::move(address));
    }
    // What the page says of completed tasks (none: it does not say).
    std::optional<bool> completedTasksShown;
    QStringList sounds;

    // Time passes on the fake clock in frames, the events of each handled.
    void advance(int ms) {
        // Steps of 10 ms, with a shorter last one when needed: 745 ms is 74 steps and one of 5. A
        // single big jump would not let a coroutine resumed by one timer start its next wait at
        // the right moment, and the frames of a closing row would run together.
        for (int passed = 0; passed < ms; passed += 10) {
            clock.advance(std::chrono::milliseconds(std::min(10, ms - passed)));
            QApplication::processEvents();
        }
    }
    // The casts are to references, so asking for a line that is not a task line throws
    // std::bad_cast and fails the test instead of reading a wrong type. Fetch the view model again
    // after a change, since the components get new ones.
    const TaskLineViewModel& taskLine(const QString& nodeId) const {
        return dynamic_cast<const TaskLineViewModel&>(dynamic_cast<const NodeComponent&>(*layout().componentByNodeId(nodeId)).viewModel());
    }
    bool isCompleted(const QString& nodeId) const { return static_cast<const TaskItemNode&>(*model->document->nodeById(nodeId)).isCompleted(); }
    // The box left of the title's first character, on its line.
    QPoint checkboxOf(const QString& nodeId) {
        // The box is found from the text, 17 px left of the first character and at the middle of
        // its line, so rows of different heights need no separate numbers. The point is in the
        // component's own coordinates, as a click on the line's widget expects.
        const QRectF first = layout().componentByNodeId(nodeId)->rectForPosition(TextNodePosition{0});
        return QPoint(int(first.left() - 17), int(first.center().y()));
    }
    // Whether anything is drawn in the middle of the gap after the title's first word: only a
    // line striking the title through crosses it.
    bool strokeCrossesFirstGap(const QString& nodeId) {
        const auto* component = layout().componentByNodeId(nodeId);
        const QString title = static_cast<const TextNode&>(*model->document->nodeById(nodeId)).text().text();
        // For "Buy oat milk" the first space is at 3, so the column in the middle of positions 3
        // to 4 is scanned from the top to the bottom of that gap. The title must contain a space,
        // and the light page is assumed because the comparison is with white.
        const int gap = int(title.indexOf(QLatin1Char(' ')));
        const QRectF space = component->rectForSelection(TextNodePosition{gap}, TextNodePosition{gap + 1});
        const QImage image = grabbed(false);
        const QPoint origin = layout().componentRect(nodeId)->topLeft().toPoint();
        const int x = origin.x() + int(space.center().x());
        for (int y = origin.y() + int(space.top()); y < origin.y() + int(space.bottom()); ++y)
            if (image.pixel(x, y) != QColor(Qt::white).rgb()) return true;
        return false;
    }

    // Stands in where a request needs an answer but the document should stay as it is.
    struct NoCommand : EditCommand {
        void execute(EditContext&, CommandExecutor&) const override {}
    };
    // Tells images from the rest, which is enough for the two conversions the picture's buttons
    // ask for; every other type reads as "paragraph".
    static QString blockTypeId(BlockType type) { return type == BlockType::image ? QStringLiteral("image") : QStringLiteral("paragraph"); }

    // The pointer comes over a line (or leaves it).
    void hover(const QString& nodeId, bool over) {
        // The event goes straight to the line's widget and the real pointer stays where it is, so
        // a hover lasts until the test sends the leave. The assertion leaves only this helper when
        // it fails; the test goes on with the failure recorded.
        QWidget* host = view->widgetForNode(nodeId);
        ASSERT_TRUE(host) << nodeId.toStdString() << " has no widget";
        QHoverEvent event(over ? QEvent::HoverEnter : QEvent::HoverLeave, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
        QApplication::sendEvent(host, &event);
    }
    // A right click on a line; the menu it opened, named `name` (none: no menu of the line).
    QMenu* rightClick(const QString& nodeId, QPointF at, const QString& name) {
        QWidget* host = view->widgetForNode(nodeId);
        if (!host) {
            ADD_FAILURE() << nodeId.toStdString() << " has no widget";
            return nullptr;
        }
        QContextMenuEvent event(QContextMenuEvent::Mouse, at.toPoint(), host->mapToGlobal(at.toPoint()));
        QApplication::sendEvent(host, &event);
        // The menu is a window of its own, so it is searched among the top-level widgets. Closed
        // menus may still exist there, hence the check for visibility. A null result without a
        // recorded failure means that no menu of that name opened, which one test expects.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->objectName() == name && menu->isVisible()) return menu;
        return nullptr;
    }
    static QStringList texts(QMenu* menu) {
        QStringList out;
        for (QAction* action : menu->actions()) out << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    }
    // Triggering an action does not close its menu, so it is closed here; otherwise the next
    // rightClick could find this one still visible. A text that matches no entry triggers nothing,
    // and the test then fails on the missing effect.
    static void choose(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions())
            if (action->text() == text) action->trigger();
        menu->close();
    }
};

// One body with every kind of line is drawn in both themes and judged by the colours found in the
// rows.
TEST_F(AppNodeComponentsTest, LinesAndBlocksShowTheirKind) {
    for (const bool dark : {false, true}) {
        openNodes(bodyNodes(), dark);
        const QImage image = grabbed(dark);
        save(image, dark ? "editor_nodes_dark.png" : "editor_nodes_light.png");
        // Each divider is drawn in its colour; an index out of range draws as colour 0.
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(colorsIn(image, QStringLiteral("d%1").arg(i)).contains(dividerColor(i, dark).rgb())) << i << " dark " << dark;
        }
        EXPECT_TRUE(colorsIn(image, "d7").contains(dividerColor(0, dark).rgb()));
        // Colour 2 is what index 7 would give if it wrapped around five colours (7 - 5 = 2). Its
        // absence shows that an index out of range falls back to the first colour.
        EXPECT_FALSE(colorsIn(image, "d7").contains(dividerColor(2, dark).rgb()));
        // The first task line carries its metadata row below the title.
        EXPECT_GT(layout().componentRect("t1")->height(), layout().componentRect("t2")->height() + 15);
        // The picture shows its BlurHash placeholder at the metadata's proportions.
        EXPECT_TRUE(colorsIn(image, "a4").contains(qRgb(0, 160, 80)));
        // The metadata says 480 x 200, and the row is wide enough for the full width, so a height
        // above 180 means that the proportions came from the metadata and not from a file row.
        EXPECT_GT(layout().componentRect("a4")->height(), 180);
        // The next round opens another view in the same window, and the fixture's pointer must not
        // be left on the deleted one.
        delete view;
        view = nullptr;
    }
}

TEST_F(AppNodeComponentsTest, FileRowsShowTheUploadsStateAndFollowTheirHolder) {
    openNodes(bodyNodes(), false);
    const QColor red(0xDC, 0x26, 0x26);
    QImage image = grabbed(false);
    EXPECT_TRUE(colorsIn(image, "a2").contains(red.rgb())) << "a failed upload shows the red error mark";
    EXPECT_FALSE(colorsIn(image, "a1").contains(red.rgb()));
    // The uploading row is filled to 40 %: its right end shows no fill.
    const QRectF row = *layout().componentRect("a1");
    // Both samples are 4 px wide and 2 px high at the same height in the row. With the upload at
    // 0.4 the one at 20 % of the width lies in the filled part and the one at 70 % beyond it, so
    // their colours have to differ.
    const QSet<QRgb> leftPart = colorsIn(image, "a1", QRectF(row.width() * 0.2, 26, 4, 2));
    const QSet<QRgb> rightPart = colorsIn(image, "a1", QRectF(row.width() * 0.7, 26, 4, 2));
    EXPECT_NE(leftPart, rightPart);
    // The page's holder changes: the row fails, and shows it.
    attachments["att-up"]->add(attachment("att-up", "Quarterly report.pdf", "application/pdf", AttachmentUploadFailed{}));
    image = grabbed(false);
    EXPECT_TRUE(colorsIn(image, "a1").contains(red.rgb()));
}

// The page fills a row's holder only after the row was drawn (its watch answers later): that first
// value is drawn.
TEST_F(AppNodeComponentsTest, ARowWhoseHolderIsFilledAfterItWasDrawnShowsTheFirstValue) {
    // The new row stands first and points at the holder that has no value yet. Nothing in the node
    // changes later, so a redraw can come only from the row listening to its holder.
    std::vector<NodePtr> nodes = bodyNodes();
    nodes.insert(nodes.begin(), std::make_shared<AttachmentNode>("a9", "att-later"));
    openNodes(std::move(nodes), false);
    const QColor red(0xDC, 0x26, 0x26);
    EXPECT_FALSE(colorsIn(grabbed(false), "a9").contains(red.rgb()));
    attachments["att-later"]->add(attachment("att-later", "photo.heic", "image/heic", AttachmentUploadFailed{}));
    EXPECT_TRUE(colorsIn(grabbed(false), "a9").contains(red.rgb())) << "the failed upload's red mark";
}

TEST_F(AppNodeComponentsTest, TheSpellingSquiggleIsRedUnderExactlyTheMarkedCharacters) {
    TaskItemFields fields;
    fields.taskId = QStringLiteral("task-9");
    // A span's end is inclusive: 4 to 7 covers the four letters of "mlik". The selection rectangle
    // further down takes an exclusive end, which is why it asks for 4 to 8.
    const AttributedText title(QStringLiteral("Buy mlik today"), {AttributionSpan{named(QStringLiteral("spelling-error")), 4, 7}});
    openNodes({std::make_shared<TaskItemNode>(QStringLiteral("t9"), fields, title), std::make_shared<ParagraphNode>("p", AttributedText())}, false);
    const QImage image = grabbed(false);
    save(image, QStringLiteral("task_spelling_light.png"));
    const auto* component = layout().componentByNodeId("t9");
    const QRectF marked = component->rectForSelection(TextNodePosition{4}, TextNodePosition{8});
    const QRect row = layout().componentRect("t9")->toRect();
    int inside = 0;
    int outside = 0;
    // The wave is drawn smooth: its pixels are the pure red blended with the background.
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Measures how far red leads the other channels. Pure red over white at a share a
            // leads by 255 * a, so pixels blended at less than about 24 % are left out, and so are
            // the greys of the text.
            if (qRed(pixel) - std::max(qGreen(pixel), qBlue(pixel)) < 60) continue;
            const qreal localX = x - row.left();
            (localX >= marked.left() - 1 && localX <= marked.right() + 1 ? inside : outside)++;
        }
    EXPECT_GT(inside, 5);
    EXPECT_EQ(outside, 0);
    // The pixels show where the wave is; the view model shows that its colour is pure red and its
    // kind a squiggle.
    const auto& vm = static_cast<const TextComponentViewModel&>(dynamic_cast<const NodeComponent&>(*component).viewModel());
    EXPECT_EQ(vm.spellingErrorUnderlineStyle.color.rgba(), 0xFFFF0000u);
    EXPECT_EQ(vm.spellingErrorUnderlineStyle.kind, UnderlineStyle::Kind::squiggle);
}

TEST_F(AppNodeComponentsTest, TheOnlyLineShowsTheHintASecondLineTakesItAway) {
    TaskItemFields fields;
    fields.taskId = QStringLiteral("task-9");
    auto empty = std::make_shared<TaskItemNode>(QStringLiteral("t9"), fields);
    // Counts pixels that are not white from 80 px into the row, past the checkbox at its start, so
    // with an empty title it is the hint that can leave ink there.
    auto inkRight = [this](const QImage& image) {
        int ink = 0;
        const QRect row = layout().componentRect("t9")->toRect();
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left() + 80; x <= row.right(); ++x) ink += (image.pixel(x, y) | 0xFF000000) != 0xFFFFFFFF;
        return ink;
    };
    openNodes({empty}, false, QSize(560, 200));
    const QImage alone = grabbed(false);
    save(alone, QStringLiteral("task_hint_light.png"));
    EXPECT_GT(inkRight(alone), 100);
    delete view;
    view = nullptr;
    // The same empty task line, now followed by an empty paragraph: it is no longer the document's
    // only node, and the hint has to go although the line itself did not change.
    openNodes({empty, std::make_shared<ParagraphNode>("p", AttributedText())}, false, QSize(560, 200));
    EXPECT_EQ(inkRight(grabbed(false)), 0);
}

TEST_F(AppNodeComponentsTest, TheOnlyEmptyParagraphOrHeadingShowsItsHintWithItsLevelsSpacing) {
    struct Case {
        const char* blockType;  // none: a plain paragraph
        bool alone;
        QString hint;           // empty: no hint
        qreal above, below;     // -1: not a paragraph's component (a quote)
    };
    // The spacing belongs to the block type and stays when a second line comes, as the last two
    // rows show, while the hint needs both a type that has one and a document with a single node.
    // Code has spacing but no hint; a quote is built by another component altogether.
    const Case cases[] = {
        {nullptr, true, kDocumentParagraphHint, 4, 4},
        {"header1", true, QStringLiteral("Heading 1"), 22, 8},
        {"header2", true, QStringLiteral("Heading 2"), 18, 8},
        {"header3", true, QStringLiteral("Heading 3"), 16, 8},
        {"code", true, QString(), 4, 4},
        {"blockquote", true, QString(), -1, -1},
        {nullptr, false, QString(), 4, 4},
        {"header2", false, QString(), 18, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.blockType ? c.blockType : "paragraph") + (c.alone ? " alone" : " beside a line"));
        NodeMetadata metadata;
        if (c.blockType) metadata.set(kBlockTypeKey, named(QString::fromLatin1(c.blockType)));
        std::vector<NodePtr> nodes{std::make_shared<ParagraphNode>("p", AttributedText(), metadata)};
        if (!c.alone) nodes.push_back(std::make_shared<ParagraphNode>("q", AttributedText(QStringLiteral("x"))));
        openNodes(nodes, false, QSize(560, 200));
        const auto& component = dynamic_cast<const NodeComponent&>(*layout().componentByNodeId("p"));
        const auto* vm = dynamic_cast<const ParagraphWithHintComponentViewModel*>(&component.viewModel());
        // A negative `above` marks the case where the cast must fail. The assertion ties the two
        // together, so the block below is skipped just for the quote.
        ASSERT_EQ(vm != nullptr, c.above >= 0);
        if (vm) {
            EXPECT_EQ(vm->isOnlyNode, c.alone);
            EXPECT_EQ(vm->hintText, c.hint);
            EXPECT_EQ(vm->padding.top(), c.above);
            EXPECT_EQ(vm->padding.bottom(), c.below);
            // The text starts below the space above it.
            EXPECT_EQ(component.rectForPosition(TextNodePosition{0}).top(), c.above);
        }
        // The hint is drawn while the line is empty: ink right of where a caret would stand.
        const QImage image = grabbed(false);
        const QRect row = layout().componentRect("p")->toRect();
        // Starts 6 px into the row to leave out the place of a caret. An empty line without a hint
        // has nothing to draw there, so more than 50 inked pixels means that the hint's words were
        // painted.
        int ink = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left() + 6; x <= row.right(); ++x) ink += (image.pixel(x, y) | 0xFF000000) != 0xFFFFFFFF;
        EXPECT_EQ(ink > 50, !c.hint.isEmpty());
        if (c.alone && (!c.blockType || QByteArray(c.blockType) == "header2"))
            save(image, c.blockType ? QStringLiteral("heading_hint_light.png") : QStringLiteral("paragraph_hint_light.png"));
        delete view;
        view = nullptr;
    }
}

TEST_F(AppNodeComponentsTest, NumberedItemsCountTheirOwnIndentAndRestartAfterOtherLines) {
    using kit::editor::ListItemNode;
    using kit::editor::ListItemType;
    const auto item = [](const char* id, ListItemType type, int indent) {
        return std::make_shared<ListItemNode>(QString::fromLatin1(id), type, AttributedText(QStringLiteral("item")), indent);
    };
    // The sequence covers the rules of counting: a deeper item starts its own count at 1 and does
    // not disturb the outer one, so n3 follows n2 as 3, while a bullet or a paragraph at the outer
    // level ends the run, so m1 and k1 begin at 1 again.
    std::vector<NodePtr> nodes{item("n1", ListItemType::ordered, 0), item("n2", ListItemType::ordered, 0),
                               item("deep", ListItemType::ordered, 1), item("n3", ListItemType::ordered, 0),
                               item("bullet", ListItemType::unordered, 0), item("m1", ListItemType::ordered, 0),
                               std::make_shared<ParagraphNode>("p", AttributedText(QStringLiteral("text"))),
                               item("k1", ListItemType::ordered, 0)};
    // Carries the last run on to ten, the first number with two digits, which the check of the
    // marker column needs.
    for (int i = 2; i <= 10; ++i) nodes.push_back(item(qPrintable(QStringLiteral("k%1").arg(i)), ListItemType::ordered, 0));
    openNodes(nodes, false, QSize(560, 800));
    const auto ordinal = [this](const char* id) {
        return static_cast<const ZynListItemComponentViewModel&>(dynamic_cast<const NodeComponent&>(*layout().componentByNodeId(id)).viewModel())
            .ordinal;
    };
    const std::pair<const char*, int> expected[] = {{"n1", 1}, {"n2", 2}, {"deep", 1}, {"n3", 3}, {"m1", 1}, {"k1", 1}, {"k9", 9}, {"k10", 10}};
    for (const auto& [id, number] : expected) EXPECT_EQ(ordinal(id), number) << id;
    // "9." stands centred in the 20 px marker column, "10." ends at its right edge and spills left.
    const QImage image = grabbed(false);
    save(image, QStringLiteral("list_numbers_light.png"));
    const auto inkColumns = [&](const char* id) {
        const QRect row = layout().componentRect(id)->toRect();
        int first = -1;
        int last = -1;
        // Finds the first and last column with dark ink in the 28 px before the text, counted from
        // the row's left edge. One dark pixel settles a column, hence the break. A row without ink
        // gives -1 for both, and the lower bound on nineFrom would catch that.
        for (int x = row.left(); x < row.left() + 28; ++x)
            for (int y = row.top(); y <= row.bottom(); ++y)
                if (qGray(image.pixel(x, y)) < 160) {
                    if (first < 0) first = x - row.left();
                    last = x - row.left();
                    break;
                }
        return std::pair(first, last);
    };
    const auto [nineFrom, nineTo] = inkColumns("k9");
    const auto [tenFrom, tenTo] = inkColumns("k10");
    // The column is 20 px wide, so its middle is 10. "9." has to lie within it and be centred to 3
    // px; "10." may start further left but must still reach 16 or beyond at the right.
    EXPECT_GE(nineFrom, 2);
    EXPECT_LE(nineTo, 18);
    EXPECT_NEAR((nineFrom + nineTo) / 2.0, 10, 3) << "centred";
    EXPECT_LT(tenFrom, nineFrom) << "wider, it reaches further left";
    EXPECT_GE(tenTo, 16) << "right-aligned in the column";
    // The text stands after the column: 20 for the marker and 8 before the text.
    EXPECT_EQ(layout().componentByNodeId("n1")->rectForPosition(TextNodePosition{0}).left(), 28);
    // One indent step adds 22 px to the 28 of the outermost level.
    EXPECT_EQ(layout().componentByNodeId("deep")->rectForPosition(TextNodePosition{0}).left(), 50);
}

TEST_F(AppNodeComponentsTest, StoredValuesOutOfRangeAreDrawnInRangeAndReportedOnce) {
    using kit::editor::ListItemNode;
    // The divider, the indent above the range and the negative indent are read through the
    // converter, because the point is what becomes of values stored in a body.
    auto nodes = EditorDocumentToDeltaConverter::deltaToNodes(kit::Delta::fromJson(kit::parseJson(std::string_view(R"([
      {"insert":"\n","attributes":{"node_id":"d7","horizontal_rule":true,"divider_color_index":7,"divider_variant_index":9}},
      {"insert":"Deep\n","attributes":{"node_id":"l","list_item":"unordered","indent":14}},
      {"insert":"Shallow\n","attributes":{"node_id":"m","list_item":"unordered","indent":-2}}
    ])"))));
    QStringList reports;
    openNodes(nodes, false, QSize(560, 300), {}, [&reports](QString message) { reports << message; });
    const auto& deep = static_cast<const ZynListItemComponentViewModel&>(dynamic_cast<const NodeComponent&>(*layout().componentByNodeId("l")).viewModel());
    EXPECT_EQ(deep.indent, kMaxDrawnIndent);
    EXPECT_EQ(deep.storedIndent, 14);
    // Ten steps of 22 and the 28 before the text make 248 px, although the stored indent of 14
    // would give 336. The negative indent is drawn as 0, so its text starts at 28.
    EXPECT_EQ(layout().componentByNodeId("l")->rectForPosition(TextNodePosition{0}).left(), 22 * 10 + 28);
    EXPECT_EQ(layout().componentByNodeId("m")->rectForPosition(TextNodePosition{0}).left(), 28);
    // Typing elsewhere makes the view models again: nothing is reported twice.
    model->editor->execute(std::make_shared<InsertTextRequest>(textPosition("m", 0), QStringLiteral("x"), AttributionSet()));
    // The reports come in the order of the lines, colour before variant on the divider, and they
    // name the stored values and not the ones drawn. The list is compared after the edit, so a
    // second report from the rebuilt view models would show as an extra entry.
    EXPECT_EQ(reports, (QStringList{"Invalid color index: 7", "Invalid variant index: 9", "Invalid indent: 14", "Invalid indent: -2"}));
    EXPECT_EQ(static_cast<const ListItemNode&>(*model->document->nodeById("l")).indent(), 14) << "the stored value stays";
}

TEST_F(AppNodeComponentsTest, AQuoteShowsItsBarAndTakesItsAlignment) {
    struct Case {
        QString text;
        std::optional<QString> textAlign;
        Qt::Alignment alignment;
    };
    // The alignment stored on the line decides when it is a known one. An unknown word falls back
    // as if none were stored, and with none stored the direction of the text decides, so the
    // Hebrew quote is aligned right.
    const Case cases[] = {{QStringLiteral("A quote"), std::nullopt, Qt::AlignLeft},
                          {QStringLiteral("A quote"), QStringLiteral("center"), Qt::AlignHCenter},
                          {QStringLiteral("A quote"), QStringLiteral("sideways"), Qt::AlignLeft},
                          {QStringLiteral("שלום עולם"), std::nullopt, Qt::AlignRight}};
    for (const bool dark : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text.toStdString() + " " + c.textAlign.value_or(QStringLiteral("-")).toStdString());
            NodeMetadata metadata;
            metadata.set(kBlockTypeKey, named(QStringLiteral("blockquote")));
            if (c.textAlign) metadata.set(QStringLiteral("textAlign"), *c.textAlign);
            openNodes({std::make_shared<ParagraphNode>("q", AttributedText(c.text), metadata), std::make_shared<ParagraphNode>("p", AttributedText())},
                      dark, QSize(560, 200));
            const auto& vm = dynamic_cast<const ZynBlockquoteComponentViewModel&>(
                dynamic_cast<const NodeComponent&>(*layout().componentByNodeId("q")).viewModel());
            EXPECT_EQ(vm.textAlignment, c.alignment);
            const QImage image = grabbed(dark);
            // The bar near the left edge, the whole line high; no background behind the text.
            const QRect row = layout().componentRect("q")->toRect();
            // The two samples, at the middle of the row and 3 px above its bottom, show that the
            // bar runs the row's height and does not stop at the text.
            EXPECT_EQ(image.pixel(row.left() + 3, row.center().y()), vm.barColor.rgb());
            EXPECT_EQ(image.pixel(row.left() + 3, row.bottom() - 3), vm.barColor.rgb());
            // Compares the row's right end with the page 20 px below it. Equal colours mean that
            // the quote paints no background, in either theme, without naming the page's colour.
            EXPECT_EQ(image.pixel(row.right() - 2, row.center().y()), image.pixel(row.right() - 2, row.bottom() + 20));
            if (!c.textAlign && c.alignment == Qt::AlignLeft) save(image, dark ? "quote_dark.png" : "quote_light.png");
            delete view;
            view = nullptr;
        }
}

// A press on the box draws the line completed and struck through at once; the completion
// reaches the task after the line's run: 750 ms, or 1,150 ms when the row also fades and closes
// (completed tasks hidden, the task not repeating). A completed line's press reopens it at once.
TEST_F(AppNodeComponentsTest, TheCheckboxStrikesTheLineThenCompletesTheTaskAndReopensIt) {
    struct Case {
        const char* name;
        std::optional<bool> completedShown;
        bool repeats;
        int commitMs;
        bool closes;
    };
    // The row closes in one case out of four: the page has to say that completed tasks are hidden,
    // and the task must not repeat. A page that says nothing counts as showing them.
    const Case cases[] = {{"completed tasks shown", true, false, 750, false},
                          {"the page does not say", std::nullopt, false, 750, false},
                          {"completed tasks hidden", false, false, 1150, true},
                          {"hidden, but the task repeats", false, true, 750, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        completedTasksShown = c.completedShown;
        calls->list.clear();
        sounds.clear();
        auto nodes = bodyNodes();
        // Same date as before, now with a daily repetition. The other chips stay, as the copy
        // changes nothing but the due date.
        if (c.repeats)
            nodes[1] = static_cast<const TaskItemNode&>(*nodes[1]).copyTaskItemNodeWith(
                {.dueDate = FieldChange<DueDate>::set(DueDate{TaskDue::date(zyn::LocalDate(2023, 11, 10)), TaskRepetition(DailyRepetition{1})})});
        openNodes(nodes, false);
        const qreal height = layout().componentRect("t1")->height();
        // Taken before the press, so that the stroke found afterwards is known to come from it.
        EXPECT_FALSE(strokeCrossesFirstGap("t1"));

        QTest::mouseClick(view->widgetForNode("t1"), Qt::LeftButton, {}, checkboxOf("t1"));
        EXPECT_EQ(sounds, QStringList{"completed"});
        // The look and the stored state part here: the view model says complete and the title is
        // struck, while the node in the document is still open until the commit.
        EXPECT_FALSE(isCompleted("t1")) << "committed before its run";
        EXPECT_TRUE(taskLine("t1").isComplete);
        EXPECT_TRUE(taskLine("t1").struckThrough);
        EXPECT_TRUE(strokeCrossesFirstGap("t1"));
        if (c.completedShown == true) save(grabbed(false), "task-line-completing-light.png");

        // Stops 10 ms short of the commit at 750, the last step at which nothing may have reached
        // the task and the row must still have its full height.
        advance(740);
        EXPECT_TRUE(calls->list.isEmpty()) << calls->list.join("; ").toStdString();
        EXPECT_EQ(layout().componentRect("t1")->height(), height) << "unchanged for the first 750 ms";
        if (c.closes) {
            // Halfway through its closing: faded out, half its height.
            advance(210);
            EXPECT_FALSE(isCompleted("t1"));
            EXPECT_NEAR(layout().componentRect("t1")->height(), height / 2, 4);
            EXPECT_NEAR(taskLine("t1").collapse, 0.5, 0.05);
        }
        // Brings the clock 20 ms past the commit, counting what has already passed: 1150 + 20 -
        // 950 = 220 for a closing row, 750 + 20 - 740 = 30 for the others.
        advance(c.commitMs + 20 - (c.closes ? 950 : 740));
        EXPECT_TRUE(isCompleted("t1"));
        // (The unseen line that closed has left the view: it is seen.)
        EXPECT_EQ(calls->list.filter(QStringLiteral("completed")), QStringList{"completed task-1 true"});
        EXPECT_EQ(layout().componentRect("t1")->height(), c.closes ? 0.0 : height);
        if (!c.closes) {
            // Completed, the title stays struck through; a press reopens the task at once.
            EXPECT_TRUE(strokeCrossesFirstGap("t1"));
            // The delay of 1000 keeps this press apart from the first one, so the two are not
            // taken for a double click.
            QTest::mouseClick(view->widgetForNode("t1"), Qt::LeftButton, {}, checkboxOf("t1"), 1000);
            // Checked without moving the clock: reopening a committed line does not wait for an
            // animation.
            EXPECT_FALSE(isCompleted("t1"));
            EXPECT_EQ(calls->list, (QStringList{"completed task-1 true", "completed task-1 false"}));
            EXPECT_FALSE(taskLine("t1").struckThrough);
            EXPECT_EQ(sounds, (QStringList{"completed", "uncompleted"}));
        }
        EXPECT_TRUE(opened.isEmpty()) << "a press on the box opens nothing";
        delete view;
        view = nullptr;
    }
}

// A second press before the commit takes the completion back: nothing reaches the task, a
// closing row opens again; a task another device completed meanwhile is not completed twice.
TEST_F(AppNodeComponentsTest, APressBeforeTheCommitTakesTheCompletionBack) {
    struct Case {
        const char* name;
        std::optional<bool> completedShown;
        int secondPressMs;
    };
    // The first case presses again at 300, before anything but the stroke has happened. The second
    // presses at 950, with the row half closed, so it also has to open again from there.
    const Case cases[] = {{"while struck through", true, 300}, {"while the row closes", false, 950}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        completedTasksShown = c.completedShown;
        calls->list.clear();
        sounds.clear();
        openNodes(bodyNodes(), false);
        const qreal height = layout().componentRect("t1")->height();
        QTest::mouseClick(view->widgetForNode("t1"), Qt::LeftButton, {}, checkboxOf("t1"));
        advance(c.secondPressMs);
        QTest::mouseClick(view->widgetForNode("t1"), Qt::LeftButton, {}, checkboxOf("t1"), 1000);
        EXPECT_EQ(sounds, (QStringList{"completed", "uncompleted"}));
        // Already true before the clock moves on, since taking a completion back changes the look
        // at once.
        EXPECT_FALSE(taskLine("t1").isComplete);
        EXPECT_FALSE(taskLine("t1").struckThrough);
        // Longer than the whole run of 1,150 ms, so a first run that had not been cancelled would
        // have committed by now and left a call.
        advance(2000);
        EXPECT_FALSE(isCompleted("t1"));
        EXPECT_TRUE(calls->list.isEmpty()) << calls->list.join("; ").toStdString();
        EXPECT_EQ(layout().componentRect("t1")->height(), height);
        EXPECT_EQ(taskLine("t1").collapse, 0.0);
        delete view;
        view = nullptr;
    }
    // Completed elsewhere while the line waits: its run ends without a second completion.
    completedTasksShown = true;
    calls->list.clear();
    openNodes(bodyNodes(), false);
    QTest::mouseClick(view->widgetForNode("t1"), Qt::LeftButton, {}, checkboxOf("t1"));
    advance(200);
    // Completes the task through a request of its own at 200 ms, as a change from elsewhere would.
    // This request makes the one recorded call.
    model->editor->execute(std::make_shared<ChangeTaskCompletedAtRequest>(QStringLiteral("t1"), zyn::UtcDateTime(2024, 2, 1)));
    advance(1000);
    // The clock stands at 1,200 ms, past the commit at 750. A second entry here would mean that
    // the waiting run completed a task that was already complete.
    EXPECT_EQ(calls->list, QStringList{"completed task-1 true"});
}

TEST_F(AppNodeComponentsTest, AClickOffTheTitlesWordsOpensTheTaskOnItsWordsItPlacesTheCaret) {
    openNodes(bodyNodes(), false);
    const QRectF line = *layout().componentRect("t2");
    // Far right of the short title "Call the plumber": opens the task.
    QTest::mouseClick(view, Qt::LeftButton, {}, inView("t2", QPointF(line.width() - 60, 16)));
    EXPECT_EQ(opened, QStringList{"task-2"});
    // On the word "the": the caret goes there and nothing opens.
    const auto* component = layout().componentByNodeId("t2");
    // In "Call the plumber" the word "the" takes positions 5 to 7, so the selection runs from 5 to
    // 8 and its middle is on the word.
    const QRectF word = component->rectForSelection(TextNodePosition{5}, TextNodePosition{8});
    QTest::mouseClick(view, Qt::LeftButton, {}, inView("t2", word.center()), 1000);
    // Still a single entry: the press on the word added none.
    EXPECT_EQ(opened, QStringList{"task-2"});
    ASSERT_TRUE(model->composer->selection());
    EXPECT_EQ(model->composer->selection()->extent.nodeId, QStringLiteral("t2"));
}

TEST_F(AppNodeComponentsTest, TheExternalSourceOpensItsAddressAndWithoutOneNothing) {
    openNodes(bodyNodes(), false);
    // At the line's end, on the title's first line (t1 is assigned: the avatar comes first).
    const auto pressIcon = [this](const char* id, qreal fromRight) {
        const QRectF row = *layout().componentRect(id);
        const QRectF first = layout().componentByNodeId(id)->rectForPosition(TextNodePosition{0});
        QTest::mouseClick(view->widgetForNode(id), Qt::LeftButton, {}, QPoint(int(row.width() - fromRight), int(first.center().y())), 1000);
    };
    // Left of the assignee's place on both lines (before the room the row's end keeps).
    pressIcon("t2", 40 + taskLineRowEndRoom(false));
    pressIcon("t1", 40 + taskLineRowEndRoom(false));
    EXPECT_EQ(openedUrls, QStringList{"https://mail.example/m/7"});
    EXPECT_TRUE(opened.isEmpty()) << "a press on the icon opens no task";
}

// The box of the pixels of `colour` inside a line's first text row (empty: none painted).
QRect boxOf(const QImage& image, const QRect& row, QRgb colour) {
    // Uniting with an empty rectangle yields the other one, so the first match starts the box and
    // later ones widen it. Only exact matches count; smoothed edges are left out, which suits
    // icons filled with one colour.
    QRect box;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            if ((image.pixel(x, y) | 0xFF000000) == colour) box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(AppNodeComponentsTest, ATitlesLastLinkShowsItsFaviconWhichOpensTheLink) {
    // Solid icons in distinct colours make it possible to tell by one colour which image was
    // painted, and on which line.
    const QRgb red = 0xFFE0301E, green = 0xFF1EA050;
    QImage redIcon(32, 32, QImage::Format_ARGB32);
    redIcon.fill(red);
    QImage greenIcon(32, 32, QImage::Format_ARGB32);
    greenIcon.fill(green);
    faviconImages->images["https://icons.example/docs.png"] = redIcon;
    faviconImages->images["https://icons.example/news.png"] = greenIcon;
    // The second line's source icon comes through the same loader (the first's cannot be read).
    const QRgb blue = 0xFF2040D0;
    QImage blueIcon(32, 32, QImage::Format_ARGB32);
    blueIcon.fill(blue);
    faviconImages->images["https://mail.example/icon.png"] = blueIcon;
    auto nodes = bodyNodes();
    const auto line = [](const char* id, const char* title) {
        TaskItemFields fields;
        fields.taskId = QStringLiteral("task-") + QString::fromLatin1(id);
        return std::make_shared<TaskItemNode>(QString::fromLatin1(id), fields, AttributedText(QString::fromUtf8(title)));
    };
    // The last of two links counts; a link with no favicon, and a favicon whose image cannot be
    // read (the placeholder); a title without a link asks nothing.
    nodes.insert(nodes.begin() + 3, {line("f1", "Read https://first.example/a then docs.example/guide"), line("f2", "See nolink.example"),
                                     line("f3", "Broken https://broken.example/x"), line("f4", "Plain title")});
    openNodes(nodes, false, QSize(560, 1300));
    // One question per line with a link, in the order of the lines: f1 asks for its second link
    // only, f4 asks nothing. The links are passed on as typed, without a scheme being added.
    EXPECT_EQ(faviconsAsked, (QStringList{"docs.example/guide", "nolink.example", "https://broken.example/x"}));
    // Limited to the title's first text line, so an icon found in it is on the same line as the
    // words and not in a row below.
    const auto row = [this](const char* id) {
        const QRectF rect = *layout().componentRect(id);
        const QRectF first = layout().componentByNodeId(id)->rectForPosition(TextNodePosition{0});
        return QRect(int(rect.left()), int(rect.top() + first.top()), int(rect.width()), int(first.height()));
    };
    const auto tooltipAt = [this](const char* id, QPoint inWindow) {
        // The icon is found in the view's picture, while the component expects its own
        // coordinates, hence the subtraction of the row's corner.
        const auto* component = dynamic_cast<const kit::editor::NodeComponent*>(layout().componentByNodeId(id));
        return component ? component->toolTipAt(QPointF(inWindow) - layout().componentRect(id)->topLeft()) : QString();
    };
    EXPECT_TRUE(boxOf(grabbed(false), row("f1"), red).isEmpty()) << "nothing until the favicon's address is known";
    const QRect source = boxOf(grabbed(false), row("t2"), blue);
    EXPECT_FALSE(source.isEmpty()) << "the source's own icon";
    EXPECT_LE(source.width(), 16);
    EXPECT_TRUE(boxOf(grabbed(false), row("t1"), blue).isEmpty()) << "an unreadable icon shows the placeholder";

    answerFavicon("docs.example/guide", QStringLiteral("https://icons.example/docs.png"));
    // f2 gets an answer without an address, f3 an address for which the loader has no image. The
    // two must look different: nothing at all against a placeholder.
    answerFavicon("nolink.example", std::nullopt);
    answerFavicon("https://broken.example/x", QStringLiteral("https://icons.example/broken.png"));
    // The answers resume coroutines, so the loads come after some events. Nothing is waited for on
    // f2, as it has no image to load.
    WAIT_UNTIL(faviconImages->loaded.contains("https://icons.example/docs.png") && faviconImages->loaded.contains("https://icons.example/broken.png"));
    view->layoutNow();
    const QImage shown = grabbed(false);
    save(shown, QStringLiteral("task_favicon_light.png"));
    const QRect icon = boxOf(shown, row("f1"), red);
    ASSERT_FALSE(icon.isEmpty()) << "the favicon shows on the line of its link";
    EXPECT_LE(icon.width(), 16);
    EXPECT_GT(icon.left(), row("f1").center().x()) << "at the line's end";
    EXPECT_TRUE(boxOf(shown, row("f2"), red).isEmpty());
    // A single colour in the last stretch of the row means that just the page is there. On f3 the
    // same stretch must hold more than one.
    EXPECT_EQ(colorsIn(shown, "f2", QRectF(row("f2").width() - 60, 0, 56, row("f2").height())).size(), 1) << "no favicon, no button";
    EXPECT_GT(colorsIn(shown, "f3", QRectF(row("f3").width() - 60, 0, 56, row("f3").height())).size(), 1)
        << "an unreadable image shows the placeholder";
    EXPECT_EQ(tooltipAt("f1", icon.center()), "docs.example/guide");

    // A press opens the link, "https://" put in front; it opens no task.
    QTest::mouseClick(view->widgetForNode("f1"), Qt::LeftButton, {}, view->widgetForNode("f1")->mapFrom(&window, icon.center()), 1000);
    EXPECT_EQ(openedUrls, QStringList{"https://docs.example/guide"});
    EXPECT_TRUE(opened.isEmpty());

    // The title moves on to another link before its favicon comes: the line shows the new one's
    // only, and the old answer drawn for no line.
    model->editor->execute(std::make_shared<InsertTextRequest>(textPosition("f4", 11), QStringLiteral(" news.example")));
    EXPECT_EQ(faviconsAsked.last(), "news.example");
    answerFavicon("news.example", QStringLiteral("https://icons.example/news.png"));
    WAIT_UNTIL(faviconImages->loaded.contains("https://icons.example/news.png"));
    EXPECT_EQ(faviconImages->loaded.count("https://icons.example/docs.png"), 1) << "each image is loaded once";
    view->layoutNow();
    EXPECT_FALSE(boxOf(grabbed(false), row("f4"), green).isEmpty());
}

// An attribution known by its id alone (the editor's typing attributions live above this library).
struct IdAttribution final : kit::editor::Attribution {
    explicit IdAttribution(QString name) : name(std::move(name)) {}
    QString name;
    QString id() const override { return name; }
    // Equality goes by id alone, so an attribution of another class with the same id counts as
    // equal. The hash is taken from the same name, which keeps equal objects of this class on
    // equal hashes.
    bool equals(const kit::editor::Attribution& other) const override { return other.id() == name; }
    std::size_t hash() const override { return qHash(name); }
};

// A task title shows a due date or a tag being typed in the highlight colour; a link or bold run
// draws nothing of its own there (the page's styles are for other text).
TEST_F(AppNodeComponentsTest, ATaskTitleHighlightsWhatIsBeingTypedAndDrawsNoOtherStyle) {
    const auto line = [](const char* id, const char* title, std::vector<kit::editor::AttributionSpan> spans) {
        TaskItemFields fields;
        fields.taskId = QStringLiteral("task-") + QString::fromLatin1(id);
        fields.draft = false;
        return std::make_shared<TaskItemNode>(QString::fromLatin1(id), fields, AttributedText(QString::fromUtf8(title), std::move(spans)));
    };
    // Blue has to lead red by more than 60 and green by more than 30. Black, grey and white text
    // has equal channels and does not count, nor does a faint tint from smoothing.
    const auto bluish = [](QRgb c) { return qBlue(c) > qRed(c) + 60 && qBlue(c) > qGreen(c) + 30; };
    struct Case {
        const char* name;
        std::vector<kit::editor::AttributionSpan> spans;
        bool highlighted;
    };
    // "tomorrow" in "Call mom tomorrow" takes positions 9 to 16, both ends included. The four
    // cases differ in nothing but the attribution on that word.
    const Case cases[] = {
        {"a due date being typed", {{std::make_shared<IdAttribution>("due-date-composing"), 9, 16}}, true},
        {"a tag being typed", {{std::make_shared<IdAttribution>("tag-composing-#"), 9, 16}}, true},
        {"a link", {{std::make_shared<LinkAttribution>(QStringLiteral("https://example.org")), 9, 16}}, false},
        {"bold", {{named(AttributionIds::bold), 9, 16}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openNodes({line("c", "Call mom tomorrow", c.spans), line("x", "Second line", {})}, false, QSize(560, 200));
        const QImage shown = grabbed(false);
        // Cuts 28 px at the left and 80 at the right, so the checkbox and the controls at the
        // row's end cannot add blue of their own.
        const QRect title = layout().componentRect("c")->toRect().adjusted(28, 0, -80, 0);
        int blue = 0;
        for (int y = title.top(); y <= title.bottom(); ++y)
            for (int x = title.left(); x <= title.right(); ++x) blue += bluish(shown.pixel(x, y)) ? 1 : 0;
        EXPECT_EQ(blue > 10, c.highlighted) << blue << " bluish pixels";
        delete view;
        view = nullptr;
    }
}

TEST_F(AppNodeComponentsTest, APicturesFileAddressIsReadOnlyFromTheAppsOwnFolders) {
    // Two temporary folders, of which the app is told about one. Both files exist and can be read,
    // so a picture that does not show was held back because of its folder and not because it was
    // missing.
    QTemporaryDir appData;
    QTemporaryDir elsewhere;
    const auto solid = [](const QString& path, QColor colour) {
        QImage image(48, 20, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path));
        return QUrl::fromLocalFile(path).toString();
    };
    const QString inside = solid(appData.filePath("cache-picture.png"), QColor(0, 0, 255));
    const QString outside = solid(elsewhere.filePath("private.png"), QColor(255, 0, 255));
    struct Case {
        QString url;
        QRgb shown;
        QRgb hidden;
    };
    // The two cases mirror each other: inside the app's folder the blue file replaces the green
    // placeholder, outside it the placeholder stays and the file's magenta must not appear.
    for (const Case& c : {Case{inside, qRgb(0, 0, 255), qRgb(0, 160, 80)}, Case{outside, qRgb(0, 160, 80), qRgb(255, 0, 255)}}) {
        SCOPED_TRACE(c.url.toStdString());
        openNodes(bodyNodes(), false, QSize(560, 1100), LocalFolders({appData.path()}));
        ZynAttachment picture = attachment("att-picture", "beach.jpg", "image/jpeg", AttachmentUploadSuccess{},
                                           kit::Json{{"image", {{"width", 480}, {"height", 200}, {"hash", uniformBlurHash(0, 160, 80).toStdString()}}}});
        // The address is set after opening and pushed through the holder, so the check applies to
        // a value that arrives while the line is showing.
        picture.url = c.url;
        attachments["att-picture"]->add(picture);
        const QImage image = grabbed(false);
        EXPECT_TRUE(colorsIn(image, "a4").contains(c.shown));
        EXPECT_FALSE(colorsIn(image, "a4").contains(c.hidden));
        delete view;
        view = nullptr;
    }
}

// An uploaded picture's web address (http or https) is loaded once for every line showing it and
// drawn when it comes, at the metadata's proportions meanwhile; an address of another kind is
// never loaded, and a picture that cannot be read leaves the placeholder.
TEST_F(AppNodeComponentsTest, APicturesWebAddressIsLoadedOnceAndDrawnWhenItComes) {
    const QRgb placeholder = qRgb(0, 160, 80);
    const QRgb picture = qRgb(0, 0, 255);
    struct Case {
        const char* url;
        bool loads;
        bool readable;
    };
    const Case cases[] = {
        {"https://files.example/f/7Qk/beach.png", true, true},
        {"http://127.0.0.1:8123/files/7Qk/beach.png", true, true},
        {"https://files.example/f/broken.png", true, false},
        {"ftp://files.example/beach.png", false, false},
        {"javascript:alert(1)", false, false},
        {"data:image/png;base64,iVBORw0KGgo=", false, false},
        {"https:///no-host.png", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A new loader for each case, set before opening because the options take the pointer
        // then. The lists of loads and waiting callbacks start empty that way.
        pictureImages = std::make_shared<PictureImages>();
        std::vector<NodePtr> nodes = bodyNodes();
        // A second line of the same attachment.
        nodes.push_back(std::make_shared<AttachmentNode>("a5", "att-picture"));
        openNodes(std::move(nodes), false, QSize(560, 1600));
        // The line of a 480 x 200 picture with a BlurHash.
        const qreal height = layout().componentRect("a4")->height();
        // As the stand-in sends it: a size, no BlurHash.
        ZynAttachment uploaded = attachment("att-picture", "beach.png", "image/png", AttachmentUploadSuccess{},
                                            kit::Json{{"image", {{"width", 480}, {"height", 200}}}});
        uploaded.url = QString::fromUtf8(c.url);
        attachments["att-picture"]->add(uploaded);
        // Placed at the metadata's proportions before anything came.
        EXPECT_EQ(layout().componentRect("a4")->height(), height);
        if (!c.loads) {
            EXPECT_TRUE(pictureImages->loaded.isEmpty()) << pictureImages->loaded.join(' ').toStdString();
        } else {
            // Two rows show the attachment, yet one load is recorded. The assertion stops the test
            // here, as answering makes sense only for the load that was expected.
            ASSERT_EQ(pictureImages->loaded, QStringList{QString::fromUtf8(c.url)}) << "one load for both lines";
            EXPECT_FALSE(colorsIn(grabbed(false), "a4").contains(picture));
            QImage image;
            if (c.readable) {
                image = QImage(96, 40, QImage::Format_RGB32);
                image.fill(picture);
            }
            // For the unreadable case the image is still null, which is how a loader reports an
            // address it could not read.
            for (auto& done : pictureImages->waiting) done(image);
        }
        const QImage shown = grabbed(false);
        for (const char* line : {"a4", "a5"}) {
            EXPECT_EQ(colorsIn(shown, line).contains(picture), c.loads && c.readable) << line;
            // The green comes from the earlier value's hash. Finding it now would mean that a row
            // went on drawing the placeholder of the value that was replaced.
            EXPECT_FALSE(colorsIn(shown, line).contains(placeholder)) << line << ": no BlurHash, no placeholder colour";
        }
        if (c.loads && c.readable) save(shown, QStringLiteral("picture_web_light.png"));
        delete view;
        view = nullptr;
    }
}

// With a loader that keeps its pictures within a budget, the lines hold none of their own: a
// line built again takes the held picture without a load, and one the loader let go is loaded
// again and drawn when it comes.
TEST_F(AppNodeComponentsTest, APictureKeptByTheLoaderIsLoadedAgainOnceLetGo) {
    const QRgb picture = qRgb(0, 0, 255);
    const QString url = QStringLiteral("https://files.example/f/7Qk/beach.png");
    pictureImages = std::make_shared<PictureImages>();
    // Set before opening, so the lines find a loader that keeps its images from the start.
    pictureImages->keeps = true;
    openNodes(bodyNodes(), false, QSize(560, 1600));
    ZynAttachment uploaded = attachment("att-picture", "beach.png", "image/png", AttachmentUploadSuccess{},
                                        kit::Json{{"image", {{"width", 480}, {"height", 200}}}});
    uploaded.url = url;
    attachments["att-picture"]->add(uploaded);
    ASSERT_EQ(pictureImages->loaded, QStringList{url});
    QImage image(96, 40, QImage::Format_RGB32);
    image.fill(picture);
    // Puts the image among the held ones before the callbacks run, so a line that asks the loader
    // while being told finds it there. The exchange leaves an empty list, and the second answer
    // reaches only the callbacks of the second load.
    const auto answer = [&] {
        pictureImages->held[url] = image;
        auto waiting = std::exchange(pictureImages->waiting, {});
        for (auto& done : waiting) done(image);
    };
    answer();
    EXPECT_TRUE(colorsIn(grabbed(false), "a4").contains(picture));
    // Built again while held: no load.
    uploaded.fileName = QStringLiteral("beach 2.png");
    attachments["att-picture"]->add(uploaded);
    EXPECT_EQ(pictureImages->loaded.size(), 1);
    EXPECT_TRUE(colorsIn(grabbed(false), "a4").contains(picture));
    // Let go, then built again: loaded again, and drawn when it comes.
    pictureImages->held.clear();
    uploaded.fileName = QStringLiteral("beach 3.png");
    attachments["att-picture"]->add(uploaded);
    ASSERT_EQ(pictureImages->loaded, (QStringList{url, url}));
    answer();
    EXPECT_TRUE(colorsIn(grabbed(false), "a4").contains(picture));
    delete view;
    view = nullptr;
}

TEST_F(AppNodeComponentsTest, APicturesHoverBarReplacesDownloadsAndDeletesAndShowsOnlyUnderThePointer) {
    openNodes(bodyNodes(), false);
    // The bar's three buttons stand at the picture's top right (480 wide), 29 px apart.
    const qreal barLeft = 480 - 104;
    // The bar starts at 480 - 104 = 376, which puts the buttons' middles at 395, 424 and 453 px,
    // all 27 px below the row's top.
    const auto button = [&](int i) { return QPointF(barLeft + 5 + i * 29 + 14, 4 + 8 + 15); };
    // Over the green placeholder the bar is a light pill with a red delete mark.
    const auto barInk = [&](const QImage& image, bool red) {
        int count = 0;
        const QRect bar = QRectF(barLeft + 2, 4 + 10, 90, 26).translated(layout().componentRect("a4")->topLeft()).toRect();
        for (int y = bar.top(); y <= bar.bottom(); ++y)
            for (int x = bar.left(); x <= bar.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Red is counted by its lead over the other channels, the light pill by high red
                // and blue together. The placeholder (0, 160, 80) meets neither condition, so
                // without a bar both counts are 0.
                count += red ? qRed(p) - std::max(qGreen(p), qBlue(p)) > 60 : qRed(p) > 200 && qBlue(p) > 200;
            }
        return count;
    };
    EXPECT_EQ(barInk(grabbed(false), false), 0) << "no bar before the pointer comes";
    hover("a4", true);
    const QImage hovered = grabbed(false);
    save(hovered, QStringLiteral("picture_hover_light.png"));
    EXPECT_GT(barInk(hovered, false), 1000);
    EXPECT_GT(barInk(hovered, true), 5) << "the delete button is red";
    // Presses replace, download and delete in turn. The line is still there for the third press
    // because the fixture's conversion handler leaves the document alone.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(view->widgetForNode("a4"), Qt::LeftButton, {}, button(i).toPoint(), 1000);
    // Replace and delete are conversions of the line, told apart by their origin; download goes to
    // the page and so appears in the other list.
    EXPECT_EQ(conversions, (QStringList{"a4 to image <replaced attachment by tapping on replace button>",
                                        "a4 to paragraph <deleted attachment by tapping on delete button>"}));
    EXPECT_EQ(pageCalls, QStringList{"download att-picture"});
    hover("a4", false);
    EXPECT_EQ(barInk(grabbed(false), false), 0);
    delete view;
    view = nullptr;
    // The dark round makes a picture for the eye; the checks above are for the light theme.
    openNodes(bodyNodes(), true);
    grabbed(true);
    hover("a4", true);
    save(grabbed(true), QStringLiteral("picture_hover_dark.png"));
}

TEST_F(AppNodeComponentsTest, TheFileRowsDownloadButtonActsOnlyUnderThePointerOnADoneUpload) {
    openNodes(bodyNodes(), false);
    struct Case {
        const char* nodeId;
        bool hovered;
        bool downloads;
    };
    // The first case leaves the pointer off a finished upload, and the last two put it over a
    // failed and a running one. Only hover and a finished upload together may call the page.
    for (const Case c : {Case{"a3", false, false}, Case{"a3", true, true}, Case{"a2", true, false}, Case{"a1", true, false}}) {
        SCOPED_TRACE(std::string(c.nodeId) + (c.hovered ? " hovered" : ""));
        pageCalls.clear();
        hover(c.nodeId, c.hovered);
        const QRectF row = *layout().componentRect(c.nodeId);
        // The button's middle is 26 px from the right end. The same spot is pressed in each case,
        // so the differences come from the line's state.
        QTest::mouseClick(view->widgetForNode(c.nodeId), Qt::LeftButton, {}, QPoint(int(row.width() - 26), int(row.height() / 2)), 1000);
        EXPECT_EQ(!pageCalls.isEmpty(), c.downloads);
        hover(c.nodeId, false);
    }
    hover("a3", true);
    save(grabbed(false), QStringLiteral("file_row_hover_light.png"));
}

TEST_F(AppNodeComponentsTest, AnAttachmentsMenuOffersReplaceForImagesAndItsDeleteRemovesTheLine) {
    openNodes(bodyNodes(), false);
    struct Case {
        const char* nodeId;
        QStringList items;
    };
    // A failed image shows as a file row and still offers "Replace image".
    for (const Case& c : {Case{"a4", {"Download", "Replace image", "-", "Delete"}}, Case{"a2", {"Download", "Replace image", "-", "Delete"}},
                          Case{"a3", {"Download", "-", "Delete"}}}) {
        SCOPED_TRACE(c.nodeId);
        QMenu* menu = rightClick(c.nodeId, QPointF(20, 20), QStringLiteral("attachmentMenu"));
        ASSERT_TRUE(menu);
        EXPECT_EQ(texts(menu), c.items);
        menu->close();
    }
    // Both entries are chosen on a finished file. Download goes to the page, while Delete acts on
    // the document without a question.
    choose(rightClick("a3", QPointF(20, 20), QStringLiteral("attachmentMenu")), QStringLiteral("Download"));
    EXPECT_EQ(pageCalls, QStringList{"download att-done"});
    choose(rightClick("a3", QPointF(20, 20), QStringLiteral("attachmentMenu")), QStringLiteral("Delete"));
    EXPECT_FALSE(model->document->nodeById("a3")) << "the line is removed";
    EXPECT_TRUE(model->document->nodeById("a2"));
}

// The modal that asks before a list's deletion, once it shows in the window.
zyn::ModalDialog* shownModal(QWidget& window) {
    // A dialog that has been dismissed may remain as a child for a while, so one that is not
    // visible is passed over. Null is a normal answer, used to wait for the modal to go.
    for (auto* dialog : window.findChildren<zyn::ModalDialog*>())
        if (dialog->isVisible()) return dialog;
    return nullptr;
}

TEST_F(AppNodeComponentsTest, ASublistRowOpensItsListAndItsMenuUnlinksCopiesOrDeletesAfterConfirmation) {
    openNodes(bodyNodes(), false);
    // A press on the row's words opens the list. This comes first, so the entry stays at the head
    // of the recorded calls for the final comparison.
    QTest::mouseClick(view->widgetForNode("s1"), Qt::LeftButton, {}, QPoint(60, 18));
    EXPECT_EQ(pageCalls, QStringList{"open list list-1"});
    hover("s1", true);
    save(grabbed(false), QStringLiteral("sublist_hover_light.png"));
    QMenu* menu = rightClick("s1", QPointF(60, 18), QStringLiteral("sublistMenu"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(texts(menu), (QStringList{"Remove from this list", "Move to list...", "-", "Copy link", "-", "Delete"}));
    // The page is told to disconnect the list, but the fake only records it, so s1 stays and can
    // be used for the next entries.
    choose(menu, QStringLiteral("Remove from this list"));
    choose(rightClick("s1", QPointF(60, 18), QStringLiteral("sublistMenu")), QStringLiteral("Copy link"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://app.example/lists/list-1"));
    // Delete asks in the list's own modal (its tasks and attachments go with it), not in the
    // page's question about lines: Cancel keeps the line, Delete removes it.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        choose(rightClick("s1", QPointF(60, 18), QStringLiteral("sublistMenu")), QStringLiteral("Delete"));
        zyn::ModalDialog* modal = nullptr;
        // The modal opens after the menu entry has returned, so the condition assigns and tests
        // the pointer at each pass of the event loop.
        WAIT_UNTIL((modal = shownModal(window)));
        QStringList shown;
        for (auto* label : modal->findChildren<QLabel*>()) shown << label->text();
        EXPECT_TRUE(shown.contains("Delete list")) << shown.join('|').toStdString();
        EXPECT_TRUE(shown.contains("Delete \"Groceries\", including all of its tasks and attachments?")) << shown.join('|').toStdString();
        if (!confirm) {
            // Faded in (the fade runs on the test's clock), the card over its scrim.
            clock.elapse(std::chrono::milliseconds(400));
            const QImage shot = window.grab().toImage();
            // The centre of the window lies on the card and the corner at (4, 4) on the scrim, so
            // two equal colours would mean that no card was drawn.
            EXPECT_NE(shot.pixelColor(shot.rect().center()), shot.pixelColor(4, 4)) << "the card stands out of the scrim";
            save(shot, QStringLiteral("sublist_delete_modal_light.png"));
        }
        QTest::mouseClick(confirm ? modal->primaryButton() : modal->secondaryButton(), Qt::LeftButton);
        // The card fades out on the test's clock.
        WAIT_UNTIL((clock.elapse(std::chrono::milliseconds(50)), !shownModal(window)));
        if (!confirm) {
            EXPECT_TRUE(model->document->nodeById("s1")) << "cancelled: the line stays";
        }
    }
    // The removal follows the modal's answer asynchronously, so it is waited for; the other list's
    // line must survive it.
    WAIT_UNTIL(!model->document->nodeById("s1"));
    EXPECT_TRUE(model->document->nodeById("s2"));
    EXPECT_EQ(pageCalls, (QStringList{"open list list-1", "disconnect s1 list-1"})) << "the page's line question is not asked";
}

TEST_F(AppNodeComponentsTest, ATaskLinesMenuFollowsWhatTheTaskHasAndADraftsIsReduced) {
    auto nodes = bodyNodes();
    TaskItemFields draftFields;
    draftFields.taskId = QStringLiteral("task-d");
    draftFields.draft = true;
    // Added by hand because the fixture turns only t1 and t2 into known tasks; this line states
    // its draft flag itself.
    nodes.push_back(std::make_shared<TaskItemNode>(QStringLiteral("td"), draftFields, AttributedText(QStringLiteral("Draft"))));
    openNodes(nodes, false, QSize(560, 1300));
    struct Case {
        const char* nodeId;
        QStringList items;
    };
    // t1 has an assignee, a due date and labels, so each of them reads "Edit" with a "Remove"
    // beside it. t2 has none and offers "Add". The draft keeps the entries that move or remove the
    // line and loses those about the task's details and its link.
    for (const Case& c : {Case{"t1", {"Edit assignee", "Remove assignee", "Edit due date", "Remove due date", "Edit labels", "Remove labels", "-",
                                      "Add to Inbox", "Remove from this list", "Move to list...", "-", "Copy link", "-", "Delete"}},
                          Case{"t2", {"Add assignee", "Add due date", "Add labels", "-", "Add to Inbox", "Remove from this list", "Move to list...",
                                      "-", "Copy link", "-", "Delete"}},
                          Case{"td", {"Remove from this list", "Move to list...", "-", "Delete"}}}) {
        SCOPED_TRACE(c.nodeId);
        QMenu* menu = rightClick(c.nodeId, QPointF(60, 12), QStringLiteral("taskLineMenu"));
        ASSERT_TRUE(menu);
        EXPECT_EQ(texts(menu), c.items);
        // Each entry with a key of the line shows it beside its text, as the editor's own menu does.
        if (QString::fromUtf8(c.nodeId) == QLatin1String("t1")) {
            QStringList hints;
            // Collects entries that have a shortcut and are set to show it in a context menu.
            // Comparing the whole list also proves that the entries left out, Copy link and
            // Delete, show no key.
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && !action->shortcut().isEmpty() && action->isShortcutVisibleInContextMenu())
                    hints << action->text() + QLatin1Char(' ') + action->shortcut().toString(QKeySequence::PortableText);
            EXPECT_EQ(hints, (QStringList{"Edit assignee Alt+A", "Remove assignee Alt+Shift+A", "Edit due date Alt+D", "Remove due date Alt+Shift+D",
                                          "Edit labels Alt+L", "Remove labels Alt+Shift+L", "Add to Inbox Ctrl+Shift+I",
                                          "Remove from this list Ctrl+Shift+R", "Move to list... Ctrl+Shift+M"}));
        }
        menu->close();
    }
    // Removing the due date takes its reminder with it.
    calls->list.clear();
    choose(rightClick("t1", QPointF(60, 12), QStringLiteral("taskLineMenu")), QStringLiteral("Remove due date"));
    // Exactly two calls in this order: the date goes first, then the reminder that depended on it.
    EXPECT_EQ(calls->list, (QStringList{"due task-1 none", "reminder task-1 none"}));
    choose(rightClick("t1", QPointF(60, 12), QStringLiteral("taskLineMenu")), QStringLiteral("Add to Inbox"));
    choose(rightClick("t1", QPointF(60, 12), QStringLiteral("taskLineMenu")), QStringLiteral("Copy link"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://app.example/tasks/task-1"));
    // Declined first, so that t2 is still there for the confirmed round.
    confirmDeletion = false;
    choose(rightClick("t2", QPointF(60, 12), QStringLiteral("taskLineMenu")), QStringLiteral("Delete"));
    // The two calls are the inbox entry from above and the question about t2. Waiting for the
    // question makes sure it was asked before the line is checked; otherwise the line would be
    // there just because nothing had happened yet.
    WAIT_UNTIL(pageCalls.size() == 2);
    EXPECT_TRUE(model->document->nodeById("t2"));
    confirmDeletion = true;
    choose(rightClick("t2", QPointF(60, 12), QStringLiteral("taskLineMenu")), QStringLiteral("Delete"));
    WAIT_UNTIL(!model->document->nodeById("t2"));
    // Confirmed, the task's open details close before the line goes; declined, nothing closes.
    EXPECT_EQ(pageCalls, (QStringList{"box inbox task-1", "confirm t2", "confirm t2", "close details task-2"}));
    // A paragraph has no menu of its own: the editor's menu takes the click.
    EXPECT_FALSE(rightClick("h", QPointF(20, 10), QStringLiteral("taskLineMenu")));
}

TEST_F(AppNodeComponentsTest, TheMenusDueDateOpensItsPopoverWhoseChoiceReachesTheTaskAndKeepsTheLinesFlagWhileOpen) {
    openNodes(bodyNodes(), false);
    // The popover opens as a child of the window and takes its theme from there, so the theme is
    // provided before the menu entry is chosen.
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    calls->list.clear();
    choose(rightClick("t2", QPointF(60, 12), QStringLiteral("taskLineMenu")), QStringLiteral("Add due date"));
    DueDateSelectionPopover* popover = nullptr;
    // Opening is a coroutine started from the menu, so the popover is waited for, and it must be
    // visible and not merely created.
    WAIT_UNTIL((popover = window.findChild<DueDateSelectionPopover*>()) && popover->isVisible());
    // Reads the node from the document on each call, because the flag and the due date arrive as
    // replaced nodes and a pointer kept from before would show the old state.
    const auto line = [this] { return std::static_pointer_cast<const TaskItemNode>(model->document->nodeById("t2")); };
    EXPECT_TRUE(line()->isPopoverOpen()) << "the line keeps its controls while the popover is open";
    // Past the popover's fade, as a person sees it.
    clock.advance(std::chrono::milliseconds(300));
    QCoreApplication::sendPostedEvents();
    view->setCaretHidden(true);
    save(window.grab().toImage(), QStringLiteral("task_due_popover_light.png"));
    // Goes through the popover's view model, as a press on its "today" entry would, and on through
    // the props' callback into the editor.
    popover->viewModel().onTodaySelected();
    ASSERT_TRUE(line()->dueDate());
    EXPECT_EQ(line()->dueDate()->due, TaskDue::date(zyn::LocalDate::today()));
    // One call and no more: setting the popover flag is an edit of the line too, but it must not
    // reach the task.
    EXPECT_EQ(calls->list.size(), 1);
    EXPECT_TRUE(calls->list.value(0).startsWith(QStringLiteral("due task-2 "))) << calls->list.join('|').toStdString();
    zyn::closePopover(popover);
    // The flag is cleared when the opening coroutine resumes after the popover has closed, which
    // takes some events.
    WAIT_UNTIL(!line()->isPopoverOpen());
}

// The line's menu counts among its open popovers: with the labels popover and the menu open
// together, the flag is set once and cleared once, when the last of them closes.
TEST_F(AppNodeComponentsTest, ALinesPopoverAndMenuOpenTogetherSetItsFlagOnceAndClearItAfterTheLast) {
    for (const bool menuClosesFirst : {true, false}) {
        SCOPED_TRACE(menuClosesFirst ? "the menu closes first" : "the popover closes first");
        openNodes(bodyNodes(), false);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        QStringList flags;
        bool open = false;
        const auto line = [this] { return std::static_pointer_cast<const TaskItemNode>(model->document->nodeById("t2")); };
        // Notes changes of the flag and not its state at each edit, so a flag set twice would not
        // show as two entries, but one cleared too early and set again would.
        kit::Subscription listening = model->document->addListener([&](const DocumentChangeLog&) {
            if (line()->isPopoverOpen() == open) return;
            open = line()->isPopoverOpen();
            flags << (open ? "set" : "cleared");
        });
        // Called directly, with no factories and no integrations, which the labels popover does
        // not need. The null anchor leaves the placing to the popover.
        kit::startDetached(openTaskLinePopover(view, model->editor.get(), {}, nullptr, QStringLiteral("t2"), TaskLinePopover::labels, std::nullopt));
        LabelsSelectionPopover* popover = nullptr;
        WAIT_UNTIL((popover = window.findChild<LabelsSelectionPopover*>()) && popover->isVisible());
        QMenu* menu = rightClick("t2", QPointF(60, 12), QStringLiteral("taskLineMenu"));
        ASSERT_TRUE(menu);
        // The menu has opened on top of the popover by now. The count stands at 2, and the flag
        // was set by the first of them alone.
        EXPECT_EQ(flags, QStringList{"set"});
        if (menuClosesFirst) {
            menu->close();
            EXPECT_EQ(flags, QStringList{"set"}) << "the popover is still open";
            zyn::closePopover(popover);
        } else {
            zyn::closePopover(popover);
            WAIT_UNTIL(!window.findChild<LabelsSelectionPopover*>());
            // Waited for the popover to be gone first, since its dismissal comes through a
            // coroutine; checking at once would pass without proving anything.
            EXPECT_EQ(flags, QStringList{"set"}) << "the menu is still open";
            menu->close();
        }
        WAIT_UNTIL(flags.size() == 2);
        EXPECT_EQ(flags, (QStringList{"set", "cleared"}));
        // The next round finds its own popover only.
        WAIT_UNTIL(!window.findChild<LabelsSelectionPopover*>());
        // The listener refers to locals of this round, so it is dropped before they go out of
        // scope and before the view is deleted.
        listening = {};
        delete view;
        view = nullptr;
    }
}

TEST_F(AppNodeComponentsTest, DividersDrawTheirVariantsPiecesFromTheDesignAssetsInTheirColour) {
    // Every variant needs a left and a right piece, and an asset that is missing or cannot be
    // parsed makes the renderer invalid. The size is checked for the left pieces alone.
    for (int v = 0; v < DividerNode::kVariantCount; ++v)
        for (const bool left : {true, false}) {
            QSvgRenderer renderer(dividerAsset(left, v));
            EXPECT_TRUE(renderer.isValid()) << dividerAsset(left, v).toStdString();
            if (left) {
                EXPECT_EQ(renderer.defaultSize(), QSize(112, 32));
            }
        }
    openNodes(bodyNodes(), false);
    const QImage image = grabbed(false);
    const auto row = [&](const char* id) { return image.copy(layout().componentRect(id)->toRect()); };
    // 6 above and below the 32 high pictures.
    const QMarginsF padding = dynamic_cast<const NodeComponent&>(*layout().componentByNodeId("d0")).viewModel().padding;
    // 44 is the 32 px picture with 6 above and 6 below; the component's own padding comes on top.
    EXPECT_EQ(layout().componentRect("d0")->height(), padding.top() + 44 + padding.bottom());
    // Colour 7 and variant 9 are drawn as colour 0 and variant 0: the very picture of d0.
    EXPECT_EQ(row("d7"), row("d0"));
    EXPECT_NE(row("d1"), row("d0"));
    // The right piece reaches the line's end.
    const QRect d1 = layout().componentRect("d1")->toRect();
    bool inkAtEnd = false;
    // Looks 4 px from the row's right edge for the divider's exact colour at some height, which
    // holds only if the right piece is placed against the end and not after the left one.
    for (int y = d1.top(); y <= d1.bottom(); ++y) inkAtEnd |= (image.pixel(d1.right() - 4, y) | 0xFF000000) == dividerColor(1, false).rgb();
    EXPECT_TRUE(inkAtEnd);
}

TEST_F(AppNodeComponentsTest, AnUnseenTaskLineWhollyInViewForASecondIsSeenOnceItLeavesTheViewOrTheViewGoes) {
    struct Case {
        int inViewMs;
        bool scrolledAway;  // else the view goes
        bool seen;
    };
    // Both ways out are tried on either side of the one-second limit: 1500 and 400 ms for
    // scrolling away, 1200 and 300 ms for a view that closes.
    for (const Case c : {Case{1500, true, true}, Case{400, true, false}, Case{1200, false, true}, Case{300, false, false}}) {
        SCOPED_TRACE(std::to_string(c.inViewMs) + (c.scrolledAway ? " scrolled away" : " closed"));
        calls->list.clear();
        // At 300 px high the view shows the first lines whole and can be scrolled far enough to
        // push them out.
        openNodes(bodyNodes(), false, QSize(560, 300));
        // One jump of the clock is enough here, because the layer compares times when a line
        // leaves and runs no timer of its own.
        clock.advance(std::chrono::milliseconds(c.inViewMs));
        QCoreApplication::processEvents();
        EXPECT_TRUE(calls->list.isEmpty()) << "nothing while it stays in view";
        if (c.scrolledAway) {
            view->setScrollOffset(600);
            // Marking is queued, so the request reaches the task only when events run; the same
            // holds after the view is deleted below.
            QCoreApplication::processEvents();
            EXPECT_EQ(calls->list.contains(QStringLiteral("seen task-1 true")), c.seen) << calls->list.join('|').toStdString();
            EXPECT_EQ(static_cast<const TaskItemNode&>(*model->document->nodeById("t1")).seen(), c.seen);
        } else {
            delete view;
            view = nullptr;
            QCoreApplication::processEvents();
            EXPECT_EQ(calls->list.contains(QStringLiteral("seen task-1 true")), c.seen) << calls->list.join('|').toStdString();
        }
        EXPECT_FALSE(calls->list.contains(QStringLiteral("seen task-2 true"))) << "a seen line is not marked again";
        // In the closing cases the pointer is null by now, and deleting null does nothing.
        delete view;
        view = nullptr;
    }
}

TEST_F(AppNodeComponentsTest, TheAssigneeButtonShowsUnderThePointerAndItAndTheChipsOpenTheirPopovers) {
    openNodes(bodyNodes(), false);
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    // The button stands before the room the row's end keeps for the editor's arrow (no notes here).
    const int room = int(taskLineRowEndRoom(false));
    // Counts ink in a box 26 px wide and 28 high that ends where the kept room begins. This is the
    // assignee's place, so chips, title and the editor's arrow stay outside it.
    const auto trailingInk = [this, room](const char* id) {
        const QImage image = grabbed(false);
        const QRect row = layout().componentRect(id)->toRect();
        int ink = 0;
        for (int y = row.top(); y <= row.top() + 28; ++y)
            for (int x = row.right() - room - 26; x <= row.right() - room; ++x) ink += (image.pixel(x, y) | 0xFF000000) != 0xFFFFFFFF;
        return ink;
    };
    // An unassigned line shows no button until the pointer comes; an assigned one always does.
    EXPECT_EQ(trailingInk("t2"), 0);
    EXPECT_GT(trailingInk("t1"), 50);
    hover("t2", true);
    EXPECT_GT(trailingInk("t2"), 20);
    save(grabbed(false), QStringLiteral("task_hover_light.png"));
    struct Case {
        const char* nodeId;
        // A function and not a point, so the place is worked out when its case runs, after earlier
        // popovers may have changed the layout.
        std::function<QPointF()> at;
        const char* popover;
    };
    const auto first = [this](const char* id) { return layout().componentByNodeId(id)->rectForPosition(TextNodePosition{0}); };
    // The assignee button is reached from the row's right end, the two chips from the text's left
    // edge, 10 px below the title's line: 20 px in for the due date, 125 for the labels.
    const Case cases[] = {
        {"t2", [&] { return QPointF(layout().componentRect("t2")->width() - room - 15, first("t2").center().y()); }, "usersSelectionPopover"},
        {"t1", [&] { return QPointF(first("t1").left() + 20, first("t1").bottom() + 10); }, "dueDateSelectionPopover"},
        {"t1", [&] { return QPointF(first("t1").left() + 125, first("t1").bottom() + 10); }, "labelsSelectionPopover"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popover);
        QTest::mouseClick(view->widgetForNode(c.nodeId), Qt::LeftButton, {}, c.at().toPoint(), 1000);
        QWidget* shown = nullptr;
        WAIT_UNTIL((shown = window.findChild<QWidget*>(QString::fromLatin1(c.popover))) && shown->isVisible());
        // Read after the popover shows. The flag has to be set whichever control opened it, as
        // they share one way of opening.
        EXPECT_TRUE(std::static_pointer_cast<const TaskItemNode>(model->document->nodeById(c.nodeId))->isPopoverOpen());
        zyn::closePopover(shown);
        WAIT_UNTIL(!std::static_pointer_cast<const TaskItemNode>(model->document->nodeById(c.nodeId))->isPopoverOpen());
        // The closed popover is still a child of the window for a moment. Waiting until it is gone
        // keeps the next round's search by name from finding the old one.
        WAIT_UNTIL(!window.findChild<QWidget*>(QString::fromLatin1(c.popover)));
    }
    EXPECT_TRUE(opened.isEmpty()) << "a press on a control opens no task";
}

TEST_F(AppNodeComponentsTest, AnErrorInALinesOwnPressStaysInTheView) {
    openNodes(bodyNodes(), false);
    // The fake records the address and then throws, so the test can see both that the press
    // arrived and that the error went no further.
    failOpeningUrls = true;
    const QRectF row = *layout().componentRect("t2");
    const QRectF first = layout().componentByNodeId("t2")->rectForPosition(TextNodePosition{0});
    // The source's icon (before the room the row's end keeps): its handler fails; the press is the line's and goes no further.
    EXPECT_NO_THROW(QTest::mouseClick(view->widgetForNode("t2"), Qt::LeftButton, {}, QPoint(int(row.width() - 40 - taskLineRowEndRoom(false)), int(first.center().y()))));
    // The failing press must not fall through to the line's tap, which would open the task; the
    // address below shows that the handler did run.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(openedUrls, QStringList{"https://mail.example/m/7"});
}

}  // namespace app_node_components_test
}  // namespace quillane
