#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"

#include "ui/quillane/ui/app_layout/action_bar_overlay.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/content/editor_action_bars.h"
#include "ui/quillane/ui/document/editor/content/new_item_divider.h"
#include "ui/quillane/ui/document/editor/content/row_decorations.h"
#include "ui/quillane/ui/popovers/labels/view/labels_selection_popover.h"
#include "ui/quillane/ui/task_list/view/task_action_bar.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/zyn_design/src/widgets/action_bar/action_bar.h"
#include "ui/zyn_design/src/widgets/editor_toolbar/editor_toolbar.h"
#include "ui/zyn_utils/host_platform.h"

#include "kit/async/fake_clock.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "kit/editor/view/document_editor_view.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/ui/document/editor/assembly/create_zyn_document_editor.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_selection_menu_controller.h"
#include "ui/quillane/ui/document/editor/block_type_selection/view/block_type_selection_menu.h"
#include "ui/quillane/ui/document/editor/formatting/view/editor_format_options_toolbar.h"
#include "ui/quillane/ui/document/editor/integrations/tests/task_line_rig.h"
#include "ui/quillane/ui/document/editor/tags/document_editor_tag_delegates.h"
#include "ui/quillane/ui/document/editor/tags/document_editor_tags_plugin.h"
#include "ui/quillane/ui/document/editor/tags/view/document_editor_tags_popover.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/view/app_node_components.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_native_regex/native_regex.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QThreadPool>
#include <QWheelEvent>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_set>

#include <gtest/gtest.h>

namespace quillane {
namespace zyn_document_editor_test {

using namespace kit::editor;
using namespace kit::editor::testing;
using task_line_testing::Calls;
using task_line_testing::RecordingHandler;

class RecordingUrlHandler final : public UrlHandler {
public:
    void openUrl(const QString& url, std::optional<UrlHandlerLaunchMode>) override { opened << url; }
    QStringList opened;
};

User user(const char* id, const char* firstName) {
    User u;
    u.id = QString::fromUtf8(id);
    u.firstName = QString::fromUtf8(firstName);
    return u;
}

NodePtr taskLine(const char* id, const char* title) {
    TaskItemFields fields;
    fields.taskId = QStringLiteral("task-") + QString::fromUtf8(id);
    fields.authorId = QStringLiteral("me");
    fields.updatedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000);
    return std::make_shared<TaskItemNode>(QString::fromUtf8(id), fields, AttributedText(QString::fromUtf8(title)));
}

// The assembled editor and its view in a window, with a page that records what it is asked.
class ZynDocumentEditorTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    std::shared_ptr<MutableDocument> document;
    std::shared_ptr<DocumentComposer> composer;
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<RecordingUrlHandler> urls = std::make_shared<RecordingUrlHandler>();
    std::unique_ptr<Editor> editor;
    std::shared_ptr<DocumentEditorUserTagsDelegate> users;
    std::shared_ptr<DocumentEditorLabelTagsDelegate> labels;
    std::shared_ptr<DocumentEditorBlockTypeTagsDelegate> blocks;
    std::unique_ptr<DocumentEditorTagsPlugin> tags;
    ZynDocumentEditor* view = nullptr;
    QStringList analytics;
    // The route's path the rows read, and the tasks opened in details.
    QString route = QStringLiteral("/lists/list-1");
    QStringList openedTasks;
    // A tutorial's coachmark shows.
    bool coachmark = false;
    // The page offers talk at a line; the dictations it was asked for (index, line in the window).
    bool offerTalk = false;
    std::vector<std::pair<std::optional<int>, std::optional<QRectF>>> talks;
    // Fills more of the page before the editor is made.
    std::function<void(ZynDocumentEditorIntegrations&)> preparePage;
    // The page behind the lines is one colour (the window's background).
    bool plainBackground = false;
    // Task lines' titles offer the due dates typed into them.
    bool recognizeDueDates = false;

    void open(std::vector<NodePtr> nodes, std::optional<DocumentSelection> selection, bool dark = false) {
        document = std::make_shared<MutableDocument>(std::move(nodes));
        composer = std::make_shared<DocumentComposer>(std::move(selection));
        auto page = task_line_testing::recordingPage(calls);
        page->trackAnalyticsEvent = [this](AnalyticsEvent event) {
            analytics << event.name + QLatin1Char(' ') + QString::fromStdString(event.properties ? event.properties->dump() : "");
        };
        page->currentUserId = [] { return std::optional<QString>(QStringLiteral("me")); };
        if (preparePage) preparePage(*page);
        auto handler = std::make_shared<RecordingHandler>(calls);
        editor = createZynDocumentEditor(composer, document, {nullptr, page, handler, {}});
        users = std::make_shared<DocumentEditorUserTagsDelegate>(QStringLiteral("me"), [this](const QString& taskId, const User& u) {
            calls->add(QStringLiteral("assign %1 %2").arg(taskId, u.id));
        });
        users->setUsers({user("me", "Me"), user("u2", "Ann")});
        labels = std::make_shared<DocumentEditorLabelTagsDelegate>(
            [this](const QString& taskId, const QString& label) { calls->add(QStringLiteral("add label %1 %2").arg(taskId, label)); });
        labels->setLabels({QStringLiteral("home"), QStringLiteral("work")});
        blocks = std::make_shared<DocumentEditorBlockTypeTagsDelegate>(BlockTypeSelectionMenuItemsBuilder{},
                                                                       DocumentEditorBlockTypeTagsDelegate::ConfirmConvertNodeType{});
        tags = std::make_unique<DocumentEditorTagsPlugin>(
            DocumentEditorTagsPlugin::Delegates{{tagRuleAt(), users}, {tagRuleHash(), labels}, {tagRuleSlash(), blocks}});
        tags->attach(*editor);
        zyn::QuillaneThemeData::Args theme;
        if (dark) theme.brightness = zyn::Brightness::dark;
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData(theme));
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, zyn::QuillaneTheme::of(&window).colorScheme().background);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        ZynDocumentEditor::Props props;
        props.editor = editor.get();
        props.document = document;
        props.composer = composer;
        props.documentId = DocumentIdentifier::document(QStringLiteral("list-1"));
        props.integrations = page;
        props.taskItemNodeUpdateHandler = handler;
        props.tagsPlugin = tags.get();
        props.urlHandler = urls;
        props.routePath = [this] { return route; };
        props.openTask = [this](const QString& taskId) { openedTasks << taskId; };
        props.coachmarkActive = [this] { return coachmark; };
        if (offerTalk)
            props.openTalk = [this](std::optional<int> index, std::optional<QRectF> line) { talks.emplace_back(index, line); };
        props.dark = dark;
        props.plainBackground = plainBackground;
        props.recognizeDueDates = recognizeDueDates;
        // A gutter for the line's "+".
        props.documentPadding = QMarginsF(52, 16, 0, 12);
        window.resize(700, 500);
        view = new ZynDocumentEditor(std::move(props), &window);
        view->setGeometry(window.rect());
        // A view made after the window shows stays hidden until shown itself.
        view->show();
        window.show();
        QApplication::setActiveWindow(&window);
        view->view()->setFocus();
        view->view()->layoutNow();
        QApplication::processEvents();
    }
    void tearDown() {
        delete view;
        if (tags && editor) tags->detach(*editor);
    }
    void TearDown() override { tearDown(); }
    // The editor gone, for the next open() of the same test.
    void closeEditor() {
        tearDown();
        view = nullptr;
        tags.reset();
        editor.reset();
    }
    QWidget* keys() const { return view->view(); }
    void type(const QString& text) {
        QTest::keyClicks(keys(), text);
        QApplication::processEvents();
    }
    QString kindOf(const QString& nodeId) const {
        const auto node = document->nodeById(nodeId);
        if (!node) return QStringLiteral("gone");
        if (typeid(*node) == typeid(TaskItemNode)) return QStringLiteral("task");
        if (const auto* item = dynamic_cast<const ListItemNode*>(node.get()))
            return item->itemType() == ListItemType::ordered ? QStringLiteral("ordered") : QStringLiteral("unordered");
        return node->blockType() ? node->blockType()->id() : QStringLiteral("paragraph");
    }
    // Animations run out on the fake clock.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            clock.advance(std::chrono::milliseconds(60));
            QApplication::processEvents();
        }
    }
    QString textOf(const QString& nodeId) const { return static_cast<const TextNode&>(*document->nodeById(nodeId)).text().text(); }
};

// Real key events: the typed shortcuts convert the line the caret is in.
TEST_F(ZynDocumentEditorTest, TypedShortcutsConvertTheLine) {
    struct Case {
        const char* typed;
        const char* kind;
        const char* text;
    };
    const Case cases[] = {{"## Plan", "header2", "Plan"}, {"- a", "unordered", "a"}, {"1. b", "ordered", "b"},
                          {"[]buy milk", "task", "buy milk"}, {"> q", "blockquote", "q"}};
    for (const auto& c : cases) {
        open({paragraph("p", "")}, caret("p", 0));
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(kindOf(QStringLiteral("p")), QString::fromUtf8(c.kind)) << c.typed;
        EXPECT_EQ(textOf(QStringLiteral("p")), QString::fromUtf8(c.text)) << c.typed;
        closeEditor();
    }
}

