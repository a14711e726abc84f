/*
 * Drives the static event bus through registration, dispatch and removal, and judges it by what
 * the callbacks write into local counters and order lists. A record is addressed by owner pointer,
 * event name and label, and dispatch walks the records of one event from newest to oldest. Because
 * that state is shared by the whole process, the fixture empties it on both sides of a test.
 */
#include "foundation/EventSystemServiceStatic.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "foundation/GameConstant.h"

class EventBusTest : public ::testing::Test {
protected:
    // The callbacks below capture test locals by reference, so a record surviving its test would
    // call into a dead stack frame.
    void SetUp() override { EventSystemServiceStatic::Clear(); }
    void TearDown() override { EventSystemServiceStatic::Clear(); }
    // Only the addresses matter: they stand for three distinct owners.
    int a = 0, b = 0, c = 0;
};

TEST_F(EventBusTest, DuplicateRegistrationLogsAndKeepsOne) {
    engine::Log::Capture capture;
    int calls = 0;
    auto cb = [&](const EventArgs&) { ++calls; };
    EventSystemServiceStatic::AddListener(&a, GameConstant::EventName::OnEnemyDie, "OnEnemyDie", cb);
    EventSystemServiceStatic::AddListener(&a, GameConstant::EventName::OnEnemyDie, "OnEnemyDie", cb);
    EXPECT_TRUE(capture.Contains("Duplicate Add found event name OnEnemyDie"));
    EXPECT_EQ(EventSystemServiceStatic::ListenerCount("OnEnemyDie"), 1u);
    // The same callback registered by another object is a second registration.
    EventSystemServiceStatic::AddListener(&b, "OnEnemyDie", "OnEnemyDie", cb);
    EventSystemServiceStatic::DispatchAll("OnEnemyDie", {});
    // One call comes from the single record of a and one from b; a kept duplicate would give 3.
    EXPECT_EQ(calls, 2);
}

TEST_F(EventBusTest, NewestFirstWithArguments) {
    std::vector<std::string> order;
    for (auto* who : {&a, &b, &c}) {
        std::string name = who == &a ? "A" : who == &b ? "B" : "C";
        // name is copied into the callback because it dies with the loop pass, before DispatchAll
        // runs.
        EventSystemServiceStatic::AddListener(who, "OnEnemyDie", "boss", [&order, name](const EventArgs& args) {
            order.push_back(name + std::to_string(std::any_cast<int>(args.at(1))));
        });
    }
    EventSystemServiceStatic::DispatchAll("OnEnemyDie", {std::any{}, std::any{40}});
    EXPECT_EQ(order, (std::vector<std::string>{"C40", "B40", "A40"}));
}

TEST_F(EventBusTest, RemovalAndAdditionDuringDispatch) {
    std::vector<std::string> order;
    EventSystemServiceStatic::AddListener(&a, "OnSetSkin", "a", [&](const EventArgs&) { order.push_back("a"); });
    EventSystemServiceStatic::AddListener(&b, "OnSetSkin", "b", [&](const EventArgs&) {
        order.push_back("b");
        EventSystemServiceStatic::RemoveListener(&b, "OnSetSkin", "b");  // itself
        EventSystemServiceStatic::RemoveListener(&a, "OnSetSkin", "a");  // one not yet called
        EventSystemServiceStatic::AddListener(&c, "OnSetSkin", "c", [&](const EventArgs&) { order.push_back("c"); });
    });
    // b is newer, so it runs first and takes a out before its turn; c, added meanwhile, is first
    // called by the second dispatch.
    EventSystemServiceStatic::DispatchAll("OnSetSkin", {std::string("NINJA")});
    EXPECT_EQ(order, (std::vector<std::string>{"b"})) << "removed records are not called, new ones wait";
    EventSystemServiceStatic::DispatchAll("OnSetSkin", {std::string("NINJA")});
    EXPECT_EQ(order, (std::vector<std::string>{"b", "c"}));
}

TEST_F(EventBusTest, UnknownNamesAndMissingRecordsChangeNothing) {
    engine::Log::Capture capture;
    EventSystemServiceStatic::RemoveListener(&a, "Never", "x");
    EventSystemServiceStatic::DispatchAll("Never", {});
    EXPECT_FALSE(EventSystemServiceStatic::HasList("Never"));
    EventSystemServiceStatic::AddListener(&a, "OnSetSkin", "x", [](const EventArgs&) {});
    // Event and label match but the owner does not, so the record stays.
    EventSystemServiceStatic::RemoveListener(&b, "OnSetSkin", "x");
    EXPECT_EQ(EventSystemServiceStatic::ListenerCount("OnSetSkin"), 1u);
    EventSystemServiceStatic::RemoveListener(&a, "OnSetSkin", "x");
    EXPECT_TRUE(EventSystemServiceStatic::HasList("OnSetSkin")) << "lists are never removed";
    EXPECT_TRUE(capture.Lines().empty());
}
