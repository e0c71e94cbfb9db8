/*
 * Checks the engine's clipboard code against real X clients: the cases write through zyn and read
 * back with xclip, or let xclip own the clipboard and read it through zyn's reader. The fixture
 * gives each case its own engine and skips the case without an X server. The clipboard belongs to
 * the whole display, so a case that hands it to another process ends that process with endOwner
 * before it returns. Tasks are driven with run, and changes that arrive as X events are awaited
 * with wait_until.
 */
#include "tests/native_clients/native_clients_support.h"

#include "ui/zyn_clipboard/clipboard_reader.h"
#include "ui/zyn_clipboard/clipboard_writer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace native_clients {
namespace {

using zyn::CopiedData;
using zyn::Formats::htmlText;
using zyn::Formats::plainText;

class ClipboardX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so engine_ stays null and the case's body does not run.
        // TearDown still runs, where resetting a null pointer does nothing.
        if (!x_server.running || QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server for this test";
        engine_ = engineWithPlugins();
    }
    void TearDown() override {
        engine_.reset();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<kit::EngineInstance> engine_;
};

// Ends another client that owns the clipboard. Its exit empties the clipboard, and Qt reports
// that change a moment later; waiting for the report keeps it from landing in the next case,
// where it would look like a change of that case's own clipboard.
void endOwner(QProcess& owner) {
    // The spy has to exist before the kill: a change reported earlier than the spy would be
    // missed, and the wait would run out.
    QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::dataChanged);
    owner.kill();
    owner.waitForFinished(2000);
    EXPECT_TRUE(wait_until([&] { return !changed.isEmpty(); })) << "the owner's exit was not reported";
}

TEST_F(ClipboardX11Test, CopiedDataReachesOtherClientsAndIsReleasedByTheNextOwner) {
    const CopiedData copied{QStringLiteral("<p>Hi <b>you</b></p>"), QStringLiteral("Hi you")};
    auto item = copied.item();
    int registered = 0, disposed = 0;
    item->onRegistered().addListener([&] { ++registered; });
    item->onDisposed().addListener([&] { ++disposed; });
    run(zyn::writeItemsToClipboard(*engine_, {item}));
    EXPECT_EQ(registered, 1);

    const auto targets = runProgram("xclip", {"-selection", "clipboard", "-o", "-t", "TARGETS"});
    ASSERT_EQ(targets.exitCode, 0);
    const QList<QByteArray> offered = targets.out.split('\n');
    EXPECT_TRUE(offered.contains("text/html")) << targets.out.toStdString();
    EXPECT_TRUE(offered.contains("text/plain")) << targets.out.toStdString();
    // The bytes come from this process, which owns the selection, so Qt's events have to keep
    // running while xclip waits for its answer.
    EXPECT_EQ(runProgram("xclip", {"-selection", "clipboard", "-o", "-t", "text/html"}).out, copied.html.toUtf8());
    EXPECT_EQ(runProgram("xclip", {"-selection", "clipboard", "-o", "-t", "text/plain"}).out, copied.plainText.toUtf8());
    EXPECT_EQ(disposed, 0);

    // Another client takes the clipboard with HTML only; it stays in the foreground to serve it.
    QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::dataChanged);
    QProcess owner;
    owner.start("xclip", {"-quiet", "-selection", "clipboard", "-i", "-t", "text/html"});
    ASSERT_TRUE(owner.waitForStarted(5000));
    owner.write("<i>theirs</i>");
    // xclip reads its input to the end before it takes the selection, so ownership would not
    // change while this channel stays open.
    owner.closeWriteChannel();
    // Both conditions matter: disposed shows that the written item was let go, and the spy shows
    // that Qt has seen the new owner, which the read below depends on.
    EXPECT_TRUE(wait_until([&] { return disposed == 1 && !changed.isEmpty(); }));
    EXPECT_EQ(disposed, 1);

    auto reader = run(zyn::SystemClipboard::of(*engine_).read());
    EXPECT_EQ(run(reader->readValue(htmlText())), std::optional<QString>(QStringLiteral("<i>theirs</i>")));
    // The new owner offers HTML alone, so plain text left over from the earlier write must not
    // show up here.
    EXPECT_EQ(run(reader->readValue(plainText())), std::nullopt);
    EXPECT_FALSE(reader->canProvide(plainText()));
    endOwner(owner);
}

TEST_F(ClipboardX11Test, AReaderAnswersNullOnceTheClipboardChanged) {
    const CopiedData first{QStringLiteral("<p>one</p>"), QStringLiteral("one")};
    run(first.writeToClipboard(*engine_));
    auto reader = run(zyn::SystemClipboard::of(*engine_).read());
    // HTML and plain text are two formats of one item, hence a size of 1 and not 2.
    ASSERT_EQ(reader->items().size(), 1u);
    EXPECT_EQ(run(reader->readValue(plainText())), std::optional<QString>(QStringLiteral("one")));

    const CopiedData second{QStringLiteral("<p>two</p>"), QStringLiteral("two")};
    run(second.writeToClipboard(*engine_));
    wait_until([] { return QGuiApplication::clipboard()->text() == QLatin1String("two"); });
    // The old reader stays tied to the clipboard it was made from: it answers null, not "two", so
    // one reader cannot mix the data of two copies.
    EXPECT_EQ(run(reader->readValue(plainText())), std::nullopt);
    auto fresh = run(zyn::SystemClipboard::of(*engine_).read());
    EXPECT_EQ(run(fresh->readValue(htmlText())), std::optional<QString>(QStringLiteral("<p>two</p>")));
}

TEST_F(ClipboardX11Test, UriListsBecomeOneItemPerUri) {
    QProcess owner;
    owner.start("xclip", {"-quiet", "-selection", "clipboard", "-i", "-t", "text/uri-list"});
    ASSERT_TRUE(owner.waitForStarted(5000));
    // Each URI ends with CR LF, as the list format has it. The last pair must not produce a third,
    // empty item.
    owner.write("file:///tmp/a.txt\r\nhttps://example.org/b\r\n");
    owner.closeWriteChannel();
    ASSERT_TRUE(wait_until([] { return QGuiApplication::clipboard()->mimeData()->hasFormat("text/uri-list"); }));
    auto reader = run(zyn::SystemClipboard::of(*engine_).read());
    ASSERT_EQ(reader->items().size(), 2u);
    EXPECT_EQ(run(reader->items()[0]->readValue(zyn::Formats::fileUri())), std::optional<QUrl>(QUrl("file:///tmp/a.txt")));
    const auto second = run(reader->items()[1]->readValue(zyn::Formats::uri()));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->uri, QUrl("https://example.org/b"));
    endOwner(owner);
}

}  // namespace
}  // namespace native_clients
