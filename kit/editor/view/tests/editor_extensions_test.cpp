/*
 * Exercises the editor view through the parts a caller can plug into it: plug-ins, a clipboard,
 * tap delegates, layers, inline view builders and popovers. Most tests call the fixture's open
 * with nodes, a starting selection and a callback that fills in the view's Props, then send Qt
 * key, mouse or input-method events to the view. Results are read back as short text descriptions
 * of the document and selection, or from the layout's rectangles. The view and model are shared
 * fixture state, so a test that opens a second time deletes its earlier view first.
 */
#include "kit/editor/view/tests/editor_view_fixture.h"

#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/text_requests.h"
#include "kit/editor/view/attribution_bounds_layer.h"
#include "kit/editor/view/clipboard.h"
#include "kit/editor/view/editor_plugin.h"
#include "kit/editor/view/editor_popover.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include "kit/editor/view/link_tap_delegate.h"
#include "kit/editor/view/mobile_controls.h"

namespace kit::editor::testing {
namespace {

// Holds plain text in memory, so a test can read what the view copied and plant what it will paste
// by setting the field directly. Other formats in the written data are dropped.
class MemoryClipboard final : public Clipboard {
public:
    QString text;
    std::unique_ptr<QMimeData> read() const override {
        // A null string stands for a clipboard that holds nothing. An empty but non-null string
        // still yields mime data.
        if (text.isNull()) return nullptr;
        auto data = std::make_unique<QMimeData>();
        data->setText(text);
        return data;
    }
    // Takes ownership: the mime data is freed on return, after its text has been copied out.
    void write(std::unique_ptr<QMimeData> data) override { text = data->text(); }
};

TEST_F(EditorViewTest, InlineMarkdownTurnsMarkersBeforeTheCaretIntoStyles) {
    // The expected ranges name the first and last styled character, both included, counted after
    // the markers are gone: "**bold**" leaves four letters, hence [0,3]. The last two cases stay
    // as typed; in one the opening star is followed by a space, in the other nothing stands
    // between the markers.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"**bold**", "P a 'bold' bold[0,3]"},
        {"*it*", "P a 'it' italics[0,1]"},
        {"~~gone~~", "P a 'gone' strikethrough[0,3]"},
        {"`code`", "P a 'code' code[0,3]"},
        {"a * b *", "P a 'a * b *'"},
        {"**", "P a '**'"},
    };
    for (const auto& [typed, expected] : cases) {
        open({paragraph("a", "")}, caret("a", 0), [](DocumentEditorView::Props& p) {
            p.plugins.push_back(std::make_shared<InlineMarkdownPlugin>());
        });
        QTest::keyClicks(view, QString::fromUtf8(typed));
        EXPECT_EQ(text(), QString::fromUtf8(expected)) << typed;
        delete view;
    }
    // After a style the next character is plain.
    open({paragraph("a", "")}, caret("a", 0), [](DocumentEditorView::Props& p) {
        p.plugins.push_back(std::make_shared<InlineMarkdownPlugin>());
    });
    // The closing stars turn "b" into bold[0,0]. The "x" lands at offset 1, and a style that
    // carried on would show as bold[0,1].
    QTest::keyClicks(view, QStringLiteral("**b**x"));
    EXPECT_EQ(text(), QStringLiteral("P a 'bx' bold[0,0]"));
    // The plug-in leaves with its view.
    const auto reactions = model->editor->reactions().size();
    delete view;
    EXPECT_EQ(model->editor->reactions().size(), reactions - 1);
}

TEST_F(EditorViewTest, EmptyDocumentsPreviewsAndRemovedNodesAreSafe) {
    // No nodes and no selection: the click and the key have nothing to act on, and the nearest
    // position is an empty optional rather than a made-up one.
    open({});
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClick(view, Qt::Key_X);
    EXPECT_EQ(view->componentCount(), 0);
    EXPECT_FALSE(layout().positionNearest({10, 10}));
    delete view;

    // A preview shows any document, takes no focus and no keys.
    MutableDocument document({paragraph("a", "one"), task("t", "two")});
    // Declared after the document, so it is destroyed before it.
    DocumentPreview preview(document, plainStylesheet());
    preview.resize(400, 200);
    preview.show();
    preview.view().layoutNow();
    EXPECT_EQ(preview.view().widgetCount(), 2);
    EXPECT_EQ(preview.view().focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(preview.view().inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_FALSE(preview.view().caretShown());

    // A node joined away loses its widget; the one left is laid out again.
    open({paragraph("a", "ab"), paragraph("b", "cd")}, caret("b", 0));
    ASSERT_NE(view->widgetForNode("b"), nullptr);
    // Backspace at the start of "b" joins its text onto "a". The line end of 4 below proves that
    // "a" was laid out again, since its old layout ended at 2.
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(text(), QStringLiteral("P a 'abcd'"));
    EXPECT_EQ(view->widgetForNode("b"), nullptr);
    EXPECT_EQ(layout().componentByNodeId("a")->textLayout()->lines().value(0).end, 4);
    EXPECT_EQ(view->contentHeight(), layout().componentRect("a")->height());
}

struct Chip final : InlinePlaceholder {
    // A chip carries no data, so two of them are equal whenever the other object is a Chip too.
    bool equals(const InlinePlaceholder& other) const override { return dynamic_cast<const Chip*>(&other); }
    QString describe() const override { return QStringLiteral("Chip"); }
};

TEST(LaidOutTextInlineViews, APlaceholderTakesItsViewsRoomOrNone) {
    // The placeholder's key, 1, is the offset of the U+FFFC character that stands for it in the
    // text. Carets 1 and 2 are therefore its left and right sides.
    const AttributedText text(QStringLiteral("a\uFFFCb"), {}, {{1, std::make_shared<Chip>()}});
    TextLayoutInput input;
    input.text = text;
    input.style.size = 14;
    LaidOutText bare;
    bare.layout(input, 400);
    // With no builder the placeholder has no width, so the carets on both sides of it coincide.
    EXPECT_NEAR(bare.caretRect(2).left(), bare.caretRect(1).left(), 0.5);

    QList<QRectF> painted;
    auto builder = std::make_shared<InlineViewBuilder>();
    // The size decides the room kept in the line; nullopt declines a placeholder that this builder
    // does not handle.
    builder->size = [](const InlinePlaceholder& p) -> std::optional<QSizeF> {
        if (!dynamic_cast<const Chip*>(&p)) return std::nullopt;
        return QSizeF(40, 12);
    };
    // Records the room instead of drawing, so the test can compare it with the size asked for and
    // with the caret before the placeholder.
    builder->paint = [&](QPainter&, const InlinePlaceholder&, const QRectF& room) { painted << room; };
    input.inlineViewBuilders = {builder};
    LaidOutText withView;
    withView.layout(input, 400);
    EXPECT_NEAR(withView.caretRect(2).left() - withView.caretRect(1).left(), 40, 1);
    QImage image(400, 40, QImage::Format_ARGB32);
    QPainter painter(&image);
    withView.paint(painter, QPointF(0, 0));
    ASSERT_EQ(painted.size(), 1);
    EXPECT_NEAR(painted[0].left(), withView.caretRect(1).left(), 1);
    EXPECT_EQ(painted[0].size(), QSizeF(40, 12));
}

TEST(MobileControls, AreInertOnTheDesktop) {
    int built = 0;
    // Both controllers are given the same counting builder, so a toolbar built through either one
    // would raise the count.
    AndroidControlsController android{[&](QWidget*) -> QWidget* { ++built; return nullptr; }};
    IosControlsController ios{android.toolbarBuilder};
    EXPECT_TRUE(android.toolbarBuilder && ios.toolbarBuilder);
    EXPECT_EQ(built, 0);
}

TEST(LinkLaunching, OnlyHttpHttpsAndMailtoInAnyCase) {
    // The mixed-case entries pass because a URL's scheme is case-insensitive; QUrl lower-cases it
    // while parsing.
    const std::vector<std::pair<const char*, bool>> cases{{"https://example.com", true}, {"HTTP://example.com", true},
                                                          {"MailTo:me@example.com", true}, {"file:///etc/passwd", false},
                                                          {"javascript:alert(1)", false}, {"quillane://open", false}};
    for (const auto& [url, allowed] : cases) EXPECT_EQ(isLaunchableLink(QUrl(QString::fromLatin1(url))), allowed) << url;
}

TEST_F(EditorViewTest, TappingALinkLaunchesItWhileLinksAreActive) {
    QList<QUrl> launched;
    const QString text = QStringLiteral("go here or bad");
    // Span ends are inclusive: "here" is 3 to 6 and "bad" is 11 to 13. The selection rectangles
    // below take an end after the last character, hence 3 to 7 and 11 to 14.
    open({std::make_shared<ParagraphNode>("a", AttributedText(text, {{std::make_shared<LinkAttribution>("https://example.com/x"), 3, 6},
                                                                     {std::make_shared<LinkAttribution>("http://exa mple.com"), 11, 13}}))},
         std::nullopt, [&](DocumentEditorView::Props& p) {
             p.tapDelegateFactories.push_back(LinkTapDelegate::factory([&](const QUrl& u) { launched << u; }));
         });
    const auto* component = layout().componentByNodeId("a");
    auto centre = [&](int a, int b) { return component->rectForSelection(TextNodePosition{a}, TextNodePosition{b}).center().toPoint(); };
    QTest::mouseClick(view, Qt::LeftButton, {}, centre(3, 7));
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched[0], QUrl("https://example.com/x"));
    EXPECT_FALSE(model->composer->selection());  // the caret did not move
    // A URL that does not parse strictly is no link: the tap places the caret.
    QTest::mouseClick(view, Qt::LeftButton, {}, centre(11, 14), 1000);
    EXPECT_EQ(launched.size(), 1);
    ASSERT_TRUE(model->composer->selection());
    // With a selection and no interaction mode a link tap places the caret.
    QTest::mouseClick(view, Qt::LeftButton, {}, centre(3, 7), 2000);
    EXPECT_EQ(launched.size(), 1);
}

TEST_F(EditorViewTest, CopyCutAndPasteGoThroughTheGivenClipboard) {
    auto clipboard = std::make_shared<MemoryClipboard>();
    // The selection runs from "hel|lo" to "wo|rld". Copy joins the two pieces with a line break,
    // and cut leaves "hel" and "rld" as one paragraph with the caret between them.
    open({paragraph("a", "hello"), paragraph("b", "world")}, selection("a", 3, "b", 2),
         [&](DocumentEditorView::Props& p) { p.clipboard = clipboard; });
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text, QStringLiteral("lo\nwo"));
    QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(text(), QStringLiteral("P a 'helrld'"));
    // The line break splits the paragraph at the caret: "hel" + "one" stays in the first node,
    // "two" + "rld" makes the second.
    clipboard->text = QStringLiteral("one\ntwo");
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(model->document->nodeCount(), 2);
    EXPECT_EQ(describeNode(*model->document->nodeAt(0)), QStringLiteral("P a 'helone'"));
    // Only the end is compared, because the description also contains the id of the node that the
    // paste created.
    EXPECT_TRUE(describeNode(*model->document->nodeAt(1)).endsWith(QStringLiteral("'tworld'")));
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedPlainText(*view->editorViewContext()), QStringLiteral("helone\ntworld"));
}

