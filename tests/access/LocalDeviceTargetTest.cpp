#include "LocalDeviceTarget.h"

#include <gtest/gtest.h>

namespace {
const QUuid key("{0F8FAD5B-D9CB-469F-A165-70867728950E}");
const QString keyLower = "0f8fad5b-d9cb-469f-a165-70867728950e";
}

TEST(LocalDeviceTarget, CommandWordLists)
{
    const QString id = "acme-shop";
    const auto& live = LocalDeviceTarget::ordinary;
    const auto& test = LocalDeviceTarget::preview;
    EXPECT_EQ(live.discovery(id), (QStringList{"local-discover", id}));
    EXPECT_EQ(live.status(id), (QStringList{"local-status", id}));
    EXPECT_EQ(live.continueRequest(id), (QStringList{"local-request", id}));
    EXPECT_EQ(live.request(id, LocalDeviceProfile::devicePossession, key),
              (QStringList{"local-request", id, "device-possession", keyLower}));
    EXPECT_EQ(test.discovery(id), (QStringList{"local-preview-discover", id}));
    EXPECT_EQ(test.status(id), (QStringList{"local-preview-status", id}));
    EXPECT_EQ(test.continueRequest(id), (QStringList{"local-preview-request", id}));
    EXPECT_EQ(test.request(id, LocalDeviceProfile::userVerification, key),
              (QStringList{"local-preview-request", id, "user-verification", keyLower}));
}

TEST(LocalDeviceTarget, LabelsCutTheIdFoldersKeepIt)
{
    const QString id30 = "abcdefghij-klmnopqrs-tuvwxyz01";
    ASSERT_EQ(id30.size(), 30);
    const QString root = "/home/u/.ssh/quorvane";
    const auto& live = LocalDeviceTarget::ordinary;
    const auto& test = LocalDeviceTarget::preview;

    EXPECT_EQ(live.keyLabel(id30, key), "QVLocal2-abcdefghij-klmnopqrs-tuvw-" + keyLower);
    EXPECT_EQ(test.keyLabel(id30, key), "QVLocalTest2-abcdefghij-klmnopqrs-tuvw-" + keyLower);
    EXPECT_EQ(live.keyLabel("shop", key), "QVLocal2-shop-" + keyLower);
    EXPECT_EQ(live.discovery(id30).at(1), id30);

    const QString id64(64, 'a');
    EXPECT_EQ(live.keyLabel(id64, key).size(), 71);
    EXPECT_EQ(test.keyLabel(id64, key).size(), 75);

    EXPECT_EQ(live.keyDirectory(root, id30, key), root + "/devices/" + id30 + "/" + keyLower);
    EXPECT_EQ(test.keyDirectory(root, id30, key), root + "/devices/" + id30 + "/test-copy/" + keyLower);
}

TEST(LocalDeviceTarget, NamesAndRawValues)
{
    EXPECT_EQ(LocalDeviceTarget::ordinary.title(), "Live");
    EXPECT_EQ(LocalDeviceTarget::preview.title(), "Test copy");
    EXPECT_FALSE(LocalDeviceTarget::ordinary.isPreview());
    EXPECT_TRUE(LocalDeviceTarget::preview.isPreview());
    EXPECT_EQ(LocalDeviceTarget::ordinary.rawValue(), "ordinary");
    EXPECT_EQ(LocalDeviceTarget::fromRawValue("preview"), LocalDeviceTarget::preview);
    EXPECT_EQ(LocalDeviceTarget::fromRawValue("Preview"), std::nullopt);
    EXPECT_NE(LocalDeviceTarget::ordinary, LocalDeviceTarget::preview);
    EXPECT_EQ(keyText(key), keyLower);
}
