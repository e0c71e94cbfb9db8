/*
 * Checks clipboard reading, writing and edit events against a scripted native side. Each test
 * serves the channel methods it needs, drives the real reader, writer or event classes through the
 * engine, and then inspects both the results and the calls the native side recorded. Tasks are
 * finished with run(), while results that come through callbacks are checked after
 * NativeSide::settle(). Recorded calls add up over a test, so the place of a count check among the
 * steps matters.
 */
#include "ui/zyn_clipboard/clipboard_events.h"
#include "ui/zyn_clipboard/clipboard_reader.h"
#include "ui/zyn_clipboard/clipboard_writer.h"
#include "ui/zyn_native_extensions/tests/native_side.h"

#include "kit/async/exception.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using panecraft::MethodCall;
using panecraft::Value;
using panecraft::ValueMap;
using testing::NativeSide;
using testing::run;

// The fileUri argument takes the identifier under which the item offers its URI, not the URI
// itself; the URI is served as ordinary item data.
Value item(std::int64_t handle, Value::List formats, Value fileUri = Value()) {
    return testing::itemInfoMap(handle, std::move(formats), {}, {}, std::move(fileUri));
}

// A clipboard of the native side: its items and the data of each (item handle, format).
class ClipboardTest : public ::testing::Test {
protected:
    // The handlers capture the fixture and look at items_ and data_ when called, so the members
    // are filled before anything is read. Each item must be a map with a "handle", as item() makes
    // it, because the lookup is not checked. Items 1 and 2 make getItems answer the list 1, 2, and
    // getItemInfo describes all items whatever handles it is asked about.
    void offer(std::vector<Value> items, std::map<std::pair<std::int64_t, std::string>, Value> data) {
        items_ = std::move(items);
        data_ = std::move(data);
        native_.serve(kClipboardReaderChannel, {{"newClipboardReader", [](const MethodCall&) {
                                                     return Value(ValueMap{{"handle", 1}, {"finalizableHandle", 1}});
                                                 }}});
        native_.serve(kDataReaderManagerChannel,
                      {{"getItems", [this](const MethodCall&) {
                            Value::List handles;
                            for (const auto& i : items_) handles.push_back(*i.as_map()->find_key("handle"));
                            return Value(std::move(handles));
                        }},
                       {"getItemInfo", [this](const MethodCall&) { return Value(ValueMap{{"items", Value(Value::List(items_))}}); }},
                       {"getItemData", [this](const MethodCall& call) {
                            const auto& m = *call.arguments.as_map();
                            // A pair that was not offered answers null instead of failing the
                            // call.
                            auto it = data_.find({*m.find_key("itemHandle")->as_i64(), *m.find_key("format")->as_string()});
                            return it == data_.end() ? Value() : it->second;
                        }}});
    }
    // Call offer() first: it installs the handlers this read goes through.
    std::shared_ptr<ClipboardReader> read() { return run(SystemClipboard::of(native_.engine()).read()); }

    NativeSide native_;
    std::vector<Value> items_;
    std::map<std::pair<std::int64_t, std::string>, Value> data_;
};

TEST_F(ClipboardTest, FormatsAreOrderedByTheItem) {
    offer({item(1, {"text/plain", "text/html"}), item(2, {"text/html", "text/plain"})}, {});
    auto reader = read();
    ASSERT_EQ(reader->items().size(), 2u);
    // Both items are asked with plain text first, so the reversed answer for the second can only
    // come from the item's own order. Comparing pointers works because each accessor returns the
    // same static object every time.
    const std::vector<const DataFormat*> asked{&Formats::plainText(), &Formats::htmlText()};
    EXPECT_EQ(reader->items()[0]->getFormats(asked), asked);
    EXPECT_EQ(reader->items()[1]->getFormats(asked), (std::vector<const DataFormat*>{&Formats::htmlText(), &Formats::plainText()}));
}

