#pragma once

#include "BridgeProcess.h"
#include "ShortFolder.h"
#include "SocketClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

using nlohmann::json;

// One bridge listening on a socket in a private folder, with the test as its parent.
class BridgeFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        bridge.emplace(BridgeProcess::listening(socketPath));
    }

    void TearDown() override
    {
        if (bridge) {
            EXPECT_EQ(bridge->errors(), "") << "the bridge wrote to standard error";
        }
    }

    // The request line the parent got, decoded; fails the test when none came.
    json parentGets()
    {
        const std::optional<std::string> line = bridge->nextLine();
        EXPECT_TRUE(line) << "no request reached the parent";
        if (!line)
            return json();
        EXPECT_EQ(line->find('\n'), std::string::npos);
        return json::parse(*line, nullptr, false);
    }

    // A fresh client's request goes through and its answer comes back: so nothing an earlier,
    // dropped client sent reached the parent, and the bridge still serves.
    void expectServesNext(const std::string& probe = "probe")
    {
        SocketClient client(socketPath);
        client.send(json{{"probe", probe}}.dump() + "\n");
        const json got = parentGets();
        EXPECT_EQ(got.value("request", json()), (json{{"probe", probe}})) << got.dump();
        bridge->answer("answer to " + probe + "\n");
        const Received back = client.receive();
        EXPECT_EQ(back.bytes, "answer to " + probe + "\n");
        EXPECT_EQ(back.end, Received::End::closed);
    }

    ShortFolder folder;
    std::string socketPath = folder.file("s");
    std::optional<BridgeProcess> bridge;
};
