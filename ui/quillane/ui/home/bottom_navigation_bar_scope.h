#pragma once

// The registry of the bottom navigation bar's contents, placed by the home page around its app
// layout: route paths mapped to makers of bar content, and the bar's height. The bar itself
// shows only in the compact layout, which this platform never uses: the height stays 0 and no
// bar is drawn, but pages still register their contents.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quillane {

enum class BottomBarContentType { document, taskDetails };
enum class BottomBarContentAnimation { slide, fade };

struct GlobalBottomNavigationBarContent {
    std::optional<BottomBarContentType> type;
    // The animation from the previous content's type to this one (none: always `slide`).
    std::function<BottomBarContentAnimation(std::optional<BottomBarContentType> previous)> animation;
    bool showTopBorder = true;
    // The bar's view (none: nothing to show on this platform).
    std::function<QWidget*(QWidget* parent)> child;

    BottomBarContentAnimation animationFrom(std::optional<BottomBarContentType> previous) const {
        return animation ? animation(previous) : BottomBarContentAnimation::slide;
    }
};

using BottomBarContentBuilder = std::function<GlobalBottomNavigationBarContent()>;

class GlobalBottomNavigationBarScope final {
public:
    // `post` runs a callback after the current work (by default a zero timer of the current
    // context); `compactLayout` tells whether the bar can show (never here).
    explicit GlobalBottomNavigationBarScope(QWidget* host, std::map<QString, BottomBarContentBuilder> builders = {},
                                            std::function<void(std::function<void()>)> post = {}, bool compactLayout = false);
    ~GlobalBottomNavigationBarScope();
    GlobalBottomNavigationBarScope(const GlobalBottomNavigationBarScope&) = delete;
    GlobalBottomNavigationBarScope& operator=(const GlobalBottomNavigationBarScope&) = delete;

    // The scope of the nearest host above `widget` (itself included), or none.
    static GlobalBottomNavigationBarScope* maybeOf(const QWidget* widget);

    // After the current work: `builder` under `path`, replacing any, and the dependants hear it.
    // Given an `owner`, nothing is stored once the owner is gone by then (a page removed in the
    // same turn it was placed leaves no builder behind that reaches into it).
    void addContentBuilder(const QString& path, BottomBarContentBuilder builder, std::optional<std::weak_ptr<void>> owner = std::nullopt);
    // At once, without telling anyone.
    void removeContentBuilder(const QString& path);
    // After the current work, when it differs from the stored one.
    void updateHeight(double height);

    const std::map<QString, BottomBarContentBuilder>& contentBuilders() const { return builders_; }
    // The stored height in the compact layout, else 0.
    double height() const { return compact_ ? height_ : 0; }
    // Gone once the scope is.
    std::weak_ptr<bool> aliveToken() const { return alive_; }
    // Runs on each change of the builders or the height.
    void setOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

private:
    void later(std::function<void()> work);

    QPointer<QWidget> host_;
    std::map<QString, BottomBarContentBuilder> builders_;
    std::function<void(std::function<void()>)> post_;
    bool compact_;
    double height_ = 0;
    std::function<void()> onChanged_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The part of a page that registers its bar content under its route path: the first time the
// page is placed (`attach`) it remembers its path and the scope above it and registers there;
// when it goes, it removes its entry.
class GlobalBottomNavigationBarRegistration final {
public:
    explicit GlobalBottomNavigationBarRegistration(BottomBarContentBuilder build) : build_(std::move(build)) {}
    ~GlobalBottomNavigationBarRegistration();
    GlobalBottomNavigationBarRegistration(const GlobalBottomNavigationBarRegistration&) = delete;
    GlobalBottomNavigationBarRegistration& operator=(const GlobalBottomNavigationBarRegistration&) = delete;

    void attach(const QWidget* page, const QString& routePath);
    bool isRegistered() const { return registered_; }

private:
    BottomBarContentBuilder build_;
    bool registered_ = false;
    QString path_;
    GlobalBottomNavigationBarScope* scope_ = nullptr;
    std::weak_ptr<bool> scopeAlive_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Gives `page` a registration of `build` under `routePath`, made now (the page's first placing)
// and removed when the page is destroyed.
void registerBottomNavigationBarContent(QWidget* page, const QString& routePath, BottomBarContentBuilder build);

}  // namespace quillane
