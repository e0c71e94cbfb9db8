/*
 * Finds the grapheme boundaries of a text and lays up to three colour spans backwards from its
 * end, so that no span cuts a cluster in two.
 */
#include "ui/quillane/ui/document/make/make_text_colors.h"

#include "kit/editor/model/attribution.h"

#include <QTextBoundaryFinder>

#include <memory>
#include <vector>

namespace quillane {

kit::editor::AttributedText MakeTextColors::styled(const QString& plainText) {
    kit::editor::AttributedText text(plainText);
    // The starts of the grapheme clusters, and the text's end.
    std::vector<int> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, plainText);
    // toNextBoundary gives -1 past the end, which stops the loop. An empty text leaves one
    // boundary, so zero clusters and no colour.
    for (qsizetype at = 0; at >= 0 && at <= plainText.size(); at = finder.toNextBoundary()) boundaries.push_back(int(at));
    const int clusters = int(boundaries.size()) - 1;
    static constexpr quint32 kColors[] = {kRed, kPink, kPurple};
    for (int pair = 0; pair < 3; ++pair) {
        // Counting from the end: clusters 2·pair + 1 and 2·pair + 2.
        const int lastCluster = clusters - 1 - 2 * pair;
        const int firstCluster = lastCluster - 1;
        if (lastCluster < 0) break;
        // With "abc" the second pair has lastCluster 0 and firstCluster -1, so pink covers only
        // the "a".
        const int start = boundaries[std::max(firstCluster, 0)];
        const int end = boundaries[lastCluster + 1] - 1;
        text.addAttribution(std::make_shared<kit::editor::ColorAttribution>(kColors[pair]), start, end);
    }
    return text;
}

}  // namespace quillane
