/*
 * Drives the UI side of the native-extension classes against a played native side, checking both
 * the results they give and the channel calls they send. A NativeSide owns the engine and records
 * calls by channel, while handlers set through serve, or directly on a MethodChannel, supply the
 * answers. Tasks are finished with run, and settle lets detached work complete before calls are
 * counted. Refused engines, closed streams and the TMPDIR variable are shared by the whole
 * process, so the tests that change them put them back.
 */
#include "ui/zyn_native_extensions/data_provider.h"
#include "ui/zyn_native_extensions/data_reader.h"
#include "ui/zyn_native_extensions/native_extensions_context.h"
#include "ui/zyn_native_extensions/tests/native_side.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/codec/map_member.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zyn {
namespace {

using panecraft::map_member;
using panecraft::MethodCall;
using panecraft::Value;
using panecraft::ValueMap;
using testing::NativeSide;
using testing::run;

// Keeps only the nine permission bits, so a folder whose st_mode is 040700 gives 0700. A failed
// stat gives -1, which no masked mode can equal, so a missing path cannot match an expected mode.
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

TEST(NativeExtensionsContextTest, ARefusedEngineGetsNoChannelAndTheHandleIsAskedOnce) {
    NativeSide native;
    testing::refusedEngines().insert(&native.engine());
    EXPECT_THROW(NativeExtensionsContext::of(native.engine()).channel("DragManager"), kit::StateError);
    testing::refusedEngines().erase(&native.engine());
    // The refusal is not remembered: once the engine has left the set, the same lookup succeeds.
    EXPECT_NO_THROW(NativeExtensionsContext::of(native.engine()).channel("DragManager"));

    int asked = 0;
    // Takes the place of the handler the NativeSide constructor installed, which answers 7. It
    // must be set before the first engineHandle(), because that answer is kept; reading 11 shows
    // that this handler was the one asked.
    kit::MethodChannel(native.engine().binaryMessenger(), kEngineContextChannel)
        .setMethodCallHandler([&asked](MethodCall) -> QCoro::Task<Value> {
            ++asked;
            co_return Value(11);
        });
    auto& context = NativeExtensionsContext::of(native.engine());
    EXPECT_EQ(run(context.engineHandle()), 11);
    EXPECT_EQ(run(context.engineHandle()), 11);
    EXPECT_EQ(asked, 1);
}

TEST(NativeExtensionsContextTest, HandleErrorReportsTheFailureAndAnswersTheFallback) {
    std::vector<QString> reported;
    // The hook stays in force until the test ends, so it would also catch a report from the second
    // handleError below. The count staying at 1 shows that a successful body reports nothing.
    kit::ErrorHookScope hook([&](std::exception_ptr e) { reported.push_back(kit::describeException(e)); });
    const Value answer = run(handleError([]() -> QCoro::Task<Value> { throw kit::StateError(QStringLiteral("broken")); },
                                         [] { return Value("none"); }));
    EXPECT_EQ(answer, Value("none"));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("broken")));
    // The fallback here would give a null value, so 5 can only come from the body.
    EXPECT_EQ(run(handleError([]() -> QCoro::Task<Value> { co_return Value(5); }, [] { return Value(); })), Value(5));
    EXPECT_EQ(reported.size(), 1u);
}

