#pragma once

// The toolbar's team avatar and parent lists: the team's initial in a small circle and "/ "
// when the list belongs to a team of the user, then the ancestors' titles, root first, laid
// out by layoutAncestorBreadcrumbs. The hovered title takes the active colour; a release over
// it reports that ancestor.

#include "ui/quillane/ui/document/page/ancestor_breadcrumbs_layout.h"
#include "ui/quillane/ui/document/page/document_view_model.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace quillane {

class AncestorBreadcrumbs final : public QWidget {
    Q_OBJECT
public:
    explicit AncestorBreadcrumbs(QWidget* parent = nullptr);

    std::function<void(const DocumentAncestor&)> onAncestorPressed;
    void setAncestors(std::vector<DocumentAncestor> ancestors);
    // The team's name when its avatar is shown, else none.
    void setTeam(std::optional<QString> teamName);
    const std::vector<DocumentAncestor>& ancestors() const { return ancestors_; }
    // The layout of the last paint (titles relative to where they start).
    const AncestorBreadcrumbsLayout& lastLayout() const { return layout_; }
    std::optional<int> hoveredIndex() const { return hovered_; }
    // The "/ " after the team's avatar: only with parent titles to lead to.
    bool showsLeadingSeparator() const { return team_ && !ancestors_.empty(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qreal titlesLeft() const;
    void relayout();

    std::vector<DocumentAncestor> ancestors_;
    std::optional<QString> team_;
    AncestorBreadcrumbsLayout layout_;
    std::optional<int> hovered_;
};

}  // namespace quillane
