/*
 * Drives the formatting toolbar as a real widget on an overlay of 800 by 600, with an editor
 * fixture behind it. make() builds the scene, press() runs a button's handler, and spans() reads
 * back what the edit did to paragraph "p". Pending events are processed after each step so that
 * layout and visibility are settled before they are checked.
 */
#include "kit/async/clock.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/ui/document/editor/formatting/view/editor_format_options_toolbar.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/editor_toolbar/editor_toolbar.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace kit::editor;
using namespace kit::editor::testing;

// Stands in for the real handler: it notes the address and ignores the launch mode, so no browser
// opens.
class RecordingUrlHandler final : public UrlHandler {
public:
    void openUrl(const QString& url, std::optional<UrlHandlerLaunchMode>) override { opened << url; }
    QStringList opened;
};

class EditorFormatOptionsToolbarTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // Must follow the clock, which it refers to and which therefore has to be destroyed after it.
    kit::ClockScope scope{clock, clock};
    QWidget overlay;
    // Declared after the overlay and so destroyed before it: a toolbar still on the overlay at the
    // end of a test outlives its editor.
    std::unique_ptr<EditorFixture> fixture;
    std::shared_ptr<RecordingUrlHandler> urls = std::make_shared<RecordingUrlHandler>();
    EditorFormatOptionsToolbar* toolbar = nullptr;
    int closes = 0;

    // The nodes must include a text node "p" if spans() is used. The overlay owns the new toolbar,
    // so a test that calls this twice has to delete the first one itself.
    void make(std::vector<NodePtr> nodes, DocumentSelection selection) {
        overlay.resize(800, 600);
        zyn::QuillaneTheme::provide(&overlay, zyn::QuillaneThemeData());
        fixture = std::make_unique<EditorFixture>(std::move(nodes), selection);
        toolbar = new EditorFormatOptionsToolbar({fixture->editor.get(), urls, [this] { ++closes; }, {}}, &overlay);
        toolbar->setDisplayBounds(QRectF(0, 0, 800, 600));
        // The last input still missing; setting it is what makes the toolbar appear.
        toolbar->setSelectionRect(QRectF(100, 100, 60, 20));
        overlay.show();
        QApplication::processEvents();
    }
    QString spans() const {
        return spansOf(std::dynamic_pointer_cast<const TextNode>(fixture->document->nodeById("p"))->text());
    }
    // Calls the handler directly, without a mouse event. A failed assertion leaves only this
    // helper, and the test goes on after it.
    void press(const char* name) {
        auto* button = qobject_cast<zyn::ZynButton*>(toolbar->toolbar()->button(QString::fromUtf8(name)));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->props().onPressed) << name;
        button->props().onPressed();
        QApplication::processEvents();
    }
};

TEST_F(EditorFormatOptionsToolbarTest, ShowsBelowTheSelectionAndTogglesStyles) {
    make({paragraph("p", "see the plan")}, selection("p", 0, "p", 3));
    EXPECT_TRUE(toolbar->isVisible());
    // The selection rectangle ends at y = 120 and lies in the top left quarter, so the toolbar
    // sits 4 below it, aligned at x = 100.
    EXPECT_EQ(toolbar->geometry().topLeft(), QPoint(100, 124));
    press("bold");
    EXPECT_EQ(spans(), QStringLiteral("bold[0,2]"));
    EXPECT_TRUE(toolbar->toolbar()->findChild<QWidget*>("bold"));
    // The whole range is bold by now, so the same button removes the style.
    press("bold");
    EXPECT_EQ(spans(), QString());
    press("strikethrough");
    EXPECT_EQ(spans(), QStringLiteral("strikethrough[0,2]"));
    // Without a selection nothing shows.
    fixture->composer->clearSelection();
    QApplication::processEvents();
    EXPECT_FALSE(toolbar->isVisible());
}

TEST_F(EditorFormatOptionsToolbarTest, TheUrlFieldLinksTheTypedAddressWithHttps) {
    make({paragraph("p", "see the plan")}, selection("p", 8, "p", 12));
    press("link");
    auto* field = toolbar->toolbar()->urlField();
    ASSERT_NE(field, nullptr);
    field->controller()->setText(AttributedText("example.org"));
    field->confirm();
    QApplication::processEvents();
    EXPECT_EQ(spans(), QStringLiteral("link(https://example.org)[8,11]"));
    // An applied link closes the toolbar exactly once.
    EXPECT_EQ(closes, 1);
}

TEST_F(EditorFormatOptionsToolbarTest, ALinkAcrossTwoLinesCannotBeEdited) {
    make({paragraph("p", "one"), paragraph("q", "two")}, selection("p", 1, "q", 2));
    // The button is looked up here and not through press(), which would fail on the empty handler
    // that this test expects.
    auto* link = qobject_cast<zyn::ZynButton*>(toolbar->toolbar()->button("link"));
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->props().onPressed);
}

// Without the environment variable the pictures are only checked for being non-null; with it they
// are also saved for a look by eye.
TEST_F(EditorFormatOptionsToolbarTest, GrabsInBothThemes) {
    const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR");
    for (const bool dark : {false, true}) {
        make({paragraph("p", "see the plan", {{bold(), 0, 2}})}, selection("p", 0, "p", 3));
        // Has to follow make(), which sets the default theme.
        zyn::QuillaneTheme::provide(&overlay, zyn::themeFor(dark ? zyn::InterfaceTheme::dark : zyn::InterfaceTheme::light,
                                                            dark ? zyn::Brightness::dark : zyn::Brightness::light));
        QApplication::processEvents();
        QImage buttons = overlay.grab(toolbar->geometry().adjusted(-16, -16, 16, 16)).toImage();
        press("link");
        toolbar->toolbar()->urlField()->controller()->setText(AttributedText("example.org"));
        QApplication::processEvents();
        // The geometry is read again, as the URL field may have another size than the buttons. The
        // margin of 16 takes in what is drawn around the toolbar.
        QImage field = overlay.grab(toolbar->geometry().adjusted(-16, -16, 16, 16)).toImage();
        EXPECT_FALSE(buttons.isNull());
        EXPECT_FALSE(field.isNull());
        if (!dir.isEmpty()) {
            const QString theme = dark ? "dark" : "light";
            buttons.save(QDir(dir).filePath("toolbar_buttons_" + theme + ".png"));
            field.save(QDir(dir).filePath("toolbar_url_" + theme + ".png"));
        }
        // Both passes share the overlay, so a toolbar left on it would show up in the next
        // pictures.
        delete toolbar;
    }
}

}  // namespace
}  // namespace quillane