TEST(DataProviderTest, RegistrationSendsTheProviderAndDisposalUnregistersOnceAfterTheNotifier) {
    NativeSide native;
    // Both the native handler and the dispose listener write to this one list, which makes their
    // relative order visible.
    std::vector<std::string> order;
    native.serve(kDataProviderManagerChannel, {{"registerDataProvider", [](const MethodCall&) { return Value(31); }},
                                               {"unregisterDataProvider", [&order](const MethodCall&) {
                                                    order.push_back("unregister");
                                                    return Value();
                                                }}});
    auto& manager = DataProviderManager::of(native.engine());
    DataProvider provider{{{QStringLiteral("text/plain"), Value("hi")}}, std::nullopt};
    auto handle = run(manager.registerProvider(provider));
    EXPECT_EQ(handle->id(), 31);
    EXPECT_TRUE(manager.holds(31));
    const auto registered = native.callsOf(kDataProviderManagerChannel, "registerDataProvider");
    ASSERT_EQ(registered.size(), 1u);
    // A plain value travels as a "simple" representation with its format and data. The missing
    // name is still sent, as a null under its key, rather than left out.
    const Value expected = ValueMap{{"representations", Value(Value::List{ValueMap{{"type", "simple"}, {"format", "text/plain"}, {"data", "hi"}}})},
                                    {"suggestedName", Value()}};
    EXPECT_EQ(registered[0].arguments, expected);
    ASSERT_NE(map_member(registered[0].arguments, "suggestedName"), nullptr);

    handle->onDispose().addListener([&] { order.push_back("notified"); });
    // The task is held and not yet run to its end, so the state between the request and the native
    // reply can be checked: the handle already counts as disposed while the manager still holds id
    // 31.
    auto first = handle->dispose();
    EXPECT_TRUE(handle->isDisposed());
    EXPECT_TRUE(manager.holds(31)) << "the handle leaves the table only after the native reply";
    run(std::move(first));
    // A second dispose must complete as well, but without another message; the single entry in
    // unregistered proves it.
    run(handle->dispose());
    EXPECT_EQ(order, (std::vector<std::string>{"notified", "unregister"}));
    EXPECT_FALSE(manager.holds(31));
    const auto unregistered = native.callsOf(kDataProviderManagerChannel, "unregisterDataProvider");
    ASSERT_EQ(unregistered.size(), 1u);
    EXPECT_EQ(unregistered[0].arguments, Value(31)) << "the bare id, not a map";
}

TEST(DataProviderTest, ANonIntegerIdFailsTheRegistration) {
    NativeSide native;
    // The id comes back as the string "7". It is not parsed into a number; the registration fails
    // instead.
    native.serve(kDataProviderManagerChannel, {{"registerDataProvider", [](const MethodCall&) { return Value("7"); }}});
    EXPECT_THROW(run(DataProviderManager::of(native.engine()).registerProvider(DataProvider{})), kit::FormatException);
}

TEST(DataProviderTest, LazyDataIsCancelledAndAVirtualFileFailsUnlessCancelledFirst) {
    NativeSide native;
    native.serve(kDataProviderManagerChannel);
    auto& manager = DataProviderManager::of(native.engine());
    EXPECT_EQ(native.callUi(kDataProviderManagerChannel, "getLazyData", ValueMap{{"valueId", 4}}), Value(ValueMap{{"type", "cancelled"}}));

    EXPECT_EQ(native.callUi(kDataProviderManagerChannel, "getVirtualFile",
                            ValueMap{{"sessionId", 3}, {"virtualFileId", 7}, {"streamHandle", 9}}),
              Value());
    // getVirtualFile itself is answered with null, and the failure follows as a separate
    // virtualFileError call. The queue must be drained before that call can be counted.
    NativeSide::settle();
    auto errors = native.callsOf(kDataProviderManagerChannel, "virtualFileError");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].arguments, Value(ValueMap{{"sessionId", 3}, {"errorMessage", "Virtual file (7)not found"}}));
    EXPECT_FALSE(manager.hasVirtualFileSession(3));
    // Too late, and a session never seen: nothing happens.
    native.callUi(kDataProviderManagerChannel, "cancelVirtualFile", Value(3));
    native.callUi(kDataProviderManagerChannel, "cancelVirtualFile", Value(99));
    EXPECT_TRUE(native.callsOf(kDataProviderManagerChannel, "virtualFileCancel").empty());
    EXPECT_TRUE(testing::closedStreams().empty());

    // A cancel that arrives before the error report has been answered closes the stream.
    native.serve(kDataProviderManagerChannel, {});
    // Both calls are started detached, with no event processing in between, so the cancel for
    // session 5 is already on its way while the error report is still open. Using callUi would
    // wait for the first answer and could let the session end before the cancel.
    kit::startDetached(kit::MethodChannel(native.engine().binaryMessenger(), std::string(kNativeChannelPrefix) + kDataProviderManagerChannel)
                           .invokeMethod("getVirtualFile", ValueMap{{"sessionId", 5}, {"virtualFileId", 8}, {"streamHandle", 12}}));
    kit::startDetached(kit::MethodChannel(native.engine().binaryMessenger(), std::string(kNativeChannelPrefix) + kDataProviderManagerChannel)
                           .invokeMethod("cancelVirtualFile", Value(5)));
    NativeSide::settle();
    // The pair is the stream handle from the request, 12, and the discard flag.
    EXPECT_EQ(testing::closedStreams(), (std::vector<std::pair<std::int32_t, bool>>{{12, true}}));
    auto cancels = native.callsOf(kDataProviderManagerChannel, "virtualFileCancel");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].arguments, Value(ValueMap{{"sessionId", 5}}));
    // The list outlives this test, and an entry left in it would break the emptiness check above
    // if the test ran again in the same process.
    testing::closedStreams().clear();
}

