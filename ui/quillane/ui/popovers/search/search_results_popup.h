#pragma once

#include "ui/quillane/ui/popovers/search/search_popup_controller.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillane {

// The popup of a search that runs in a text field: the controller's items under the anchor, in
// the window's overlay, the selected one highlighted, rebuilt on every change of the controller.
// Choosing an item with the pointer reports its id; an optional create row shows while the term
// is not empty and equals no item title. A press outside the popup and outside the app's text
// fields (the tap-region group "QuillaneTextField") reports a tap outside.
class SearchResultsPopup final : public QObject {
    Q_OBJECT
public:
    struct Props {
        SearchPopupController* controller = nullptr;  // the caller's
        QWidget* anchor = nullptr;
        // The leading icon of an item (told whether it is the selected one); none: no icon.
        std::function<std::optional<zyn::QuillaneIconData>(const QString& id, bool selected)> leading;
        // That icon's colour (none: the rows' own colours, brighter on the selected one).
        std::function<std::optional<QColor>(const QString& id, bool selected)> leadingColor;
        // A view in front of an item instead of an icon (a person's avatar), made once per id.
        std::function<QWidget*(const QString& id, QWidget* parent)> leadingView;
        double leadingViewSize = 20;
        std::function<void(const QString& id)> onItemSelected;
        std::function<void()> onTapOutside;
        std::function<QString(const QString& term)> newItemTitle;
        std::function<void(const QString& term)> onNewItem;
        int width = 200;
        int maxHeight = 260;
    };

    explicit SearchResultsPopup(Props props, QObject* parent = nullptr);
    ~SearchResultsPopup() override;

    // Closed and reopened in place: the rows' widgets stay for the popup's whole life, so a
    // search that ends deletes nothing (rows deleted while the accessibility bridge tracks them
    // crashed in Qt's accessibility cache on X11).
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    // New callbacks and icons for the next opening (the controller stays).
    void setProps(Props props);
    zyn::SelectionPopover* popover() const { return popover_; }
    // The panel around it, in the overlay.
    QWidget* panel() const { return container_; }
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    zyn::SelectionPopoverConfig config();

    Props props_;
    // The anchor while it exists.
    QPointer<QWidget> anchor_;
    QPointer<QWidget> container_;
    QPointer<zyn::SelectionPopover> popover_;
    zyn::ChangeNotifier::ListenerId listening_ = 0;
    bool shown_ = true;
};

}  // namespace quillane