TEST_F(EditorViewTest, AnAttributionBoundsLayerSitsOnTheSpansBounds) {
    // The first function picks the attributions to follow, the second builds the widget for one.
    // The test keeps its own pointer to the layer to look at that widget later.
    auto layer = std::make_shared<AttributionBoundsLayer>([](const Attribution& a) { return a.id() == AttributionIds::underline; },
                                                          [](QWidget* parent, const Attribution&) { return new QWidget(parent); });
    open({paragraph("a", "plain"), std::make_shared<ParagraphNode>("b", AttributedText("x tag y", {{named(AttributionIds::underline), 2, 4}}))},
         caret("a", 0), [&](DocumentEditorView::Props& p) { p.layers.push_back(layer); });
    ASSERT_NE(layer->widget(), nullptr);
    // Positions 2 to 5 bound the same "tag" that the span names as 2 to 4. Widget geometry is
    // whole pixels, so the rectangle is compared after rounding outwards.
    const QRectF expected = *layout().rectForSelection(textPosition("b", 2), textPosition("b", 5));
    EXPECT_EQ(layer->widget()->geometry(), expected.toAlignedRect());
    // The span goes: so does the widget.
    model->editor->execute(std::make_shared<const RemoveTextAttributionsRequest>(
        DocumentRange{textPosition("b", 0), textPosition("b", 7)}, AttributionSet{named(AttributionIds::underline)}));
    EXPECT_EQ(layer->widget(), nullptr);
}

