#include "ui/quillane/ui/document/editor/view/app_node_components.h"

#include "ui/quillane/ui/document/editor/serialization/editor_document_to_delta_converter.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "kit/editor/view/tests/editor_view_fixture.h"
#include "kit/json/json.h"

#include <QDir>

namespace quillane {
namespace app_node_components_test {

using kit::editor::DocumentEditorView;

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
  {"insert":"\n","attributes":{"node_id":"a1","attachment_id":"att-1"}}
])";

class AppNodeComponentsTest : public kit::editor::testing::EditorViewTest {
protected:
    void openBody(bool dark) {
        auto nodes = EditorDocumentToDeltaConverter::deltaToNodes(kit::Delta::fromJson(kit::parseJson(std::string_view(kBody))));
        // The second task line is completed.
        const auto* second = static_cast<const TaskItemNode*>(nodes[2].get());
        nodes[2] = second->copyTaskItemNodeWith({.completedAt = FieldChange<zyn::UtcDateTime>::set(zyn::UtcDateTime(2024, 1, 1))});
        open(std::move(nodes), {}, [dark](DocumentEditorView::Props& props) {
            props.stylesheet = kit::editor::Stylesheet::defaults(dark);
            props.stylesheet.documentPadding = QMarginsF(0, 8, 0, 8);
            auto builders = appNodeComponentBuilders(dark, {[](const QString& id) { return id == "list-1" ? QStringLiteral("Groceries") : QString(); },
                                                            [](const QString&) { return QStringLiteral("receipt.pdf"); }});
            for (auto& b : kit::editor::defaultComponentBuilders()) builders.push_back(b);
            props.componentBuilders = builders;
        }, QSize(560, 900));
    }
    // The view over the page's background, as a page shows it.
    QImage grabbed(bool dark) {
        view->setCaretHidden(true);
        QImage image(view->size(), QImage::Format_ARGB32);
        image.fill(dark ? QColor(0x1C, 0x1C, 0x1E) : QColor(Qt::white));
        QPainter painter(&image);
        view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    void save(const QImage& image, const char* name) {
        const QByteArray dir = qgetenv("QUILLANE_SHOTS_DIR");
        if (!dir.isEmpty()) image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
    }
    // The colours painted inside the node's row.
    QSet<QRgb> colorsIn(const QImage& image, const QString& nodeId) {
        const QRect row = layout().componentRect(nodeId)->toRect();
        QSet<QRgb> colors;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x) colors.insert(image.pixel(x, y) | 0xFF000000);
        return colors;
    }
};

TEST_F(AppNodeComponentsTest, LinesAndBlocksShowTheirKind) {
    for (const bool dark : {false, true}) {
        openBody(dark);
        EXPECT_NE(dynamic_cast<const kit::editor::TaskComponent*>(layout().componentByNodeId("t1")), nullptr);
        const QImage image = grabbed(dark);
        save(image, dark ? "editor_nodes_dark.png" : "editor_nodes_light.png");
        // Each divider is drawn in its colour; an index out of range draws as colour 0.
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(colorsIn(image, QStringLiteral("d%1").arg(i)).contains(dividerColor(i, dark).rgb())) << i << " dark " << dark;
        }
        EXPECT_TRUE(colorsIn(image, "d7").contains(dividerColor(0, dark).rgb()));
        EXPECT_FALSE(colorsIn(image, "d7").contains(dividerColor(2, dark).rgb()));
        EXPECT_GT(layout().componentRect("s1")->height(), 40);
        delete view;
        view = nullptr;
    }
}

TEST_F(AppNodeComponentsTest, TheCheckboxCompletesAndReopensTheLine) {
    openBody(false);
    auto* host = view->widgetForNode("t1");
    ASSERT_NE(host, nullptr);
    const auto* task = dynamic_cast<const kit::editor::TaskComponent*>(layout().componentByNodeId("t1"));
    ASSERT_NE(task, nullptr);
    QTest::mouseClick(host, Qt::LeftButton, {}, task->checkboxRect().center().toPoint());
    const auto* line = dynamic_cast<const TaskItemNode*>(model->document->nodeById("t1").get());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isCompleted());
    EXPECT_EQ(line->taskId(), QStringLiteral("task-1"));
    host = view->widgetForNode("t1");
    task = dynamic_cast<const kit::editor::TaskComponent*>(layout().componentByNodeId("t1"));
    QTest::mouseClick(host, Qt::LeftButton, {}, task->checkboxRect().center().toPoint(), 1000);
    EXPECT_FALSE(static_cast<const TaskItemNode&>(*model->document->nodeById("t1")).isCompleted());
}

}  // namespace app_node_components_test
}  // namespace quillane
