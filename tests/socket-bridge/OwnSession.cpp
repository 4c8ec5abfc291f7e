#include <gtest/gtest.h>

#include <unistd.h>

namespace {
// The bridge drops clients without a session of their own. A test runner may start us in none,
// or in one whose leader lies outside our process namespace, which reads as session 0.
class OwnSession : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (::getsid(0) < 2)
            ::setsid();
        ASSERT_GE(::getsid(0), 2) << "the tests need a session of their own to be the bridge's clients";
    }
};

[[maybe_unused]] ::testing::Environment* const ownSession = ::testing::AddGlobalTestEnvironment(new OwnSession);
}
