#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace quillane {

// The one source of new ids for the use cases that create things. The default function gives a
// random UUID version 4 in lower-case text with dashes (36 characters); tests give their own.
class IdGenerator {
public:
    using Generate = std::function<QString()>;

    IdGenerator() : generate_(newUuidV4) {}
    explicit IdGenerator(Generate generate) : generate_(std::move(generate)) {}

    QString generate() const { return generate_(); }

    static QString newUuidV4();

private:
    Generate generate_;
};

}  // namespace quillane
