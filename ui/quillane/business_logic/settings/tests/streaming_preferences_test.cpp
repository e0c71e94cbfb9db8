// Watchable entries over the one preferences store.
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"

#include "kit/json/json.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/inotify.h>
#include <unistd.h>

namespace quillane {
namespace {

Preference<int> counter(std::shared_ptr<StreamingPreferences> preferences, int fallback = 7) {
    return Preference<int>(std::move(preferences), QStringLiteral("counter"), fallback,
                           [](const int& value) { return QString::number(value); },
                           [](const QString& text) { return text.toInt(); });
}

class StreamingPreferencesTest : public ::testing::Test {
protected:
    std::shared_ptr<testing::MemoryPreferencesStore> store = std::make_shared<testing::MemoryPreferencesStore>();
    std::shared_ptr<StreamingPreferences> preferences = std::make_shared<StreamingPreferences>(store);
};

TEST_F(StreamingPreferencesTest, AWatchGetsTheCurrentValueThenEachChangedOneAndTheDefaultAfterRemoval) {
    auto entry = counter(preferences);
    auto other = counter(preferences);
    std::vector<int> seen;
    auto watch = entry.watch().listen([&](const int& value) { seen.push_back(value); });
    EXPECT_EQ(seen, std::vector<int>{7});

    EXPECT_TRUE(other.setValue(3));
    EXPECT_TRUE(other.setValue(3));
    EXPECT_TRUE(preferences->setString(QStringLiteral("another"), QStringLiteral("x")));
    EXPECT_TRUE(entry.setValue(4));
    EXPECT_TRUE(entry.clear());
    EXPECT_EQ(seen, (std::vector<int>{7, 3, 4, 7}));
    EXPECT_EQ(entry.getValue(), 7);
    // The default is never written back; the other key stays.
    EXPECT_FALSE(store->values.contains(QStringLiteral("counter")));
    EXPECT_EQ(store->values.value(QStringLiteral("another")), QStringLiteral("x"));

    // A later listener starts from the value stored now.
    EXPECT_TRUE(entry.setValue(9));
    EXPECT_EQ(store->values.value(QStringLiteral("counter")), QStringLiteral("9"));
    std::vector<int> late;
    auto lateWatch = other.watch().listen([&](const int& value) { late.push_back(value); });
    EXPECT_EQ(late, std::vector<int>{9});
}

TEST_F(StreamingPreferencesTest, AFailedStoreChangesNothingAndTellsNobody) {
    auto entry = counter(preferences);
    ASSERT_TRUE(entry.setValue(2));
    std::vector<int> seen;
    auto watch = entry.watch().listen([&](const int& value) { seen.push_back(value); });
    store->failing = true;
    EXPECT_FALSE(entry.setValue(1));
    EXPECT_FALSE(entry.clear());
    EXPECT_FALSE(preferences->setString(QStringLiteral("other"), QStringLiteral("x")));
    EXPECT_EQ(entry.getValue(), 2);
    EXPECT_EQ(seen, std::vector<int>{2});
}

// Counts the times a file in a folder is replaced (each write of the preferences renames a new
// file over the old one). The temporary files' own renames are watched too: the kernel folds an
// event into an unread one just like it, and each temporary name differs.
class Replacements {
public:
    explicit Replacements(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~Replacements() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool watching() const { return fd_ >= 0; }
    // The replacements of `name` since the last call.
    int of(const char* name) {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if ((event->mask & IN_MOVED_TO) && event->len > 0 && qstrcmp(event->name, name) == 0) ++count;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return count;
    }

private:
    int fd_;
};

class DeferredFlushTest : public ::testing::Test {
protected:
    kit::Json onDisk() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? kit::parseJson(file.readAll()) : kit::Json();
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("preferences.json"));
    std::shared_ptr<JsonFilePreferencesStore> store = std::make_shared<JsonFilePreferencesStore>(path);
    std::shared_ptr<StreamingPreferences> preferences = std::make_shared<StreamingPreferences>(store);
    Replacements writes{dir.path()};
};

// The writes queued inside nested scopes run when the outer one ends and reach the file in one
// write; a change made directly inside a scope is written at once.
TEST_F(DeferredFlushTest, TheWritesQueuedInAScopeGoToTheFileInOneWriteAtItsEnd) {
    ASSERT_TRUE(writes.watching());
    auto entry = counter(preferences);
    ASSERT_TRUE(preferences->setString(QStringLiteral("gone"), QStringLiteral("soon")));
    ASSERT_EQ(writes.of("preferences.json"), 1);
    std::vector<int> seen;
    auto watch = entry.watch().listen([&](const int& value) { seen.push_back(value); });
    int ran = 0;
    {
        const auto outer = preferences->deferFlush();
        EXPECT_TRUE(preferences->flushDeferred());
        preferences->beforeFlush([&] {
            ++ran;
            entry.setValue(1);
            entry.setValue(2);
            preferences->remove(QStringLiteral("gone"));
        });
        {
            const auto inner = preferences->deferFlush();
            preferences->beforeFlush([&] {
                ++ran;
                preferences->setString(QStringLiteral("encoded"), QStringLiteral("at the end"));
                // Work queued by queued work joins the same write.
                preferences->beforeFlush([&] {
                    ++ran;
                    preferences->setString(QStringLiteral("last"), QStringLiteral("too"));
                });
            });
        }
        EXPECT_EQ(ran, 0);
        EXPECT_TRUE(preferences->setString(QStringLiteral("direct"), QStringLiteral("now")));
        EXPECT_EQ(writes.of("preferences.json"), 1);
        EXPECT_EQ(onDisk(), (kit::Json{{"gone", "soon"}, {"direct", "now"}}));
    }
    EXPECT_FALSE(preferences->flushDeferred());
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(seen, (std::vector<int>{7, 1, 2}));
    EXPECT_EQ(writes.of("preferences.json"), 1);
    EXPECT_EQ(onDisk(), (kit::Json{{"direct", "now"}, {"counter", "2"}, {"encoded", "at the end"}, {"last", "too"}}));

    // After the scope each change is a write of its own again.
    EXPECT_TRUE(entry.setValue(3));
    EXPECT_TRUE(preferences->remove(QStringLiteral("direct")));
    EXPECT_EQ(writes.of("preferences.json"), 2);
}

// Inside a scope a direct change whose write fails still fails; the queued writes whose one write
// fails stay in memory and go out with the next write.
TEST_F(DeferredFlushTest, AFailedWriteInsideOrAtTheEndOfAScopeLosesNothingAndHidesNothing) {
    auto entry = counter(preferences);
    {
        const auto scope = preferences->deferFlush();
        preferences->beforeFlush([&] { entry.setValue(5); });
        // Nothing can replace a folder: every write fails.
        ASSERT_TRUE(QDir().mkdir(path));
        EXPECT_FALSE(preferences->setString(QStringLiteral("other"), QStringLiteral("x")));
        EXPECT_FALSE(preferences->getString(QStringLiteral("other")));
    }
    EXPECT_EQ(entry.getValue(), 5);
    EXPECT_EQ(writes.of("preferences.json"), 0);

    ASSERT_TRUE(QDir().rmdir(path));
    EXPECT_TRUE(preferences->setString(QStringLiteral("other"), QStringLiteral("y")));
    EXPECT_EQ(onDisk(), (kit::Json{{"counter", "5"}, {"other", "y"}}));
    EXPECT_EQ(JsonFilePreferencesStore(path).getString(QStringLiteral("counter")), QStringLiteral("5"));
}

}  // namespace
}  // namespace quillane
