/*
 * Checks version parsing and ordering with two tables: pairs with their expected order, and texts
 * the parser must refuse.
 */
#include "shell/plugins/semver.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

struct ordering {
    const char* a;
    const char* b;
    int expected;
};

class semver_order : public ::testing::TestWithParam<ordering> {};

// Each pair is compared both ways round, so a comparison that is right in one direction only
// fails. Results are matched exactly, so compare_semver has to return -1, 0 or 1 and not just a
// sign.
TEST_P(semver_order, compares_by_precedence) {
    const ordering& c = GetParam();
    auto a = parse_semver(c.a), b = parse_semver(c.b);
    ASSERT_TRUE(a.ok() && b.ok()) << c.a << " " << c.b;
    EXPECT_EQ(compare_semver(*a, *b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(compare_semver(*b, *a), -c.expected) << c.b << " vs " << c.a;
}

// As text "0.9.0" would sort after "0.10.0", but 9 is less than 10; beta.2 and beta.11 test the
// same in a pre-release. Build metadata after "+" does not affect order.
INSTANTIATE_TEST_SUITE_P(
    cases, semver_order,
    ::testing::Values(ordering{"0.1.20", "0.1.20", 0}, ordering{"0.1.20", "0.1.21", -1},
                      ordering{"0.1.20", "0.2.0", -1}, ordering{"0.9.0", "0.10.0", -1},  // numbers, not text
                      ordering{"1.0.0", "0.99.99", 1}, ordering{"1.0.0-alpha", "1.0.0", -1},
                      ordering{"1.0.0-alpha", "1.0.0-alpha.1", -1},
                      ordering{"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
                      ordering{"1.0.0-beta.2", "1.0.0-beta.11", -1}, ordering{"1.0.0-rc.1", "1.0.0", -1},
                      ordering{"1.0.0+build.5", "1.0.0+build.9", 0},
                      ordering{"1.0.0-rc.1+x", "1.0.0-rc.1", 0}));

class semver_invalid : public ::testing::TestWithParam<const char*> {};

TEST_P(semver_invalid, is_refused) { EXPECT_FALSE(parse_semver(GetParam()).ok()) << GetParam(); }

// Leading zeros are refused in the core and in numeric pre-release parts, and the 20-digit major
// number does not fit in 64 bits.
INSTANTIATE_TEST_SUITE_P(cases, semver_invalid,
                         ::testing::Values("", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.2.3-",
                                           "1.2.3-01", "1.2.3-a..b", "1.2.3+", "1.2.x", "-1.2.3", "1.2.3 ",
                                           "../1.2.3", "99999999999999999999.0.0"));

}  // namespace
}  // namespace shell