Value itemMap(std::int64_t handle, Value::List read, Value::List copy) {
    return testing::itemInfoMap(handle, Value::List{"text/plain"}, std::move(read), std::move(copy));
}

// Sets up a chain of native answers: the clipboard gives reader handle 5, that reader has the one
// item 101, and the item offers "a" and "b" for reading and "b" and "c" for copying. The overlap
// on "b" is what the receiver test relies on. A test that needs other answers serves the channel
// again, which replaces these.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        native_.serve(kClipboardReaderChannel, {{"newClipboardReader", [](const MethodCall&) {
                                                     return Value(ValueMap{{"handle", 5}, {"finalizableHandle", 5}});
                                                 }}});
        native_.serve(kDataReaderManagerChannel,
                      {{"getItems", [](const MethodCall&) { return Value(Value::List{101}); }},
                       {"getItemInfo", [](const MethodCall&) {
                            return Value(ValueMap{{"items", Value(Value::List{itemMap(101, {"a", "b"}, {"b", "c"})})}});
                        }}});
    }
    std::shared_ptr<DataReader> reader() { return run(ClipboardReaderChannel::of(native_.engine()).newClipboardReader()); }

    NativeSide native_;
};

TEST_F(ReaderTest, ItemsAreAskedOnceAndReceiversListReadFormatsFirst) {
    auto r = reader();
    // Both requests are made before either is awaited, so the second has to join the one in
    // progress; a later getItems() reuses the result too.
    auto first = r->getItems();
    auto second = r->getItems();
    EXPECT_EQ(run(std::move(first)).size(), 1u);
    EXPECT_EQ(run(std::move(second)).size(), 1u);
    EXPECT_EQ(native_.callsOf(kDataReaderManagerChannel, "getItems").size(), 1u);

    EXPECT_TRUE(run(DataReaderItem::getItemInfo({}, std::nullopt)).empty());
    EXPECT_TRUE(native_.callsOf(kDataReaderManagerChannel, "getItemInfo").empty()) << "no items, no call";

    // The timeout is sent in whole milliseconds and rounded down: 10999 microseconds become 10.
    auto infos = run(DataReaderItem::getItemInfo(run(r->getItems()), std::chrono::microseconds(10999)));
    ASSERT_EQ(infos.size(), 1u);
    std::vector<std::pair<QString, VirtualFileReceiver::Kind>> receivers;
    for (const auto& rc : infos[0].virtualFileReceivers) receivers.emplace_back(rc->format(), rc->kind());
    using K = VirtualFileReceiver::Kind;
    // "b" is in both lists but yields one receiver, of the read kind; only "c", which cannot be
    // read, is left to copy.
    EXPECT_EQ(receivers, (std::vector<std::pair<QString, K>>{{"a", K::read}, {"b", K::read}, {"c", K::copy}}));
    const auto asked = native_.callsOf(kDataReaderManagerChannel, "getItemInfo");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(*map_member(asked[0].arguments, "timeoutMillis"), Value(10));
    EXPECT_EQ(*map_member(asked[0].arguments, "itemHandles"), Value(Value::List{101}));
}

