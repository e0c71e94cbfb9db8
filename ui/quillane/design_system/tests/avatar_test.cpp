/*
 * Checks the rules for initials and colours as plain functions, then the avatar widgets: which
 * content they choose, what they paint and how they animate. The widget tests share a fixture with
 * a themed window and a fake clock. Time moves when a test calls clock.advance, so values in the
 * middle of an animation can be checked without waiting.
 */
#include "kit/async/fake_clock.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/design_system/components/avatar/space_avatar.h"
#include "ui/quillane/design_system/components/avatar/user_initials.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

TEST(UserInitialsRules, InitialsOfNames) {
    // Initials come from the first two parts that yield a letter, in upper case: three names give
    // "AK", not first and last. Surrounding spaces, empty parts and emoji are skipped, and a text
    // without letters gives an empty string.
    struct Case {
        const char* name;
        QString initials;
    } cases[] = {
        {"Ada Lovelace", "AL"},
        {"  Ada Lovelace  ", "AL"},
        {"ada", "A"},
        {"Ada King Lovelace", "AK"},
        {"\xF0\x9F\x98\x80 \xF0\x9F\x8E\x89", ""},          // emoji only
        {"\xF0\x9F\x98\x80Zoe berg", "ZB"},                 // an emoji before the first letter
        {"e\xCC\x81mile zola", "MZ"},                       // é as e + combining accent: dropped, then "mile"
        {"Ada  Lovelace", "AL"},                            // a double space gives an empty part
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveInitials(QString::fromUtf8(c.name)), c.initials);
    }
}

// An independent statement of the hash: FNV-1a over the UTF-16 bytes in little-endian order.
std::uint32_t fnv1aOverUtf16Bytes(const QString& text) {
    std::uint32_t hash = 0x811C9DC5u;
    for (const QChar c : text) {
        // Low byte first, and the high byte is hashed even when it is zero: 'u' (0x0075)
        // contributes 0x75 and then 0x00.
        for (const unsigned byte : {unsigned(c.unicode() & 0xFF), unsigned(c.unicode() >> 8)}) {
            // FNV-1a xors before it multiplies. The product is meant to wrap at 32 bits, which
            // unsigned arithmetic guarantees.
            hash = (hash ^ byte) * 0x01000193u;
        }
    }
    return hash;
}

TEST(UserInitialsRules, ColoursFollowAStableHashOfTheIdElseTheName) {
    for (const QString& text : {QString("user-1"), QString("user-2"), QString("Ada Lovelace"), QString::fromUtf8("Zoë")}) {
        EXPECT_EQ(stableStringHash(text), fnv1aOverUtf16Bytes(text));
    }
    // The id decides when there is one, and the name is ignored; without an id the name is hashed
    // instead.
    EXPECT_EQ(colorIndexFor(QString("u1"), "Ada"), stableStringHash("u1"));
    EXPECT_EQ(colorIndexFor(std::nullopt, "Ada"), stableStringHash("Ada"));
    // The palette in its order, indices wrapping both ways.
    EXPECT_EQ(initialsColor(0).rgba(), 0xFFF44336u);
    // The palette has 18 entries: 17 is the last, 18 comes back to the first and -1 to the last.
    EXPECT_EQ(initialsColor(17).rgba(), 0xFF607D8Bu);
    EXPECT_EQ(initialsColor(18).rgba(), 0xFFF44336u);
    EXPECT_EQ(initialsColor(-1).rgba(), 0xFF607D8Bu);
    EXPECT_EQ(initialsColor(5).rgba(), 0xFF2196F3u);
    // Same name, different ids: colours by id.
    std::set<QRgb> colours;
    // Twenty ids cannot all differ among 18 colours, so the test asks just for more than one.
    for (int i = 0; i < 20; ++i) colours.insert(initialsColor(colorIndexFor(QString("id-%1").arg(i), "Sam")).rgba());
    EXPECT_GT(colours.size(), 1u);
}