TEST_F(ClipboardTest, AFormatTheClipboardLacksReadsNullWithoutAsking) {
    offer({item(1, {"text/plain"})}, {{{1, "text/plain"}, Value("plain")}});
    auto reader = read();
    EXPECT_EQ(run(reader->readValue(Formats::htmlText())), std::nullopt);
    // This has to stand before the plain text read, which does call getItemData and would leave a
    // record.
    EXPECT_TRUE(native_.callsOf(kDataReaderManagerChannel, "getItemData").empty());
    EXPECT_EQ(run(reader->readValue(Formats::plainText())), std::optional<QString>(QStringLiteral("plain")));
}

TEST_F(ClipboardTest, FilesComeAsBytesAndAnUnexpectedValueReachesTheErrorCallback) {
    // Format 2 is PNG; text data is handed on as its UTF-8 bytes.
    offer({item(1, {"image/png"}), item(2, {"image/png"})}, {{{1, "image/png"}, Value("abc")}, {{2, "image/png"}, Value(5)}});
    auto reader = read();
    const auto& png = Formats::fileFormats()[1];
    QByteArray got;
    std::vector<QString> errors;
    auto onError = [&](std::exception_ptr e) { errors.push_back(kit::describeException(e)); };
    QByteArray again;
    std::optional<std::int64_t> sizeAfter;
    // The call returns its progress at once and hands over the file later, through the callback;
    // got stays empty until the native side has settled.
    auto progress = reader->items()[0]->getFile(&png, [&](std::shared_ptr<DataReaderFile> f) {
        got = run(f->readAll());
        // Read again, the file is whole.
        again = run(f->readAll());
        // The size is that of the UTF-8 bytes, 3 for "abc".
        sizeAfter = f->fileSize();
    }, onError);
    ASSERT_NE(progress, nullptr);
    NativeSide::settle();
    EXPECT_EQ(got, QByteArray("abc"));
    EXPECT_EQ(again, QByteArray("abc"));
    EXPECT_EQ(sizeAfter, std::optional<std::int64_t>(3));
    EXPECT_EQ(progress->fraction(), std::optional<double>(1.0));

    bool called = false;
    reader->items()[1]->getFile(&png, [&](std::shared_ptr<DataReaderFile>) { called = true; }, onError);
    NativeSide::settle();
    EXPECT_FALSE(called);
    // One error in total also proves that reading the first item reported none, since both reads
    // share onError.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Unexpected data type: "))) << errors[0].toStdString();

    // Without an error callback the error goes to the engine's error hook.
    std::vector<QString> reported;
    // The hook stays in place to the end of the test. The read below is the failing one again,
    // this time without onError, so the error is counted in reported and not in errors.
    kit::ErrorHookScope hook([&](std::exception_ptr e) { reported.push_back(kit::describeException(e)); });
    reader->items()[1]->getFile(&png, [&](std::shared_ptr<DataReaderFile>) { called = true; });
    NativeSide::settle();
    EXPECT_EQ(reported.size(), 1u);
    // A format the item does not offer gives null progress, and the callback is not used.
    EXPECT_EQ(reader->items()[0]->getFile(&Formats::fileFormats()[0], [](auto) {}), nullptr) << "no JPEG here";
}

