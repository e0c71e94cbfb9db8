#include "kit/editor/view/tests/editor_view_fixture.h"

#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_requests.h"
#include "kit/editor/view/laid_out_text.h"
#include "kit/widgets/scroll_view.h"

#include <QCursor>
#include <QInputMethodEvent>
#include <QShortcut>
#include <QStyle>
#include <QWheelEvent>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <unordered_map>
#include <unordered_set>

namespace kit::editor::testing {
namespace {

using namespace std::chrono_literals;

bool isRed(QRgb c) { return qRed(c) > qGreen(c) + 50 && qRed(c) > qBlue(c) + 50; }

// Columns of the image whose pixels satisfy `test` within the rows [top, bottom).
std::pair<int, int> columnsWhere(const QImage& image, QRectF rows, const std::function<bool(QRgb)>& test) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = std::max(0, int(rows.top())); y < std::min(image.height(), int(rows.bottom())); ++y)
            if (test(image.pixel(x, y))) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST_F(EditorViewTest, ComponentsStandInOneColumnInDocumentOrder) {
    open({header("h", "Title"), paragraph("p", "Body"), listItem("l", "Item"), task("t", "Task"), image("i")});
    qreal bottom = 0;
    for (const char* id : {"h", "p", "l", "t", "i"}) {
        const auto rect = layout().componentRect(QString::fromLatin1(id));
        ASSERT_TRUE(rect) << id;
        EXPECT_EQ(rect->top(), bottom) << id;
        EXPECT_EQ(rect->left(), 0) << id;
        EXPECT_EQ(rect->width(), 600) << id;  // the content fits: no scroll bar
        bottom = rect->bottom();
        EXPECT_NE(view->widgetForNode(QString::fromLatin1(id)), nullptr) << id;
    }
    // The header's text is larger than the body's.
    EXPECT_GT(layout().componentRect("h")->height(), layout().componentRect("p")->height());
    EXPECT_EQ(view->contentHeight(), bottom);
}

TEST_F(EditorViewTest, QueriesOnTheRealLayout) {
    // 600 px column: a long paragraph wraps.
    const QString words = QStringLiteral("lorem ipsum dolor sit amet ").repeated(8);
    open({std::make_shared<ParagraphNode>("w", AttributedText(words)), paragraph("e", ""),
          std::make_shared<ParagraphNode>("r", AttributedText(QStringLiteral("שלום עולם"))),
          std::make_shared<ParagraphNode>("s", AttributedText(QStringLiteral("a😀b")))});
    const auto* wrapped = layout().componentByNodeId("w");
    ASSERT_TRUE(wrapped && wrapped->textLayout());
    const auto lines = wrapped->textLayout()->lines();
    ASSERT_GE(lines.size(), 2);
    const int wrap = lines[1].start;
    EXPECT_EQ(lines[0].end, wrap);  // a soft wrap: the space stays on the first line
    // Affinity at the wrap: upstream after the first line, downstream at the second's start.
    const QRectF up = *layout().rectForPosition(textPosition("w", wrap, TextAffinity::upstream));
    const QRectF down = *layout().rectForPosition(textPosition("w", wrap, TextAffinity::downstream));
    EXPECT_LT(up.top(), down.top());
    EXPECT_GT(up.left(), 300);
    EXPECT_LT(down.left(), 1);
    // Hit tests: left of the second line is the wrap offset, downstream.
    EXPECT_EQ(layout().positionNearest(QPointF(0, down.center().y())), textPosition("w", wrap));
    // Down from the first line's middle stays in the node; from the last line it leaves it.
    const auto below = wrapped->movePositionDown(TextNodePosition{3});
    ASSERT_TRUE(below);
    EXPECT_GE(std::get<TextNodePosition>(*below).offset, wrap);
    EXPECT_FALSE(wrapped->movePositionDown(TextNodePosition{int(words.size())}));
    // An empty text has no lines but a caret box of a line's height.
    const auto* empty = layout().componentByNodeId("e");
    EXPECT_TRUE(empty->textLayout()->lines().isEmpty());
    EXPECT_GT(empty->rectForPosition(TextNodePosition{0}).height(), 10);
    // Right to left: offset 0 is at the right edge.
    const QRectF rtlStart = *layout().rectForPosition(textPosition("r", 0));
    EXPECT_GT(rtlStart.left(), 500);
    // A surrogate pair is one step, and a hit never lands inside it.
    const auto* s = layout().componentByNodeId("s");
    EXPECT_EQ(s->movePositionRight(TextNodePosition{1}), NodePosition(TextNodePosition{3}));
    const QRectF r1 = s->rectForPosition(TextNodePosition{1});
    const QRectF r3 = s->rectForPosition(TextNodePosition{3});
    const auto hit = std::get<TextNodePosition>(s->positionNearest(QPointF((r1.left() + r3.left()) / 2 + 1, r1.center().y())));
    EXPECT_TRUE(hit.offset == 1 || hit.offset == 3) << hit.offset;
}

TEST_F(EditorViewTest, PaintsStylesSquigglesSelectionAndComposition) {
    const QString text = QStringLiteral("plain bold a link mispeled end");
    auto at = [&](const char* w) { return int(text.indexOf(QString::fromLatin1(w))); };
    std::vector<AttributionSpan> spans{{named(AttributionIds::bold), at("bold"), at("bold") + 3},
                                       {std::make_shared<LinkAttribution>("https://example.com"), at("a link"), at("a link") + 5},
                                       {named(AttributionIds::spellingError), at("mispeled"), at("mispeled") + 7}};
    open({std::make_shared<ParagraphNode>("p", AttributedText(text, spans)), paragraph("q", "selected text")},
         selection("q", 0, "q", 8));
    const QImage image = render();
    const auto* component = layout().componentByNodeId("p");
    auto boxOf = [&](int start, int length) { return component->rectForSelection(TextNodePosition{start}, TextNodePosition{start + length}); };

    // The squiggle is red and under exactly the misspelled word.
    const QRectF word = boxOf(at("mispeled"), 8);
    const auto [redFirst, redLast] = columnsWhere(image, word, isRed);
    ASSERT_GE(redFirst, 0);
    EXPECT_NEAR(redFirst, word.left(), 2);
    EXPECT_NEAR(redLast, word.right(), 2);
    EXPECT_EQ(columnsWhere(image, QRectF(0, 0, 600, word.bottom()), isRed).first, redFirst);

    // The link is in the link colour; plain text is not.
    const QColor link(0x25, 0x63, 0xEB);
    auto isLink = [&](QRgb c) { return std::abs(qRed(c) - link.red()) < 40 && std::abs(qBlue(c) - link.blue()) < 40 && qBlue(c) > 150; };
    const QRectF linkBox = boxOf(at("a link"), 6);
    EXPECT_GE(columnsWhere(image, linkBox, isLink).first, int(linkBox.left()) - 1);

    // Bold ink is heavier than the same letters' plain width would give: the box is wider than
    // the plain run of the same length measured by a plain layout.
    LaidOutText plain;
    TextLayoutInput input;
    input.text = AttributedText(QStringLiteral("bold"));
    input.style = plainStylesheet().textStyle;
    plain.layout(input, 600);
    EXPECT_GT(boxOf(at("bold"), 4).width(), plain.intrinsicWidth());

    // The selection's colour fills the selected characters only.
    const auto* q = layout().componentByNodeId("q");
    const QRectF selected = q->rectForSelection(TextNodePosition{0}, TextNodePosition{8}).translated(0, layout().componentRect("q")->top());
    const QColor sel = plainStylesheet().selectionColor;
    auto isSelection = [&](QRgb c) { return std::abs(qBlue(c) - 255) < 10 && qRed(c) < 230 && qRed(c) > 150; };
    const auto [selFirst, selLast] = columnsWhere(image, selected.adjusted(0, 2, 0, -2), isSelection);
    EXPECT_NEAR(selFirst, selected.left(), 2);
    EXPECT_NEAR(selLast, selected.right(), 3);
    (void)sel;

    // A composition shows underlined.
    model->editor->execute(std::make_shared<const ChangeComposingRegionRequest>(DocumentRange{textPosition("p", 0), textPosition("p", 5)}));
    const QImage composing = render();
    const QRectF plainWord = boxOf(0, 5);
    int changedBelowBaseline = 0;
    for (int x = int(plainWord.left()) + 1; x < int(plainWord.right()); ++x)
        for (int y = int(plainWord.center().y()) + 4; y < int(plainWord.bottom()); ++y)
            if (composing.pixel(x, y) != image.pixel(x, y)) {
                ++changedBelowBaseline;
                break;
            }
    EXPECT_GT(changedBelowBaseline, int(plainWord.width()) - 4);
}

TEST_F(EditorViewTest, TypingGoesThroughTheChainAndTheInputClient) {
    open({paragraph("a", "ab")}, caret("a", 1));
    QTest::keyClick(view, Qt::Key_X);
    EXPECT_EQ(text(), QStringLiteral("P a 'axb'"));
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(text(), QStringLiteral("P a 'xb'"));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(model->document->nodeCount(), 2);
    EXPECT_EQ(model->document->nodeAt(1)->id() != "a", true);
    QTest::keyClick(view, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(describeNode(*model->document->nodeAt(1)).contains(QStringLiteral("'\nxb'")));
}

TEST_F(EditorViewTest, ShortcutOverrideRoutesKeysBetweenTheEditorAndTheWindow) {
    int letterShortcut = 0, ctrlN = 0, enterShortcut = 0;
    // An action that blocks Enter (as a title field's flow does).
    open({paragraph("a", "ab")}, caret("a", 2), [](DocumentEditorView::Props& p) {
        p.keyboardActions.insert(p.keyboardActions.begin(), [](EditorViewContext&, const KeyEvent& e) {
            return e.isEnter() && e.hasExactly(Qt::ControlModifier) ? ExecutionInstruction::blocked : ExecutionInstruction::continueExecution;
        });
    });
    auto* s1 = new QShortcut(QKeySequence(Qt::Key_C), &window);
    auto* s2 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), &window);
    auto* s3 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), &window);
    QObject::connect(s1, &QShortcut::activated, [&] { ++letterShortcut; });
    QObject::connect(s2, &QShortcut::activated, [&] { ++ctrlN; });
    QObject::connect(s3, &QShortcut::activated, [&] { ++enterShortcut; });
    QTest::keyClick(view, Qt::Key_C);
    EXPECT_EQ(letterShortcut, 0);  // typed, not a shortcut
    EXPECT_EQ(text(), QStringLiteral("P a 'abc'"));
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(ctrlN, 1);  // no action took it
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(enterShortcut, 1);  // blocked: the window's shortcut gets it, nothing typed
    EXPECT_EQ(model->document->nodeCount(), 1);
    EXPECT_EQ(text(), QStringLiteral("P a 'abc'"));
}