// Ctrl+D completes the task line at the caret, tells the page and counts the shortcut.
TEST_F(ZynDocumentEditorTest, CtrlDCompletesTheTaskAtTheCaret) {
    open({paragraph("p", "x"), taskLine("t", "milk")}, caret("t", 2));
    QTest::keyClick(keys(), Qt::Key_D, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(calls->list.contains(QStringLiteral("completed task-t true"))) << calls->list.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(analytics, QStringList{R"(Shortcut Used {"action":"Task Completed"})"});
    EXPECT_EQ(textOf(QStringLiteral("t")), QStringLiteral("milk"));
    // Outside a task line the key does nothing here and types nothing.
    composer->setSelectionWithReason(caret("p", 1), SelectionReason::userInteraction);
    QTest::keyClick(keys(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(textOf(QStringLiteral("p")), QStringLiteral("x"));
    EXPECT_EQ(analytics.size(), 1);
}

// Ctrl+/ opens the block-type menu beside the line; Escape closes it; a pick converts the line.
TEST_F(ZynDocumentEditorTest, CtrlSlashOpensTheBlockMenuAndEscapeClosesIt) {
    open({paragraph("p", "plan")}, caret("p", 2));
    QTest::keyClick(keys(), Qt::Key_Slash, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_NE(view->blockTypeMenu(), nullptr);
    EXPECT_TRUE(view->blockTypeMenuController().isVisible());
    EXPECT_EQ(view->blockTypeMenuController().selectedType(), BlockType::paragraph);
    // Escape while it opens (the editor still has the keys) closes it too.
    QTest::keyClick(keys(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(view->blockTypeMenuController().isVisible());
    EXPECT_TRUE(view->view()->hasFocus());
    QTest::keyClick(keys(), Qt::Key_Slash, Qt::ControlModifier);
    // Opened, the menu focuses the line's own type.
    settle();
    EXPECT_TRUE(view->blockTypeMenu()->isVisible());
    EXPECT_EQ(view->blockTypeMenu()->focusedType(), BlockType::paragraph);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(view->blockTypeMenuController().isVisible());
    EXPECT_TRUE(view->view()->hasFocus());
    // Down to the first heading and Enter: the line becomes that heading.
    QTest::keyClick(keys(), Qt::Key_Slash, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(view->blockTypeMenuController().isVisible());
    for (int i = 0; i < 8 && view->blockTypeMenu()->focusedType() != BlockType::heading1; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(view->blockTypeMenu()->focusedType(), BlockType::heading1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(view->blockTypeMenuController().isVisible());
    EXPECT_EQ(kindOf(QStringLiteral("p")), QStringLiteral("header1"));
    EXPECT_EQ(textOf(QStringLiteral("p")), QStringLiteral("plan"));
}

// Talk at a line, by Ctrl+T or the block-type menu's Talk: the page opens the dictation from the
// line's place in the window, its words going in after the line; the line stays as it is.
// Without the page's talk, Ctrl+T leaves the line alone.
TEST_F(ZynDocumentEditorTest, TalkAtALineOpensFromItAndPutsTheWordsAfterIt) {
    offerTalk = true;
    open({paragraph("a", "one"), paragraph("b", "two"), paragraph("c", "three")}, caret("b", 1));
    QTest::keyClick(keys(), Qt::Key_T, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(talks.size(), 1u);
    EXPECT_EQ(talks[0].first, 2);
    ASSERT_TRUE(talks[0].second);
    const QRectF second = *talks[0].second;
    EXPECT_GT(second.height(), 0);
    EXPECT_TRUE(QRectF(window.rect()).contains(second)) << second.x() << "," << second.y();
    composer->setSelectionWithReason(caret("a", 0), SelectionReason::userInteraction);
    QTest::keyClick(keys(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(talks.size(), 2u);
    EXPECT_EQ(talks[1].first, 1);
    ASSERT_TRUE(talks[1].second);
    EXPECT_LT(talks[1].second->bottom(), second.bottom()) << "the first line stands above the second";
    EXPECT_EQ(textOf(QStringLiteral("a")), QStringLiteral("one")) << "Ctrl+T typed nothing";

    QTest::keyClick(keys(), Qt::Key_Slash, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(view->blockTypeMenuController().isVisible());
    for (int i = 0; i < 8 && view->blockTypeMenu()->focusedType() != BlockType::talk; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(view->blockTypeMenu()->focusedType(), BlockType::talk);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(view->blockTypeMenuController().isVisible());
    ASSERT_EQ(talks.size(), 3u);
    EXPECT_EQ(talks[2].first, 1);
    EXPECT_EQ(kindOf(QStringLiteral("a")), QStringLiteral("paragraph"));
    closeEditor();

    offerTalk = false;
    talks.clear();
    open({paragraph("a", "one")}, caret("a", 1));
    QTest::keyClick(keys(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(talks.empty());
    EXPECT_EQ(textOf(QStringLiteral("a")), QStringLiteral("one"));
}

// A selection brings the toolbar; Ctrl+L, an address and Enter link the word.
TEST_F(ZynDocumentEditorTest, CtrlLLinksTheSelectedWord) {
    open({paragraph("p", "see plan")}, caret("p", 0));
    EXPECT_TRUE(!view->formatToolbar() || !view->formatToolbar()->isVisible());
    composer->setSelectionWithReason(selection("p", 4, "p", 8), SelectionReason::userInteraction);
    QApplication::processEvents();
    ASSERT_NE(view->formatToolbar(), nullptr);
    EXPECT_TRUE(view->formatToolbar()->isVisible());
    QTest::keyClick(keys(), Qt::Key_L, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(view->formatToolbar()->isEditingLink());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("example.org"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    const auto& text = static_cast<const TextNode&>(*document->nodeById(QStringLiteral("p"))).text();
    bool linked = false;
    for (const auto& span : text.spans()) {
        if (const auto* link = dynamic_cast<const LinkAttribution*>(span.attribution.get()))
            linked = link->url() == QStringLiteral("https://example.org") && span.start == 4 && span.end == 7;
    }
    EXPECT_TRUE(linked) << spansOf(text).toStdString();
}

// "@" in a task line offers the people; Enter assigns the one chosen and removes the tag.
// "#" offers the labels; Enter adds the one chosen.
TEST_F(ZynDocumentEditorTest, TagsAssignAndLabelTheTaskLine) {
    open({taskLine("t", "milk ")}, caret("t", 5));
    type(QStringLiteral("@"));
    ASSERT_NE(view->tagsPopover(), nullptr);
    EXPECT_TRUE(view->tagsPopover()->isShown());
    QTest::keyClick(keys(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(calls->list.contains(QStringLiteral("assign task-t me"))) << calls->list.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(textOf(QStringLiteral("t")), QStringLiteral("milk "));
    type(QStringLiteral("#ho"));
    ASSERT_NE(view->tagsPopover(), nullptr);
    QTest::keyClick(keys(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(calls->list.contains(QStringLiteral("add label task-t home"))) << calls->list.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(textOf(QStringLiteral("t")), QStringLiteral("milk "));
}

// A person gone from the list before Enter is assigned nobody; the tag's text still goes.
TEST_F(ZynDocumentEditorTest, PersonGoneBeforeEnterAssignsNobody) {
    open({taskLine("t", "milk ")}, caret("t", 5));
    type(QStringLiteral("@An"));
    ASSERT_NE(view->tagsPopover(), nullptr);
    users->setUsers({user("me", "Me")});
    QTest::keyClick(keys(), Qt::Key_Return);
    QApplication::processEvents();
    for (const auto& call : calls->list) EXPECT_FALSE(call.startsWith(QStringLiteral("assign "))) << call.toStdString();
    EXPECT_EQ(textOf(QStringLiteral("t")), QStringLiteral("milk "));
}

// A tap on a link opens web addresses through the URL handler, never a script address.
TEST_F(ZynDocumentEditorTest, LinkTapsOpenOnlyWebAddresses) {
    const auto linked = [](const char* id, const char* url) {
        AttributedText text(QStringLiteral("open this"));
        text.addAttribution(std::make_shared<LinkAttribution>(QString::fromUtf8(url)), 0, 8);
        return std::make_shared<ParagraphNode>(QString::fromUtf8(id), text);
    };
    open({linked("a", "https://example.org"), linked("b", "javascript:alert(1)")}, std::nullopt);
    for (const char* id : {"a", "b"}) {
        const auto rect = view->view()->documentLayout().componentRect(QString::fromUtf8(id));
        ASSERT_TRUE(rect);
        const QPoint at = view->view()->documentToViewport(*rect).toRect().topLeft() + QPoint(12, 8);
        QTest::mouseClick(keys(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        composer->clearSelection();
    }
    EXPECT_EQ(urls->opened, QStringList{"https://example.org"});
}

// A press on a link while the keyboard is elsewhere opens it, though the caret stands in the
// list; with the keyboard in the editor the same press places the caret and opens nothing. A
// press below the last line, a divider, adds a line there that takes the typed letters.
TEST_F(ZynDocumentEditorTest, APressOnALinkOpensItOnlyWhileTheEditorHasNoKeyboardAndOneBelowADividerAddsALine) {
    AttributedText text(QStringLiteral("go here now"));
    text.addAttribution(std::make_shared<LinkAttribution>(QStringLiteral("https://example.org/")), 3, 6);
    open({std::make_shared<ParagraphNode>(QStringLiteral("p"), text), DividerNodeGenerator()(QStringLiteral("d"))},
         DocumentSelection::collapsed(textPosition(QStringLiteral("p"), 1)));
    auto* elsewhere = new QLineEdit(&window);
    elsewhere->setGeometry(0, 480, 100, 20);
    elsewhere->show();
    const auto rect = view->view()->documentLayout().componentRect(QStringLiteral("p"));
    ASSERT_TRUE(rect);
    const QRectF here = view->view()->documentLayout().componentByNodeId(QStringLiteral("p"))->rectForPosition(TextNodePosition{4});
    const QPoint onTheLink = view->view()->documentToViewport(*rect).topLeft().toPoint() + here.center().toPoint();
    const auto press = [&](QPoint at) {
        QTest::mouseClick(view->view(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    };
    elsewhere->setFocus();
    QApplication::processEvents();
    press(onTheLink);
    EXPECT_EQ(urls->opened, QStringList{"https://example.org/"});
    EXPECT_TRUE(view->view()->hasFocus());
    EXPECT_EQ(composer->selection(), DocumentSelection::collapsed(textPosition(QStringLiteral("p"), 1))) << "the caret stays where it was";
    press(onTheLink);
    EXPECT_EQ(urls->opened.size(), 1) << "with the keyboard the press opens nothing";
    ASSERT_TRUE(composer->selection());
    EXPECT_EQ(composer->selection()->extent.nodeId, QStringLiteral("p"));
    EXPECT_NE(composer->selection()->extent.textOffset(), std::optional<int>(1)) << "the press placed the caret in the link";

    // Below the divider, the last line.
    elsewhere->setFocus();
    QApplication::processEvents();
    const auto divider = view->view()->documentLayout().componentRect(QStringLiteral("d"));
    ASSERT_TRUE(divider);
    press(view->view()->documentToViewport(*divider).bottomLeft().toPoint() + QPoint(80, 30));
    EXPECT_TRUE(view->view()->hasFocus());
    ASSERT_EQ(document->nodeCount(), 3);
    type(QStringLiteral("after"));
    EXPECT_EQ(textOf(document->nodeAt(2)->id()), QStringLiteral("after"));
    press(view->view()->documentToViewport(*view->view()->documentLayout().componentRect(document->nodeAt(2)->id())).bottomLeft().toPoint() +
          QPoint(80, 30));
    EXPECT_EQ(document->nodeCount(), 3) << "below a line that takes text, the caret goes to its end";
    EXPECT_EQ(composer->selection(), DocumentSelection::collapsed(textPosition(document->nodeAt(2)->id(), 5)));
}

// A task line's source icon opens its address in the browser, only a web or mail address (the
// address comes from a server).
TEST_F(ZynDocumentEditorTest, ATaskLinesSourceOpensOnlyWebAddresses) {
    const auto sourced = [](const char* id, const char* url) {
        const auto line = std::static_pointer_cast<const TaskItemNode>(taskLine(id, "From mail"));
        return line->copyTaskItemNodeWith({.externalSourceIconUrl = FieldChange<QString>::set(QStringLiteral("https://mail.example/icon.png")),
                                           .externalSourceUrl = FieldChange<QString>::set(QString::fromUtf8(url)),
                                           .draft = false});
    };
    open({sourced("a", "https://mail.example/m/7"), sourced("b", "file:///etc/passwd"), sourced("c", "javascript:alert(1)")}, std::nullopt);
    for (const char* id : {"a", "b", "c"}) {
        const auto& layout = view->view()->documentLayout();
        const auto rect = layout.componentRect(QString::fromUtf8(id));
        ASSERT_TRUE(rect);
        const QRectF first = layout.componentByNodeId(QString::fromUtf8(id))->rectForPosition(TextNodePosition{0});
        // Left of the assignee's place (before the room the row's end keeps), on the title's first line.
        QTest::mouseClick(view->view()->widgetForNode(QString::fromUtf8(id)), Qt::LeftButton, {},
                          QPoint(int(rect->width() - 40 - taskLineRowEndRoom(false)), int(first.center().y())), 1000);
    }
    EXPECT_EQ(urls->opened, QStringList{"https://mail.example/m/7"});
    EXPECT_TRUE(openedTasks.isEmpty()) << "a press on the icon opens no task";
}

// 300 ms after the route shows a task's details beside the list, its line scrolls into view; a
// route that moves on before then scrolls nothing, and a line already in view stays where it is.
TEST_F(ZynDocumentEditorTest, ATaskOpenedBesideTheListScrollsItsLineIntoViewAfter300Ms) {
    std::vector<NodePtr> lines;
    for (int i = 0; i < 40; ++i) lines.push_back(taskLine(QStringLiteral("t%1").arg(i).toUtf8().constData(), "A task line"));
    open(std::move(lines), std::nullopt);
    const auto shown = [this](const char* id) {
        const QRectF rect = view->view()->documentToViewport(*view->view()->documentLayout().componentRect(QString::fromUtf8(id)));
        return rect.top() >= 0 && rect.bottom() <= view->view()->height();
    };
    const auto routeTo = [this](const QString& path) {
        route = path;
        view->refreshRows();
    };
    ASSERT_TRUE(shown("t1"));
    ASSERT_FALSE(shown("t35"));
    routeTo(QStringLiteral("/lists/list-1/tasks/task-t35"));
    clock.elapse(std::chrono::milliseconds(299));
    EXPECT_FALSE(shown("t35")) << "not before 300 ms";
    clock.elapse(std::chrono::milliseconds(2));
    EXPECT_TRUE(shown("t35"));
    // Left before its time: nothing moves.
    const qreal at = view->view()->scrollOffset();
    routeTo(QStringLiteral("/lists/list-1/tasks/task-t2"));
    routeTo(QStringLiteral("/lists/list-1"));
    clock.elapse(std::chrono::milliseconds(400));
    EXPECT_EQ(view->view()->scrollOffset(), at);
    // A line in view stays where it is.
    routeTo(QStringLiteral("/lists/list-1/tasks/task-t34"));
    clock.elapse(std::chrono::milliseconds(400));
    EXPECT_EQ(view->view()->scrollOffset(), at);
    EXPECT_FALSE(view->revealTaskLine(QStringLiteral("task-none")));
}

// The gutter's "+" between two task lines adds a task line there with the caret in it.
TEST_F(ZynDocumentEditorTest, NewItemBetweenLinesTakesTheCaret) {
    open({taskLine("a", "one"), taskLine("b", "two")}, caret("a", 0));
    view->createNewItem(QStringLiteral("a"), QStringLiteral("b"));
    ASSERT_EQ(document->nodeCount(), 3);
    const QString id = document->nodeAt(1)->id();
    EXPECT_EQ(kindOf(id), QStringLiteral("task"));
    ASSERT_TRUE(composer->selection());
    EXPECT_EQ(composer->selection()->extent.nodeId, id);
    EXPECT_TRUE(calls->list.contains(QStringLiteral("created ") + id));
}

// What each widget inside the lines' viewport is asked to paint, in its window's coordinates.
class ViewportPaints final : public QObject {
public:
    explicit ViewportPaints(const QWidget* viewport) : viewport_(viewport) {}
    QRegion painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && viewport_->isAncestorOf(widget))
            painted += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(widget->window(), QPoint()));
        return false;
    }

private:
    const QWidget* viewport_;
};

// Wheel notches over a list on a plain page move the lines' painted pixels: what the screen shows
// after each is what the window draws afresh, the lines, the gaps' dividers, the caret and the
// page's rounded corners included, in both themes, and the lines and dividers paint only the strip
// that came into view, the corners and the caret.
TEST_F(ZynDocumentEditorTest, AfterEachWheelNotchTheScreenShowsWhatTheLinesDrawAfresh) {
    plainBackground = true;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::vector<NodePtr> lines;
        std::vector<QByteArray> ids, titles;
        for (int i = 0; i < 300; ++i) {
            ids.push_back("l" + QByteArray::number(i));
            titles.push_back((i % 9 == 4 ? "a note between the tasks, " : "task line ") + QByteArray::number(i));
        }
        for (int i = 0; i < 300; ++i)
            lines.push_back(i % 9 == 4 ? paragraph(ids[i].constData(), titles[i].constData()) : taskLine(ids[i].constData(), titles[i].constData()));
        if (view) closeEditor();
        open(std::move(lines), caret("l3", 2), dark);
        // The page's card: its corners rounded by the clip around what it holds.
        auto* card = new kit::TransformEffect(view);
        card->setRoundedClip(view->rect(), 16);
        view->setGraphicsEffect(card);
        settle();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QWidget* viewport = view->rowDecorations().host();
        ASSERT_NE(viewport, nullptr);
        const QRect shown(viewport->mapTo(&window, QPoint()), viewport->size());
        const QRect page(view->mapTo(&window, QPoint()), view->size());
        QRegion corners;
        for (const QPoint& corner : {page.topLeft(), page.topRight() - QPoint(15, 0), page.bottomLeft() - QPoint(0, 15), page.bottomRight() - QPoint(15, 15)})
            corners += QRect(corner, QSize(16, 16));
        ViewportPaints paints(viewport);
        qApp->installEventFilter(&paints);
        const auto screen = [this] { return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32); };
        window.repaint();
        const QPoint pointer = viewport->rect().center();
        // Down past the caret's line, then back up over it.
        for (const int notch : {-120, -120, -120, -120, -120, -120, 120, 120, 120, 120, 120}) {
            const double before = view->view()->scrollOffset();
            // The caret may paint again where it stood and where it stands (it stays above the lines).
            const auto caretRect = [&] {
                const auto caret = view->view()->caretRectInView();
                return caret ? QRegion(caret->toAlignedRect().translated(viewport->mapTo(&window, QPoint()))) : QRegion();
            };
            QRegion caretPlaces = caretRect();
            paints.painted = QRegion();
            QWheelEvent wheel(pointer, viewport->mapToGlobal(QPointF(pointer)), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->view(), &wheel);
            QApplication::processEvents();
            const double after = view->view()->scrollOffset();
            ASSERT_EQ(after, before - notch / 120.0 * 48) << "a notch scrolls 48 pixels";
            EXPECT_EQ(QApplication::focusWidget(), view->view()) << "the keyboard stays in the lines";
            const int shift = notch / 120 * 48;
            const QRegion strip(shift < 0 ? shown.adjusted(0, shown.height() + shift, 0, 0) : shown.adjusted(0, 0, 0, shift - shown.height()));
            caretPlaces += caretRect();
            const QRegion beyond = (paints.painted & shown) - strip - corners - corners.translated(0, shift) - caretPlaces;
            EXPECT_TRUE(beyond.isEmpty()) << "after the notch to " << after << ", painted beyond: " << beyond.boundingRect().y() << " to "
                                          << beyond.boundingRect().bottom();
            const QImage moved = screen();
            window.repaint();
            const QImage afresh = screen();
            ASSERT_EQ(moved.size(), afresh.size());
            int differing = 0;
            QPoint first(-1, -1);
            for (int y = 0; y < moved.height(); ++y)
                for (int x = 0; x < moved.width(); ++x)
                    if (moved.pixel(x, y) != afresh.pixel(x, y) && !differing++) first = QPoint(x, y);
            EXPECT_EQ(differing, 0) << "after the notch to " << after << ", the first at " << first.x() << "," << first.y();
        }
        qApp->removeEventFilter(&paints);
    }
}

// Wheel notches through a long list place the lines and gaps they bring in the widgets of those
// that left: no line's widget and no gap's divider is made or shown at a notch (showing a widget
// under a resting pointer makes Qt ask the window system where the pointer is), and each line
// and gap that shows has its widget where the layout has it.
TEST_F(ZynDocumentEditorTest, WheelNotchesHandTheWidgetsOfTheLinesAndGapsThatLeaveToThoseThatCome) {
    plainBackground = true;
    // Lines of one, two and three rows, so that a notch brings more lines than leave or fewer.
    std::vector<NodePtr> lines;
    const QByteArray words = "a note between the tasks that runs on over the width of the list, word after word, ";
    for (int i = 0; i < 300; ++i) {
        const QByteArray id = "l" + QByteArray::number(i);
        if (i % 4 == 1) lines.push_back(paragraph(id.constData(), (words.repeated(i % 3 + 1) + QByteArray::number(i)).constData()));
        else lines.push_back(taskLine(id.constData(), ("task line " + QByteArray::number(i)).constData()));
    }
    open(std::move(lines), caret("l3", 2));
    settle();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget* viewport = view->rowDecorations().host();
    ASSERT_NE(viewport, nullptr);
    const QPoint pointer = viewport->rect().center();
    const auto notch = [&] {
        const double before = view->view()->scrollOffset();
        QWheelEvent wheel(pointer, viewport->mapToGlobal(QPointF(pointer)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->view(), &wheel);
        QApplication::processEvents();
        ASSERT_EQ(view->view()->scrollOffset(), before + 48) << "a notch scrolls 48 pixels";
        EXPECT_EQ(QApplication::focusWidget(), view->view()) << "the keyboard stays in the lines";
    };
    const auto placed = [&] {
        std::vector<QWidget*> widgets;
        for (QObject* child : viewport->children())
            if (qobject_cast<NewItemDivider*>(child) || kit::editor::DocumentEditorView::drawsANode(child)) widgets.push_back(static_cast<QWidget*>(child));
        return widgets;
    };
    // Down among the lines, the cache full above and below.
    for (int i = 0; i < 12; ++i) notch();
    std::vector<QPointer<QWidget>> alive;
    for (QWidget* widget : placed()) alive.emplace_back(widget);
    ASSERT_GT(alive.size(), 20u);
    // The widgets there are, those that wait aside for lines and gaps among them.
    std::unordered_set<QWidget*> known;
    for (QObject* child : viewport->children())
        if (child->isWidgetType()) known.insert(static_cast<QWidget*>(child));
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const QStringList built = view->view()->builtNodeIds();
        notch();
        EXPECT_NE(view->view()->builtNodeIds(), built) << "the notch brought lines";
        for (QWidget* widget : placed()) EXPECT_TRUE(known.contains(widget)) << "a widget was made: " << widget->metaObject()->className();
        for (const QPointer<QWidget>& widget : alive) EXPECT_FALSE(widget.isNull()) << "a widget was deleted";
        const auto& layout = view->view()->documentLayout();
        for (const QString& id : view->view()->builtNodeIds()) {
            QWidget* widget = view->view()->widgetForNode(id);
            ASSERT_NE(widget, nullptr);
            EXPECT_TRUE(widget->isVisible());
            EXPECT_EQ(widget->geometry(), view->view()->documentToViewport(*layout.componentRect(id)).toAlignedRect()) << id.toStdString();
        }
        const auto& gaps = view->newItemDividers();
        ASSERT_EQ(gaps.dividers().size(), gaps.positions().size());
        // Those aside are no gap's buttons to what looks for them by name.
        EXPECT_EQ(viewport->findChildren<NewItemDivider*>(QStringLiteral("newItemDividerButton"), Qt::FindDirectChildrenOnly).size(),
                  qsizetype(gaps.dividers().size()));
        for (std::size_t g = 0; g < gaps.positions().size(); ++g) {
            NewItemDivider* divider = gaps.dividers()[g];
            ASSERT_NE(divider, nullptr);
            EXPECT_TRUE(divider->isVisible());
            const int y = int(view->view()->documentToViewport(QRectF(0, gaps.positions()[g].y, 1, 1)).top());
            EXPECT_EQ(divider->y(), y - NewItemDivider::kHeight / 2) << "gap " << g;
        }
    }
}

// Keys typed at the end of the last of 300 task lines (some with notes, under the page's rounded
// card) build that line's view model alone and paint that line and where the caret stood and
// stands: no other line, mark or gap's divider is drawn again, in both themes.
TEST_F(ZynDocumentEditorTest, AKeyAtTheEndOfALongListBuildsAndPaintsOnlyItsLine) {
    plainBackground = true;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::vector<NodePtr> lines;
        for (int i = 0; i < 300; ++i) {
            const QByteArray id = "l" + QByteArray::number(i);
            if (i % 7 != 3) {
                lines.push_back(taskLine(id.constData(), ("task line " + QByteArray::number(i)).constData()));
                continue;
            }
            TaskItemFields fields;
            fields.taskId = QStringLiteral("task-") + QString::fromLatin1(id);
            fields.hasContent = true;
            fields.updatedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000);
            lines.push_back(std::make_shared<TaskItemNode>(QString::fromLatin1(id), fields, AttributedText(QStringLiteral("with notes %1").arg(i))));
        }
        if (view) closeEditor();
        open(std::move(lines), caret("l299", 13), dark);
        auto* card = new kit::TransformEffect(view);
        card->setRoundedClip(view->rect(), 16);
        view->setGraphicsEffect(card);
        view->view()->setScrollOffset(view->view()->contentHeight());
        settle();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QWidget* viewport = view->rowDecorations().host();
        ASSERT_NE(viewport, nullptr);
        ASSERT_NE(view->view()->widgetForNode(QStringLiteral("l299")), nullptr);
        ASSERT_NE(view->rowDecorations().contentMarkOf(QStringLiteral("l297")), nullptr);
        const QRect shown(viewport->mapTo(&window, QPoint()), viewport->size());
        const auto inWindow = [&](const QRectF& rect) { return rect.toAlignedRect().translated(viewport->mapTo(&window, QPoint())); };
        const auto caretPlace = [&] {
            const auto caret = view->view()->caretRectInView();
            return caret ? QRegion(inWindow(*caret)) : QRegion();
        };
        ViewportPaints paints(viewport);
        qApp->installEventFilter(&paints);
        window.repaint();
        QString typed;
        for (const QString& letter : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            SCOPED_TRACE(letter.toStdString());
            const std::uint64_t built = view->view()->viewModelsBuilt();
            QRegion allowed = caretPlace();
            paints.painted = QRegion();
            type(letter);
            typed += letter;
            EXPECT_EQ(textOf(QStringLiteral("l299")), QStringLiteral("task line 299") + typed);
            EXPECT_EQ(QApplication::focusWidget(), view->view()) << "the keyboard stays in the lines";
            EXPECT_EQ(view->view()->viewModelsBuilt() - built, 1u) << "only the typed line is built again";
            allowed += caretPlace();
            allowed += inWindow(view->view()->documentToViewport(*view->view()->documentLayout().componentRect(QStringLiteral("l299"))));
            const QRegion beyond = (paints.painted & shown) - allowed;
            EXPECT_TRUE(beyond.isEmpty()) << "painted beyond the line and the caret: " << beyond.boundingRect().x() << ","
                                          << beyond.boundingRect().y() << " " << beyond.boundingRect().width() << "x"
                                          << beyond.boundingRect().height() << " in " << beyond.rectCount() << " parts";
            EXPECT_FALSE((paints.painted & shown).isEmpty()) << "the key painted its line";
        }
        qApp->removeEventFilter(&paints);
    }
}

// The floating parts in both themes, each beside what it belongs to; the window is written to
// $QUILLANE_SHOTS_DIR when set, for the developers to look at.
TEST_F(ZynDocumentEditorTest, FloatingPartsShowBesideTheirLinesInBothThemes) {
    const auto save = [this](const QString& name) {
        const QByteArray dir = qgetenv("QUILLANE_SHOTS_DIR");
        view->view()->setCaretHidden(true);
        if (!dir.isEmpty()) window.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
        view->view()->setCaretHidden(false);
    };
    for (const bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        AttributedText styled(QStringLiteral("Buy the paint and see the plan"));
        styled.addAttribution(std::make_shared<NamedAttribution>(QStringLiteral("bold")), 4, 12);
        styled.addAttribution(std::make_shared<LinkAttribution>(QStringLiteral("https://example.org")), 26, 29);
        open({header("h", "Plan"), std::make_shared<ParagraphNode>(QStringLiteral("p"), styled), listItem("l", "primer"),
              taskLine("t", "buy milk "), taskLine("u", "call Ann ")},
             caret("p", 0), dark);
        const auto lineRect = [this](const char* id) {
            return view->view()->documentToViewport(*view->view()->documentLayout().componentRect(QString::fromUtf8(id)));
        };

        // A selection: the toolbar below it; Ctrl+L: its URL field.
        composer->setSelectionWithReason(selection("p", 17, "p", 22), SelectionReason::userInteraction);
        settle();
        ASSERT_TRUE(view->formatToolbar() && view->formatToolbar()->isVisible()) << theme.toStdString();
        EXPECT_GE(view->formatToolbar()->geometry().top(), int(lineRect("p").top())) << theme.toStdString();
        save(QStringLiteral("editor-toolbar-%1.png").arg(theme));
        QTest::keyClick(keys(), Qt::Key_L, Qt::ControlModifier);
        settle();
        EXPECT_TRUE(view->formatToolbar()->isEditingLink());
        save(QStringLiteral("editor-toolbar-url-%1.png").arg(theme));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        composer->setSelectionWithReason(caret("l", 6), SelectionReason::userInteraction);
        settle();

        // Ctrl+/: the menu beside the list item, its own type focused.
        QTest::keyClick(keys(), Qt::Key_Slash, Qt::ControlModifier);
        settle();
        ASSERT_TRUE(view->blockTypeMenu() && view->blockTypeMenu()->isVisible());
        EXPECT_EQ(view->blockTypeMenu()->focusedType(), BlockType::unorderedListItem);
        EXPECT_LE(view->blockTypeMenu()->geometry().top(), int(lineRect("l").top())) << theme.toStdString();
        EXPECT_GE(view->blockTypeMenu()->geometry().bottom(), int(lineRect("l").top())) << theme.toStdString();
        save(QStringLiteral("editor-block-menu-%1.png").arg(theme));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();

        // "@", "#" and "/" offer their candidates below the tag.
        struct Tag {
            const char* line;
            int at;
            const char* typed;
            const char* name;
        };
        for (const Tag& tag : {Tag{"t", 9, "@", "at"}, Tag{"u", 9, "#", "hash"}, Tag{"p", 30, " /h", "slash"}}) {
            editor->execute(EditRequests{std::make_shared<ChangeSelectionRequest>(caret(tag.line, tag.at), SelectionChangeType::placeCaret,
                                                                                  SelectionReason::userInteraction)});
            type(QString::fromUtf8(tag.typed));
            settle();
            ASSERT_TRUE(view->tagsPopover() && view->tagsPopover()->isShown()) << tag.typed << " " << theme.toStdString();
            save(QStringLiteral("editor-tags-%1-%2.png").arg(QString::fromUtf8(tag.name), theme));
            QTest::keyClick(keys(), Qt::Key_Escape);
            settle();
        }
        closeEditor();
    }
}

// A phone's bars, placed where a test can see and press them (the app's overlay keeps them
// without showing them).
class PhoneActionBarTest : public ZynDocumentEditorTest {
protected:
    zyn::HostPlatformScope phone{zyn::HostPlatform{.isIOS = true, .operatingSystem = QStringLiteral("ios")}};
    ActionBarOverlay* overlay = nullptr;
    std::map<QString, std::shared_ptr<kit::BehaviorSubject<std::optional<ZynAttachment>>>> attachments;
    QStringList downloads;

    void openOnPhone(std::vector<NodePtr> nodes, std::optional<DocumentSelection> selection, bool dark = false) {
        preparePage = [this](ZynDocumentEditorIntegrations& page) {
            page.attachmentHolder = [this](QString id) -> AttachmentHolder {
                auto& holder = attachments[id];
                if (!holder) holder = std::make_shared<kit::BehaviorSubject<std::optional<ZynAttachment>>>();
                return holder;
            };
            page.downloadAndSaveAttachment = [this](ZynAttachment attachment) { downloads << attachment.id; };
        };
        open(std::move(nodes), std::move(selection), dark);
        overlay = new ActionBarOverlay(new QWidget, &window);
        overlay->setGeometry(0, 0, 700, 440);
        view->setParent(overlay->child());
        view->setGeometry(0, 0, 700, 440);
        view->show();
        static_cast<QWidget*>(overlay)->show();
        view->view()->setFocus();
        // The opening selection again, now that an overlay encloses the editor.
        const auto opening = composer->selection();
        composer->clearSelection();
        select(opening);
    }
    void select(std::optional<DocumentSelection> selection) {
        composer->setSelectionWithReason(std::move(selection), SelectionReason::userInteraction);
        settle();
    }
    // The bar the overlay holds, shown along the window's foot.
    QWidget* shownBar() {
        QWidget* bar = overlay->bar();
        if (!bar) return nullptr;
        EXPECT_EQ(bar, view->actionBar());
        EXPECT_EQ(overlay->tapRegionGroupId(), std::optional<QString>(QStringLiteral("ZynDocumentEditor")));
        bar->setParent(&window);
        bar->setGeometry(0, 452, 700, 48);
        bar->show();
        QApplication::processEvents();
        return bar;
    }
    void press(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window, widget->rect().center()));
        settle();
    }
    static NodePtr linked(const char* id, const char* url = "https://example.org") {
        AttributedText text(QStringLiteral("see the site"));
        text.addAttribution(std::make_shared<LinkAttribution>(QString::fromUtf8(url)), 8, 11);
        return std::make_shared<ParagraphNode>(QString::fromUtf8(id), text);
    }
    // A bar's button takes presses (a disabled one is drawn faint and has no action).
    static bool pressable(QWidget* widget) {
        auto* button = qobject_cast<zyn::ZynButton*>(widget);
        return button && button->props().onPressed;
    }
    static DocumentSelection onNode(const char* id) {
        return DocumentSelection::collapsed(DocumentPosition{QString::fromUtf8(id), UpstreamDownstreamNodePosition::downstream()});
    }
};

// On a phone every selection gets its bar in the page's overlay: text the styles and the link (with
// the indents for a list item), an attachment its file actions, another line only its block-type
// button; several lines the document bar without one. The selection's end takes the bar away.
TEST_F(PhoneActionBarTest, EachSelectionGetsItsBar) {
    struct Case {
        const char* what;
        DocumentSelection selection;
        QString bar;
        bool leading;
        QStringList items;
        bool linkEnabled = false;
        bool linkEditing = false;
    };
    const QStringList text{"link", "bold", "italics", "strikethrough"};
    const QStringList file{"download", "delete"};
    const Case cases[] = {
        {"a caret in plain text", caret("p", 2), "DocumentActionBar", true, text},
        {"a word of plain text", selection("p", 0, "p", 5), "DocumentActionBar", true, text, true},
        {"a caret in a link", caret("l", 9), "DocumentActionBar", true, text, true, true},
        {"a list item", caret("i", 1), "DocumentActionBar", true, text + QStringList{"unindent", "indent"}},
        {"over two lines", selection("p", 1, "i", 2), "DocumentActionBar", false, text},
        {"a file not yet known", onNode("a"), "AttachmentActionBar", true, file},
        {"a divider", onNode("d"), "EmptyActionBar", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openOnPhone({paragraph("p", "plain words"), linked("l"), listItem("i", "item"), std::make_shared<AttachmentNode>(QStringLiteral("a"), QStringLiteral("att")),
                     std::make_shared<DividerNode>(QStringLiteral("d"), 0, 0)},
                    c.selection);
        QWidget* bar = shownBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->objectName(), c.bar);
        EXPECT_EQ(view->isInLinkEditingMode(), c.linkEditing);
        zyn::ActionBar* actions = qobject_cast<zyn::ActionBar*>(bar);
        if (auto* document = qobject_cast<DocumentActionBar*>(bar)) {
            actions = document->bar();
            QStringList shown;
            for (const char* name : {"link", "bold", "italics", "strikethrough", "unindent", "indent"})
                if (document->item(name)) shown << name;
            EXPECT_EQ(shown, c.items);
            EXPECT_EQ(document->isLinkEnabled(), c.linkEnabled);
            EXPECT_EQ(pressable(document->item("link")), c.linkEnabled);
        } else if (auto* attachment = qobject_cast<AttachmentActionBar*>(bar)) {
            actions = attachment->bar();
            QStringList shown;
            for (const char* name : {"replace", "download", "delete"})
                if (attachment->item(name)) shown << name;
            EXPECT_EQ(shown, c.items);
            EXPECT_FALSE(pressable(attachment->item("download"))) << "nothing to download yet";
            EXPECT_TRUE(pressable(attachment->item("delete")));
        }
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->leadingButton() != nullptr, c.leading);

        // No selection: the overlay's bar goes, and link editing ends.
        composer->clearSelection();
        settle();
        EXPECT_EQ(overlay->bar(), nullptr);
        EXPECT_FALSE(view->isInLinkEditingMode());
        closeEditor();
        delete overlay;
    }
}

// The same selection on the desktop builds no bar at all.
TEST_F(ZynDocumentEditorTest, OnTheDesktopNoBarIsBuilt) {
    open({paragraph("p", "plain"), listItem("i", "item")}, caret("i", 1));
    auto* overlay = new ActionBarOverlay(new QWidget, &window);
    view->setParent(overlay->child());
    view->show();
    static_cast<QWidget*>(overlay)->show();
    composer->setSelectionWithReason(caret("p", 2), SelectionReason::userInteraction);
    settle();
    EXPECT_EQ(view->actionBarChoice().kind, ActionBarKind::document);
    EXPECT_EQ(view->actionBar(), nullptr);
    EXPECT_EQ(overlay->bar(), nullptr);
}

// The document bar's buttons: a style at a caret is only the typing style (no edit), over words it
// styles them; the indents move a list item; the link button shows the caret's link, which opens
// only as a web address.
TEST_F(PhoneActionBarTest, TheDocumentBarStylesIndentsAndOpensLinks) {
    openOnPhone({paragraph("p", "plain words"), listItem("i", "item"), linked("l"), linked("s", "javascript:alert(1)")}, caret("p", 2));
    auto* bar = qobject_cast<DocumentActionBar*>(shownBar());
    ASSERT_NE(bar, nullptr);
    const QString before = describeDocument(*document);
    press(bar->item("bold"));
    EXPECT_TRUE(composer->currentAttributions().contains(*named(QStringLiteral("bold"))));
    EXPECT_TRUE(bar->hasAttribute("bold")) << "a pending style shows as active";
    EXPECT_TRUE(view->view()->isEditorFocused()) << "a press on the bar is inside the editor";
    EXPECT_EQ(describeDocument(*document), before) << "no edit at a caret";
    press(bar->item("bold"));
    EXPECT_FALSE(composer->currentAttributions().contains(*named(QStringLiteral("bold"))));
    EXPECT_FALSE(bar->hasAttribute("bold"));

    select(selection("p", 0, "p", 5));
    bar = qobject_cast<DocumentActionBar*>(shownBar());
    ASSERT_NE(bar, nullptr);
    press(bar->item("italics"));
    const auto& styled = static_cast<const TextNode&>(*document->nodeById("p")).text();
    EXPECT_TRUE(styled.hasAttributionAt(0, *named(QStringLiteral("italics"))));
    EXPECT_TRUE(styled.hasAttributionAt(4, *named(QStringLiteral("italics"))));
    EXPECT_FALSE(styled.hasAttributionAt(6, *named(QStringLiteral("italics"))));
    EXPECT_TRUE(bar->hasAttribute("italics"));

    select(caret("i", 1));
    bar = qobject_cast<DocumentActionBar*>(shownBar());
    ASSERT_NE(bar, nullptr);
    press(bar->item("indent"));
    EXPECT_EQ(static_cast<const ListItemNode&>(*document->nodeById("i")).indent(), 1);
    bar = qobject_cast<DocumentActionBar*>(shownBar());
    press(bar->item("unindent"));
    EXPECT_EQ(static_cast<const ListItemNode&>(*document->nodeById("i")).indent(), 0);

    select(caret("l", 9));
    bar = qobject_cast<DocumentActionBar*>(shownBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isLinkActive());
    press(bar->item("link"));
    auto* field = bar->bar()->replacement() ? qobject_cast<zyn::UrlField*>(bar->bar()->replacement()) : nullptr;
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->state().isEditing) << "a known link opens in its display";
    EXPECT_EQ(field->state().url, QUrl(QStringLiteral("https://example.org")));
    // A press on the address opens it, only as a web or mail address.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, field->mapTo(&window, QPoint(40, field->height() / 2)));
    settle();
    EXPECT_EQ(urls->opened, QStringList{"https://example.org"});
    select(caret("s", 9));
    bar = qobject_cast<DocumentActionBar*>(shownBar());
    ASSERT_NE(bar, nullptr);
    press(bar->item("link"));
    field = bar->bar()->replacement() ? qobject_cast<zyn::UrlField*>(bar->bar()->replacement()) : nullptr;
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, field->mapTo(&window, QPoint(40, field->height() / 2)));
    settle();
    EXPECT_EQ(urls->opened, QStringList{"https://example.org"}) << "a script address opens nothing";
}

// A file's bar downloads once the file is known and deletes the line; a picture's also replaces.
TEST_F(PhoneActionBarTest, TheAttachmentBarDownloadsAndDeletes) {
    openOnPhone({paragraph("p", "plain"), std::make_shared<AttachmentNode>(QStringLiteral("a"), QStringLiteral("att")), paragraph("q", "after")},
                onNode("a"));
    auto* bar = qobject_cast<AttachmentActionBar*>(shownBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->item("replace"), nullptr);
    press(bar->item("download"));
    EXPECT_TRUE(downloads.isEmpty());
    ZynAttachment picture;
    picture.id = QStringLiteral("att");
    picture.fileName = QStringLiteral("beach.jpg");
    picture.mimeType = QStringLiteral("image/jpeg");
    attachments["att"]->add(picture);
    settle();
    EXPECT_TRUE(pressable(bar->item("download")));
    press(bar->item("download"));
    EXPECT_EQ(downloads, QStringList{"att"});
    EXPECT_EQ(composer->selection(), std::nullopt);

    // Known as a picture: the next bar replaces it too.
    select(onNode("a"));
    bar = qobject_cast<AttachmentActionBar*>(shownBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->item("replace"), nullptr);
    EXPECT_EQ(qobject_cast<zyn::ActionBar*>(bar->bar())->leadingButton() != nullptr, true);
    press(bar->item("delete"));
    EXPECT_EQ(document->nodeById("a"), nullptr);
    EXPECT_EQ(composer->selection(), std::nullopt);
}

// The bar's leading button swaps it for the row of block types; a pick converts the line, and the
// bar comes back for the line's new type.
TEST_F(PhoneActionBarTest, TheLeadingButtonsRowConvertsTheLine) {
    openOnPhone({paragraph("p", "plain"), paragraph("q", "after")}, caret("p", 2));
    auto* bar = qobject_cast<DocumentActionBar*>(shownBar());
    ASSERT_NE(bar, nullptr);
    press(bar->bar()->leadingButton());
    auto* row = qobject_cast<DocumentActionBarBlockTypePopover*>(bar->bar()->replacement());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->selectedType(), BlockType::paragraph);
    settle();
    EXPECT_EQ(row->tileOpacity(BlockType::paragraph), 1.0);
    press(row->tile(BlockType::heading2));
    EXPECT_EQ(kindOf("p"), "header2");
    QWidget* next = shownBar();
    ASSERT_NE(next, nullptr);
    auto* again = qobject_cast<DocumentActionBar*>(next);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->bar()->replacement(), nullptr) << "the row closed and the bar is back";
    EXPECT_NE(again->bar()->leadingButton(), nullptr);
}

// The phone's bars in both themes, one above the other: text with bold active (a list item's
// indents), a picture's file actions, a divider's lone block-type button, a task line's chips and
// the row of types.
TEST_F(PhoneActionBarTest, TheBarsInBothThemes) {
    const QByteArray shots = qgetenv("QUILLANE_SHOTS_DIR");
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AttributedText bold(QStringLiteral("bold item"));
        bold.addAttribution(named(QStringLiteral("bold")), 0, 3);
        openOnPhone({std::make_shared<ListItemNode>(QStringLiteral("i"), ListItemType::unordered, bold),
                     std::make_shared<AttachmentNode>(QStringLiteral("a"), QStringLiteral("att")),
                     std::make_shared<DividerNode>(QStringLiteral("d"), 0, 0), taskLine("t", "milk")},
                    selection("i", 0, "i", 4), dark);
        ZynAttachment picture;
        picture.id = QStringLiteral("att");
        picture.mimeType = QStringLiteral("image/png");
        attachments["att"]->add(picture);
        std::vector<QImage> bars;
        const auto grabBar = [&](QWidget* bar) {
            ASSERT_NE(bar, nullptr);
            bar->setGeometry(0, 452, 420, 48);
            // The buttons' colours ease in.
            settle();
            bars.push_back(bar->grab().toImage());
        };
        grabBar(shownBar());
        auto* textBar = qobject_cast<DocumentActionBar*>(view->actionBar());
        ASSERT_NE(textBar, nullptr);
        ASSERT_TRUE(textBar->hasAttribute("bold"));
        // Bold is drawn active (the primary text colour behind its mark), italics not.
        const QColor primary = zyn::QuillaneTheme::of(&window).colorScheme().textPrimary;
        const auto besideMark = [&](const char* item) {
            QWidget* button = textBar->item(QString::fromLatin1(item));
            return QColor(bars.back().pixel(button->mapTo(textBar, button->rect().center()) + QPoint(11, 0))).rgb();
        };
        EXPECT_EQ(besideMark("bold"), primary.rgb());
        EXPECT_NE(besideMark("italics"), primary.rgb());
        select(onNode("a"));
        grabBar(shownBar());
        select(onNode("d"));
        grabBar(shownBar());
        select(caret("t", 2));
        grabBar(shownBar());
        DocumentActionBarBlockTypePopover::Props props;
        props.selectedType = BlockType::unorderedListItem;
        auto* row = new DocumentActionBarBlockTypePopover(std::move(props), &window);
        row->setGeometry(0, 452, 420, 48);
        row->show();
        settle();
        grabBar(row);
        delete row;
        QImage shot(440, 310, QImage::Format_RGB32);
        shot.fill(zyn::QuillaneTheme::of(&window).colorScheme().background);
        {
            QPainter painter(&shot);
            for (std::size_t i = 0; i < bars.size(); ++i) painter.drawImage(QPoint(10, 10 + 60 * int(i)), bars[i]);
        }
        if (!shots.isEmpty()) shot.save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("phone-action-bars-%1.png").arg(dark ? "dark" : "light")));
        // Each of the editor's own bars is drawn whole on the theme's secondary background, to its
        // right end (the task list's bar, the fourth, draws its own rounded frame).
        const QColor secondary = zyn::QuillaneTheme::of(&window).colorScheme().backgroundSecondary;
        ASSERT_EQ(bars.size(), 5u);
        for (std::size_t i : {0, 1, 2, 4}) EXPECT_EQ(QColor(bars[i].pixel(418, 2)).rgb(), secondary.rgb()) << "bar " << i;
        closeEditor();
        delete overlay;
    }
}

// A task line's bar is the task list's: "Open" shows its details (the editor left), and its chips
// tell the line's due date, assignee and labels and open the line's popovers, whose choices are
// the line's requests.
TEST_F(PhoneActionBarTest, ATaskLinesBarOpensItsDetailsAndItsPopoversEditTheLine) {
    TaskItemFields fields;
    fields.taskId = QStringLiteral("task-t");
    fields.authorId = QStringLiteral("me");
    fields.assigneeId = QStringLiteral("u2");
    fields.labels = QStringList{"home"};
    fields.updatedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000);
    auto line = std::make_shared<TaskItemNode>(QStringLiteral("t"), fields, AttributedText(QStringLiteral("milk")));
    openOnPhone({paragraph("p", "plain"), line}, caret("t", 1));
    auto* bar = qobject_cast<TaskActionBar*>(shownBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->dueText(), QStringLiteral("Due date"));
    EXPECT_EQ(bar->labelsText(), QStringLiteral("home"));
    EXPECT_NE(bar->bar()->leadingButton(), nullptr);
    ASSERT_NE(bar->chip("labels"), nullptr);
    press(bar->chip("labels"));
    LabelsSelectionPopover* labels = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (!labels) labels = top->findChild<LabelsSelectionPopover*>();
    ASSERT_NE(labels, nullptr) << "the chip opens the line's labels";
    // The labels chosen there land on the line.
    const auto props = taskLineLabelsPopover(editor.get(), {}, static_cast<const TaskItemNode&>(*document->nodeById("t")));
    props.onLabelSelected(QStringLiteral("work"));
    EXPECT_EQ(static_cast<const TaskItemNode&>(*document->nodeById("t")).labels(), (QStringList{"home", "work"}));
    // Open: the task's details, the editor left.
    select(caret("t", 1));
    bar = qobject_cast<TaskActionBar*>(shownBar());
    ASSERT_NE(bar, nullptr);
    press(bar->chip("open"));
    EXPECT_EQ(openedTasks, QStringList{"task-t"});
    EXPECT_FALSE(view->view()->isEditorFocused());
}

// The row of block types: the current type's tile active and scrolled to, an unavailable type
// drawn faint and deaf to presses, the dismiss button closing it.
TEST_F(ZynDocumentEditorTest, TheBlockTypeRowShowsTheCurrentTypeAndRefusesUnavailableOnes) {
    open({paragraph("p", "plain")}, std::nullopt);
    QList<BlockType> chosen;
    int closed = 0;
    DocumentActionBarBlockTypePopover::Props props;
    props.selectedType = BlockType::sublist;
    props.onBlockTypeSelected = [&](BlockType type) { chosen << type; };
    props.onClose = [&] { ++closed; };
    auto* row = new DocumentActionBarBlockTypePopover(std::move(props), &window);
    row->setGeometry(0, 452, 360, 48);
    row->show();
    EXPECT_EQ(row->tileOpacity(BlockType::sublist), 0.0) << "the current tile waits to be scrolled to";
    EXPECT_EQ(row->tileOpacity(BlockType::paragraph), 1.0);
    settle();
    EXPECT_EQ(row->tileOpacity(BlockType::sublist), 1.0);
    EXPECT_EQ(row->tileOpacity(BlockType::task), DocumentActionBarBlockTypePopover::kDisabledOpacity);
    ASSERT_GT(row->maxScrollOffset(), 0);
    QWidget* current = row->tile(BlockType::sublist);
    const double room = 360 - (6 + 36 + 4) - current->width();
    EXPECT_NEAR(current->x() - row->scrollOffset(), std::min(DocumentActionBarBlockTypePopover::kSelectedAlignment * room, current->x() + 0.0), 1.0);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, row->tile(BlockType::task)->mapTo(&window, row->tile(BlockType::task)->rect().center()));
    settle();
    EXPECT_TRUE(chosen.isEmpty()) << "a sublist cannot become a task";
    row->scrollTo(0);
    QWidget* paragraphTile = row->tile(BlockType::paragraph);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, paragraphTile->mapTo(&window, paragraphTile->rect().center()));
    settle();
    EXPECT_EQ(chosen, QList<BlockType>{BlockType::paragraph});
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, row->dismissButton()->mapTo(&window, row->dismissButton()->rect().center()));
    settle();
    EXPECT_EQ(closed, 1);
}

}  // namespace zyn_document_editor_test
}  // namespace quillane

#include "ui/quillane/ui/document/editor/content/new_item_divider.h"
#include "ui/quillane/ui/document/editor/content/tests/fixed_line_layout.h"

namespace quillane {
namespace zyn_document_editor_test {

// A gap above every laid-out line and one below the last; a line without a component has none.
TEST(NewItemDividerPositionsTest, GapsOfTheLaidOutLines) {
    // Fixed 20-high lines, of which only some are laid out.
    const MutableDocument document({paragraph("a", "1"), paragraph("b", "2"), paragraph("c", "3")});
    const testing::FixedLineLayout layout(document);
    using P = NewItemDividerPosition;
    const auto all = [](const QString&) { return true; };
    EXPECT_EQ(newItemDividerPositions(document, layout, all),
              (std::vector<P>{{std::nullopt, "a", 0}, {"a", "b", 20}, {"b", "c", 40}, {"c", std::nullopt, 60}}));
    // "b" not laid out: the gap above "c" follows "a"; "c" not laid out: no gap after it.
    EXPECT_EQ(newItemDividerPositions(document, layout, [](const QString& id) { return id != "b"; }),
              (std::vector<P>{{std::nullopt, "a", 0}, {"a", "c", 40}, {"c", std::nullopt, 60}}));
    EXPECT_EQ(newItemDividerPositions(document, layout, [](const QString& id) { return id != "c"; }),
              (std::vector<P>{{std::nullopt, "a", 0}, {"a", "b", 20}}));
    // The same from the ids of the lines laid out, in any order.
    EXPECT_EQ(newItemDividerPositions(document, layout, QStringList{"c", "a", "b"}),
              (std::vector<P>{{std::nullopt, "a", 0}, {"a", "b", 20}, {"b", "c", 40}, {"c", std::nullopt, 60}}));
    EXPECT_EQ(newItemDividerPositions(document, layout, QStringList{"c", "a", "gone"}),
              (std::vector<P>{{std::nullopt, "a", 0}, {"a", "c", 40}, {"c", std::nullopt, 60}}));
    EXPECT_EQ(newItemDividerPositions(document, layout, QStringList{"b", "a"}), (std::vector<P>{{std::nullopt, "a", 0}, {"a", "b", 20}}));
    const MutableDocument one({paragraph("a", "1")});
    const testing::FixedLineLayout single(one);
    EXPECT_EQ(newItemDividerPositions(one, single, all), (std::vector<P>{{std::nullopt, "a", 0}, {"a", std::nullopt, 20}}));
    const MutableDocument empty(std::vector<NodePtr>{});
    const testing::FixedLineLayout none(empty);
    EXPECT_TRUE(newItemDividerPositions(empty, none, all).empty());
}

// Hovering the gutter at a gap shows the button; its click adds a line there with the caret.
TEST_F(ZynDocumentEditorTest, GutterPlusAddsALineAtItsGap) {
    open({paragraph("a", "one"), paragraph("b", "two")}, caret("a", 0));
    view->view()->setFocus();
    settle();
    const auto& dividers = view->newItemDividers();
    ASSERT_EQ(dividers.positions().size(), 3u);
    NewItemDivider* between = dividers.dividers()[1];
    ASSERT_NE(between, nullptr);
    EXPECT_FALSE(between->isButtonShown());
    const QPoint button = between->buttonRect().center();
    QTest::mouseMove(between, button);
    settle();
    EXPECT_TRUE(between->isButtonShown());
    QTest::mouseClick(between, Qt::LeftButton, {}, button);
    settle();
    ASSERT_EQ(document->nodeCount(), 3);
    const QString added = document->nodeAt(1)->id();
    EXPECT_EQ(kindOf(added), QStringLiteral("paragraph"));
    EXPECT_EQ(textOf(added), QString());
    ASSERT_TRUE(composer->selection());
    EXPECT_EQ(composer->selection()->extent.nodeId, added);
    // Every divider stands above the lines, the one just added too: the point of each one's
    // button finds the divider itself.
    const auto eachOnTop = [&] {
        for (NewItemDivider* divider : view->newItemDividers().dividers()) {
            QWidget* host = divider->parentWidget();
            QWidget* top = host->childAt(divider->geometry().topLeft() + divider->buttonRect().center());
            EXPECT_TRUE(top == divider || divider->isAncestorOf(top));
        }
    };
    eachOnTop();
    // Keys typed into the new line lay the editor out again and again, each pass with the caret
    // and the row marks raised above the dividers: the dividers, still on top of the lines, are
    // not reordered (a raise at every pass repaints them).
    struct ZOrderChanges : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::ZOrderChange) ++count;
            return false;
        }
    } raises;
    for (NewItemDivider* divider : view->newItemDividers().dividers()) divider->installEventFilter(&raises);
    QTest::keyClicks(view->view(), QStringLiteral("abc"));
    settle();
    EXPECT_EQ(textOf(added), QStringLiteral("abc"));
    EXPECT_EQ(raises.count, 0);
    eachOnTop();
    for (NewItemDivider* divider : view->newItemDividers().dividers()) divider->removeEventFilter(&raises);
    const QByteArray dir = qgetenv("QUILLANE_SHOTS_DIR");
    QTest::mouseMove(view->newItemDividers().dividers()[2], button);
    settle();
    if (!dir.isEmpty()) window.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("editor-gutter-plus-light.png")));
}

}  // namespace zyn_document_editor_test
}  // namespace quillane

