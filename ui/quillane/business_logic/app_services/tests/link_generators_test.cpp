// The web links of lists and tasks, the identifiers and the shared-content check.
#include "ui/quillane/business_logic/app_services/id_generator.h"
#include "ui/quillane/business_logic/app_services/link_generators.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quillane {
namespace {

// An id is percent-encoded as a whole before it joins the path. The slash, question mark and hash
// in "../x?y#z" become %2F, %3F and %23, which leaves one segment after /lists/ or /tasks/ and no
// query or fragment. Dots stay as they are.
TEST(UrlGeneratorTest, EachIdIsOnePathSegment) {
    const UrlGenerator urls(QStringLiteral("app.quillane.test"));
    struct Case {
        const char* id;
        const char* list;
        const char* task;
    };
    const std::vector<Case> cases{
        {"5d2f8a40-7c1e", "https://app.quillane.test/lists/5d2f8a40-7c1e", "https://app.quillane.test/tasks/5d2f8a40-7c1e"},
        {"a/b", "https://app.quillane.test/lists/a%2Fb", "https://app.quillane.test/tasks/a%2Fb"},
        {"../x?y#z", "https://app.quillane.test/lists/..%2Fx%3Fy%23z", "https://app.quillane.test/tasks/..%2Fx%3Fy%23z"},
        {"caf\xc3\xa9 1", "https://app.quillane.test/lists/caf%C3%A9%201", "https://app.quillane.test/tasks/caf%C3%A9%201"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The ids hold UTF-8 bytes and must be read as such: é is the two bytes C3 A9 and comes
        // out as %C3%A9. The expected links are plain ASCII, so Latin-1 is enough for them.
        EXPECT_EQ(urls.getListUrl(QString::fromUtf8(c.id)), QString::fromLatin1(c.list));
        EXPECT_EQ(urls.getTaskUrl(QString::fromUtf8(c.id)), QString::fromLatin1(c.task));
    }
}

TEST(IdGeneratorTest, DefaultsToLowerCaseVersionFourUuids) {
    const IdGenerator ids;
    // The anchors refuse surrounding braces, and the classes refuse upper-case digits. The 4 that
    // opens the third group is the version, and 8, 9, a or b opening the fourth is the variant.
    const QRegularExpression v4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const QString first = ids.generate();
    EXPECT_TRUE(v4.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(ids.generate(), first);
}

TEST(IsValidSharedContentUseCaseTest, RefusesTheAppsOwnTextsAndLinks) {
    const IsValidSharedContentUseCase valid(QStringLiteral("app.quillane.test"));
    struct Case {
        const char* text;
        SharedContentKind kind;
        bool expected;
    };
    // The kind matters as much as the text: the same list link is refused as a url and accepted as
    // other. The second row shows that the host is found inside a longer text, without a scheme.
    const std::vector<Case> cases{
        {"https://app.quillane.test/lists/1", SharedContentKind::url, false},
        {"see app.quillane.test/tasks/2", SharedContentKind::text, false},
        {"https://app.quillane.test/lists/1", SharedContentKind::other, true},
        {"https://example.com/a", SharedContentKind::url, true},
        {"buy milk", SharedContentKind::text, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(valid.call(QString::fromLatin1(c.text), c.kind), c.expected);
    }
}

}  // namespace
}  // namespace quillane