TEST_F(EditorViewTest, InputMethodPreeditCommitReplacementAndQueries) {
    open({paragraph("a", "hello"), paragraph("b", "world")}, caret("a", 5));
    {
        QInputMethodEvent preedit(QStringLiteral("´"), {});
        QApplication::sendEvent(view, &preedit);
    }
    EXPECT_EQ(text(), QStringLiteral("P a 'hello´' | P b 'world'"));
    ASSERT_TRUE(model->composer->composingRegion());
    EXPECT_EQ(model->composer->composingRegion()->describe(), QStringLiteral("range(a:5 - a:6)"));
    {
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("é"));
        QApplication::sendEvent(view, &commit);
    }
    EXPECT_EQ(text(), QStringLiteral("P a 'helloé' | P b 'world'"));
    EXPECT_FALSE(model->composer->composingRegion());
    EXPECT_EQ(selectionText(), QStringLiteral("caret(a:6)"));
    {
        // Replace the two characters before the caret ("oé"); a length past the node is held to it.
        QInputMethodEvent replace;
        replace.setCommitString(QStringLiteral("X"), -2, 50);
        QApplication::sendEvent(view, &replace);
    }
    EXPECT_EQ(text(), QStringLiteral("P a 'hellX' | P b 'world'"));
    EXPECT_EQ(view->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("hellX"));
    EXPECT_EQ(view->inputMethodQuery(Qt::ImCursorPosition).toInt(), 5);
    EXPECT_EQ(view->inputMethodQuery(Qt::ImAnchorPosition).toInt(), 5);
    EXPECT_EQ(view->inputMethodQuery(Qt::ImTextBeforeCursor).toString(), QStringLiteral("hellX"));
    EXPECT_EQ(view->inputMethodQuery(Qt::ImTextAfterCursor).toString(), QString());
    EXPECT_TRUE(view->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_EQ(view->inputMethodQuery(Qt::ImHints).toInt() & Qt::ImhMultiLine, int(Qt::ImhMultiLine));
    EXPECT_EQ(view->inputMethodQuery(Qt::ImCursorRectangle).toRectF().topLeft(), view->caretRectInView()->topLeft());
    model->editor->execute(std::make_shared<const ChangeSelectionRequest>(selection("b", 1, "b", 4), SelectionChangeType::expandSelection,
                                                                          SelectionReason::userInteraction));
    EXPECT_EQ(view->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("world"));
    EXPECT_EQ(view->inputMethodQuery(Qt::ImCurrentSelection).toString(), QStringLiteral("orl"));
    EXPECT_EQ(view->inputMethodQuery(Qt::ImAnchorPosition).toInt(), 1);
    EXPECT_EQ(view->inputMethodQuery(Qt::ImAbsolutePosition).toInt(), 5 + 1 + 4);
    // Losing focus ends a composition and keeps its text.
    {
        QInputMethodEvent preedit(QStringLiteral("zz"), {});
        QApplication::sendEvent(view, &preedit);
    }
    ASSERT_TRUE(model->composer->composingRegion());
    view->clearFocus();
    EXPECT_FALSE(model->composer->composingRegion());
    EXPECT_EQ(text(), QStringLiteral("P a 'hellX' | P b 'wzzd'"));
}

