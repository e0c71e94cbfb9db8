/*
 * Checks the text and JSON forms of the sign-in state types, how failures describe their cause,
 * and the rules of the file that keeps secrets. The state tests are plain value comparisons in
 * both directions, writing and reading back. The secret store tests work in a temporary folder and
 * drive each asynchronous call to its end with runPostedUntilDone before the next step. To see
 * what is really on disk they open a second store on the same path, or look at the file itself,
 * since the first store also remembers what it last held.
 */
#include "ui/quillane/business_logic/auth/authentication_state.h"
#include "ui/quillane/business_logic/auth/secret_store.h"

#include "kit/async/wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillane {
namespace {

TEST(AuthenticationStateTest, TextFormsReadBackAndUnknownProvidersFail) {
    // Each row is checked both ways, so the text of a state must lead back to that same state. The
    // e-mail link method is written as the provider name password, not under a name of its own.
    const std::vector<std::pair<AuthenticationState, QString>> table{
        {Authenticated{SignInMethodType::google}, QStringLiteral("google.com")},
        {Authenticated{SignInMethodType::apple}, QStringLiteral("apple.com")},
        {Authenticated{SignInMethodType::emailLink}, QStringLiteral("password")},
        {Unauthenticated{}, QString()},
        {AuthenticationStateUnknown{}, QStringLiteral("unknown")},
    };
    for (const auto& [state, text] : table) {
        EXPECT_EQ(serialize(state), text);
        EXPECT_EQ(deserializeAuthenticationState(text), state) << text.toStdString();
    }
    EXPECT_EQ(toString(AuthenticationState(Authenticated{SignInMethodType::google})),
              "Authenticated{signInMethodType: SignInMethodType.google}");
    EXPECT_EQ(toString(AuthenticationState(Unauthenticated{})), "Unauthenticated{}");
    // Written out instead of using EXPECT_THROW because the message is checked too. ADD_FAILURE
    // records the failure without throwing, so the handler below cannot hide it.
    try {
        deserializeAuthenticationState(QStringLiteral("github.com"));
        ADD_FAILURE() << "read an unknown provider";
    } catch (const UnsupportedError& e) {
        EXPECT_EQ(e.message(), "Unsupported sign in method: github.com");
    }
}

TEST(AuthenticationStateTest, AuthUserJsonNeedsThreeTexts) {
    const AuthUser user{QStringLiteral("a@example.com"), QString(), QString()};
    EXPECT_EQ(AuthUser::fromJson(user.toJson()), user);
    EXPECT_EQ(user.toJson()["photoUrl"], "");
    EXPECT_EQ(user.toString(), "AuthUser(email: a@example.com, displayName: , photoUrl: )");
    // A text may be empty, as the user above shows, but a null in its place is refused.
    EXPECT_THROW(AuthUser::fromJson(kit::Json{{"email", "a"}, {"displayName", nullptr}, {"photoUrl", ""}}), kit::FormatException);
}

TEST(AuthenticationStateTest, CausedFailuresNameTheirCause) {
    // The message is built from the wrapped exception: its type name, a colon and its text, all
    // inside the outer type's braces.
    const AuthenticationException failure(std::make_exception_ptr(SignInUnavailableException(QStringLiteral("no flow"))));
    EXPECT_EQ(failure.message(), "AuthenticationException{cause: SignInUnavailableException: no flow}");
    EXPECT_EQ(failure.typeName(), "AuthenticationException");
    // A token asked for while signed out is the ordinary signed-out case for request headers.
    const UserUnauthenticatedException signedOut;
    // Looked at through the base class, as a handler that caught a general exception would see it;
    // the cast finds the signed-out kind only while the inheritance holds.
    const kit::Exception& base = signedOut;
    EXPECT_NE(dynamic_cast<const NotSignedInException*>(&base), nullptr);
}

// The file removed with its folder under the running helper: what it held last is written back,
// private again; a file that is there, or a store that never knew a secret, is left alone.
TEST(FileSecretStoreTest, AFileRemovedWithItsFolderIsWrittenBackFromWhatItHeldLast) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    const QString path = folder + QStringLiteral("/secrets.json");
    ASSERT_TRUE(QDir().mkpath(folder));
    FileSecretStore store(path);
    // Run before any secret has been read or written, so the store has nothing to restore and must
    // not create a file.
    store.writeBack();
    EXPECT_FALSE(QFile::exists(path)) << "nothing known, nothing written";
    kit::runPostedUntilDone(store.write(QStringLiteral("identity.session"), QStringLiteral("token")));
    kit::runPostedUntilDone(store.write(QStringLiteral("gone"), QStringLiteral("x")));
    // Written and then removed, so what the store remembers has to follow removals as well;
    // otherwise the write-back would bring this secret to life again.
    kit::runPostedUntilDone(store.remove(QStringLiteral("gone")));
    // The folder is made anew but stays empty. What follows can therefore come only from what the
    // store holds in memory.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(folder));
    store.writeBack();
    // A new store object has no memory of earlier values, so this read proves the secret is in the
    // file.
    EXPECT_EQ(kit::runPostedUntilDone(FileSecretStore(path).read(QStringLiteral("identity.session"))), QStringLiteral("token"));
    EXPECT_EQ(kit::runPostedUntilDone(FileSecretStore(path).read(QStringLiteral("gone"))), std::nullopt);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others. The write-back creates the file anew, so it must set them
    // again.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Another file in its place is not overwritten.
    kit::runPostedUntilDone(FileSecretStore(path).write(QStringLiteral("identity.session"), QStringLiteral("newer")));
    // This store still remembers the older value, token. The file exists, so it must leave the
    // newer value in place.
    store.writeBack();
    EXPECT_EQ(kit::runPostedUntilDone(FileSecretStore(path).read(QStringLiteral("identity.session"))), QStringLiteral("newer"));
}

TEST(FileSecretStoreTest, KeepsSecretsPrivateAndRefusesAFileOthersMayRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secrets.json"));
    FileSecretStore store(path);
    // The file does not exist yet, and that reads as no secret, not as an error.
    EXPECT_EQ(kit::runPostedUntilDone(store.read(QStringLiteral("k"))), std::nullopt);
    kit::runPostedUntilDone(store.write(QStringLiteral("k"), QStringLiteral("v1")));
    // A second key shows further down that removing one secret keeps the others.
    kit::runPostedUntilDone(store.write(QStringLiteral("other"), QStringLiteral("v2")));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(kit::runPostedUntilDone(FileSecretStore(path).read(QStringLiteral("k"))), QStringLiteral("v1"));
    kit::runPostedUntilDone(store.remove(QStringLiteral("k")));
    EXPECT_EQ(kit::runPostedUntilDone(store.read(QStringLiteral("k"))), std::nullopt);
    EXPECT_EQ(kit::runPostedUntilDone(store.read(QStringLiteral("other"))), QStringLiteral("v2"));

    // Gives the file mode 0604: the owner keeps access and others gain read. That single extra bit
    // is enough for the store to refuse it.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    try {
        kit::runPostedUntilDone(store.read(QStringLiteral("other")));
        ADD_FAILURE() << "read a file others may read";
    } catch (const kit::StateError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("may be read by others"))) << e.message().toStdString();
    }
    // Nor is it overwritten: the write fails and the file keeps its contents.
    EXPECT_THROW(kit::runPostedUntilDone(store.write(QStringLiteral("k"), QStringLiteral("v3"))), kit::StateError);
    // Read directly, because the store itself now refuses the file. The owner's read permission is
    // still set, so opening it works.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("v3"));
}

}  // namespace
}  // namespace quillane
