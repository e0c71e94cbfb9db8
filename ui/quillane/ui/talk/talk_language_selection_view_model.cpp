/*
 * Keeps the state behind a searchable language picker. The stored languages, the query and the
 * selected codes are the inputs, and recompute() derives the visible split from them. Later
 * changes to an input recompute first and notify second, so listeners read a list that matches the
 * inputs; initialize() recomputes without notifying. New languages arrive only through the watch
 * subscription, as the fetch's own result is not read here.
 */
#include "ui/quillane/ui/talk/talk_language_selection_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/talk/talk_repository.h"
#include "ui/quillane/business_logic/talk/talk_settings.h"
#include "ui/quillane/utils/fuzzy_value.h"

#include <algorithm>

namespace quillane::talk {

TalkLanguageSelectionViewModel::TalkLanguageSelectionViewModel(std::shared_ptr<FetchAvailableTalkLanguagesUseCase> fetch,
                                                               std::shared_ptr<WatchAvailableTalkLanguagesUseCase> watch)
    : fetch_(std::move(fetch)), watch_(std::move(watch)), languages_{englishTalkLanguage()} {
    // With no query and no selected codes yet, everything belongs in the results, so English is
    // listed even before initialize() runs.
    filtered_.results = languages_;
}

TalkLanguageSelectionViewModel::~TalkLanguageSelectionViewModel() { subscription_.cancel(); }

void TalkLanguageSelectionViewModel::initialize(OnLanguageSelected onLanguageSelected, QSet<QString> selectedCodes) {
    // The stored callback doubles as the mark of an earlier call, so the guard relies on callers
    // passing a non-empty one.
    if (onLanguageSelected_)
        throw kit::StateError(QStringLiteral("TalkLanguageSelectionViewModel is already initialized"));
    onLanguageSelected_ = std::move(onLanguageSelected);
    selectedCodes_ = std::move(selectedCodes);
    // The fetch stores what the backend offers, which reaches the watch below; a failure leaves
    // the stored list and is only reported.
    const auto fetchAndStore = [](std::shared_ptr<FetchAvailableTalkLanguagesUseCase> fetch) -> QCoro::Task<> {
        // The use case comes in as a parameter, which the coroutine frame keeps. A capture would
        // live in the lambda object, which is gone once initialize() returns while the fetch may
        // still be running.
        co_await fetch->call();
    };
    kit::startDetached(fetchAndStore(fetch_));
    subscription_.cancel();
    subscription_ = watch_->call().listen([this](const std::vector<SupportedLanguage>& languages) {
        // An empty stored list is ignored, so the picker keeps English or the last list it
        // received.
        if (languages.empty() || isDisposed())
            return;
        setLanguages(languages);
        recompute();
        notifyListeners();
    });
    recompute();
}

void TalkLanguageSelectionViewModel::setLanguages(const std::vector<SupportedLanguage>& languages) {
    std::vector<SupportedLanguage> byCode;
    for (const SupportedLanguage& language : languages) {
        // A missing code counts as "", so all entries without a code collapse into one, the last
        // of them.
        const QString code = language.code.value_or(QString());
        const auto same = std::find_if(byCode.begin(), byCode.end(),
                                       [&](const SupportedLanguage& l) { return l.code.value_or(QString()) == code; });
        if (same != byCode.end())
            *same = language;  // a later entry of a code replaces the earlier one in its place
        else
            byCode.push_back(language);
    }
    languages_ = std::move(byCode);
}

void TalkLanguageSelectionViewModel::search(const std::optional<QString>& text) { setQuery(text.value_or(QString())); }

void TalkLanguageSelectionViewModel::setQuery(const QString& query) {
    // An unchanged query stays silent, so clear() on an empty field notifies nobody.
    if (query == query_)
        return;
    query_ = query;
    recompute();
    notifyListeners();
}

void TalkLanguageSelectionViewModel::setSelectedCodes(QSet<QString> codes) {
    selectedCodes_ = std::move(codes);
    recompute();
    notifyListeners();
}

void TalkLanguageSelectionViewModel::selectLanguage(const SupportedLanguage& language) {
    if (onLanguageSelected_)
        onLanguageSelected_(language);
}

std::optional<SupportedLanguage> TalkLanguageSelectionViewModel::enterChoice() const {
    if (query_.isEmpty())
        return std::nullopt;
    if (!filtered_.preamble.empty())
        return filtered_.preamble.front();
    // A query puts its matches in the results, so Enter takes the first match in stored order, or
    // none when nothing matches.
    if (!filtered_.results.empty())
        return filtered_.results.front();
    return std::nullopt;
}

void TalkLanguageSelectionViewModel::recompute() {
    FilteredLanguages filtered;
    if (!query_.isEmpty()) {
        for (const SupportedLanguage& language : languages_) {
            if (FuzzyValue(language.displayName.value_or(QString())).matches(query_) ||
                FuzzyValue(language.code.value_or(QString())).matches(query_))
                filtered.results.push_back(language);
        }
    } else {
        // With en, de and fr stored and de selected, the preamble is de and the results are en and
        // fr.
        for (const SupportedLanguage& language : languages_) {
            if (selectedCodes_.contains(language.code.value_or(QString())))
                filtered.preamble.push_back(language);
            else
                filtered.results.push_back(language);
        }
    }
    filtered_ = std::move(filtered);
}

void TalkLanguageSelectionViewModel::dispose() {
    subscription_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane::talk
