/*
 * Checks that Prefabs::InstantiateWith builds a registered template under a parent and returns the
 * wanted component, or null with no copy left in the tree. The two templates differ in the
 * component they add, and the parent's child count shows what stayed behind.
 */
#include "engine/Prefabs.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
struct Wanted : Component {};
struct Other : Component {};

class PrefabsTest : public EngineTest {};

TEST_F(PrefabsTest, InstantiateWithGivesTheComponentOrLeavesNothingBehind) {
    Prefabs::Register("Test/Wanted", [](Node* parent) {
        Node* n = Node::Create("wanted", parent);
        n->AddComponent<Wanted>();
        return n;
    });
    Prefabs::Register("Test/Other", [](Node* parent) {
        Node* n = Node::Create("other", parent);
        n->AddComponent<Other>();
        return n;
    });
    Node* parent = Node::Create("parent");
    // Started before the calls, so the message of the failing one is recorded.
    Log::Capture capture;
    Wanted* w = Prefabs::InstantiateWith<Wanted>("Test/Wanted", parent, "Wanted");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetNode()->GetParent(), parent);
    EXPECT_EQ(Prefabs::InstantiateWith<Wanted>("Test/Other", parent, "Wanted"), nullptr);
    EXPECT_TRUE(capture.Contains("Template 'Test/Other' carries no Wanted"));
    EXPECT_EQ(parent->ChildCount(), 1u) << "the copy without the component is gone at once";
    // An unregistered name adds no child either: the count stays at the one good copy.
    EXPECT_EQ(Prefabs::InstantiateWith<Wanted>("Test/None", parent, "Wanted"), nullptr);
    EXPECT_EQ(parent->ChildCount(), 1u);
}
}  // namespace
