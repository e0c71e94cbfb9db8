/*
 * Keeps one message text split into pieces and splits it again when a different user list arrives;
 * the parser looks mentions up in the id map, which is refilled just before each parse.
 */
#include "ui/quillane/ui/auto_style_text/auto_style_text_view_model.h"

namespace quillane {

AutoStyleTextViewModel::AutoStyleTextViewModel(std::function<kit::Stream<std::vector<User>>()> watchUsers,
                                               std::shared_ptr<const AutoStyleTextPatterns> patterns)
    : watchUsers_(std::move(watchUsers)), patterns_(std::move(patterns)) {}

void AutoStyleTextViewModel::initialize(const QString& text) {
    parser_ = std::make_unique<AutoStyleTextParser>(patterns_, [this](const QString& id) -> std::optional<User> {
        const auto found = users_.find(id);
        if (found == users_.end()) return std::nullopt;
        return *found;
    });
    subscription_ = {};
    // Cleared so that a second initialize() parses its new text even if the user list is
    // unchanged.
    lastUsers_.reset();
    if (!watchUsers_) return;
    subscription_ = watchUsers_().listen([this, text](const std::vector<User>& users) {
        if (isDisposed() || (lastUsers_ && *lastUsers_ == users)) return;
        lastUsers_ = users;
        users_.clear();
        for (const User& user : users) users_.insert(user.id, user);
        items_ = parser_->parse(text);
        notifyListeners();
    });
}

void AutoStyleTextViewModel::dispose() {
    // Ends the subscription first, so no list is handled while the base class disposes.
    subscription_ = {};
    zyn::DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