TEST_F(EditorViewTest, CaretBlinksOnTheWindowsTimersAndHidesWithoutFocus) {
    open({paragraph("a", "hello")}, caret("a", 2));
    ASSERT_TRUE(view->caretShown());
    clock.advance(500ms);
    EXPECT_FALSE(view->caretShown());
    clock.advance(500ms);
    EXPECT_TRUE(view->caretShown());
    clock.advance(500ms);
    EXPECT_FALSE(view->caretShown());
    // A move shows it at once and restarts the period.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_TRUE(view->caretShown());
    clock.advance(400ms);
    EXPECT_TRUE(view->caretShown());
    clock.advance(100ms);
    EXPECT_FALSE(view->caretShown());
    view->clearFocus();
    clock.advance(500ms);
    EXPECT_FALSE(view->caretShown());
}

TEST_F(EditorViewTest, TenThousandNodesAreLaidOutLazily) {
    std::vector<NodePtr> nodes;
    for (int i = 0; i < 10000; ++i)
        nodes.push_back(std::make_shared<ParagraphNode>(QStringLiteral("n%1").arg(i), AttributedText(QStringLiteral("Paragraph %1").arg(i))));
    open(std::move(nodes), caret("n0", 0));
    // Only what shows, and the cache around it, has components and widgets.
    EXPECT_LT(view->componentCount(), 60);
    EXPECT_LT(view->widgetCount(), 60);
    // A node far away answers through a stand-in, and it gets no widget.
    const auto* far = layout().componentByNodeId("n9000");
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->textLayout()->lines().size(), 1);
    EXPECT_EQ(view->widgetForNode("n9000"), nullptr);
    EXPECT_GT(layout().componentRect("n9000")->top(), 1000);
    // A keystroke lays out no more than before.
    const int before = view->componentCount();
    QTest::keyClick(view, Qt::Key_X);
    view->layoutNow();
    EXPECT_LE(view->componentCount(), before);
    // Scrolling to the end: components there, the first nodes keep their extents only.
    view->setScrollOffset(view->contentHeight());
    EXPECT_NE(view->widgetForNode("n9999"), nullptr);
    EXPECT_NE(view->widgetForNode("n0"), nullptr);  // the caret's node keeps its widget
    EXPECT_EQ(view->widgetForNode("n100"), nullptr);
    EXPECT_LT(view->componentCount(), 60);
}