TEST_F(ClipboardTest, AFileUriIsReadInPlace) {
    QTemporaryDir temp;
    QFile file(temp.filePath("note.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("in place");
    // Closing flushes the text to disk, so that the reader finds it when it opens the path itself.
    file.close();
    const std::string uri = QUrl::fromLocalFile(file.fileName()).toString().toStdString();
    offer({item(1, {"text/uri-list"}, Value("text/uri-list"))}, {{{1, "text/uri-list"}, Value(uri)}});
    auto reader = read();
    std::shared_ptr<DataReaderFile> got;
    // A null format asks for the item's file without naming a type. The name and contents below
    // come from the file on disk, as the clipboard data holds nothing but its URI.
    ASSERT_NE(reader->items()[0]->getFile(nullptr, [&](std::shared_ptr<DataReaderFile> f) { got = f; }), nullptr);
    NativeSide::settle();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->fileName(), std::optional<QString>(QStringLiteral("note.txt")));
    EXPECT_EQ(run(got->readAll()), QByteArray("in place"));
    // Unlike the file made from bytes in the previous test, one read in place can be read once;
    // the first readAll() disposes it.
    try {
        run(got->readAll());
        FAIL();
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Already disposed"));
    }
}

// The native side of writing: ids from 101; registration number `refuse` answers no id, and
// the write itself fails when `failWrite` is set.
struct WriterSide {
    NativeSide native;
    int registrations = 0;

    // The handler captures this, so a WriterSide must stay where it was built while the channel is
    // in use.
    explicit WriterSide(int refuse = 0, bool failWrite = false) {
        native.serve(kDataProviderManagerChannel, {{"registerDataProvider", [this, refuse](const MethodCall&) -> Value {
                                                        // The count goes up before the comparison, so the
                                                        // first registration is number 1 and the default
                                                        // refuse of 0 matches none. With refuse 2, the first
                                                        // call answers 101 and the second answers the text
                                                        // "no", which is not an id.
                                                        if (refuse == ++registrations) return Value("no");
                                                        return Value(std::int64_t(100 + registrations));
                                                    }}});
        native.serve(kClipboardWriterChannel, {{"writeToClipboard", [failWrite](const MethodCall&) -> Value {
                                                    if (failWrite) throw kit::PlatformException("busy", std::string("busy"));
                                                    return Value();
                                                }}});
    }
    // Returns the bare ids, in the order they were released.
    std::vector<Value> unregistered() {
        std::vector<Value> out;
        for (const auto& c : native.callsOf(kDataProviderManagerChannel, "unregisterDataProvider")) out.push_back(c.arguments);
        return out;
    }
};

class WriterTest : public ::testing::Test {
protected:
    std::vector<Value> unregistered() { return side_.unregistered(); }
    WriterSide side_;
    // Refers into side_, so it must be declared after it.
    NativeSide& native_ = side_.native;
};

TEST_F(WriterTest, CopiedDataIsOneItemAndAReleaseDisposesItOnce) {
    const CopiedData copied{QStringLiteral("<p>Hi</p>"), QStringLiteral("Hi")};
    auto item = copied.item();
    int disposed = 0;
    item->onDisposed().addListener([&] { ++disposed; });
    // The second item carries no data. It must neither be registered nor show up in the written
    // list.
    run(writeItemsToClipboard(native_.engine(), {item, std::make_shared<DataWriterItem>()}));
    const auto writes = native_.callsOf(kClipboardWriterChannel, "writeToClipboard");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].arguments, Value(Value::List{101})) << "the empty item is left out";
    const auto registered = native_.callsOf(kDataProviderManagerChannel, "registerDataProvider");
    ASSERT_EQ(registered.size(), 1u);
    const Value& reps = *registered[0].arguments.as_map()->find_key("representations");
    ASSERT_EQ(reps.as_list()->size(), 2u);
    // HTML goes first, because the order of representations is the order of preference a reader
    // sees.
    EXPECT_EQ(*(*reps.as_list())[0].as_map()->find_key("format"), Value("text/html"));
    EXPECT_EQ(*(*reps.as_list())[1].as_map()->find_key("format"), Value("text/plain"));

    EXPECT_EQ(native_.callUi(kClipboardWriterChannel, "releaseDataProvider", Value(101)), Value());
    NativeSide::settle();
    // The same release is sent a second time, to an id that is already gone. The listener must
    // still have run once and the id must have been unregistered once.
    native_.callUi(kClipboardWriterChannel, "releaseDataProvider", Value(101));
    NativeSide::settle();
    EXPECT_EQ(disposed, 1);
    EXPECT_EQ(unregistered(), (std::vector<Value>{Value(101)}));
}

// A write without data is still sent, once and with an empty list, and is not skipped; nothing is
// registered for it.
TEST_F(WriterTest, NoDataWritesAnEmptyList) {
    run(writeItemsToClipboard(native_.engine(), {std::make_shared<DataWriterItem>()}));
    EXPECT_TRUE(native_.callsOf(kDataProviderManagerChannel, "registerDataProvider").empty());
    ASSERT_EQ(native_.callsOf(kClipboardWriterChannel, "writeToClipboard").size(), 1u);
    EXPECT_EQ(native_.callsOf(kClipboardWriterChannel, "writeToClipboard")[0].arguments, Value(Value::List{}));
}

