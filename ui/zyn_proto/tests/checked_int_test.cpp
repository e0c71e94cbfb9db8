/*
 * Pins down the edges of the checked narrowing to 32 bits: values at a limit pass unchanged, and
 * values one step beyond throw ArgumentError instead of wrapping.
 */
#include "ui/zyn_proto/checked_int.h"

#include "ui/zyn_proto/proto/attachments/events.pb.h"

#include <gtest/gtest.h>

namespace {

TEST(CheckedIntTest, PassesValuesTheFieldCanHold) {
  quillane::attachments::Created created;
  created.set_size(zyn::checkedUint32(std::int64_t{4294967295}, "size"));
  EXPECT_EQ(created.size(), 4294967295u);
  EXPECT_EQ(zyn::checkedUint32(std::uint64_t{0}, "sequenceId"), 0u);
  // The minimum is spelled as a subtraction because 2147483648 does not fit an int literal.
  EXPECT_EQ(zyn::checkedInt32(std::int64_t{-2147483648LL}, "offsetInMinutes"), -2147483647 - 1);
}

TEST(CheckedIntTest, RefusesValuesThatWouldWrap) {
  // Plain casts would turn these into 0, 4294967295 and 0.
  const std::int64_t tooWideForUnsigned[] = {4294967296LL, -1, INT64_MIN};
  for (std::int64_t value : tooWideForUnsigned) {
    EXPECT_THROW(zyn::checkedUint32(value, "size"), kit::ArgumentError) << value;
  }
  EXPECT_THROW(zyn::checkedInt32(std::int64_t{2147483648LL}, "offsetInMinutes"),
               kit::ArgumentError);
  // An unsigned source of the same width is checked too; a cast would give -1.
  EXPECT_THROW(zyn::checkedInt32(std::uint32_t{4294967295u}, "offsetInMinutes"),
               kit::ArgumentError);
  // Caught by hand to inspect the error's fields. Wrapped, this size would read as 1 GiB.
  try {
    zyn::checkedUint32(std::int64_t{5368709120LL}, "size");
    FAIL() << "a 5 GiB size was accepted";
  } catch (const kit::ArgumentError& e) {
    EXPECT_EQ(e.typeName(), "ArgumentError");
    EXPECT_EQ(e.invalidValue(), QStringLiteral("5368709120"));
    EXPECT_EQ(e.name(), QStringLiteral("size"));
    EXPECT_EQ(e.message(), QStringLiteral("Value out of range for a 32-bit field"));
  }
}

}  // namespace
