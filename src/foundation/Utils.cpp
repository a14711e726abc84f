/*
 * Provides one random generator, a clock that tests can pin, and the first-day check built on that
 * clock. RecordFirstRun truncates the current stamp to an int and stores it once; IsDay0 widens it
 * again relative to the current time and compares local dates. The remaining helpers query the
 * pointer, compute a scroll position and clear child nodes.
 */
#include "foundation/Utils.h"

#include <chrono>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIScrollView.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"

namespace {
std::optional<int64_t>& PinnedClock() {
    static std::optional<int64_t> pinned;
    return pinned;
}
}  // namespace

std::mt19937_64& Utils::Random() {
    static std::mt19937_64 rng{std::random_device{}()};
    return rng;
}

bool Utils::EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: tolower is undefined for a negative char, which bytes above 0x7F can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

int64_t Utils::GetLocalTimeStamp() {
    if (PinnedClock()) return *PinnedClock();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::tm Utils::TimeStampToDate(int64_t secondsSinceEpoch) {
    std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

void Utils::SetClockForTests(std::optional<int64_t> secondsSinceEpoch) { PinnedClock() = secondsSinceEpoch; }

int Utils::Day0Value(int64_t secondsSinceEpoch) {
    auto low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(secondsSinceEpoch)));
    // -1 means "no first run yet"; the one second of 2106 that truncates to it moves back by one.
    return low == -1 ? -2 : low;
}

int64_t Utils::Day0TimeStamp(int storedValue, int64_t now) {
    constexpr int64_t kEra = int64_t{1} << 32;
    const int64_t low = int64_t(static_cast<uint32_t>(storedValue));
    // A clock set back a little (time zones, corrections) must not push the stamp an era back.
    const int64_t latest = now + 2 * 86400;
    // Division rounded down for both signs. With stored 50 and now 2^32 + 100, era is 1 and the
    // result 2^32 + 50. With stored -2 and now 100, low is 2^32 - 2, era is -1 and the result -2.
    int64_t era = latest >= low ? (latest - low) / kEra : -((low - latest + kEra - 1) / kEra);
    return low + era * kEra;
}

bool Utils::RecordFirstRun() {
    if (PPrefWrapper::GetInt(GameConstant::PPrefKey::Day0, -1) != -1) return false;
    PPrefWrapper::SetInt(GameConstant::PPrefKey::Day0, Day0Value(GetLocalTimeStamp()));
    return true;
}

bool Utils::IsDay0() {
    int stored = PPrefWrapper::GetInt(GameConstant::PPrefKey::Day0, -1);
    if (stored == -1) return true;
    // Compares calendar dates, not a 24-hour span: a first run at 23:50 stops being day 0 ten
    // minutes later.
    std::tm first = TimeStampToDate(Day0TimeStamp(stored, GetLocalTimeStamp()));
    std::tm now = TimeStampToDate(GetLocalTimeStamp());
    return first.tm_mday == now.tm_mday && first.tm_mon == now.tm_mon && first.tm_year == now.tm_year;
}

bool Utils::IsMouseOverUI() {
    return engine::UIEventSystem::IsPointerOverGameObject() ||
           !engine::UIEventSystem::RaycastAll(engine::Input::PointerPosition()).empty();
}

engine::Vec2 Utils::GetSnapToPositionToBringChildIntoView(engine::UIScrollView* scrollView, engine::UIElement* child) {
    if (!scrollView || !child) return {};
    scrollView->RefreshLayout();
    engine::Vec2 viewport = scrollView->Viewport()->Position();
    engine::Vec2 at = child->Position();
    return {-(viewport.x + at.x), -(viewport.y + at.y)};
}

void Utils::DestroyAllChild(engine::Node* node) {
    if (!node) return;
    // Counting up reaches each child only while Destroy leaves the child list unchanged during the
    // loop. The immediate variant takes the last child until none remain.
    for (size_t i = 0; i < node->ChildCount(); ++i) engine::Node::Destroy(node->GetChild(i));
}

void Utils::DestroyAllChildImmediate(engine::Node* node) {
    if (!node) return;
    while (node->ChildCount() > 0) engine::Node::DestroyImmediate(node->GetChild(node->ChildCount() - 1));
}