// A key changes the document and the caret in one transaction: one layout pass lays out both,
// and the composer's news of the same caret runs none. A change of the composer alone (the
// caret moved, a style for the next letter, a composing region) is laid out by a pass of its own.
TEST_F(EditorViewTest, AKeyIsLaidOutOnceAndTheComposersOwnChangesAgain) {
    // A layer is updated as part of a layout pass, so counting updates counts passes. It also
    // notes the composer's state at that moment, which shows whether the last pass saw the final
    // state or an earlier one.
    struct Passes final : EditorLayer {
        const EditorFixture* model = nullptr;
        int count = 0;
        QString selection;
        bool composing = false;
        void update(const DocumentEditorView&, QWidget&) override {
            ++count;
            selection = describeSelection(model->composer->selection());
            composing = model->composer->composingRegion().has_value();
        }
    };
    auto passes = std::make_shared<Passes>();
    open({paragraph("a", "hello"), paragraph("b", "world")}, caret("a", 5), [&](DocumentEditorView::Props& p) {
        // Set here because the model exists by now, while a layout during open could already call
        // update, which reads through this pointer.
        passes->model = model.get();
        p.layers.push_back(passes);
    });
    struct Step {
        const char* name;
        std::function<void()> act;
        // A negative number leaves the exact count open, though at least one pass is still
        // required; a null text skips the document check.
        int passes;
        const char* text;
    };
    // The steps share one document and run in order, so each expected text includes what the
    // earlier ones typed.
    const Step steps[] = {
        {"a letter typed", [&] { QTest::keyClick(view, Qt::Key_X); }, 1, "P a 'hellox' | P b 'world'"},
        {"another", [&] { QTest::keyClick(view, Qt::Key_Y); }, 1, "P a 'helloxy' | P b 'world'"},
        {"the caret moved", [&] { QTest::keyClick(view, Qt::Key_Left); }, 1, "P a 'helloxy' | P b 'world'"},
        {"a style for the next letter", [&] { model->composer->addStyle(named(AttributionIds::bold)); }, 1, "P a 'helloxy' | P b 'world'"},
        {"a preedit", [&] {
             QInputMethodEvent preedit(QStringLiteral("ab"), {});
             QApplication::sendEvent(view, &preedit);
         }, -1, nullptr},
        {"a line broken", [&] { QTest::keyClick(view, Qt::Key_Return); }, -1, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Reset before acting, so passes from opening the view or from the previous step are not
        // counted.
        passes->count = 0;
        step.act();
        if (step.passes >= 0) {
            EXPECT_EQ(passes->count, step.passes);
        }
        EXPECT_GE(passes->count, 1);
        if (step.text) {
            EXPECT_EQ(text(), QString::fromLatin1(step.text));
        }
        // The last pass laid out what the composer holds now.
        EXPECT_EQ(passes->selection, selectionText());
        EXPECT_EQ(passes->composing, model->composer->composingRegion().has_value());
    }
}

TEST_F(EditorViewTest, AnEditorPopoverTakesKeysFirstWhileFocusStaysOnTheView) {
    open({paragraph("a", "hello"), paragraph("b", "world")}, caret("a", 2));
    auto* popover = new EditorPopover(&window);
    QList<int> seen;
    // Returning true consumes the key. Down stops here and the caret remains at 2; Right is
    // recorded, refused and then moves the caret to 3.
    popover->onKey = [&](const KeyEvent& e) {
        seen << e.key;
        return e.key == Qt::Key_Down;
    };
    popover->open(*view);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(selectionText(), QStringLiteral("caret(a:2)"));  // the popover's
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(selectionText(), QStringLiteral("caret(a:3)"));  // offered, then the chain's
    EXPECT_EQ(seen, (QList<int>{Qt::Key_Down, Qt::Key_Right}));
    EXPECT_TRUE(view->hasFocus());
    // Text can reach the view as a key press or as an input-method commit, so both are tried.
    popover->blocksTextInput = true;
    QTest::keyClick(view, Qt::Key_X);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("y"));
    QApplication::sendEvent(view, &commit);
    EXPECT_EQ(text(), QStringLiteral("P a 'hello' | P b 'world'"));
    popover->close();
    // Once closed, the popover neither takes nor blocks keys: the "x" goes in at the caret left at
    // offset 3.
    QTest::keyClick(view, Qt::Key_X);
    EXPECT_EQ(text(), QStringLiteral("P a 'helxlo' | P b 'world'"));
}

