/*
 * Runs two table-driven tests over the functions that split version text into whole numbers and
 * compare two versions. A failed check prints the text of its case, because the cases of a table
 * share one assertion.
 */
#include "Semver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PartsCase {
    const char* text;
    std::vector<qint64> parts;
};

struct NewerCase {
    const char* a;
    const char* than;
    bool newer;
};

} // namespace

TEST(Semver, PartsReadEachPieceByItsLeadingDigits)
{
    // Empty pieces are dropped, so "1..2" gives {1, 2}, but a piece without usable leading digits
    // still holds its place as 0: "rc2.1" gives {0, 1}.
    const std::vector<PartsCase> cases{
        {"1.2.3", {1, 2, 3}},
        {"1.2.3-beta", {1, 2, 3}},
        {"rc2.1", {0, 1}},
        {"1..2", {1, 2}},
        {".1.", {1}},
        {"", {}},
        {"v2.10", {0, 10}},
        {"007.08", {7, 8}},
        {"1.2beta3", {1, 2}},
        // Fits in 64 bits, and one past it.
        {"9223372036854775807.1", {9223372036854775807LL, 1}},
        {"9223372036854775808.1", {0, 1}},
        // Numeric, but not decimal digits a version is read with.
        {"\u0663.1", {0, 1}},
        {"1\u00BD.2", {0, 2}},
        {"-1.2", {0, 2}},
    };
    for (const PartsCase& c : cases)
        EXPECT_EQ(Semver::parts(QString::fromUtf8(c.text)), c.parts) << c.text;
}

TEST(Semver, NewerComparesPartByPartWithMissingPartsAsZero)
{
    const std::vector<NewerCase> cases{
        {"1.5.0", "1.4.0", true},
        {"1.4.0", "1.5.0", false},
        {"1.4.1", "1.4.0", true},
        {"1.10.0", "1.9.0", true},
        {"1.4", "1.4.0", false},
        {"1.4.0", "1.4", false},
        {"1.4.0.1", "1.4", true},
        {"2.0", "2.0.0", false},
        {"1.2.3", "1.2.3", false},
        {"1.2.3-beta", "1.2.3", false},
        {"rc2.1", "0.1", false},
        {"1", "", true},
        {"", "0.0", false},
    };
    for (const NewerCase& c : cases)
        EXPECT_EQ(Semver::newer(QString::fromUtf8(c.a), QString::fromUtf8(c.than)), c.newer)
            << c.a << " than " << c.than;
}
