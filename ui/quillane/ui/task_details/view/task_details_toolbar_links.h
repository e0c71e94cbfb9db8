#pragma once

// The task details toolbar's outward buttons, left of the more-options button: the favicon of the
// last link written in the title (once its favicon's address is known) and the app the task was
// captured from (its icon and name, or a pill with its name). Both open their address in the
// desktop's handler, and only a web or mail address: anything else shows "Could not open <url>".
// The source app's button is inert when the task names no address.

#include "ui/quillane/database/source_app.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;

namespace zyn {
class ZynButton;
}

namespace quillane {

class AutoStyleTextPatterns;

class TaskDetailsToolbarLinks final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        // What finds a title's links; none: no favicon.
        std::shared_ptr<const AutoStyleTextPatterns> linkPatterns;
        // A link's favicon address; none: no favicon.
        std::function<QCoro::Task<std::optional<QString>>(QString link)> getFavicon;
        // Hands an address to the desktop; may fail ("Could not open <url>").
        std::function<void(const QString& url)> openUrl;
        std::function<void(const QString& message)> showError;
    };
    static constexpr double kButtonSize = 32;

    explicit TaskDetailsToolbarLinks(Props props, QWidget* parent = nullptr);

    // The title as it stands: its last link decides the favicon (an answer for an older link is
    // dropped).
    void setTitle(const QString& title);
    // The task's source app and the address it names; none: no button.
    void setSource(const std::optional<SourceApp>& app, const std::optional<QString>& url);

    QWidget* favicon() const { return favicon_.data(); }
    const QString& faviconLink() const { return link_; }
    zyn::ZynButton* sourceApp() const;

    // Opens a link as written (a bare domain gets "https://"); a refused one shows the error.
    void open(const QString& link);

private:
    void updateShown();

    Props props_;
    QHBoxLayout* row_ = nullptr;
    QString link_;
    QPointer<QWidget> favicon_;
    QPointer<QWidget> source_;
    std::optional<SourceApp> sourceApp_;
    std::optional<QString> sourceUrl_;
};

}  // namespace quillane
