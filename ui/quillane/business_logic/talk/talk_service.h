#pragma once

// The languages dictation supports, as the voice backend's settings give them.

#include "ui/quillane/business_logic/ai_voice/zyn_powers_models.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace quillane {
class ErrorReportingService;
}
namespace quillane::ai_voice {
class ZynPowers;
}

namespace quillane::talk {

using ai_voice::SupportedLanguage;

// The settings could not be had, or held no usable language. Prints
// "TalkFetchSettingsException{error: <error>}".
class TalkFetchSettingsException : public std::exception {
public:
    explicit TalkFetchSettingsException(QString error);
    const QString& error() const { return error_; }
    QString toString() const { return QStringLiteral("TalkFetchSettingsException{error: %1}").arg(error_); }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString error_;
    std::string what_;
};

class TalkService {
public:
    TalkService(std::shared_ptr<ai_voice::ZynPowers> powers, std::shared_ptr<ErrorReportingService> errors)
        : powers_(std::move(powers)), errors_(std::move(errors)) {}

    // The languages with both a code and a display name, in the server's order. Fails with
    // TalkFetchSettingsException on an answer other than 200 or when none is left.
    QCoro::Task<std::vector<SupportedLanguage>> fetchSupportedLanguages();

private:
    std::shared_ptr<ai_voice::ZynPowers> powers_;
    std::shared_ptr<ErrorReportingService> errors_;
};

// By display name, in plain code-unit order (case-sensitive, no collation); stable.
std::vector<SupportedLanguage> sortedByDisplayName(std::vector<SupportedLanguage> languages);

}  // namespace quillane::talk