TEST(ClipboardWriteFailureTest, AFailedWriteOrRegistrationReleasesWhatThisWriteRegistered) {
    struct Case {
        const char* name;
        int refuse;
        bool failWrite;
        std::vector<Value> released;
    };
    // In the first case both items are registered before the write fails, so 101 and 102 are both
    // released. In the second only 101 was handed out, so it alone is released and the write is
    // never attempted.
    const Case cases[] = {{"write fails", 0, true, {Value(101), Value(102)}}, {"second registration fails", 2, false, {Value(101)}}};
    for (const auto& c : cases) {
        // A fresh side for each case starts the ids at 101 again and keeps the recorded calls
        // apart.
        WriterSide side(c.refuse, c.failWrite);
        auto a = CopiedData{QStringLiteral("a"), QStringLiteral("a")}.item();
        auto b = CopiedData{QStringLiteral("b"), QStringLiteral("b")}.item();
        int disposed = 0;
        a->onDisposed().addListener([&] { ++disposed; });
        EXPECT_ANY_THROW(run(writeItemsToClipboard(side.native.engine(), {a, b}))) << c.name;
        NativeSide::settle();
        EXPECT_EQ(side.unregistered(), c.released) << c.name;
        // Item a is registered in both cases, so its disposal is expected exactly once in each.
        EXPECT_EQ(disposed, 1) << c.name;
        EXPECT_EQ(side.native.callsOf(kClipboardWriterChannel, "writeToClipboard").size(), c.failWrite ? 1u : 0u) << c.name;
    }
}

TEST(ClipboardEventsTest, EditCommandsReachTheirListeners) {
    NativeSide native;
    // No handlers are given, as this test only needs the channel's calls recorded.
    native.serve(kClipboardEventManagerChannel);
    auto& events = ClipboardEvents::of(native.engine());
    NativeSide::settle();
    EXPECT_EQ(native.callsOf(kClipboardEventManagerChannel, "newClipboardEventsManager").size(), 1u);
    // With no listener at all, a command answers false, meaning nobody handled it.
    EXPECT_EQ(native.callUi(kClipboardEventManagerChannel, "copy"), Value(false));
    EXPECT_EQ(native.callUi(kClipboardEventManagerChannel, "selectAll"), Value(false));

    auto& text = TextEvents::of(native.engine());
    // A repeated of() for the same engine must not attach a second dispatcher; the listener count
    // further down checks that.
    TextEvents::of(native.engine());
    int selected = 0;
    const auto first = text.registerTextEventListener([&](TextEvent) { ++selected; return true; });
    text.registerTextEventListener([&](TextEvent) { ++selected; return false; });
    EXPECT_EQ(native.callUi(kClipboardEventManagerChannel, "selectAll"), Value(true));
    EXPECT_EQ(selected, 2) << "every listener hears it, even after one handled it";
    text.unregisterTextEventListener(first);
    // Only the listener that returns false is left, so the command is unhandled again.
    EXPECT_EQ(native.callUi(kClipboardEventManagerChannel, "selectAll"), Value(false));
    EXPECT_EQ(events.textEventListenerCount(), 1u) << "one dispatcher";

    bool wrote = false;
    events.addCutListener([&](ClipboardWriteEvent& e) {
        // The lambda is a temporary that dies before the coroutine is done with, so the flag is
        // passed as a parameter, which the coroutine frame copies, and not captured.
        e.addWrite([](bool* wrote) -> QCoro::Task<> {
            *wrote = true;
            co_return;
        }(&wrote));
    });
    EXPECT_EQ(native.callUi(kClipboardEventManagerChannel, "cut"), Value(true));
    // There is no settle() before this check: the write has already run when the "cut" call
    // returns.
    EXPECT_TRUE(wrote);
    // An unknown method answers null, which differs from the false of a known but unhandled
    // command.
    EXPECT_EQ(native.callUi(kClipboardEventManagerChannel, "other"), Value());
}

}  // namespace
}  // namespace zyn
