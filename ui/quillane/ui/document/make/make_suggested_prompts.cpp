/*
 * Answers from a per-node map and, on a miss, draws from a list that is looked up once and then
 * outlives clear().
 */
#include "ui/quillane/ui/document/make/make_suggested_prompts.h"

#include "kit/async/random.h"
#include "ui/quillane/l10n/app_localizations.h"

namespace quillane {

QString MakeSuggestedPrompts::forNode(const QString& nodeId) {
    if (const auto found = byNode_.constFind(nodeId); found != byNode_.constEnd()) return *found;
    // Keys are padded to two digits: 1 gives makeSuggestedPrompt01.
    if (suggestions_.isEmpty())
        for (int i = 1; i <= kCount; ++i)
            suggestions_ << localizations_.lookup(QStringLiteral("makeSuggestedPrompt%1").arg(i, 2, 10, QLatin1Char('0')));
    const QString picked = suggestions_.at(qsizetype(random_.nextInt(kCount)));
    byNode_.insert(nodeId, picked);
    return picked;
}

}  // namespace quillane
