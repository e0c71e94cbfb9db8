#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include <QMenu>

namespace zyn {
class ZynIconButton;
}

namespace quillane {

// The full-window screens the showcase offers, in its menu's order.
enum class ShowcaseType { loading, login, upgradeNeeded, maintenanceMode };

// "loading", "login", "upgradeNeeded", "maintenanceMode".
QString showcaseTypeName(ShowcaseType type);

// The screen of the selected type filling the surface (the intro flow page at first, for
// `login`), and 20 from the right and bottom edges a fire button "Choose Showcase" whose menu
// lists the four types; choosing one shows its screen.
class ShowcaseContent final : public QWidget {
    Q_OBJECT
public:
    using ScreenBuilder = std::function<QWidget*(ShowcaseType type, QWidget* parent)>;
    static constexpr int kButtonInset = 20;
    static constexpr int kMenuRowHeight = 48;

    explicit ShowcaseContent(ScreenBuilder screen, QWidget* parent = nullptr);

    ShowcaseType selected() const { return selected_; }
    void select(ShowcaseType type);
    // The frame "showcase:<type>" holding the shown screen.
    QWidget* screen() const { return screen_; }
    zyn::ZynIconButton* menuButton() const { return button_; }
    // The menu while it shows, else none.
    QMenu* menu() const { return menu_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void openMenu();
    void place();

    ScreenBuilder build_;
    ShowcaseType selected_ = ShowcaseType::login;
    QPointer<QWidget> screen_;
    zyn::ZynIconButton* button_;
    QPointer<QMenu> menu_;
};

}  // namespace quillane
