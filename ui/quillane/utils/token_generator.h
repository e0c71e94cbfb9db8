#pragma once

#include <QString>

namespace quillane {

// Random tokens for share links.
class TokenGenerator {
public:
    // 16 bytes of the system's secure generator in URL-safe Base64 with its "=" fill: always
    // 24 characters, the last two "==".
    static QString base64Url();
};

}  // namespace quillane
