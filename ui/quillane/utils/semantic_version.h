#pragma once

// Semantic versions ("major.minor.patch", optionally "-" pre-release identifiers and "+" build
// identifiers), ordered as the application's upgrade checks need them: by the three numbers,
// then a pre-release below the release, then identifier by identifier (numbers numerically, a
// number below a text, texts by character codes, a shorter list below a longer one that starts
// the same), then a version without build identifiers below the same version with some, the
// build identifiers compared the same way. Unlike SemVer precedence, build identifiers order.
#include <QString>
#include <QStringList>

#include <compare>
#include <cstdint>
#include <optional>

namespace quillane {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    QStringList preRelease;
    QStringList build;

    // Nothing for a text that is no such version.
    static std::optional<SemanticVersion> tryParse(const QString& text);
    // Fails with kit::FormatException "Could not parse \"<text>\".".
    static SemanticVersion parse(const QString& text);

    friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
    friend bool operator==(const SemanticVersion& a, const SemanticVersion& b) { return (a <=> b) == 0; }
};

}  // namespace quillane
