// Drops as a Qt drop's data delivers them: the payload of an in-application drag, links and
#include "ui/quillane/business_logic/drag_and_drop/tests/drag_test_support.h"
// text from other applications, and dropped files read into attachment sources.
#include "ui/quillane/business_logic/drag_and_drop/drop_data.h"

#include "kit/async/detached.h"
#include "kit/async/operation_errors.h"
#include "kit/json/checked_from_json_exception.h"
#include "ui/quillane/business_logic/attachments/attachment_source.h"

#include <QCoreApplication>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

// Each round delivers events that are already queued, so a handler that posts another event has it
// handled in a later round. With ten rounds per call, a caller waiting for a longer chain of
// events has to call this repeatedly, as contentOf does. It does not wait for work that has yet to
// post its event.
void pump() {
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The bytes of an attachment source, read to its end.
QByteArray contentOf(const std::shared_ptr<AttachmentSource>& source) {
    QByteArray bytes;
    bool done = false;
    // The listener writes to locals by reference, so the subscription is kept in this scope next
    // to them. Chunks are pulled: taking one asks for the next, and the end callback sets done.
    auto subscription = source->stream().listen([&](const QByteArray& chunk) {
        bytes += chunk;
        source->requestMore();
    }, {}, [&] { done = true; });
    // The first request follows listen, so the listener is in place before any chunk is asked for.
    source->requestMore();
    // At most 100 calls of ten rounds each, 1000 rounds in total, so a stream that never ends
    // fails the check below instead of hanging the test.
    for (int round = 0; round < 100 && !done; ++round) pump();
    EXPECT_TRUE(done);
    return bytes;
}

// A session of given items, for drops whose items Qt's single data object cannot show apart.
class ListedSession final : public DropSession {
public:
    // The items are handed back exactly as given, in order, which lets a test decide which item
    // comes first.
    explicit ListedSession(std::vector<DropItem> items) : items_(std::move(items)) {}
    std::vector<DropItem> items() const override { return items_; }

private:
    std::vector<DropItem> items_;
};

TEST(DropData, AnInApplicationDragCarriesItsPayload) {
    QMimeData dragged;
    writeLocalDragData(dragged, LocalDragData::task(TaskLocation::quillane(QuillaneType::today), "t1"));
    // The payload is written into the MIME data and read back through the session, so writer and
    // reader are checked against each other.
    const auto drop = DropData::fromDropSession(MimeDataDropSession(dragged));
    ASSERT_TRUE(drop.localDragData().has_value());
    EXPECT_EQ(*drop.localDragData(), LocalDragData::task(TaskLocation::quillane(QuillaneType::today), "t1"));
    EXPECT_TRUE(drop.hasLocalTask());
    EXPECT_FALSE(drop.hasExternalDropItems()) << "the payload type is no format taken from other applications";

    QMimeData none;
    const auto empty = DropData::fromDropSession(MimeDataDropSession(none));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.hasLocalTask());
    EXPECT_FALSE(empty.hasExternalDropItems());
    int files = 0;
    // Pumping before the count is checked gives a late delivery the chance to show up; without it,
    // zero would only mean "not yet".
    empty.handleDroppedFiles([&](std::shared_ptr<AttachmentSource>) { ++files; });
    pump();
    EXPECT_EQ(files, 0);

    QMimeData emptyObject;
    // An empty object is valid JSON but holds no payload. It reads as absent and does not throw,
    // unlike the malformed texts in the next test.
    emptyObject.setData(kLocalDragMimeType, "{}");
    const auto withoutPayload = DropData::fromDropSession(MimeDataDropSession(emptyObject));
    EXPECT_FALSE(withoutPayload.localDragData().has_value());
    EXPECT_TRUE(withoutPayload.isNotEmpty()) << "it still has its item";

    // The readers may be null because the checks on these items use just their payload, equality
    // and hash, and read no bytes.
    const DropItem plain{std::nullopt, {QStringLiteral("text/plain")}, nullptr};
    const DropItem carrying{parse(R"({"groupId":"g","runtimeType":"sidebarGroup"})"), {kLocalDragMimeType}, nullptr};
    EXPECT_FALSE(DropData::fromDropSession(ListedSession({plain, carrying})).localDragData().has_value())
        << "only the first item's payload is read";
    const auto carried = DropData::fromDropSession(ListedSession({carrying, plain}));
    EXPECT_EQ(carried.localDragData(), LocalDragData::sidebarGroup("g"));
    // Equality covers the whole item list, not just the payload: two separately built drops of the
    // same items are equal and hash alike, while leaving out the plain item makes them differ
    // although both still carry group "g".
    EXPECT_EQ(carried, DropData::fromDropSession(ListedSession({carrying, plain})));
    EXPECT_EQ(carried.hash(), DropData::fromDropSession(ListedSession({carrying, plain})).hash());
    EXPECT_NE(carried, DropData::fromDropSession(ListedSession({carrying})));
}

