/*
 * Checks that signed tokens are accepted only unaltered and before their expiry, and that a data
 * folder keeps a private secret. Time is passed to both mint and verify, so expiry is tested
 * without waiting. The secrets are fixed byte strings, which lets one test sign with a second key.
 */
#include "devserver/data_dir.h"
#include "devserver/token_service.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace devserver {
namespace {

constexpr std::int64_t kNow = 1'800'000'000;

TEST(TokenService, VerifiesItsOwnTokensUntilTheyExpire) {
    const TokenService tokens(QByteArray(32, 'k'));
    const QString token = tokens.mint(QStringLiteral("u1"), QStringLiteral("a@b.io"), std::chrono::seconds(60), kNow);
    // The token expires at kNow + 60, and verify refuses once the expiry is no later than the
    // given time: second 59 passes, second 60 does not.
    const auto claims = tokens.verify(token, kNow + 59);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->userId, QStringLiteral("u1"));
    EXPECT_EQ(claims->email, QStringLiteral("a@b.io"));
    EXPECT_FALSE(tokens.verify(token, kNow + 60));
}

TEST(TokenService, RefusesForgedAndForeignTokens) {
    const TokenService tokens(QByteArray(32, 'k'));
    const TokenService other(QByteArray(32, 'x'));
    const QString token = tokens.mint(QStringLiteral("u1"), QStringLiteral("a@b.io"), std::chrono::seconds(60), kNow);
    // The encoded claims without the dot and signature, for building the cut and padded cases
    // below.
    const QString payload = token.left(token.indexOf(u'.'));
    // A payload naming another user, with the signature of the first.
    const QString forgedPayload = QString::fromLatin1(
        QByteArray(R"({"email":"a@b.io","exp":1900000000,"iat":1,"sub":"u2"})")
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // The signature's 43 characters carry two bits more than its 32 bytes: flipping the lowest
    // bit of the last character gives the same bytes in another spelling.
    const QByteArray alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    QString lowBitFlipped = token;
    // XOR with 1 swaps neighbours in the alphabet, such as A (0) and B (1). Decoding drops that
    // bit, so the signature bytes still match; only the comparison with the re-encoded text
    // refuses this token.
    lowBitFlipped.back() = QLatin1Char(alphabet[alphabet.indexOf(token.back().toLatin1()) ^ 1]);
    const QString cases[] = {
        lowBitFlipped,
        other.mint(QStringLiteral("u1"), QStringLiteral("a@b.io"), std::chrono::seconds(60), kNow),
        forgedPayload + token.mid(token.indexOf(u'.')),
        payload,
        payload + QStringLiteral("."),
        token + QStringLiteral("x"),
        QString(),
        QStringLiteral("a.b.c"),
        QString(5000, u'a'),
        // The issued token in other spellings of the same bytes.
        token + QStringLiteral("="),
        token + QStringLiteral("=="),
        payload + QStringLiteral("=") + token.mid(token.indexOf(u'.')),
    };
    // Verified at kNow, when the issued token is still valid and the forged expiry lies ahead, so
    // no case passes just because it is too old.
    for (const auto& forged : cases) EXPECT_FALSE(tokens.verify(forged, kNow)) << forged.toStdString();
}

TEST(DataDir, KeepsOneSecretPerFolderReadableOnlyByItsOwner) {
    QTemporaryDir temp;
    const DataDir dir(temp.filePath(QStringLiteral("data")));
    dir.ensure();
    const QByteArray first = dir.secret(QStringLiteral("token-secret"), 32);
    EXPECT_EQ(first.size(), 32);
    // The second call must return the stored secret: a new one would make tokens signed with the
    // first fail to verify.
    EXPECT_EQ(dir.secret(QStringLiteral("token-secret"), 32), first);
    const DataDir other(temp.filePath(QStringLiteral("other")));
    other.ensure();
    EXPECT_NE(other.secret(QStringLiteral("token-secret"), 32), first);

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.file(QStringLiteral("token-secret"))).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ::chmod(QFile::encodeName(dir.file(QStringLiteral("token-secret"))).constData(), 0644);
    // Once group and others can read the file, the secret is refused with an exception instead of
    // being returned.
    EXPECT_THROW(dir.secret(QStringLiteral("token-secret"), 32), std::runtime_error);
}

}  // namespace
}  // namespace devserver