#include "ui/quillane/ui/document/editor/content/row_decorations.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"

namespace quillane {
namespace zyn_document_editor_test {

// Which rows are highlighted, and what a handle shows for an attachment line.
TEST(RowDecorationsTest, HighlightsAndEffectiveTypes) {
    TaskItemFields open;
    open.taskId = QStringLiteral("task-1");
    TaskItemFields popover = open;
    popover.taskId = QStringLiteral("task-2");
    popover.isPopoverOpen = true;
    const TaskItemNode shown(QStringLiteral("a"), open, AttributedText(QStringLiteral("x")));
    const TaskItemNode withPopover(QStringLiteral("b"), popover, AttributedText(QStringLiteral("y")));
    const SublistNode sublist(QStringLiteral("s"), QStringLiteral("list-2"));
    const ParagraphNode plain(QStringLiteral("p"), AttributedText(QStringLiteral("z")));
    struct Case {
        const DocumentNode* node;
        const char* route;
        bool hovered;
        RowHighlight expected;
    };
    const Case cases[] = {
        {&shown, "/lists/list-1/tasks/task-1", false, RowHighlight::strong},
        {&shown, "/lists/list-1/tasks/task-1", true, RowHighlight::strong},
        // A task id inside another segment is not the open task.
        {&shown, "/lists/list-1/tasks/task-10", false, RowHighlight::none},
        {&shown, "/lists/list-1", true, RowHighlight::none},
        {&withPopover, "/lists/list-1", false, RowHighlight::faint},
        {&withPopover, "/lists/list-1/tasks/task-2", false, RowHighlight::strong},
        {&sublist, "/lists/list-1", true, RowHighlight::faint},
        {&sublist, "/lists/list-1", false, RowHighlight::none},
        {&plain, "/lists/list-1", true, RowHighlight::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowHighlightOf(*c.node, QString::fromUtf8(c.route), c.hovered), c.expected) << c.node->id().toStdString() << " " << c.route;
    EXPECT_EQ(rowHighlightColor(RowHighlight::strong, false).rgba(), 0x1F6C6C9Eu);
    EXPECT_EQ(rowHighlightColor(RowHighlight::faint, false).rgba(), 0x146C6C9Eu);
    EXPECT_EQ(rowHighlightColor(RowHighlight::none, false).alpha(), 0);

    const AttachmentNode file(QStringLiteral("f"), QStringLiteral("att-1"));
    std::optional<ZynAttachment> known;
    const auto lookup = [&known](const QString&) { return known; };
    EXPECT_EQ(effectiveBlockType(BlockType::attachment, file, lookup), BlockType::attachment);
    EXPECT_EQ(handleTopPadding(effectiveBlockType(BlockType::attachment, file, lookup)), 24);
    known = ZynAttachment{};
    known->mimeType = QStringLiteral("image/png");
    EXPECT_EQ(effectiveBlockType(BlockType::attachment, file, lookup), BlockType::image);
    EXPECT_EQ(handleTopPadding(BlockType::image), 16);
    known->mimeType = QStringLiteral("application/pdf");
    EXPECT_EQ(effectiveBlockType(BlockType::image, file, lookup), BlockType::attachment);
    EXPECT_EQ(effectiveBlockType(BlockType::paragraph, plain, lookup), BlockType::paragraph);
    EXPECT_EQ(handleTopPadding(BlockType::heading1), 27);
    EXPECT_EQ(handleTopPadding(BlockType::task), 6);
}

// A colour drawn over another at its alpha.
QColor over(QColor background, QRgb color) {
    const QColor top = QColor::fromRgba(color);
    const double a = top.alphaF();
    return QColor(int(std::lround(background.red() * (1 - a) + top.red() * a)), int(std::lround(background.green() * (1 - a) + top.green() * a)),
                  int(std::lround(background.blue() * (1 - a) + top.blue() * a)));
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

// The task open beside the list is highlighted with the bar on its right; a hovered line shows its
// handle (a sublist's row its faint highlight); the handle's click opens the menu for its line,
// drawn active; the arrow of a hovered task opens the task.
TEST_F(ZynDocumentEditorTest, RowsShowHighlightsHandlesAndTheDetailsArrow) {
    route = QStringLiteral("/lists/list-1/tasks/task-a");
    open({header("h", "Plan"), taskLine("a", "one"), taskLine("b", "two"), std::make_shared<SublistNode>(QStringLiteral("s"), QStringLiteral("list-2"))},
         caret("a", 1));
    settle();
    const RowDecorationLayer& rows = view->rowDecorations();
    // What the window shows at a point of a widget, over the window's own background.
    const QColor background = window.palette().color(QPalette::Window);
    const auto pixelOf = [this](QWidget* widget, QPoint at) { return window.grab().toImage().pixelColor(widget->mapTo(&window, at)); };
    QWidget* open = rows.highlightOf(QStringLiteral("a"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(rows.highlightOf(QStringLiteral("b")), nullptr);
    // Right of the title, left of the bar, and on the 3-pixel bar.
    EXPECT_TRUE(near(pixelOf(open, QPoint(open->width() - 12, open->height() / 2)), over(background, 0x1F6C6C9E)));
    EXPECT_TRUE(near(pixelOf(open, QPoint(open->width() - 4, 2)), over(background, 0x1F6C6C9E)));
    EXPECT_TRUE(near(pixelOf(open, QPoint(open->width() - 3, open->height() / 2)), QColor::fromRgba(kOpenTaskBarColor)));
    EXPECT_TRUE(near(pixelOf(open, QPoint(open->width() - 1, open->height() / 2)), QColor::fromRgba(kOpenTaskBarColor)));
    const QByteArray shots = qgetenv("QUILLANE_SHOTS_DIR");
    if (!shots.isEmpty()) window.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("editor-task-open-light.png")));
    // The details close: the row is plain again.
    route = QStringLiteral("/lists/list-1");
    view->refreshRows();
    EXPECT_EQ(rows.highlightOf(QStringLiteral("a")), nullptr);

    // No handle shows until its row is hovered; the heading's stands lower than a task's.
    for (const char* id : {"h", "a", "b", "s"}) EXPECT_EQ(rows.handleOf(QString::fromUtf8(id)), nullptr) << id;
    const auto rowRect = [this](const char* id) {
        return view->view()->documentToViewport(*view->view()->documentLayout().componentRect(QString::fromUtf8(id))).toRect();
    };
    QWidget* viewport = rows.host();
    ASSERT_NE(viewport, nullptr);
    QTest::mouseMove(viewport, rowRect("h").center());
    settle();
    ASSERT_NE(rows.handleOf(QStringLiteral("h")), nullptr);
    EXPECT_EQ(rows.handleOf(QStringLiteral("h"))->mapTo(viewport, QPoint()).y() - rowRect("h").top(), 27);
    EXPECT_EQ(rows.handleOf(QStringLiteral("h"))->type(), BlockType::heading1);
    QTest::mouseMove(viewport, rowRect("a").center());
    settle();
    ASSERT_NE(rows.handleOf(QStringLiteral("a")), nullptr);
    EXPECT_EQ(rows.handleOf(QStringLiteral("a"))->mapTo(viewport, QPoint()).y() - rowRect("a").top(), 6);
    EXPECT_EQ(rows.handleOf(QStringLiteral("h")), nullptr);
    QTest::mouseMove(viewport, rowRect("b").center());
    settle();
    ASSERT_NE(rows.handleOf(QStringLiteral("b")), nullptr);
    EXPECT_TRUE(rows.handleOf(QStringLiteral("b"))->isHandleShown());
    EXPECT_EQ(rows.handleOf(QStringLiteral("a")), nullptr);
    EXPECT_EQ(rows.highlightOf(QStringLiteral("b")), nullptr);
    ASSERT_NE(rows.detailsButton(), nullptr);
    EXPECT_TRUE(rows.detailsButton()->isVisible());
    EXPECT_EQ(rows.detailsButtonNodeId(), QStringLiteral("b"));
    QTest::mouseMove(viewport, rowRect("s").center());
    settle();
    ASSERT_NE(rows.handleOf(QStringLiteral("s")), nullptr);
    EXPECT_TRUE(rows.handleOf(QStringLiteral("s"))->isHandleShown());
    EXPECT_EQ(rows.handleOf(QStringLiteral("b")), nullptr);
    ASSERT_NE(rows.highlightOf(QStringLiteral("s")), nullptr);
    QWidget* sublistRow = rows.highlightOf(QStringLiteral("s"));
    EXPECT_TRUE(near(pixelOf(sublistRow, QPoint(sublistRow->width() - 12, 2)), over(background, 0x146C6C9E)));
    if (!shots.isEmpty()) window.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("editor-hovered-sublist-light.png")));
    EXPECT_FALSE(rows.detailsButton()->isVisible());

    // The arrow of the hovered task: its details, the selection gone.
    QTest::mouseMove(viewport, rowRect("b").center());
    settle();
    ASSERT_TRUE(rows.detailsButton()->isVisible());
    QTest::mouseClick(rows.detailsButton()->button(), Qt::LeftButton, {}, rows.detailsButton()->button()->rect().center());
    settle();
    EXPECT_EQ(openedTasks, QStringList{"task-b"});
    EXPECT_FALSE(composer->selection());

    // A click on the handle opens the menu of its line; the handle stays, active, without hover.
    NodeHandle* handle = rows.handleOf(QStringLiteral("b"));
    ASSERT_NE(handle, nullptr);
    // Held down, it shrinks to 0.92; released, it opens the menu.
    auto* feedback = qobject_cast<zyn::Tactile*>(handle->parentWidget() ? handle->parentWidget()->parentWidget() : nullptr);
    ASSERT_NE(feedback, nullptr);
    QTest::mousePress(handle->button(), Qt::LeftButton, {}, QPoint(26, 10));
    settle();
    EXPECT_TRUE(feedback->isPressed());
    EXPECT_NEAR(feedback->shownScale(), 0.92, 0.005);
    EXPECT_FALSE(view->blockTypeMenuController().isVisible());
    QTest::mouseRelease(handle->button(), Qt::LeftButton, {}, QPoint(26, 10));
    settle();
    ASSERT_TRUE(view->blockTypeMenuController().isVisible());
    EXPECT_EQ(view->blockTypeMenuController().selectedType(), BlockType::task);
    QTest::mouseMove(viewport, QPoint(viewport->width() - 2, viewport->height() - 2));
    settle();
    ASSERT_NE(rows.handleOf(QStringLiteral("b")), nullptr);
    EXPECT_TRUE(rows.handleOf(QStringLiteral("b"))->isActive());
    EXPECT_FALSE(rows.handleOf(QStringLiteral("b"))->isHandleShown());
    if (!shots.isEmpty()) window.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("editor-handle-menu-light.png")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(rows.handleOf(QStringLiteral("b")), nullptr);
}

// While a coachmark shows, no row has a handle or a task-details arrow, not even the line whose
// block-type menu is open; once it goes they are back. A draft's hovered row has its handle but
// never the arrow (its task is not known yet).
TEST_F(ZynDocumentEditorTest, ACoachmarkHidesHandlesAndArrowsAndADraftHasNoArrow) {
    open({paragraph("p", "x"), taskLine("a", "one")}, caret("a", 1));
    settle();
    const RowDecorationLayer& rows = view->rowDecorations();
    QWidget* viewport = rows.host();
    ASSERT_NE(viewport, nullptr);
    const QRect row = view->view()->documentToViewport(*view->view()->documentLayout().componentRect(QStringLiteral("a"))).toRect();
    QTest::mouseMove(viewport, row.center());
    settle();
    ASSERT_NE(rows.handleOf(QStringLiteral("a")), nullptr);
    ASSERT_TRUE(rows.detailsButton() && rows.detailsButton()->isVisible());

    coachmark = true;
    view->refreshRows();
    EXPECT_EQ(rows.handleOf(QStringLiteral("a")), nullptr);
    EXPECT_FALSE(rows.detailsButton()->isVisible());
    // Hovered again and with the line's menu open: still none.
    QTest::mouseMove(viewport, row.center() + QPoint(4, 0));
    view->openBlockTypeMenu(QStringLiteral("a"));
    settle();
    ASSERT_TRUE(view->blockTypeMenuController().isVisible());
    EXPECT_EQ(rows.handleOf(QStringLiteral("a")), nullptr);
    EXPECT_FALSE(rows.detailsButton()->isVisible());

    coachmark = false;
    view->refreshRows();
    ASSERT_NE(rows.handleOf(QStringLiteral("a")), nullptr);
    EXPECT_TRUE(rows.handleOf(QStringLiteral("a"))->isActive());
    EXPECT_TRUE(rows.detailsButton()->isVisible());
    view->hideBlockTypeMenu();

    TaskItemFields fields;
    fields.taskId = QStringLiteral("task-d");
    fields.draft = true;
    fields.updatedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000);
    closeEditor();
    open({std::make_shared<TaskItemNode>(QStringLiteral("d"), fields, AttributedText(QStringLiteral("just typed"))), paragraph("p", "x")},
         caret("p", 0));
    settle();
    const RowDecorationLayer& again = view->rowDecorations();
    const QRect draft = view->view()->documentToViewport(*view->view()->documentLayout().componentRect(QStringLiteral("d"))).toRect();
    QTest::mouseMove(again.host(), draft.center() + QPoint(7, 0));
    settle();
    ASSERT_NE(again.handleOf(QStringLiteral("d")), nullptr);
    EXPECT_TRUE(again.handleOf(QStringLiteral("d"))->isHandleShown());
    EXPECT_TRUE(!again.detailsButton() || !again.detailsButton()->isVisible());
}

// The editor gaining the focus from the keyboard or the program brings the line holding the
// whole selection into view; a click's focus, or a selection over several lines, scrolls nothing.
TEST_F(ZynDocumentEditorTest, GainingFocusBringsTheRowHoldingTheSelectionIntoView) {
    struct Case {
        const char* name;
        Qt::FocusReason reason;
        bool acrossLines;
        bool scrolls;
    };
    const Case cases[] = {{"Tab", Qt::TabFocusReason, false, true},
                          {"the program", Qt::OtherFocusReason, false, true},
                          {"a click", Qt::MouseFocusReason, false, false},
                          {"back to the window", Qt::ActiveWindowFocusReason, false, false},
                          {"several lines selected", Qt::TabFocusReason, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<NodePtr> nodes;
        for (int i = 0; i < 60; ++i) nodes.push_back(paragraph(QStringLiteral("p%1").arg(i).toUtf8().constData(), "a line of the list"));
        open(std::move(nodes), caret("p0", 0));
        auto* elsewhere = new QLineEdit(&window);
        elsewhere->show();
        elsewhere->setFocus();
        QApplication::processEvents();
        const DocumentSelection far = c.acrossLines ? DocumentSelection{DocumentPosition{QStringLiteral("p40"), TextNodePosition{0}},
                                                                        DocumentPosition{QStringLiteral("p52"), TextNodePosition{3}}}
                                                    : DocumentSelection::collapsed(DocumentPosition{QStringLiteral("p50"), TextNodePosition{2}});
        // Set by the program: the view does not reveal it by itself.
        composer->setSelectionWithReason(far, SelectionReason::contentChange);
        QApplication::processEvents();
        const qreal before = view->view()->scrollOffset();
        view->view()->setFocus(c.reason);
        settle();
        if (c.scrolls) {
            const QRectF row = view->view()->documentToViewport(*view->view()->documentLayout().componentRect(QStringLiteral("p50")));
            EXPECT_GT(view->view()->scrollOffset(), before);
            EXPECT_GE(row.top(), 0);
            EXPECT_LE(row.bottom(), view->rowDecorations().host()->height());
        } else {
            EXPECT_EQ(view->view()->scrollOffset(), before);
        }
        delete elsewhere;
        closeEditor();
    }
}

// A task with notes shows the mark at its row's end; hovered, its arrow stands before the mark.
TEST_F(ZynDocumentEditorTest, ATaskWithNotesShowsItsMark) {
    TaskItemFields fields;
    fields.taskId = QStringLiteral("task-n");
    fields.hasContent = true;
    fields.updatedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000);
    open({taskLine("a", "plain"), std::make_shared<TaskItemNode>(QStringLiteral("n"), fields, AttributedText(QStringLiteral("with notes")))}, caret("a", 0));
    settle();
    const RowDecorationLayer& rows = view->rowDecorations();
    EXPECT_EQ(rows.contentMarkOf(QStringLiteral("a")), nullptr);
    QWidget* mark = rows.contentMarkOf(QStringLiteral("n"));
    ASSERT_NE(mark, nullptr);
    const QRect row = view->view()->documentToViewport(*view->view()->documentLayout().componentRect(QStringLiteral("n"))).toRect();
    EXPECT_TRUE(mark->isVisible());
    EXPECT_NEAR(mark->geometry().right(), row.right(), 1);
    QTest::mouseMove(mark->parentWidget(), row.center());
    settle();
    ASSERT_TRUE(rows.detailsButton() && rows.detailsButton()->isVisible());
    EXPECT_LE(rows.detailsButton()->geometry().right(), mark->geometry().left() - 6);
}

// The arrow of a hovered task line and the notes mark stand past the line's own buttons: the
// assignee's avatar stays in reach while the arrow shows.
TEST_F(ZynDocumentEditorTest, TheArrowAndTheMarkStandPastTheTaskLinesOwnButtons) {
    for (const bool notes : {false, true}) {
        SCOPED_TRACE(notes ? "with notes" : "without notes");
        TaskItemFields fields;
        fields.taskId = QStringLiteral("task-a");
        fields.hasContent = notes;
        fields.assigneeId = QStringLiteral("u2");
        fields.updatedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000);
        open({std::make_shared<TaskItemNode>(QStringLiteral("a"), fields, AttributedText(QStringLiteral("pack the tent"))), paragraph("p", "x")},
             caret("p", 0));
        settle();
        const RowDecorationLayer& rows = view->rowDecorations();
        QWidget* viewport = rows.host();
        ASSERT_NE(viewport, nullptr);
        const QRect row = view->view()->documentToViewport(*view->view()->documentLayout().componentRect(QStringLiteral("a"))).toRect();
        // (A move to a point the pointer was not at before, so the new view hears it.)
        QTest::mouseMove(viewport, row.center() + QPoint(notes ? 5 : 0, 0));
        settle();
        ASSERT_TRUE(rows.detailsButton() && rows.detailsButton()->isVisible());
        // The avatar: 22 wide, ending 4 before the room the row keeps at its end.
        const int avatarRight = row.right() - int(taskLineRowEndRoom(notes)) - 4;
        EXPECT_GT(rows.detailsButton()->geometry().left(), avatarRight);
        EXPECT_LE(rows.detailsButton()->geometry().right(), row.right());
        EXPECT_EQ(rows.detailsButton()->geometry().top() - row.top(), 4);
        if (notes) {
            ASSERT_NE(rows.contentMarkOf(QStringLiteral("a")), nullptr);
            EXPECT_GT(rows.contentMarkOf(QStringLiteral("a"))->geometry().left(), rows.detailsButton()->geometry().right());
            EXPECT_EQ(rows.contentMarkOf(QStringLiteral("a"))->geometry().top() - row.top(), 4);
        }
        // A click on the avatar opens the assignee popover, not the task's details.
        QWidget* line = view->view()->widgetForNode(QStringLiteral("a"));
        ASSERT_NE(line, nullptr);
        const QPoint avatar = line->mapFrom(viewport, QPoint(avatarRight - 11, rows.detailsButton()->geometry().center().y()));
        QTest::mouseClick(line, Qt::LeftButton, {}, avatar);
        QWidget* popover = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool((popover = window.findChild<QWidget*>(QStringLiteral("usersSelectionPopover"))) && popover->isVisible()); }, 5000));
        EXPECT_TRUE(openedTasks.isEmpty());
        zyn::closePopover(popover);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!window.findChild<QWidget*>(QStringLiteral("usersSelectionPopover"))); }, 5000));
        closeEditor();
    }
}

