#pragma once

#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/widgets/focus.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar_controller.h"
#include "kit/widgets/scroll_view.h"

#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class ButtonInteraction;
}
namespace kit::editor {
class AttributedTextField;
}

namespace zyn {

class ZynButton;

// One tab's label: a text, an icon or both; or the search tab (the magnifier).
struct TabLabel {
    QString text;
    std::optional<QuillaneIconData> icon;
    bool isSearch = false;
    // Shown 4 after the text in the smaller secondary style (a count).
    QString trailing;
    static TabLabel search() { return {QString(), QuillaneIcons::search, true}; }
    friend bool operator==(const TabLabel&, const TabLabel&) = default;
};

// One pill-shaped tab: 32 high, at least 32 wide, radius 16; colours by selection, hover or
// focus, and press.
class TabTileContainer final : public QWidget {
    Q_OBJECT
public:
    TabTileContainer(TabLabel label, bool isSelected, std::function<void()> onTap, QWidget* parent = nullptr);
    QColor shownBackground() const;
    QColor shownText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TabLabel label_;
    bool selected_;
    kit::ButtonInteraction* interaction_;
};

// The search row that replaces the tabs while the search tab is selected: back, the field,
// and a clear button while there is text. Enter does nothing (Ctrl+Enter goes on to the page);
// Escape clears the text, or leaves the search when there is none.
class TabBarSearchInput final : public QWidget {
    Q_OBJECT
public:
    TabBarSearchInput(QString hint, std::function<void(const QString&)> onSearchTermChanged,
                      std::function<void()> onExitSearch, QMarginsF margin, QWidget* parent = nullptr);
    ~TabBarSearchInput() override;
    kit::editor::AttributedTextField& field() const { return *field_; }
    kit::editor::AttributedTextEditingController& controller() { return controller_; }
    QWidget* clearButton() const { return clear_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void clearSearchText();
    void exitSearch();

    kit::editor::AttributedTextEditingController controller_;
    kit::Subscription subscription_;
    std::function<void(const QString&)> onSearchTermChanged_;
    std::function<void()> onExitSearch_;
    QMarginsF margin_;
    QString lastTerm_;
    QWidget* back_ = nullptr;
    QWidget* clear_ = nullptr;
    kit::editor::AttributedTextField* field_ = nullptr;
};

// The tabs' row when they may not fit: a horizontal scroll view of the children at their natural
// widths, with a fading overlay over each clipped end (see tabBarOverlays). Overlays fade in and
// out over 250 ms; with scroll buttons, the overlay of the active end carries a chevron that
// scrolls all the way to its end over 250 ms.
class ScrollableTabBarContent final : public QWidget {
    Q_OBJECT
public:
    ScrollableTabBarContent(QWidget* row, QMarginsF padding, bool showScrollButtons, std::optional<QColor> overlayColor,
                            QWidget* parent = nullptr);
    ~ScrollableTabBarContent() override;

    kit::BoxScrollView* view() const { return view_; }
    TabBarOverlays overlays() const { return overlays_; }
    // The overlay over one end (its opacity now, and its button, null when it carries none).
    QWidget* overlay(ScrollablePosition position) const;
    double overlayOpacity(ScrollablePosition position) const;
    ZynButton* scrollButton(ScrollablePosition position) const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Overlay;
    void refresh();

    kit::BoxScrollView* view_;
    QMarginsF padding_;
    bool showScrollButtons_;
    std::optional<QColor> color_;
    TabBarOverlays overlays_;
    bool measured_ = false;
    Overlay* start_;
    Overlay* end_;
};

// The design system's row of tabs, driven by its owner's controller. The bar does not listen to
// the controller: its owner does, and calls rebuild() on each notification.
class ZynTabBar final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::vector<TabLabel> tabs;
        ZynTabBarController* controller = nullptr;  // the owner's
        QMarginsF padding;
        QMarginsF tabsPadding;
        QMarginsF searchMargin;
        QString searchHint;
        std::optional<QColor> scrollOverlayColor;
    };
    explicit ZynTabBar(Props props, QWidget* parent = nullptr);

    void setProps(Props props);
    void rebuild();
    int searchTabIndex() const { return searchIndex_; }
    bool searchActive() const;
    TabBarSearchInput* searchInput() const;
    std::vector<TabTileContainer*> tiles() const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onTapAt(int index);

    Props props_;
    int searchIndex_ = -1;
    int builtSelected_ = -1;  // the controller's selection the tiles were built for
    QPointer<QWidget> content_;
    bool focusSearch_ = false;
};

}  // namespace zyn
