/*
 * Checks the lookups that turn a state word into a need, a next step, a menu row and a follow-up
 * flag, together with the choice of a device profile and the text forms of two enums. A single
 * table holds one row per word, and one test runs five lookups over it, so a changed mapping fails
 * under the word it belongs to. The later tests cover what the table leaves open: that flags count
 * in comparisons, two fixed word sets, and input outside the known values. The tests share only
 * constant data, so their order doesn't matter.
 */
#include "Json.h"
#include "LocalConnect.h"

#include <gtest/gtest.h>

using Need = LocalNeed::Kind;
using Step = LocalConnectStep::Kind;

namespace {
// Null has to become nullopt here, because QString::fromUtf8(nullptr) would give a null QString
// inside a filled optional, which counts as a word that was read.
std::optional<QString> w(const char* word)
{
    return word ? std::optional<QString>(QString::fromUtf8(word)) : std::nullopt;
}

// Two step columns are needed because the same word can lead to different steps:
// "awaiting_confirmation" continues the request when fresh is false, but asks for newRequest(true)
// when fresh is true.
struct WordCase {
    const char* word;  // null: no reading
    LocalNeed need;
    LocalConnectStep step;       // fresh = false
    LocalConnectStep freshStep;  // fresh = true
    std::optional<QString> menuRow;
    bool followsOutside;
};

// Both rows must stay above the table. It copies them while it is initialised, and objects in one
// source file are initialised in the order of their definitions.
const std::optional<QString> connectRow = QStringLiteral("Connect this computer");
const std::optional<QString> againRow = QStringLiteral("Connect again");

// A bare Kind converts to the flagged type, while kinds with a flag go through confirm() or
// newRequest(). In these rows a menu row appears exactly where the step without fresh is a
// newRequest: flag false goes with connectRow, flag true with againRow.
const WordCase wordCases[] = {
    {nullptr, Need::none, Step::none, Step::none, std::nullopt, true},
    {"request-required", Need::connect, LocalConnectStep::newRequest(false), LocalConnectStep::newRequest(false), connectRow, false},
    {"discover-required", Need::connect, LocalConnectStep::newRequest(false), LocalConnectStep::newRequest(false), connectRow, false},
    {"revoked", Need::connectAgain, LocalConnectStep::newRequest(true), LocalConnectStep::newRequest(true), againRow, false},
    {"expired", Need::connectAgain, LocalConnectStep::newRequest(true), LocalConnectStep::newRequest(true), againRow, false},
    {"awaiting_confirmation", LocalNeed::confirm(false), Step::continueRequest, LocalConnectStep::newRequest(true), std::nullopt, true},
    {"restage-required", LocalNeed::confirm(true), Step::continueRequest, LocalConnectStep::newRequest(true), std::nullopt, true},
    {"requested", Need::waitingForOwner, Step::none, LocalConnectStep::newRequest(true), std::nullopt, true},
    {"approved", Need::preparing, Step::none, Step::none, std::nullopt, true},
    {"provisioning", Need::preparing, Step::none, Step::none, std::nullopt, true},
    {"setup-required", Need::unavailable, LocalConnectStep::newRequest(false), LocalConnectStep::newRequest(false), connectRow, true},
    {"failed", Need::setupFailed, LocalConnectStep::newRequest(true), LocalConnectStep::newRequest(true), againRow, false},
    {"release-required", Need::releaseRequired, Step::none, Step::none, std::nullopt, false},
    {"release-pending", Need::releasePending, Step::none, Step::none, std::nullopt, true},
    {"ready", Need::none, Step::none, Step::none, std::nullopt, false},
    {"local-ready", Need::none, Step::none, Step::none, std::nullopt, false},
    // Words compare exactly: other case, a hyphen for the underscore, other words.
    {"starting", Need::unknown, Step::none, Step::none, std::nullopt, false},
    {"Ready", Need::unknown, Step::none, Step::none, std::nullopt, false},
    {"awaiting-confirmation", Need::unknown, Step::none, Step::none, std::nullopt, false},
    {"", Need::unknown, Step::none, Step::none, std::nullopt, false},
};
}

TEST(LocalConnect, EveryStateWordGivesItsNeedStepRowAndFollowUp)
{
    // EXPECT rather than ASSERT lets the loop go on, so one run reports every word whose mapping
    // is off.
    for (const WordCase& c : wordCases) {
        const std::optional<QString> word = w(c.word);
        const char* name = c.word ? c.word : "(none)";
        EXPECT_EQ(LocalConnect::need(word), c.need) << name;
        EXPECT_EQ(LocalConnect::step(word, false), c.step) << name;
        EXPECT_EQ(LocalConnect::step(word, true), c.freshStep) << name;
        EXPECT_EQ(LocalConnect::menuRow(word), c.menuRow) << name;
        EXPECT_EQ(LocalConnect::followsOutside(word), c.followsOutside) << name;
    }
}

