#include "ui/quillane/ui/document/make/make_prompt.h"

namespace quillane {

std::optional<MakePrompt> MakePrompt::parse(const QString& text) {
    if (!text.startsWith(prefix, Qt::CaseInsensitive)) return std::nullopt;
    // White space counts in the Unicode sense (a no-break space too), as the prompt's trimming.
    int restStart = prefixEnd;
    while (restStart < text.size() && text.at(restStart).isSpace()) ++restStart;
    const int spaceCount = restStart - prefixEnd;
    const QString rest = text.mid(restStart).trimmed();
    MakePrompt result;
    if (!rest.isEmpty()) result.prompt = rest;
    result.showHint = !result.prompt && spaceCount <= 1;
    return result;
}

}  // namespace quillane
