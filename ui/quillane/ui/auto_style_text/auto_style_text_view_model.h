#pragma once

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_parser.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

// The pieces of one message text, parsed again whenever the known users change (so a mention
// follows a renamed user and shows once the user is known). Items stay empty until the users
// stream gives its first list.
class AutoStyleTextViewModel : public zyn::DisposeAwareChangeNotifier {
public:
    // `watchUsers` gives every user without service accounts, on every change.
    AutoStyleTextViewModel(std::function<kit::Stream<std::vector<User>>()> watchUsers,
                           std::shared_ptr<const AutoStyleTextPatterns> patterns);

    void initialize(const QString& text);
    const std::vector<StyledTextItem>& items() const { return items_; }
    void dispose() override;

private:
    std::function<kit::Stream<std::vector<User>>()> watchUsers_;
    std::shared_ptr<const AutoStyleTextPatterns> patterns_;
    std::unique_ptr<AutoStyleTextParser> parser_;
    kit::Subscription subscription_;
    std::optional<std::vector<User>> lastUsers_;
    QHash<QString, User> users_;
    std::vector<StyledTextItem> items_;
};

}  // namespace quillane
