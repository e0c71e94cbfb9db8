#pragma once

#include "kit/widgets/text_style.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_view_model.h"

#include <QTextLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quillane {

class UrlHandler;

// A message text with its links underlined and its mentions in bold, painted in one text layout
// and clipped where it does not fit. Selectable text selects by dragging, copies with Ctrl+C and
// offers Copy and Select All on a right click; its links show the pointing hand and open through
// the UrlHandler (web and mail addresses only). Not selectable, links are only underlined.
class AutoStyleText final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QString text;
        kit::TextStyle style;
        bool selectable = false;
        std::shared_ptr<AutoStyleTextViewModel> viewModel;  // required
        std::shared_ptr<UrlHandler> urlHandler;
    };

    explicit AutoStyleText(Props props, QWidget* parent = nullptr);
    ~AutoStyleText() override;

    void setText(const QString& text);
    const std::vector<StyledTextItem>& items() const { return props_.viewModel->items(); }
    // The piece under a point, and the plain text shown.
    std::optional<StyledTextItem> itemAt(QPointF point) const;
    QString shownText() const;
    // Where each link item is drawn, in this widget's coordinates.
    std::vector<std::pair<QString, QRectF>> linkRects() const;
    QString selectedText() const;
    void selectAll();
    void copy() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The text laid out again at the next use (its look or selection changed, or the width).
    void relayout();
    // The same, and its measures taken anew (its text, items or fonts changed).
    void remeasure();
    // `layout_` laid out at `width` (kept while it is laid out there).
    const QTextLayout& laidOutAt(int width) const;
    void layoutInto(QTextLayout& layout, qreal width) const;
    int offsetAt(QPointF point) const;
    void openLink(const QString& text);

    Props props_;
    // Laid out once for each width it is measured or drawn at: a list of many texts asks each
    // for its height more than once before it is drawn.
    mutable QTextLayout layout_;
    mutable std::optional<int> laidOutWidth_;
    mutable std::optional<QSize> sizeHint_;
    mutable std::vector<std::pair<int, int>> heights_;
    zyn::ChangeNotifier::ListenerId listening_ = 0;
    int anchor_ = -1;
    int extent_ = -1;
    QString pressedLink_;
};

}  // namespace quillane
