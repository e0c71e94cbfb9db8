#include "ui/quillane/business_logic/app_services/foreground_app.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(ForegroundAppTest, EqualByNameBundleAndIconBytes) {
    const ForegroundApp mail{QStringLiteral("Mail"), QStringLiteral("org.example.mail"), QByteArray("\x89PNG", 4)};
    EXPECT_EQ(mail, (ForegroundApp{QStringLiteral("Mail"), QStringLiteral("org.example.mail"), QByteArray("\x89PNG", 4)}));
    EXPECT_FALSE(mail == (ForegroundApp{QStringLiteral("Mail"), QStringLiteral("org.example.mail"), QByteArray("\x89PNX", 4)}));
    EXPECT_FALSE(mail == (ForegroundApp{QStringLiteral("Mail"), QStringLiteral("org.example.mail"), std::nullopt}));
    EXPECT_EQ(mail.toString(), "ForegroundApp(name: Mail, bundleId: org.example.mail)");

    const auto renamed = mail.copyWith(QStringLiteral("Post"), std::optional<QByteArray>());
    EXPECT_EQ(renamed.bundleId, mail.bundleId);
    EXPECT_EQ(renamed.name, "Post");
    EXPECT_FALSE(renamed.icon);
    EXPECT_EQ(mail.copyWith(std::nullopt), mail);
}

}  // namespace
}  // namespace quillane