// On a dark page under the application's light palette, a dark stylesheet's scroll bar shows the
// page through its track and a faint thumb over it: no light platform bar.
TEST_F(EditorViewTest, ADarkStylesheetsScrollBarIsDarkOnADarkPage) {
    struct DarkPage final : QWidget {
        using QWidget::QWidget;
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x1C, 0x1C, 0x1E)); }
    };
    std::vector<NodePtr> nodes;
    for (int i = 0; i < 200; ++i) nodes.push_back(std::make_shared<ParagraphNode>(QStringLiteral("n%1").arg(i), AttributedText(QStringLiteral("Line %1").arg(i))));
    open(std::move(nodes), caret("n0", 0), [](DocumentEditorView::Props& props) {
        Stylesheet dark = Stylesheet::defaults(true);
        dark.documentPadding = QMarginsF();
        dark.maxWidth = 600;
        props.stylesheet = dark;
    });
    auto* page = new DarkPage(&window);
    page->setGeometry(window.rect());
    page->lower();
    page->show();
    view->layoutNow();
    const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    ASSERT_GT(bar, 0);
    const QImage image = render();
    int lightest = 0, thumb = 0;
    for (int x = window.width() - bar; x < window.width(); ++x)
        for (int y = 0; y < window.height(); ++y) {
            const int lightness = QColor(image.pixel(x, y)).lightness();
            lightest = std::max(lightest, lightness);
            if (lightness > QColor(0x1C, 0x1C, 0x1E).lightness() + 20) ++thumb;
        }
    EXPECT_LT(lightest, 110) << "no light bar over the dark page";
    EXPECT_GT(thumb, 32) << "the thumb shows";
}

