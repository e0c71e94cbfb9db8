/*
 * Puts a real editor view over a test document and reads the results back as text or pixels.
 * open() builds the model, then the view inside the window, and has to run first: text(),
 * selectionText() and layout() follow the pointers it sets.
 */
#pragma once

#include "kit/async/fake_clock.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "kit/editor/view/document_editor_view.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace kit::editor::testing {

// An editor view in a window under a fake clock, with the toolkit's look on a plain stylesheet
// (no document padding, 600 wide column).
class EditorViewTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: the window goes before the model and deletes its
    // child view, so the view does not outlive the document it edits, nor the clock.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    std::unique_ptr<EditorFixture> model;
    QWidget window;
    DocumentEditorView* view = nullptr;

    static Stylesheet plainStylesheet() {
        Stylesheet s = Stylesheet::defaults();
        s.documentPadding = QMarginsF();
        s.padding = QMarginsF();
        s.maxWidth = 600;
        return s;
    }

    void open(std::vector<NodePtr> nodes, std::optional<DocumentSelection> selection = {},
              std::function<void(DocumentEditorView::Props&)> configure = {}, QSize size = QSize(600, 400)) {
        model = std::make_unique<EditorFixture>(std::move(nodes), std::move(selection));
        DocumentEditorView::Props props;
        props.editor = model->editor.get();
        props.stylesheet = plainStylesheet();
        // Runs after the defaults are set and before the props are moved into the view, so a test
        // can override the editor or the stylesheet.
        if (configure) configure(props);
        window.resize(size);
        view = new DocumentEditorView(std::move(props), &window);
        view->setGeometry(window.rect());
        window.show();
        QApplication::setActiveWindow(&window);
        view->setFocus();
        view->layoutNow();
    }

    QString text() const { return describeDocument(*model->document); }
    QString selectionText() const { return describeSelection(model->composer->selection()); }
    const DocumentLayout& layout() const { return view->documentLayout(); }

    // The view rendered as it shows (caret and all).
    QImage render() {
        QImage image(window.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        window.render(&painter);
        return image;
    }
};

}  // namespace kit::editor::testing
