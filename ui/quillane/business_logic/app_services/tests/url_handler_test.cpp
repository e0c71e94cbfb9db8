/*
 * Runs UrlHandlerImpl over a table of addresses with OpenedAddresses registered as the handler of
 * each scheme the table names. An allowed address has to arrive in its urls list, and a refused
 * one has to raise kit::Exception without arriving there.
 */
#include "ui/quillane/business_logic/app_services/url_handler.h"

#include <QDesktopServices>
#include <QUrl>
#include <gtest/gtest.h>

namespace quillane {
namespace {

// Takes the desktop's place for every scheme, so what the handler lets through is recorded here
// instead of launched.
class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    static constexpr const char* schemes[] = {"http", "https", "mailto", "file", "ftp", "javascript", "smb", "x-other"};
    OpenedAddresses() {
        for (const char* scheme : schemes) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // The handlers are registered for the whole process under this object's pointer, so they have
    // to be taken back before it goes.
    ~OpenedAddresses() override {
        for (const char* scheme : schemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QStringList urls;
public slots:
    void open(const QUrl& url) { urls << url.toString(); }
};

TEST(UrlHandlerTest, OpensWebAndMailAddressesOnly) {
    OpenedAddresses opened;
    UrlHandlerImpl handler;
    const std::vector<std::pair<const char*, bool>> cases{
        {"https://quillane.example/help", true},
        {"http://127.0.0.1:8080/legal", true},
        {"mailto:support@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://server/share", false},
        {"x-other:run", false},
        {"ftp://example.com/file", false},
        {"https://", false},
        {"mailto:", false},
        {"mailto:?body=https%3A%2F%2Fquillane.example%2Flists%2Fa", true},
        {"mailto:?subject=Trip&body=https%3A%2F%2Fquillane.example%2Flists%2Fa", true},
        {"mailto:?body=x&attach=%2Fetc%2Fpasswd", false},
        {"mailto:a@example.com?attachment=%2Fhome%2Fa%2F.ssh%2Fid_rsa", false},
        {"mailto:?cc=a@example.com", false},
        {"not a url at all", false},
    };
    QStringList expected;
    for (const auto& [url, opens] : cases) {
        const QString text = QString::fromLatin1(url);
        if (opens) {
            handler.openUrl(text, UrlHandlerLaunchMode::externalApplication);
            // Goes through QUrl::toString as the open slot does, so both lists show
            // percent-encoding the same way.
            expected << QUrl(text).toString();
        } else {
            try {
                handler.openUrl(text);
                // Records the failure without leaving the loop, so the remaining addresses are
                // still tried.
                ADD_FAILURE() << url << " was opened";
            } catch (const kit::Exception& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Could not open ") + text);
            }
        }
    }
    // Compared once after the loop, this checks the order as well, and that none of the refused
    // addresses reached the desktop before its exception.
    EXPECT_EQ(opened.urls, expected);
}

}  // namespace
}  // namespace quillane

#include "url_handler_test.moc"