TEST_F(ReaderTest, ProgressFollowsTheNativeSideUntilTheReplyAndADisposedReaderSendsNothing) {
    auto r = reader();
    auto items = run(r->getItems());
    // The native side holds its answer until the test releases it.
    kit::Completer<Value> answer;
    std::vector<std::string> methods;
    // Replaces the fixture's handler, so calls now land in methods and not in the NativeSide
    // record. The items must be fetched before this, since everything except getItemData is
    // answered with null from here on.
    kit::MethodChannel(native_.engine().binaryMessenger(), std::string(kNativeChannelPrefix) + kDataReaderManagerChannel)
        .setMethodCallHandler([&](MethodCall call) -> QCoro::Task<Value> {
            methods.push_back(call.method);
            if (call.method != "getItemData") co_return Value();
            co_return co_await answer.future();
        });
    // The progress is available at once, while the data waits for the completer. Its id is what
    // ties the native updates below to this request.
    auto [data, progress] = items[0].getDataForFormat(QStringLiteral("text/plain"));
    EXPECT_EQ(progress->fraction(), std::nullopt);
    const std::int64_t id = progress->progressId();
    native_.callUi(kDataReaderManagerChannel, "updateProgress", ValueMap{{"progressId", id}, {"fraction", 0.5}});
    native_.callUi(kDataReaderManagerChannel, "setProgressCancellable", ValueMap{{"progressId", id}, {"cancellable", true}});
    EXPECT_EQ(progress->fraction(), std::optional<double>(0.5));
    EXPECT_TRUE(progress->cancellable());
    answer.complete(Value("data"));
    EXPECT_EQ(run(std::move(data)), Value("data"));
    // Completion sets the fraction to 1.0 by itself; the last value the native side sent was 0.5.
    EXPECT_EQ(progress->fraction(), std::optional<double>(1.0));
    native_.callUi(kDataReaderManagerChannel, "updateProgress", ValueMap{{"progressId", id}, {"fraction", 0.25}});
    EXPECT_EQ(progress->fraction(), std::optional<double>(1.0)) << "an ended progress changes no more";

    r->dispose();
    r->dispose();
    NativeSide::settle();
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "disposeReader"), 1);
    try {
        // The error is thrown by the call itself, not through the returned task, so nothing is
        // awaited here and no second getItemData goes out.
        items[0].getDataForFormat(QStringLiteral("text/plain"));
        FAIL() << "a disposed reader gave data";
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Attempting to get data from disposed reader."));
    }
    NativeSide::settle();
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "getItemData"), 1);
}

TEST_F(ReaderTest, AReaderNobodyHoldsIsDisposedNatively) {
    {
        auto r = reader();
        run(r->getItems());
    }
    // The reader was released at the closing brace, where nothing can wait for a reply, so its
    // disposeReader message has to be delivered here.
    NativeSide::settle();
    const auto disposed = native_.callsOf(kDataReaderManagerChannel, "disposeReader");
    ASSERT_EQ(disposed.size(), 1u);
    EXPECT_EQ(disposed[0].arguments, Value(5));
}