// Nodes inserted, removed or moved: every other node keeps its extent, found by its id (also
// far off screen, where nothing lays it out again), and the column stays contiguous.
TEST_F(EditorViewTest, StructureChangesKeepEachNodesExtentAndTheColumnContiguous) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<const EditRequest>()> request;
        QString added;  // a node the change brings, laid out when it comes
    };
    const std::vector<Case> cases{
        {"inserted near the top", [] { return std::make_shared<const InsertNodeAtIndexRequest>(1, paragraph("new", "New")); }, "new"},
        {"removed near the top", [] { return std::make_shared<const DeleteNodeRequest>("n1"); }, {}},
        {"moved far down", [] { return std::make_shared<const MoveNodeRequest>("n0", 150); }, {}},
    };
    const QString wrapping = QStringLiteral("lorem ipsum dolor sit amet ").repeated(8);
    for (const Case& c : cases) {
        // Wrapping and one-line paragraphs in turn: a node given its neighbour's extent shows.
        std::vector<NodePtr> nodes;
        for (int i = 0; i < 200; ++i)
            nodes.push_back(std::make_shared<ParagraphNode>(QStringLiteral("n%1").arg(i),
                                                            AttributedText(i % 2 ? QStringLiteral("short") : wrapping)));
        open(std::move(nodes), caret("n0", 0));
        // The fixture's window is shown once; a later view in it must be shown itself.
        view->show();
        view->layoutNow();
        std::unordered_map<QString, qreal> before;
        for (int i = 0; i < 200; ++i) {
            const QString id = QStringLiteral("n%1").arg(i);
            before[id] = layout().componentRect(id)->height();  // measured now, kept as extents
        }
        ASSERT_GT(before["n0"], before["n1"]) << c.name;
        view->layoutNow();
        model->editor->execute(c.request());
        view->layoutNow();
        qreal bottom = 0;
        const Document& doc = *model->document;
        for (int i = 0; i < doc.nodeCount(); ++i) {
            const QString id = doc.nodeAt(i)->id();
            const auto rect = layout().componentRect(id);
            ASSERT_TRUE(rect) << c.name << " " << id.toStdString();
            EXPECT_EQ(rect->top(), bottom) << c.name << " " << id.toStdString();
            if (id != c.added) {
                EXPECT_EQ(rect->height(), before.at(id)) << c.name << " " << id.toStdString();
            }
            EXPECT_EQ(layout().nodeIdAtY(rect->top()), id) << c.name;
            EXPECT_EQ(layout().nodeIdAtY(rect->bottom() - 0.5), id) << c.name;
            bottom = rect->bottom();
        }
        EXPECT_EQ(view->contentHeight(), bottom) << c.name;
        EXPECT_EQ(layout().nodeIdAtY(-10), doc.nodeAt(0)->id()) << c.name;
        EXPECT_EQ(layout().nodeIdAtY(bottom + 10), doc.nodeAt(doc.nodeCount() - 1)->id()) << c.name;
        delete view;
        view = nullptr;
    }
}

TEST_F(EditorViewTest, AUserSelectionChangeRevealsTheCaret) {
    std::vector<NodePtr> nodes;
    for (int i = 0; i < 100; ++i) nodes.push_back(std::make_shared<ParagraphNode>(QStringLiteral("n%1").arg(i), AttributedText(QStringLiteral("line %1").arg(i))));
    open(std::move(nodes), caret("n0", 0), {}, QSize(600, 200));
    model->editor->execute(std::make_shared<const ChangeSelectionRequest>(caret("n60", 0), SelectionChangeType::placeCaret,
                                                                          SelectionReason::userInteraction));
    const auto rect = view->caretRectInView();
    ASSERT_TRUE(rect);
    EXPECT_GE(rect->top(), 0);
    EXPECT_LE(rect->bottom(), 200);
    EXPECT_GT(view->scrollOffset(), 0);
    // A content change elsewhere does not scroll.
    const qreal offset = view->scrollOffset();
    model->editor->execute(std::make_shared<const ChangeSelectionRequest>(caret("n2", 0), SelectionChangeType::placeCaret,
                                                                          SelectionReason::contentChange));
    EXPECT_EQ(view->scrollOffset(), offset);
}

