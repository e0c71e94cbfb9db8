/*
 * Asks the voice backend for its settings and reduces them to the languages a user can pick; each
 * of the two failures leaves a breadcrumb before it throws.
 */
#include "ui/quillane/business_logic/talk/talk_service.h"

#include "ui/quillane/business_logic/ai_voice/zyn_powers.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"

#include <algorithm>

namespace quillane::talk {

// error_ must stay declared before what_: members are set in declaration order, and toString reads
// error_ to build the text that what returns.
TalkFetchSettingsException::TalkFetchSettingsException(QString error)
    : error_(std::move(error)), what_(toString().toStdString()) {}

QCoro::Task<std::vector<SupportedLanguage>> TalkService::fetchSupportedLanguages() {
    const RestResponse<ai_voice::SettingsResponse> response = co_await powers_->settingsV1Get();
    const std::optional<ai_voice::SettingsResponse> settings = ai_voice::talkSettingsOf(response);
    const QString category = QStringLiteral("zynpowers_settings");
    if (!settings) {
        errors_->leaveBreadcrumb(QStringLiteral("Fetching zynpowers settings failed"), category);
        // The response's own error text wins; without one the status is given, so a 503 reads as
        // "status 503".
        throw TalkFetchSettingsException(response.error.value_or(QStringLiteral("status %1").arg(response.statusCode())));
    }
    std::vector<SupportedLanguage> languages;
    for (const SupportedLanguage& language : settings->talkSupportedLanguages) {
        // An entry lacking either part is dropped without failing the rest.
        if (language.code && language.displayName)
            languages.push_back(language);
    }
    if (languages.empty()) {
        errors_->leaveBreadcrumb(QStringLiteral("No supported languages available"), category);
        throw TalkFetchSettingsException(QStringLiteral("No supported languages available"));
    }
    co_return languages;
}

std::vector<SupportedLanguage> sortedByDisplayName(std::vector<SupportedLanguage> languages) {
    // Capitals sort before small letters, so "Zulu" comes before "afrikaans"; an unset name counts
    // as empty and comes first.
    std::stable_sort(languages.begin(), languages.end(), [](const SupportedLanguage& a, const SupportedLanguage& b) {
        return a.displayName.value_or(QString()) < b.displayName.value_or(QString());
    });
    return languages;
}

}  // namespace quillane::talk
