#pragma once

// The pages of a router's stack as widgets: one widget per page name, kept while the name stays
// in the stack, made by the page factory when it appears.

#include "kit/router/router.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace kit::router {

class PageStackView : public QWidget {
public:
    struct Entry {
        Page page;
        QPointer<QWidget> widget;
    };
    // Makes the view of a page (its parent is set by the presenter).
    using Factory = std::function<QWidget*(const Page& page, QWidget* parent)>;
    // Arranges the entries now in the stack; `removed` are the views of pages that left it, the
    // presenter's to delete (at once or after an animation).
    using Presenter = std::function<void(const std::vector<Entry>& entries, std::vector<QWidget*> removed)>;

    // Shows the router's pages from `firstIndex` on (1 skips the root page).
    PageStackView(Router& router, std::size_t firstIndex, Factory factory, QWidget* parent = nullptr);
    ~PageStackView() override;

    // The default presenter shows the top page over the whole view and deletes removed views.
    void setPresenter(Presenter presenter);
    const std::vector<Entry>& entries() const { return entries_; }
    // Takes the router's pages again (the router's listener calls it).
    void sync();
    // No longer follows the router: the views shown stay as they are and no page is made any
    // more (a view on its way out).
    void stopFollowing();
    bool isFollowing() const { return following_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void presentTop(const std::vector<Entry>& entries, std::vector<QWidget*> removed);

    Router& router_;
    std::size_t firstIndex_;
    Factory factory_;
    Presenter presenter_;
    std::vector<Entry> entries_;
    Router::ListenerId listener_;
    bool following_ = true;
};

}  // namespace kit::router