TEST_F(EditorViewTest, RevealsTheCaretInAPageViewportAroundIt) {
    std::vector<NodePtr> nodes;
    for (int i = 0; i < 100; ++i) nodes.push_back(std::make_shared<ParagraphNode>(QStringLiteral("n%1").arg(i), AttributedText(QStringLiteral("line %1").arg(i))));
    model = std::make_unique<EditorFixture>(std::move(nodes), caret("n0", 0));
    window.resize(600, 200);
    auto* page = new kit::BoxScrollView(kit::ScrollAxis::vertical, &window);
    page->setGeometry(window.rect());
    DocumentEditorView::Props props;
    props.editor = model->editor.get();
    props.stylesheet = plainStylesheet();
    props.scrollsItself = false;
    view = new DocumentEditorView(std::move(props));
    page->setContent(view);
    window.show();
    view->setFocus();
    view->layoutNow();
    EXPECT_GT(view->height(), 1000);
    model->editor->execute(std::make_shared<const ChangeSelectionRequest>(caret("n60", 0), SelectionChangeType::placeCaret,
                                                                          SelectionReason::userInteraction));
    const QRectF caretRect = *view->caretRectInView();
    const QPoint inPage = view->mapTo(page, caretRect.topLeft().toPoint());
    EXPECT_GT(page->position().pixels(), 0);
    EXPECT_GE(inPage.y(), 0);
    EXPECT_LE(inPage.y() + caretRect.height(), 200);
}

TEST_F(EditorViewTest, PressesPlaceTheCaretSelectWordsAndNodesAndTheCheckboxToggles) {
    open({paragraph("a", "hello world"), task("t", "task")}, caret("a", 0));
    const QRectF a = *layout().componentRect("a");
    const QRectF worldBox = layout().componentByNodeId("a")->rectForSelection(TextNodePosition{6}, TextNodePosition{11});
    const QPoint inWorld = worldBox.center().toPoint() + QPoint(0, int(a.top()));
    QTest::mouseClick(view, Qt::LeftButton, {}, inWorld);
    EXPECT_TRUE(selectionText().startsWith(QStringLiteral("caret(a:")));
    QTest::mouseDClick(view, Qt::LeftButton, {}, inWorld);
    EXPECT_EQ(selectionText(), QStringLiteral("selection(a:6 -> a:11)"));
    // The task's checkbox takes its press; the view does not move the caret.
    auto* host = view->widgetForNode("t");
    ASSERT_NE(host, nullptr);
    const auto* taskComponent = dynamic_cast<const TaskComponent*>(layout().componentByNodeId("t"));
    ASSERT_NE(taskComponent, nullptr);
    QTest::mouseClick(host, Qt::LeftButton, {}, taskComponent->checkboxRect().center().toPoint(), 1000);
    EXPECT_TRUE(std::dynamic_pointer_cast<const TaskNode>(model->document->nodeById("t"))->isComplete());
}

// A wheel notch builds the view models of the lines it brings into view; the lines that were
// built already keep theirs, as nothing they show changed. A change of the document, or of what
// the lines show outside it (told through refreshNodes), builds those in view again.
TEST_F(EditorViewTest, ANotchBuildsOnlyTheLinesItBringsAndAChangeBuildsThoseInView) {
    std::vector<NodePtr> nodes;
    for (int i = 0; i < 300; ++i) nodes.push_back(std::make_shared<ParagraphNode>(QStringLiteral("n%1").arg(i), AttributedText(QStringLiteral("line %1").arg(i))));
    auto builds = std::make_shared<std::unordered_map<QString, int>>();
    auto colour = std::make_shared<QColor>(Qt::black);
    open(std::move(nodes), caret("n0", 0), [builds, colour](DocumentEditorView::Props& props) {
        props.customStylePhases.push_back([builds, colour](const Document&, const DocumentNode& node, ComponentViewModel& vm) {
            ++(*builds)[node.id()];
            if (auto* text = dynamic_cast<TextComponentViewModel*>(&vm)) text->textStyle.color = *colour;
        });
    });
    const auto built = [this] {
        const QStringList ids = view->builtNodeIds();
        return std::unordered_set<QString>(ids.begin(), ids.end());
    };
    const auto notch = [this](int delta) {
        const QPointF at(300, 200);
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        QApplication::processEvents();
    };
    for (int i = 0; i < 6; ++i) {
        const std::unordered_set<QString> before = built();
        const qreal offset = view->scrollOffset();
        builds->clear();
        notch(-120);
        ASSERT_EQ(view->scrollOffset(), offset + 48) << "notch " << i;
        EXPECT_EQ(QApplication::focusWidget(), view);
        int brought = 0;
        for (const QString& id : built()) {
            const int count = builds->contains(id) ? builds->at(id) : 0;
            if (before.contains(id)) {
                EXPECT_EQ(count, 0) << "notch " << i << ": " << id.toStdString() << " was built already";
            } else {
                EXPECT_EQ(count, 1) << "notch " << i << ": " << id.toStdString() << " came into the cache";
                ++brought;
            }
        }
        EXPECT_GT(brought, 0) << "notch " << i;
    }
    // A key typed: the document changed, and every line in view is built again.
    builds->clear();
    QTest::keyClick(view, Qt::Key_X);
    view->layoutNow();
    for (const QString& id : built()) EXPECT_GE(builds->contains(id) ? builds->at(id) : 0, 1) << id.toStdString();
    // What the lines show changes outside the document: told, the lines show it, and a notch
    // after keeps it.
    *colour = Qt::red;
    const QString shown = layout().nodeIdAtY(view->scrollOffset() + 100);
    view->refreshNodes({shown});
    notch(-120);
    const auto* component = dynamic_cast<const TextNodeComponent*>(layout().componentByNodeId(shown));
    ASSERT_NE(component, nullptr);
    const QImage image = render();
    const QRectF rect = view->documentToViewport(*layout().componentRect(shown));
    EXPECT_GE(columnsWhere(image, rect, isRed).first, 0) << "the line shows the new colour";
}