TEST_F(ReaderTest, AFailedCopyLeavesNoFolderAndAGoodOneIsRemovedOnClose) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Must be set before a copy starts, because the target folders are created below this path.
    qputenv("TMPDIR", temp.path().toUtf8());
    auto folders = [&] { return QDir(temp.path()).entryList({"vfr-*"}, QDir::Dirs); };
    QString copiedTo;
    native_.serve(kDataReaderManagerChannel,
                  {{"getItems", [](const MethodCall&) { return Value(Value::List{101}); }},
                   {"getItemInfo", [](const MethodCall&) { return Value(ValueMap{{"items", Value(Value::List{itemMap(101, {}, {"c"})})}}); }},
                   {"copyVirtualFile", [&](const MethodCall& call) -> Value {
                        const QString folder = QString::fromStdString(*map_member(call.arguments, "targetFolder")->as_string());
                        // The first call notes its folder and answers with a number; later calls
                        // find copiedTo filled, write three bytes and answer with a real path.
                        if (copiedTo.isEmpty()) {
                            copiedTo = folder;
                            return Value(42);  // not a path: the copy fails
                        }
                        QFile out(folder + "/copy.bin");
                        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
                        out.write("abc");
                        return Value((folder + "/copy.bin").toStdString());
                    }}});
    auto r = reader();
    auto infos = run(DataReaderItem::getItemInfo(run(r->getItems()), std::nullopt));
    auto receiver = infos[0].virtualFileReceivers.at(0);
    ASSERT_EQ(receiver->kind(), VirtualFileReceiver::Kind::copy);

    auto [failing, p1] = receiver->receiveVirtualFile();
    EXPECT_THROW(run(std::move(failing)), kit::FormatException);
    EXPECT_TRUE(folders().isEmpty());
    // The folder is already gone, so only its name is examined. The prefix shows that the empty
    // listing above was looking for the right folders.
    EXPECT_EQ(QFileInfo(copiedTo).fileName().left(4), QStringLiteral("vfr-"));

    auto [good, p2] = receiver->receiveVirtualFile();
    auto file = run(std::move(good));
    ASSERT_EQ(folders().size(), 1);
    EXPECT_EQ(modeOf(temp.path() + "/" + folders()[0]), 0700);
    EXPECT_EQ(run(file->readNext()), QByteArray("abc"));
    // The folder has to last as long as the file is open, and closing the file is what removes it.
    file->close();
    EXPECT_TRUE(folders().isEmpty());
    qunsetenv("TMPDIR");
}

TEST(VirtualFileTest, AFileIsReadInChunksOf256KiB) {
    QTemporaryDir temp;
    const QString path = temp.filePath("big.bin");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(600000, 'x'));
    out.close();
    bool closed = false;
    VirtualFileFromFile file(path, [&] { closed = true; });
    EXPECT_EQ(file.length(), std::optional<std::int64_t>(600000));
    std::vector<qsizetype> chunks;
    for (;;) {
        const QByteArray chunk = run(file.readNext());
        // The size is stored before the end check, so the list ends with the 0 of the empty chunk
        // that marks the end: 600000 = 2 * 262144 + 75712.
        chunks.push_back(chunk.size());
        if (chunk.isEmpty()) break;
    }
    EXPECT_EQ(chunks, (std::vector<qsizetype>{262144, 262144, 75712, 0}));
    file.close();
    file.close();
    EXPECT_TRUE(closed);
    // An absent file has no length, which differs from a length of 0.
    EXPECT_EQ(VirtualFileFromFile(temp.filePath("missing"), {}).length(), std::nullopt);
}

TEST(VirtualFileTest, EachFolderIsNewAndPrivate) {
    QTemporaryDir temp;
    qputenv("TMPDIR", temp.path().toUtf8());
    const QString made = createVirtualFileFolder();
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_EQ(modeOf(made), 0700);
    // A second folder under the same TMPDIR must get a name of its own.
    EXPECT_NE(createVirtualFileFolder(), made);
    qunsetenv("TMPDIR");
}

}  // namespace
}  // namespace zyn