// For the developers' eyes: the task open beside the list and a hovered task row with its handle
// and arrow, in both themes.
TEST_F(ZynDocumentEditorTest, RowDecorationsInBothThemes) {
    const QByteArray shots = qgetenv("QUILLANE_SHOTS_DIR");
    for (const bool dark : {false, true}) {
        route = QStringLiteral("/lists/list-1/tasks/task-a");
        // "call Ann" has notes.
        TaskItemFields withNotes;
        withNotes.taskId = QStringLiteral("task-b");
        withNotes.hasContent = true;
        withNotes.updatedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000);
        open({header("h", "Groceries"), taskLine("a", "buy milk"),
              std::make_shared<TaskItemNode>(QStringLiteral("b"), withNotes, AttributedText(QStringLiteral("call Ann"))), paragraph("p", "and the rest")},
             caret("p", 0), dark);
        settle();
        const RowDecorationLayer& rows = view->rowDecorations();
        const QRect b = view->view()->documentToViewport(*view->view()->documentLayout().componentRect(QStringLiteral("b"))).toRect();
        // (A pointer that has not moved since the last window enters nothing.)
        QTest::mouseMove(rows.host(), b.center() + QPoint(dark ? 40 : 0, 0));
        settle();
        ASSERT_NE(rows.handleOf(QStringLiteral("b")), nullptr) << dark;
        EXPECT_TRUE(rows.handleOf(QStringLiteral("b"))->isHandleShown()) << dark;
        EXPECT_TRUE(rows.highlightOf(QStringLiteral("a")));
        view->view()->setCaretHidden(true);
        if (!shots.isEmpty())
            window.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("editor-rows-%1.png").arg(dark ? "dark" : "light")));
        closeEditor();
    }
}

}  // namespace zyn_document_editor_test
}  // namespace quillane

