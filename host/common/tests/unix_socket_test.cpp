/*
 * Exercises both ends of the helper's Unix socket inside one process, with forked children where a
 * peer must really have another uid. The accepting side runs as a detached coroutine that fills an
 * optional, while the test drives the connecting side through run_until_done. Both need the same
 * event loop, so nothing may block the thread while the listener still has work to do. The tests
 * that fork are skipped unless they run as root, because only root can switch to another user.
 */
#include "host/common/tests/test_support.h"
#include "host/common/unix_socket.h"

#include "kit/async/detached.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillane::host {
namespace {

using testing::run_until_done;
using testing::TempFolder;

TEST(ServerListener, ReplacesAStaleFileAndBindsPrivately) {
    TempFolder folder;
    const std::string path = folder.path() + "/sock";
    ::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0644));  // left behind by a helper that died
    auto listener = ServerListener::create("sock", folder.path());
    ASSERT_TRUE(listener) << listener.error().message();
    struct stat info {};
    // lstat does not follow links, so the mode checked is that of the entry itself.
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The name clients connect to appears only by the rename of a socket that is already private
// and listening: inotify never sees it created in place (where bind() would make it under the
// umask), only moved there.
TEST(ServerListener, TheSocketsNameAppearsOnlyOnceItIsPrivateAndListening) {
    TempFolder folder;
    // The watch must be in place before the listener is created, or its first events would be
    // missed. Non-blocking mode lets the read loop below end once the queue is empty.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
    auto listener = ServerListener::create("sock", folder.path());
    ASSERT_TRUE(listener) << listener.error().message();
    std::vector<std::pair<std::string, std::uint32_t>> events;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            events.emplace_back(event->len ? std::string(event->name) : std::string(), event->mask);
            // Records vary in size: event->len counts the name with its padding of null bytes.
            // Building the string from a C string drops that padding, while the step to the next
            // record must include it.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    // The comparison is exact, so a "sock" with IN_CREATE, or the two events in the other order,
    // fails the test.
    const std::vector<std::pair<std::string, std::uint32_t>> expected{{"sock.new", IN_CREATE}, {"sock", IN_MOVED_TO}};
    EXPECT_EQ(events, expected);
    struct stat info {};
    ASSERT_EQ(::lstat((folder.path() + "/sock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The rename leaves nothing behind under the temporary name.
    EXPECT_NE(::lstat((folder.path() + "/sock.new").c_str(), &info), 0);
    auto connected = run_until_done(connect_unix_socket("sock", folder.path()));
    EXPECT_TRUE(connected.connection);
}

TEST(ServerListener, BindFailureNamesThePath) {
    TempFolder folder;
    // Longer than sun_path, which holds 108 bytes on Linux, so no socket can be bound to it. The
    // message is expected to give the final path, without the ".new" used while binding.
    const std::string long_name(120, 'x');
    auto listener = ServerListener::create(long_name, folder.path());
    ASSERT_FALSE(listener);
    EXPECT_EQ(listener.error().message(), "Failed to bind unix domain socket to " + folder.path() + "/" + long_name);
}

TEST(ServerListener, AcceptsOurUserAndRelaysFrames) {
    TempFolder folder;
    auto listener = ServerListener::create("s", folder.path()).value();
    std::optional<ServerListener::Accepted> accepted;
    // The lambda captures nothing and takes pointers as parameters: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement.
    kit::startDetached([](ServerListener* l, std::optional<ServerListener::Accepted>* out) -> QCoro::Task<> {
        *out = co_await l->next_connection();
    }(listener.get(), &accepted));
    auto connected = run_until_done(connect_unix_socket("s", folder.path()));
    ASSERT_TRUE(connected.connection) << connected.error->message();
    // A connect can finish as soon as the kernel has queued it, before the listener has accepted,
    // so the loop must run until the other side has its connection too.
    ASSERT_TRUE(testing::run_until([&] { return accepted.has_value(); }));
    ASSERT_TRUE(accepted->connection);
    auto client = std::make_shared<FramingConnection>(std::move(connected.connection));
    auto server = std::make_shared<FramingConnection>(std::move(accepted->connection));
    EXPECT_TRUE(run_until_done(client->write_frame({4, 2})).ok());
    EXPECT_EQ(run_until_done(server->read_frame()).payload, (Bytes{4, 2}));
}

TEST(ServerListener, RefusesPeersOfAnotherUser) {
    TempFolder folder;
    auto listener = ServerListener::create("s", folder.path()).value();
    // Pretend our user is another one: our own connection now comes from a stranger.
    listener->set_allowed_uid(::geteuid() + 1);
    // Stays empty to the end: a refused peer does not make next_connection() return.
    std::optional<ServerListener::Accepted> accepted;
    kit::startDetached([](ServerListener* l, std::optional<ServerListener::Accepted>* out) -> QCoro::Task<> {
        *out = co_await l->next_connection();
    }(listener.get(), &accepted));
    auto connected = run_until_done(connect_unix_socket("s", folder.path()));
    ASSERT_TRUE(connected.connection);
    auto client = std::make_shared<FramingConnection>(std::move(connected.connection));
    // The listener closed the stranger's connection and goes on waiting.
    EXPECT_EQ(run_until_done(client->read_frame()).kind, FramingConnection::Frame::Kind::End);
    EXPECT_FALSE(accepted.has_value());
    // A peer whose uid could not be found is refused, even when the allowed uid is 0.
    EXPECT_FALSE(is_peer_allowed(std::nullopt, 0));
    EXPECT_TRUE(is_peer_allowed(uid_t(5), 5));
}

TEST(ServerListener, RefusesARealConnectionFromAnotherUid) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0711);  // let the other user reach the socket file itself
    auto listener = ServerListener::create("s", folder.path()).value();
    ::chmod(listener->path().c_str(), 0666);
    std::optional<ServerListener::Accepted> accepted;
    kit::startDetached([](ServerListener* l, std::optional<ServerListener::Accepted>* out) -> QCoro::Task<> {
        *out = co_await l->next_connection();
    }(listener.get(), &accepted));
    // The child leaves only through _Exit, so it never runs the parent's destructors or exit
    // handlers, which would delete the shared folder. Its exit code tells which step failed: 2 for
    // switching user, 3 for connecting, 4 for a read that did not see end of stream.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: after setuid the process is no longer root and could not change
        // it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (folder.path() + "/s").c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::_Exit(3);
        char byte;
        // Refused: the helper closes at once, so the read sees end of stream.
        std::_Exit(::read(fd, &byte, 1) == 0 ? 0 : 4);
    }
    int status = -1;
    bool reaped = false;
    // Polled with WNOHANG because the child waits for the listener to close its connection, which
    // takes this event loop; a blocking waitpid would hang both. Once reaped is set, waitpid is
    // not called again: run_until evaluates the condition once more at the end, and a second call
    // would find no child.
    ASSERT_TRUE(testing::run_until([&] { return reaped = reaped || ::waitpid(child, &status, WNOHANG) == child; }));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(accepted.has_value());
}

