#pragma once

#include "kit/codec/value.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace zyn {

// The engine's one counter of context-menu element ids: every element takes the next value.
class MenuIds {
public:
    static MenuIds& of(kit::EngineInstance& engine);
    std::int64_t next() { return next_++; }

private:
    std::int64_t next_ = 1;
};

// How icons are drawn for the native side.
struct IconTheme {
    std::optional<double> size;
    QColor color = QColor(0xFF090909);
    std::optional<double> fill, weight, grade, opticalSize;
};

struct MenuSerializationOptions {
    IconTheme iconTheme;
    IconTheme destructiveIconTheme;
    double devicePixelRatio = 1.0;
};

// A system symbol image by name, a glyph of the app's icon font, or one of the app's icon files
// (drawn by the app's own menus only: the platform's menus show no image for it).
struct MenuImage {
    enum class Kind { system, icon, file };
    Kind kind;
    QString name;
    char32_t codePoint = 0;

    static MenuImage system(QString name) { return {Kind::system, std::move(name), 0}; }
    static MenuImage icon(char32_t codePoint) { return {Kind::icon, {}, codePoint}; }
    static MenuImage file(QString path) { return {Kind::file, std::move(path), 0}; }
    // The glyph drawn centred in a square of the theme's size (which must be set), at the ratio.
    QImage asImage(const IconTheme& theme, double devicePixelRatio) const;
};

struct MenuActionAttributes {
    bool disabled = false;
    bool destructive = false;
};

// The shortcut shown beside an item (never registered).
struct MenuActivator {
    QString trigger;
    bool control = false, alt = false, meta = false, shift = false;
};

class MenuElement {
public:
    enum class Kind { menu, action, separator };
    virtual ~MenuElement() = default;
    virtual Kind kind() const = 0;
    std::int64_t uniqueId() const { return uniqueId_; }
    const std::optional<QString>& title() const { return title_; }
    const std::optional<MenuImage>& image() const { return image_; }
    virtual const MenuElement* find(std::int64_t id) const { return id == uniqueId_ ? this : nullptr; }
    virtual panecraft::Value serialize(const MenuSerializationOptions& options) const = 0;

protected:
    MenuElement(MenuIds& ids, std::optional<QString> title, std::optional<MenuImage> image)
        : uniqueId_(ids.next()), title_(std::move(title)), image_(std::move(image)) {}
    panecraft::Value serializeImage(const MenuSerializationOptions& options, bool destructive) const;

private:
    std::int64_t uniqueId_;
    std::optional<QString> title_;
    std::optional<MenuImage> image_;
};

using MenuElementPtr = std::shared_ptr<const MenuElement>;

class Menu final : public MenuElement {
public:
    Menu(MenuIds& ids, std::vector<MenuElementPtr> children, std::optional<QString> title = std::nullopt,
         std::optional<MenuImage> image = std::nullopt)
        : MenuElement(ids, std::move(title), std::move(image)), children_(std::move(children)) {}
    Kind kind() const override { return Kind::menu; }
    const std::vector<MenuElementPtr>& children() const { return children_; }
    const MenuElement* find(std::int64_t id) const override;
    panecraft::Value serialize(const MenuSerializationOptions& options) const override;

private:
    std::vector<MenuElementPtr> children_;
};

class MenuAction final : public MenuElement {
public:
    MenuAction(MenuIds& ids, std::function<void()> callback, QString title, std::optional<MenuImage> image = std::nullopt,
               std::optional<MenuActivator> activator = std::nullopt, MenuActionAttributes attributes = {})
        : MenuElement(ids, std::move(title), std::move(image)),
          callback_(std::move(callback)),
          activator_(std::move(activator)),
          attributes_(attributes) {}
    Kind kind() const override { return Kind::action; }
    void run() const {
        if (callback_) callback_();
    }
    const MenuActionAttributes& attributes() const { return attributes_; }
    const std::optional<MenuActivator>& activator() const { return activator_; }
    panecraft::Value serialize(const MenuSerializationOptions& options) const override;

private:
    std::function<void()> callback_;
    std::optional<MenuActivator> activator_;
    MenuActionAttributes attributes_;
};

class MenuSeparator final : public MenuElement {
public:
    explicit MenuSeparator(MenuIds& ids) : MenuElement(ids, std::nullopt, std::nullopt) {}
    Kind kind() const override { return Kind::separator; }
    panecraft::Value serialize(const MenuSerializationOptions& options) const override;
};

}  // namespace zyn
