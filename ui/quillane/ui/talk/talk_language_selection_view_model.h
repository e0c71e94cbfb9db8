#pragma once

// The talk-language picker's state: the languages the voice backend supports (English until the
// stored list arrives), the typed query, the selected codes, and what the list shows: the
// selected languages first while nothing is typed, else every language whose name or code
// matches the query (letter case and accents ignored), in the stored order.

#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/ai_voice/zyn_powers_models.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane::talk {

class FetchAvailableTalkLanguagesUseCase;
class WatchAvailableTalkLanguagesUseCase;
using ai_voice::SupportedLanguage;

class TalkLanguageSelectionViewModel : public zyn::DisposeAwareChangeNotifier {
public:
    using OnLanguageSelected = std::function<void(const SupportedLanguage& language)>;
    struct FilteredLanguages {
        std::vector<SupportedLanguage> preamble;
        std::vector<SupportedLanguage> results;
    };

    TalkLanguageSelectionViewModel(std::shared_ptr<FetchAvailableTalkLanguagesUseCase> fetch,
                                   std::shared_ptr<WatchAvailableTalkLanguagesUseCase> watch);
    ~TalkLanguageSelectionViewModel() override;

    // Once (StateError "TalkLanguageSelectionViewModel is already initialized"): starts the fetch
    // from the backend without waiting and follows the stored list.
    void initialize(OnLanguageSelected onLanguageSelected, QSet<QString> selectedCodes);

    // A missing text counts as "".
    void search(const std::optional<QString>& text);
    void setQuery(const QString& query);
    const QString& query() const { return query_; }
    void clear() { setQuery(QString()); }
    void setSelectedCodes(QSet<QString> codes);
    const QSet<QString>& selectedCodes() const { return selectedCodes_; }
    void selectLanguage(const SupportedLanguage& language);

    const FilteredLanguages& filteredLanguages() const { return filtered_; }
    // What Enter chooses with nothing highlighted: the first listed language while a query is
    // typed, else none.
    std::optional<SupportedLanguage> enterChoice() const;

    void dispose() override;

private:
    void setLanguages(const std::vector<SupportedLanguage>& languages);
    void recompute();

    std::shared_ptr<FetchAvailableTalkLanguagesUseCase> fetch_;
    std::shared_ptr<WatchAvailableTalkLanguagesUseCase> watch_;
    // Keyed by code, in list order.
    std::vector<SupportedLanguage> languages_;
    QString query_;
    QSet<QString> selectedCodes_;
    OnLanguageSelected onLanguageSelected_;
    FilteredLanguages filtered_;
    kit::Subscription subscription_;
};

}  // namespace quillane::talk