class AvatarTest : public ::testing::Test {
protected:
    // Declaration order matters: members are destroyed in reverse, so the window and its child
    // widgets go while the fake clock is still installed.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    void SetUp() override {
        // The theme is set on the window before a test creates any widget, so children find it
        // from their constructors on.
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.resize(100, 100);
    }
    // What the widget paints, without any background.
    static QImage grab(QWidget* w) {
        QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Without DrawWindowBackground the pixels a widget does not paint stay transparent, which
        // the checks of the corners rely on.
        w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(AvatarTest, PhotoInitialsOrDefaultPicture) {
    using C = UserAvatar::Content;
    // A photo wins over a name. An empty photo address or an empty name counts as absent, and an
    // id alone gives the default picture. contentFor is called without building an avatar.
    struct Case {
        UserStub user;
        C content;
    } cases[] = {
        {{.photoUrl = "http://127.0.0.1:1/a.png"}, C::photo},
        {{.displayName = "Ada", .photoUrl = "http://127.0.0.1:1/a.png"}, C::photo},
        {{.displayName = "Ada", .photoUrl = ""}, C::initials},
        {{.userId = "u1"}, C::defaultPicture},
        {{.displayName = ""}, C::defaultPicture},
    };
    for (const auto& c : cases) EXPECT_EQ(UserAvatar::contentFor(c.user), c.content);
}

TEST_F(AvatarTest, InitialsAreDrawnOnTheColourAndFollowARename) {
    auto* avatar = new UserAvatar({.user = {.userId = "u7", .displayName = "Ada Lovelace"}, .size = 16}, &window);
    avatar->resize(16, 16);
    window.show();
    EXPECT_EQ(avatar->sizeHint(), QSize(16, 16));
    auto* initials = qobject_cast<UserInitials*>(avatar->contentWidget());
    ASSERT_TRUE(initials);
    EXPECT_EQ(initials->initials(), "AL");
    const QColor colour = initialsColor(stableStringHash("u7"));
    EXPECT_EQ(initials->color(), colour);
    // The disc in the colour at its edge, transparent in the corner.
    const QImage image = grab(avatar);
    // Pixel (1, 8) is at the disc's left edge at half height, clear of the letters; (0, 0) lies
    // outside the circle.
    EXPECT_EQ(image.pixelColor(1, 8).rgb(), colour.rgb());
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // A rename in the same place recomputes the initials.
    avatar->setProps({.user = {.userId = "u7", .displayName = "Grace Hopper"}, .size = 16});
    // The same UserInitials widget is updated in place, which also keeps the initials pointer
    // valid for the checks that follow.
    EXPECT_EQ(qobject_cast<UserInitials*>(avatar->contentWidget()), initials);
    EXPECT_EQ(initials->initials(), "GH");
    // Same name, new id: the colour has to follow the id.
    avatar->setProps({.user = {.userId = "u8", .displayName = "Grace Hopper"}, .size = 16});
    EXPECT_EQ(initials->color(), initialsColor(stableStringHash("u8")));
}

TEST_F(AvatarTest, OpacityFadesOver175Milliseconds) {
    auto* avatar = new UserAvatar({.user = {.displayName = "Ada"}, .size = 24}, &window);
    window.show();
    // The first opacity shows at once; a change through setProps is what animates.
    EXPECT_EQ(avatar->shownOpacity(), 1);
    avatar->setProps({.user = {.displayName = "Ada"}, .size = 24, .opacity = 0.2});
    // 80 of the 175 ms lie inside the fade, so the value is strictly between its ends. The next
    // step reaches 200 ms in total, past the end, where it must be exactly 0.2.
    clock.advance(80ms);
    EXPECT_GT(avatar->shownOpacity(), 0.2);
    EXPECT_LT(avatar->shownOpacity(), 1);
    clock.advance(120ms);
    EXPECT_DOUBLE_EQ(avatar->shownOpacity(), 0.2);
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

TEST_F(AvatarTest, SpaceAvatarsShowTheTeamPictureElseTheirIcon) {
    std::vector<QString> asked;
    const auto lookup = [&](const QString& id) -> std::optional<QString> {
        asked.push_back(id);
        if (id == "team-1") return QString("http://127.0.0.1:9/team.png");
        return std::nullopt;
    };
    // These avatars are on the stack with the window as parent. They are destroyed when the test
    // body ends, before the window, and detach from it, so nothing is deleted twice.
    SpaceAvatar team("team-1", 24, lookup, &window);
    SpaceAvatar personal("personal_space", 24, lookup, &window);
    SpaceAvatar other("team-2", 24, lookup, &window);
    // Each avatar looks its id up exactly once, during construction, and the personal space is
    // asked about like any other.
    EXPECT_EQ(asked, (std::vector<QString>{"team-1", "personal_space", "team-2"}));
    ASSERT_TRUE(team.photo());
    EXPECT_EQ(team.photo()->props().user.photoUrl, QString("http://127.0.0.1:9/team.png"));
    EXPECT_EQ(team.photo()->props().size, 24);
    EXPECT_EQ(personal.photo(), nullptr);
    EXPECT_EQ(other.photo(), nullptr);
    // No layout sizes these widgets, and grab makes its image from the widget's current size.
    personal.resize(24, 24);
    other.resize(24, 24);
    // Both draw a fill circle with their icon; the icons differ.
    const QImage a = grab(&personal), b = grab(&other);
    const QColor fill = zyn::ColorScheme::light().fill, shown = a.pixelColor(2, 12);
    EXPECT_NEAR(shown.alpha(), fill.alpha(), 1);
    EXPECT_NEAR(shown.red(), fill.red(), 3);  // read back from premultiplied pixels
    EXPECT_NEAR(shown.blue(), fill.blue(), 3);
    EXPECT_EQ(a.pixelColor(0, 0).alpha(), 0);
    // Size and circle are the same in both images, so a difference has to come from the icons.
    EXPECT_NE(a, b);
    EXPECT_EQ(personal.sizeHint(), QSize(24, 24));
}

TEST_F(AvatarTest, TheSettingsButtonScalesItsContentWhilePressed) {
    int presses = 0;
    auto* content = new QWidget;
    content->setFixedSize(40, 40);
    auto* button = new OrbitingAvatarsButton(content, [&] { ++presses; }, &window);
    button->setGeometry(10, 10, 40, 40);
    window.show();
    // The press goes to the native window, which exists once the window is shown, and is routed
    // from there. Window point (30, 30) is the centre of the button, which covers 10 to 50 in both
    // directions.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, {30, 30});
    // At 25 ms the scale is still on its way from 1 to 0.95; at 65 ms it has arrived.
    clock.advance(25ms);
    EXPECT_GT(button->shownScale(), 0.95);
    EXPECT_LT(button->shownScale(), 1);
    clock.advance(40ms);
    EXPECT_DOUBLE_EQ(button->shownScale(), 0.95);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, {30, 30});
    // Press and release together call the handler once.
    EXPECT_EQ(presses, 1);
    clock.advance(100ms);
    EXPECT_DOUBLE_EQ(button->shownScale(), 1);
}

}  // namespace
}  // namespace quillane
