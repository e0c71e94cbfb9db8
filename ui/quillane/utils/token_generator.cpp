#include "ui/quillane/utils/token_generator.h"

#include "kit/async/random.h"

namespace quillane {
namespace {

constexpr qsizetype kTokenBytes = 16;

}  // namespace

QString TokenGenerator::base64Url() {
    // Always the secure generator, never a replaceable source: tokens guard shared documents.
    kit::SystemRandom secure;
    return QString::fromLatin1(secure.bytes(kTokenBytes).toBase64(QByteArray::Base64UrlEncoding));
}

}  // namespace quillane