#include "ui/quillane/business_logic/drag_and_drop/drop_data.h"

#include <QDragMoveEvent>
#include <QMimeData>

namespace quillane {
namespace zyn_document_editor_test {

// A line's drag over the lines shows the 2-pixel line where it would land; the drop moves it
// there. A drag that may not land shows nothing and is refused.
TEST_F(ZynDocumentEditorTest, ADragOverTheLinesShowsWhereItLandsAndTheDropMovesTheLine) {
    const QByteArray shots = qgetenv("QUILLANE_SHOTS_DIR");
    for (const bool dark : {false, true}) {
        open({header("h", "Groceries"), taskLine("a", "buy milk"), taskLine("b", "call Ann"), paragraph("p", "and the rest")}, caret("p", 0), dark);
        settle();
        const auto rowRect = [this](const char* id) {
            return view->view()->documentToViewport(*view->view()->documentLayout().componentRect(QString::fromUtf8(id))).toRect();
        };
        QMimeData mime;
        writeLocalDragData(mime, view->dragDataOf(QStringLiteral("a")));
        // The lower half of "call Ann": after it.
        const QRect b = rowRect("b");
        const QPointF at(b.left() + 40, b.bottom() - 3);
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction | Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(view->view(), &enter);
        QDragMoveEvent move(at.toPoint(), Qt::MoveAction | Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(view->view(), &move);
        EXPECT_TRUE(move.isAccepted());
        ASSERT_TRUE(view->dropIndicator() && view->dropIndicator()->isVisible());
        EXPECT_EQ(view->dropIndicator()->height(), 2);
        EXPECT_NEAR(view->dropIndicator()->geometry().center().y(), (b.bottom() + rowRect("p").top()) / 2.0, 2.0);
        EXPECT_EQ(view->dropAnchorAt(at), std::optional<std::optional<QString>>(QStringLiteral("b")));
        if (!shots.isEmpty())
            window.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("editor-drop-indicator-%1.png").arg(dark ? "dark" : "light")));
        // (Which of move and copy the pointer's modifiers choose is the platform's; a plain move here.)
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(view->view(), &drop);
        settle();
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_FALSE(view->dropIndicator()->isVisible());
        QStringList order;
        for (int i = 0; i < document->nodeCount(); ++i) order << document->nodeAt(i)->id();
        EXPECT_EQ(order, (QStringList{"h", "b", "a", "p"}));

        // The list itself dragged onto its own body: refused, no line.
        QMimeData itself;
        writeLocalDragData(itself, LocalDragData::document(DocumentLocation::allLists(), QStringLiteral("list-1")));
        QDragMoveEvent refused(at.toPoint(), Qt::MoveAction, &itself, Qt::LeftButton, {});
        QApplication::sendEvent(view->view(), &refused);
        EXPECT_FALSE(refused.isAccepted());
        EXPECT_FALSE(view->dropIndicator()->isVisible());
        closeEditor();
    }
}

// What a line's drag carries: a task line its task, a sublist its list, any other line itself.
TEST_F(ZynDocumentEditorTest, ALinesDragCarriesWhatItShows) {
    open({taskLine("a", "buy milk"), std::make_shared<SublistNode>(QStringLiteral("s"), QStringLiteral("list-2")), paragraph("p", "rest")}, caret("p", 0));
    EXPECT_EQ(view->dragDataOf(QStringLiteral("a")), LocalDragData::task(TaskLocation::document(QStringLiteral("list-1")), QStringLiteral("task-a")));
    EXPECT_EQ(view->dragDataOf(QStringLiteral("s")), LocalDragData::document(DocumentLocation::document(QStringLiteral("list-1")), QStringLiteral("list-2")));
    const LocalDragData line = view->dragDataOf(QStringLiteral("p"));
    ASSERT_TRUE(line.is<LocalDragData::DocumentNode>());
    EXPECT_EQ(line.as<LocalDragData::DocumentNode>()->node.id(), QStringLiteral("p"));
    EXPECT_EQ(line.as<LocalDragData::DocumentNode>()->source, DocumentNodeLocation::document(QStringLiteral("list-1")));
}

}  // namespace zyn_document_editor_test
}  // namespace quillane