TEST_F(EditorViewTest, FocusInAnEditorPopoverScopeKeepsTheEditorFocused) {
    open({paragraph("a", "hello")}, caret("a", 5));
    // The spy starts once the editor is open, so it counts just the focus changes made below.
    QSignalSpy focusChanges(view, &DocumentEditorView::editorFocusChanged);
    auto* scope = new EditorPopoverScope(*view, &window);
    auto* urlField = new QLineEdit(scope);
    scope->setGeometry(0, 300, 300, 40);
    scope->show();
    {
        // Starts a composition, whose region shows whether a focus move ended it.
        QInputMethodEvent preedit(QStringLiteral("ab"), {});
        QApplication::sendEvent(view, &preedit);
    }
    // Qt's focus leaves the view here, but the field is a child of the scope, so the editor still
    // counts as focused and sends no signal.
    urlField->setFocus();
    EXPECT_FALSE(view->hasFocus());
    EXPECT_TRUE(view->isEditorFocused());
    EXPECT_TRUE(model->composer->composingRegion());  // the composition stays
    EXPECT_TRUE(model->composer->selection());
    EXPECT_EQ(focusChanges.count(), 0);
    // Focus elsewhere: the editor loses it and the composition is committed.
    auto* other = new QLineEdit(&window);
    other->show();
    other->setFocus();
    EXPECT_FALSE(view->isEditorFocused());
    EXPECT_FALSE(model->composer->composingRegion());
    ASSERT_EQ(focusChanges.count(), 1);
    // The first argument of the single signal is the new state, false for focus lost.
    EXPECT_FALSE(focusChanges.at(0).at(0).toBool());
}

}  // namespace
}  // namespace kit::editor::testing