TEST(DropData, MalformedPayloadsFailAndBuildNothing) {
    const struct {
        QByteArray payload;
        // Tells the two failures apart. The first text breaks off after a colon, so it is not JSON
        // and gives a FormatException. The other two parse, but name a case or value that does not
        // exist, such as "elsewhere", and give a CheckedFromJsonException.
        bool decodingError;
    } cases[] = {
        {"{\"taskId\":\"t\",\"runtimeType\":", false},
        {R"({"taskId":"t","source":{"documentId":"d","runtimeType":"elsewhere"},"runtimeType":"task"})", true},
        {R"({"runtimeType":"page","type":"nowhere","sourceGroupIdentifier":{"runtimeType":"more"}})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload.toStdString());
        QMimeData data;
        data.setData(kLocalDragMimeType, c.payload);
        if (c.decodingError) {
            // The exception comes out of fromDropSession itself, so the caller is left with no
            // half-read drop.
            EXPECT_THROW(DropData::fromDropSession(MimeDataDropSession(data)), kit::CheckedFromJsonException);
        } else {
            EXPECT_THROW(DropData::fromDropSession(MimeDataDropSession(data)), kit::FormatException);
        }
    }
    QMimeData list;
    list.setData(kLocalDragMimeType, "[1,2]");
    EXPECT_FALSE(DropData::fromDropSession(MimeDataDropSession(list)).localDragData().has_value()) << "a payload that is no map is none";
}

TEST(DropData, TextAndLinksFromOtherApplicationsAreExternalItems) {
    QMimeData text;
    // The link is set as plain text, not as a URL list, and still counts as an external item.
    text.setText(QStringLiteral("https://example.com/a"));
    EXPECT_TRUE(DropData::fromDropSession(MimeDataDropSession(text)).hasExternalDropItems());
    QMimeData image;
    // Four bytes are no complete image; the drop is recognised by its MIME type.
    image.setData(QStringLiteral("image/webp"), "RIFF");
    EXPECT_TRUE(DropData::fromDropSession(MimeDataDropSession(image)).hasExternalDropItems());
    QMimeData unknown;
    unknown.setData(QStringLiteral("application/x-something-else"), "x");
    EXPECT_FALSE(DropData::fromDropSession(MimeDataDropSession(unknown)).hasExternalDropItems());

    const auto accepted = acceptedDropMimeTypes();
    // The check runs one way: each type in the format table must be accepted, while accepted types
    // outside the table pass.
    for (const auto& format : acceptedExternalDropFormats()) {
        for (const auto& type : format.mimeTypes) EXPECT_TRUE(accepted.contains(type)) << type.toStdString();
    }
    // Positions are pinned as well as names. A format inserted before "ico" moves it from index 9
    // and fails here.
    EXPECT_EQ(acceptedExternalDropFormats()[0].name, QStringLiteral("fileUri"));
    EXPECT_EQ(acceptedExternalDropFormats()[9].name, QStringLiteral("ico"));
}

TEST(DropData, DroppedFilesBecomeAttachmentSourcesNamedForDisplayOnly) {
    // The directory is removed with this object, so it has to outlive the reads below.
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("notes.txt"));
    // Spaces, a semicolon and a tilde must come back unchanged in fileName().
    const QString second = dir.filePath(QStringLiteral("photo; rm -rf ~.png"));
    for (const auto& [path, content] : {std::pair{first, QByteArray("hello")}, std::pair{second, QByteArray(200000, 'x')}}) {
        // The QFile is destroyed at the end of each pass, which flushes and closes it, so the
        // content is on disk before the drop reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QMimeData data;
    // Two readable files, one path that was never created and one web link. Each becomes an item,
    // so the size is 4, but two sources and one error come out: the link yields neither.
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.txt"))), QUrl::fromLocalFile(second),
                  QUrl(QStringLiteral("https://example.com/page"))});
    const auto drop = DropData::fromDropSession(MimeDataDropSession(data));
    ASSERT_EQ(drop.dropItems().size(), 4u);
    EXPECT_TRUE(drop.hasExternalDropItems());

    std::vector<std::exception_ptr> errors;
    // The hook is in place before the reads start, because they fail after handleDroppedFiles has
    // returned.
    kit::ErrorHookScope hook([&](std::exception_ptr error) { errors.push_back(error); });
    std::vector<std::shared_ptr<AttachmentSource>> sources;
    drop.handleDroppedFiles([&](std::shared_ptr<AttachmentSource> source) { sources.push_back(std::move(source)); });
    EXPECT_TRUE(sources.empty()) << "the files are delivered later";
    pump();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0]->fileName(), QStringLiteral("notes.txt"));
    EXPECT_EQ(sources[0]->size(), 5);
    EXPECT_EQ(contentOf(sources[0]), QByteArray("hello"));
    EXPECT_EQ(sources[1]->fileName(), QStringLiteral("photo; rm -rf ~.png"));
    EXPECT_EQ(contentOf(sources[1]).size(), 200000);
    EXPECT_EQ(errors.size(), 1u) << "the missing file's read error goes to the error handler";
    for (const auto& source : sources) {
        // Closing a source a second time must be harmless.
        source->close();
        source->close();
    }

    // Data held in memory: no name, its byte count as size; its stream once only.
    QMimeData png;
    // The length is given explicitly: one byte 0x89, three letters and four control bytes make the
    // 8 expected from fileSize().
    png.setData(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    const auto memory = DropData::fromDropSession(MimeDataDropSession(png));
    std::shared_ptr<DataReaderFile> file;
    memory.dropItems()[0].reader->getFile([&](std::shared_ptr<DataReaderFile> delivered) { file = std::move(delivered); });
    pump();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->fileName(), std::nullopt);
    EXPECT_EQ(file->fileSize(), 8);
    file->getStream();
    // The first call uses up the stream even though nothing listened to it.
    EXPECT_THROW(file->getStream(), kit::StateError);
    file->close();
    file->close();
}

}  // namespace
}  // namespace quillane::testing
