#pragma once

#include <QString>

#include <cstdint>

namespace quillane {

class OrdinalExtension {
public:
    // The English ordinal of `n` with its sign: 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st,
    // 111th, 0th, -1st.
    static QString ordinalEn(std::int64_t n);
};

}  // namespace quillane