// An edit of a line's text builds again only that line's view model, and a caret's move only the
// lines it left and reached; a selection over several lines, or a new line, builds every line in
// view. After each step the view shows what every line built afresh shows.
TEST_F(EditorViewTest, AKeyAtTheEndOfALongBodyBuildsOnlyTheLinesItChanged) {
    std::vector<NodePtr> nodes;
    for (int i = 0; i < 10000; ++i)
        nodes.push_back(std::make_shared<ParagraphNode>(QStringLiteral("n%1").arg(i), AttributedText(QStringLiteral("Paragraph %1").arg(i))));
    open(std::move(nodes), caret("n9999", 14));
    view->setScrollOffset(view->contentHeight());
    ASSERT_NE(view->widgetForNode("n9999"), nullptr);
    const int inView = view->componentCount();
    ASSERT_GT(inView, 10);
    struct Step {
        const char* name;
        std::function<void()> act;
        int built;  // -1: every line with a component
        const char* last;
    };
    const auto key = [this](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) { return [this, k, modifiers] { QTest::keyClick(view, k, modifiers); }; };
    const Step steps[] = {
        {"a letter at the end of the last line", key(Qt::Key_X), 1, "P n9999 'Paragraph 9999x'"},
        {"another", key(Qt::Key_Y), 1, "P n9999 'Paragraph 9999xy'"},
        {"Backspace", key(Qt::Key_Backspace), 1, "P n9999 'Paragraph 9999x'"},
        {"the caret left within the line", key(Qt::Key_Left), 1, "P n9999 'Paragraph 9999x'"},
        {"two letters selected within it", [&] { key(Qt::Key_Left, Qt::ShiftModifier)(); key(Qt::Key_Left, Qt::ShiftModifier)(); }, 2, nullptr},
        {"the selection typed over", key(Qt::Key_Z), 1, "P n9999 'Paragraph 99zx'"},
        {"the caret up a line", key(Qt::Key_Up), 2, nullptr},
        {"a selection down over two lines", key(Qt::Key_Down, Qt::ShiftModifier), -1, nullptr},
        {"the selection given up", key(Qt::Key_Right), -1, nullptr},
        {"a word made bold", [this] {
             model->editor->execute(std::make_shared<const AddTextAttributionsRequest>(
                 DocumentRange{textPosition("n9999", 0), textPosition("n9999", 9)}, AttributionSet{named(AttributionIds::bold)}));
         }, 1, "P n9999 'Paragraph 99zx' bold[0,8]"},
        {"the caret to the line's end", key(Qt::Key_End), 1, nullptr},
        {"a new line", key(Qt::Key_Return), -1, nullptr},
        {"a letter on it", key(Qt::Key_W), 1, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::uint64_t before = view->viewModelsBuilt();
        step.act();
        QApplication::processEvents();
        const auto built = int(view->viewModelsBuilt() - before);
        if (step.built >= 0) {
            EXPECT_EQ(built, step.built);
        } else {
            EXPECT_GE(built, view->componentCount() - 1);
        }
        EXPECT_LE(view->componentCount(), inView + 2);
        if (step.last) {
            EXPECT_EQ(describeNode(*model->document->nodeById("n9999")), QString::fromLatin1(step.last));
        }
        EXPECT_EQ(QApplication::focusWidget(), view);
        // What shows is what the lines built afresh show.
        const QImage shown = render();
        view->refreshNodes(view->builtNodeIds());
        EXPECT_TRUE(render() == shown) << "a line kept what it showed before the step";
    }
}

}  // namespace
}  // namespace kit::editor::testing