#include "ui/quillane/ui/app_layout/action_bar_overlay.h"

namespace quillane {
namespace zyn_document_editor_test {

// How far the grey drawn in a region strays from the background's at most: the text's contrast.
int inkIn(const QImage& image, const QRect& region, QColor background) {
    const int ground = qGray(background.rgb());
    int most = 0;
    for (int y = std::max(0, region.top()); y <= std::min(image.height() - 1, region.bottom()); ++y)
        for (int x = std::max(0, region.left()); x <= std::min(image.width() - 1, region.right()); ++x)
            most = std::max(most, std::abs(qGray(image.pixel(x, y)) - ground));
    return most;
}

// The editor turns the page's light switch on while it holds the focus, and its "Done" takes the
// focus away and turns it off. While something else on the page turned the switch on, the rows
// fade to what the page's cover leaves; the editor focused again shows them whole.
TEST_F(ZynDocumentEditorTest, TheEditorTurnsThePagesLightSwitchOnAndItsRowsFadeWhileAnotherFieldIsEdited) {
    const QByteArray shots = qgetenv("QUILLANE_SHOTS_DIR");
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto* lightSwitch = new zyn::LightSwitch(&window);
        open({paragraph("p", "a line of the list"), taskLine("t", "milk")}, caret("p", 1), dark);
        settle();
        ASSERT_TRUE(view->view()->isEditorFocused());
        EXPECT_TRUE(lightSwitch->isEnabled());
        EXPECT_EQ(view->rowsOpacity(), 1.0);
        const QColor background = zyn::QuillaneTheme::of(&window).colorScheme().background;
        const QRect line = view->view()->documentToViewport(*view->view()->documentLayout().componentRect(QStringLiteral("p"))).toRect();
        const QRect inWindow(view->view()->mapTo(&window, line.topLeft()), line.size());
        const int whole = inkIn(window.grab().toImage(), inWindow, background);
        EXPECT_GT(whole, 100);

        // "Done" leaves the editor: the switch goes off, and the rows stay whole.
        ASSERT_TRUE(lightSwitch->actionsBuilder());
        auto* done = qobject_cast<zyn::LightSwitchDoneAction*>(lightSwitch->actionsBuilder()(&window));
        ASSERT_NE(done, nullptr);
        done->setParent(&window);
        done->move(400, 300);
        done->resize(done->sizeHint());
        done->show();
        QApplication::processEvents();
        ASSERT_NE(done->overlayButton(), nullptr);  // a landscape window
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          done->overlayButton()->mapTo(&window, done->overlayButton()->rect().center()));
        settle();
        EXPECT_FALSE(view->view()->isEditorFocused());
        EXPECT_FALSE(lightSwitch->isEnabled());
        EXPECT_EQ(view->rowsOpacity(), 1.0);
        delete done;