TEST(ConnectUnixSocket, RefusesASocketServedByAnotherUid) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0777);  // the other user binds its socket in here
    // The child writes to ready once it listens; the parent closes its end of done to let the
    // child go. Each process closes the ends it does not use, since a read sees end of stream only
    // when every copy of the write end is closed.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (folder.path() + "/s").c_str());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) std::_Exit(3);
        ::chmod(address.sun_path, 0666);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) std::_Exit(4);
        char ignored;
        (void)::read(done[0], &ignored, 1);  // keeps listening until the parent is done
        std::_Exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char byte = 0;
    // Waits until the socket exists and listens. If the child exits early, the read returns 0 and
    // the assertion fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // This process is root, so file permissions cannot be what stops the connect; the refusal has
    // to come from the check of the peer's uid.
    auto connected = run_until_done(connect_unix_socket("s", folder.path()));
    ::close(done[1]);
    ::close(ready[0]);
    // A blocking wait is fine here: closing done has already released the child, and it needs
    // nothing from the event loop.
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(connected.connection);
    ASSERT_TRUE(connected.error);
    EXPECT_EQ(connected.error->message(), "The socket at " + folder.path() + "/s belongs to another user");
}

TEST(ConnectUnixSocket, MissingSocketGivesTheSystemText) {
    TempFolder folder;
    auto connected = run_until_done(connect_unix_socket("nobody", folder.path()));
    EXPECT_FALSE(connected.connection);
    ASSERT_TRUE(connected.error);
    // The bare system text for ENOENT, without the path that the other errors carry.
    EXPECT_EQ(connected.error->message(), "No such file or directory");
}

}  // namespace
}  // namespace quillane::host