// If equality ignored the flags, the word table would still pass with a wrong flag. The first and
// third lines therefore differ in the flag alone, the other two in the kind alone.
TEST(LocalConnect, NeedsAndStepsCompareByTheirFlags)
{
    EXPECT_NE(LocalNeed::confirm(true), LocalNeed::confirm(false));
    EXPECT_NE(LocalNeed::confirm(false), LocalNeed(Need::connect));
    EXPECT_NE(LocalConnectStep::newRequest(true), LocalConnectStep::newRequest(false));
    EXPECT_NE(LocalConnectStep::newRequest(false), LocalConnectStep(Step::none));
}

TEST(LocalConnect, FixedSets)
{
    // Whole sets are compared, so an extra word fails just as a missing one does; the order of the
    // words has no influence.
    EXPECT_EQ(LocalConnect::connected(), (QSet<QString>{"ready", "local-ready"}));
    EXPECT_EQ(LocalConnect::ended(), (QSet<QString>{"revoked", "expired"}));
}

TEST(LocalConnect, ProfileChoice)
{
    using P = LocalDeviceProfile;
    // The previous profile wins if it is still offered. Otherwise devicePossession is taken when
    // offered, then a sole offer. Two userVerification entries with no previous choice give
    // nullopt, so a repeated offer doesn't count as a sole one.
    struct Case {
        std::vector<P> offered;
        std::optional<P> previous;
        std::optional<P> chosen;
    } cases[] = {
        {{P::userVerification, P::devicePossession}, P::userVerification, P::userVerification},
        {{P::userVerification, P::devicePossession}, std::nullopt, P::devicePossession},
        {{P::userVerification, P::devicePossession}, P::devicePossession, P::devicePossession},
        {{P::userVerification}, P::devicePossession, P::userVerification},
        {{P::userVerification}, std::nullopt, P::userVerification},
        {{P::devicePossession}, P::userVerification, P::devicePossession},
        {{P::userVerification, P::userVerification}, std::nullopt, std::nullopt},
        {{P::userVerification, P::userVerification}, P::userVerification, P::userVerification},
        {{}, std::nullopt, std::nullopt},
        {{}, P::userVerification, std::nullopt},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(LocalConnect::profile(cases[i].offered, cases[i].previous), cases[i].chosen) << "case " << i;
}

TEST(ConnectPhase, RawValuesAndLines)
{
    const std::pair<ConnectPhase, const char*> lines[] = {
        {ConnectPhase::checking, "Asking Live how this computer connects"},
        {ConnectPhase::stopping, "Stopping on this computer first"},
        {ConnectPhase::key, "Making this computer's key"},
        {ConnectPhase::sending, "Sending the request to Live"},
        {ConnectPhase::browser, "Opening your browser"},
    };
    // The array index doubles as the raw value, so the rows must stay in enum order. ASSERT stops
    // at the first mismatch.
    for (int raw = 0; raw < 5; ++raw) {
        ASSERT_EQ(connectPhase(raw), lines[raw].first);
        EXPECT_EQ(line(lines[raw].first), QString::fromUtf8(lines[raw].second));
    }
    // 5 and -1 lie just outside the two ends of the range 0 to 4.
    EXPECT_EQ(connectPhase(5), std::nullopt);
    EXPECT_EQ(connectPhase(-1), std::nullopt);
}

TEST(LocalDeviceProfile, WordsLabelsAndProtection)
{
    EXPECT_EQ(word(LocalDeviceProfile::userVerification), "user-verification");
    EXPECT_EQ(word(LocalDeviceProfile::devicePossession), "device-possession");
    EXPECT_EQ(label(LocalDeviceProfile::userVerification), "Touch ID for connections");
    EXPECT_EQ(label(LocalDeviceProfile::devicePossession), "No Touch ID after approval");
    // These are the words that follow -t when the device key tests expect sc_auth to make an
    // identity.
    EXPECT_EQ(protection(LocalDeviceProfile::userVerification), "bio");
    EXPECT_EQ(protection(LocalDeviceProfile::devicePossession), "none");
    EXPECT_EQ(localDeviceProfile("device-possession"), LocalDeviceProfile::devicePossession);
    EXPECT_EQ(localDeviceProfile("User-Verification"), std::nullopt);
    EXPECT_EQ(localDeviceProfile("legacy"), std::nullopt);

    EXPECT_EQ(Json::read<LocalDeviceProfile>(Json::parse("\"user-verification\"")), LocalDeviceProfile::userVerification);
    // Where localDeviceProfile() answers an unknown word with nullopt, the JSON reader throws,
    // both for an unknown word and for a value that isn't a string.
    EXPECT_THROW(Json::read<LocalDeviceProfile>(Json::parse("\"legacy\"")), DecodeError);
    EXPECT_THROW(Json::read<LocalDeviceProfile>(Json::parse("1")), DecodeError);
}