        // Another field of the page takes the focus and turns the switch on: the rows fade.
        auto* title = new QLineEdit(&window);
        title->setGeometry(560, 460, 100, 20);  // away from the lines
        title->show();
        title->setFocus();
        lightSwitch->enable(title, {});
        settle();
        ASSERT_TRUE(lightSwitch->isEnabled());
        EXPECT_NEAR(view->rowsOpacity(), 1.0 - zyn::DimmingOverlay::kDimmedAlpha, 1e-9);
        const QImage dimmed = window.grab().toImage();
        if (!shots.isEmpty()) dimmed.save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("editor-rows-dimmed-%1.png").arg(dark ? "dark" : "light")));
        const int faded = inkIn(dimmed, inWindow, background);
        EXPECT_LT(faded, whole / 2) << "text " << whole << " faded " << faded;

        // Back in the editor: the editor's own switch, the rows whole again.
        view->view()->setFocus(Qt::TabFocusReason);
        settle();
        EXPECT_TRUE(view->view()->isEditorFocused());
        EXPECT_TRUE(lightSwitch->isEnabled());
        EXPECT_EQ(view->rowsOpacity(), 1.0);
        EXPECT_EQ(inkIn(window.grab().toImage(), inWindow, background), whole);

        // The editor going while it holds the focus takes its switch with it.
        closeEditor();
        settle();
        EXPECT_FALSE(lightSwitch->isEnabled());
        delete title;
        delete lightSwitch;
    }
}