namespace kit::editor::testing {
namespace {

// A wheel notch places the lines it brings in the widgets of the lines that left the cache: no
// line's widget is shown or made at a notch (showing one under a resting pointer makes Qt ask
// the window system where the pointer is). A jump that brings a line under the resting pointer
// gives that line the pointer, and the line that had it gives it up.
TEST_F(EditorViewTest, ANotchHandsTheWidgetsOfTheLinesThatLeaveToThoseThatComeAndTheLineUnderThePointerHasIt) {
    std::vector<NodePtr> nodes;
    for (int i = 0; i < 300; ++i) nodes.push_back(std::make_shared<ParagraphNode>(QStringLiteral("n%1").arg(i), AttributedText(QStringLiteral("line %1").arg(i))));
    // The pointer away from the window as it opens.
    QCursor::setPos(QPoint(5000, 5000));
    QApplication::processEvents();
    open(std::move(nodes), caret("n0", 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Among the lines, with the cache full above and below.
    view->setScrollOffset(1000);
    QApplication::processEvents();
    ASSERT_EQ(view->scrollOffset(), 1000);
    QWindow* handle = window.windowHandle();
    const QPoint at(300, 200);
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (QGuiApplication::mouseButtons() & button) QTest::mouseRelease(handle, button, {}, at);
    // Where the window system has the pointer, and the moves it sends there (Qt passes over a
    // move to where the pointer already is: it comes from elsewhere).
    QCursor::setPos(window.mapToGlobal(at));
    QApplication::processEvents();
    QTest::mouseMove(handle, at - QPoint(0, 37));
    QTest::mouseMove(handle, at);
    QApplication::processEvents();
    ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    const auto lineWidgets = [this] {
        std::vector<QWidget*> widgets;
        for (QObject* child : view->nodesParent()->children())
            if (DocumentEditorView::drawsANode(child)) widgets.push_back(static_cast<QWidget*>(child));
        return widgets;
    };
    const auto lineAtPointer = [&] { return layout().nodeIdAtY(view->scrollOffset() + at.y()); };
    const auto underMouse = [&] {
        QStringList ids;
        for (const QString& id : view->builtNodeIds())
            if (view->widgetForNode(id)->underMouse()) ids << id;
        return ids;
    };
    ASSERT_EQ(underMouse(), QStringList{lineAtPointer()});
    std::vector<QPointer<QWidget>> first;
    for (QWidget* widget : lineWidgets()) first.emplace_back(widget);
    ASSERT_GT(first.size(), 10u);
    // The widgets there are, those that wait for lines among them.
    std::unordered_set<QWidget*> known;
    for (QObject* child : view->nodesParent()->children())
        if (child->isWidgetType()) known.insert(static_cast<QWidget*>(child));
    for (int i = 0; i < 8; ++i) {
        const QStringList before = view->builtNodeIds();
        const qreal offset = view->scrollOffset();
        QWindowSystemInterface::handleWheelEvent(handle, at, window.mapToGlobal(at), QPoint(), QPoint(0, -120));
        QApplication::processEvents();
        ASSERT_EQ(view->scrollOffset(), offset + 48) << "notch " << i;
        EXPECT_EQ(QApplication::focusWidget(), view);
        EXPECT_NE(view->builtNodeIds(), before) << "notch " << i << " brought lines into the cache";
        for (const QPointer<QWidget>& widget : first) EXPECT_FALSE(widget.isNull()) << "notch " << i << ": a line's widget was deleted";
        const std::vector<QWidget*> now = lineWidgets();
        EXPECT_EQ(now.size(), first.size()) << "notch " << i;
        for (QWidget* widget : now) EXPECT_TRUE(known.contains(widget)) << "notch " << i << ": a widget was made for a line";
        for (const QString& id : view->builtNodeIds()) {
            QWidget* widget = view->widgetForNode(id);
            ASSERT_NE(widget, nullptr) << id.toStdString();
            EXPECT_TRUE(widget->isVisible()) << id.toStdString();
            EXPECT_EQ(widget->geometry(), view->documentToViewport(*layout().componentRect(id)).toAlignedRect()) << id.toStdString();
        }
    }
    // The lines draw where they stand, as a view opened there draws them.
    const QImage scrolled = render();
    const qreal offset = view->scrollOffset();
    // A jump: every line in view is new, the one under the pointer among them.
    const QString had = underMouse().value(0);
    view->setScrollOffset(4000);
    QApplication::processEvents();
    ASSERT_NE(lineAtPointer(), had);
    EXPECT_EQ(underMouse(), QStringList{lineAtPointer()}) << "the line under the pointer has it, and only that line";
    EXPECT_EQ(window.childAt(at), view->widgetForNode(lineAtPointer()));
    view->setScrollOffset(offset);
    QApplication::processEvents();
    EXPECT_EQ(render(), scrolled) << "the lines back at the offset draw as they did";
}

}  // namespace
}  // namespace kit::editor::testing