// A press elsewhere in the window than the editor and its floating parts leaves the editor and
// closes its block-type menu; a press on its formatting toolbar or in its lines does not.
TEST_F(ZynDocumentEditorTest, APressOutsideTheEditorLeavesItAndClosesItsMenu) {
    open({paragraph("p", "plan the week"), paragraph("q", "after")}, selection("p", 0, "p", 4));
    view->setGeometry(0, 0, 700, 400);
    auto* elsewhere = new QWidget(&window);
    elsewhere->setGeometry(0, 420, 700, 80);
    elsewhere->show();
    view->view()->setFocus();
    view->showFormatToolbar(false);
    settle();
    ASSERT_NE(view->formatToolbar(), nullptr);
    ASSERT_TRUE(view->formatToolbar()->isVisible());
    const auto pressAt = [&](QWidget* on, QPoint at) {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, on->mapTo(&window, at));
        settle();
    };
    // The toolbar's own edge (no button there) is part of the editor.
    pressAt(view->formatToolbar(), QPoint(1, view->formatToolbar()->height() / 2));
    EXPECT_TRUE(view->view()->isEditorFocused());
    EXPECT_EQ(composer->selection(), std::optional<DocumentSelection>(selection("p", 0, "p", 4)));
    view->openBlockTypeMenu(QStringLiteral("q"));
    settle();
    ASSERT_TRUE(view->blockTypeMenuController().isVisible());
    pressAt(elsewhere, QPoint(350, 40));
    EXPECT_FALSE(view->blockTypeMenuController().isVisible());
    EXPECT_FALSE(view->view()->isEditorFocused());
    // A press in a line takes the editor back.
    const QRect line = view->view()->documentToViewport(*view->view()->documentLayout().componentRect(QStringLiteral("q"))).toRect();
    pressAt(view->view(), line.center());
    EXPECT_TRUE(view->view()->isEditorFocused());
}

// A caret inside a link shows the link's address in the formatting toolbar, with the keys still in
// the editor; a caret in plain text, or right after the link, shows no toolbar.
// In a process of its own, where no pattern is compiled yet: once the lines of an editor that
// recognizes due dates take the keyboard, the date patterns are compiled on a worker, ready for
// the first key (not as the editor is made: see the open of a long list in bench/README.md).
TEST_F(ZynDocumentEditorTest, TheDatePatternsAreCompiledOnceTheLinesTakeTheKeyboard) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const quint64 before = zyn::compiledRegexCount();
            recognizeDueDates = true;
            open({taskLine("t", "Call mum")}, DocumentSelection::collapsed(textPosition(QStringLiteral("t"), 8)));
            const bool hasKeyboard = keys()->hasFocus();
            QThreadPool::globalInstance()->waitForDone();
            const quint64 compiled = zyn::compiledRegexCount() - before;
            if (!hasKeyboard || compiled < 200) std::fprintf(stderr, "keyboard %d, %llu patterns compiled\n", int(hasKeyboard), static_cast<unsigned long long>(compiled));
            std::exit(hasKeyboard && compiled >= 200 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ZynDocumentEditorTest, ACaretInsideALinkShowsItsAddressAndTheKeysStayInTheEditor) {
    AttributedText text(QStringLiteral("see the site now"));
    text.addAttribution(std::make_shared<LinkAttribution>(QStringLiteral("https://example.org")), 8, 11);
    open({std::make_shared<ParagraphNode>(QStringLiteral("l"), text), paragraph("p", "plain")}, caret("p", 2));
    const auto toolbarShown = [&] { return view->formatToolbar() && view->formatToolbar()->isVisible(); };
    EXPECT_FALSE(toolbarShown());
    struct Case {
        const char* what;
        DocumentSelection caretAt;
        bool shown;
    };
    const Case cases[] = {{"inside the link", caret("l", 9), true},
                          {"in plain text", caret("l", 2), false},
                          {"at the link's first letter", caret("l", 8), true},
                          {"right after the link", caret("l", 12), false},
                          {"in another line", caret("p", 3), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        composer->setSelectionWithReason(c.caretAt, SelectionReason::userInteraction);
        settle();
        EXPECT_EQ(toolbarShown(), c.shown);
        if (!c.shown) continue;
        zyn::UrlField* field = view->formatToolbar()->toolbar()->urlField();
        ASSERT_NE(field, nullptr);
        EXPECT_FALSE(field->state().isEditing) << "the address, not its edit box";
        EXPECT_EQ(field->state().url, QUrl(QStringLiteral("https://example.org")));
        EXPECT_TRUE(view->view()->hasFocus()) << "the keys stay in the editor";
    }
    // Typed inside the link, the letters go into the line, the address still shown.
    composer->setSelectionWithReason(caret("l", 9), SelectionReason::userInteraction);
    settle();
    type(QStringLiteral("x"));
    settle();
    EXPECT_EQ(textOf(QStringLiteral("l")), QStringLiteral("see the sxite now"));
    EXPECT_TRUE(toolbarShown());
    const QByteArray shots = qgetenv("QUILLANE_SHOTS_DIR");
    if (shots.isEmpty()) return;
    for (const bool dark : {false, true}) {
        closeEditor();
        open({std::make_shared<ParagraphNode>(QStringLiteral("l"), text), paragraph("p", "plain")}, caret("l", 9), dark);
        composer->setSelectionWithReason(caret("l", 10), SelectionReason::userInteraction);
        settle();
        EXPECT_TRUE(toolbarShown());
        window.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("editor-caret-in-link-%1.png").arg(dark ? "dark" : "light")));
    }
}

// After each edit the editor chooses the bar for its selection; a selection gone hides the bar of
// the page's overlay.
TEST_F(ZynDocumentEditorTest, TheSelectionChoosesTheActionBarAndItsEndHidesIt) {
    open({paragraph("p", "plain"), taskLine("t", "milk")}, caret("t", 1));
    auto* overlay = new ActionBarOverlay(new QWidget, &window);
    overlay->setGeometry(window.rect());
    view->setParent(overlay->child());
    view->show();
    static_cast<QWidget*>(overlay)->show();
    settle();
    EXPECT_EQ(view->actionBarChoice().kind, ActionBarKind::task);
    composer->setSelectionWithReason(caret("p", 2), SelectionReason::userInteraction);
    settle();
    EXPECT_EQ(view->actionBarChoice().kind, ActionBarKind::document);
    auto* bar = new QWidget;
    overlay->show(bar, QStringLiteral("ZynDocumentEditor"));
    ASSERT_EQ(overlay->bar(), bar);
    composer->clearSelection();
    for (int i = 0; i < 10 && overlay->bar(); ++i) settle();
    EXPECT_EQ(view->actionBarChoice().kind, ActionBarKind::hide);
    EXPECT_EQ(overlay->bar(), nullptr);
}

}  // namespace zyn_document_editor_test
}  // namespace quillane
