#pragma once
// Small shared helpers: random picks, enumeration parsing, the first-day rule, time stamps,
// pointer-over-interface and clearing children.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <ctime>
#include <optional>
#include <random>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {
class Node;
class UIElement;
class UIScrollView;
}  // namespace engine

// Specialise for an enumeration whose values are 0..N-1:
//   template <> struct EnumNames<Faction> { static constexpr std::array<std::string_view, 5> names{...}; };
template <class E> struct EnumNames;

class Utils {
public:
    static std::mt19937_64& Random();
    static void Seed(uint64_t seed) { Random().seed(seed); }

    // Uniform in [lo, hi] (the bounds may come in either order).
    static float RandomRange(float lo, float hi) {
        if (hi < lo) std::swap(lo, hi);
        std::uniform_real_distribution<float> d(lo, hi);
        return d(Random());
    }

    template <class T> static const T& PickRandom(const std::vector<T>& items) {
        if (items.empty()) throw std::invalid_argument("PickRandom on an empty sequence");
        std::uniform_int_distribution<size_t> pick(0, items.size() - 1);
        return items[pick(Random())];
    }
    template <class T> static std::vector<T> PickRandom(const std::vector<T>& items, size_t count) {
        auto shuffled = Shuffle(items);
        if (shuffled.size() > count) shuffled.resize(count);
        return shuffled;
    }
    // Each element gets a fresh random 128-bit key; the elements are sorted by it.
    template <class T> static std::vector<T> Shuffle(const std::vector<T>& items) {
        std::vector<std::pair<std::pair<uint64_t, uint64_t>, size_t>> keyed;
        keyed.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i) keyed.push_back({{Random()(), Random()()}, i});
        std::sort(keyed.begin(), keyed.end());
        std::vector<T> out;
        out.reserve(items.size());
        for (auto& k : keyed) out.push_back(items[k.second]);
        return out;
    }

    // Name of a value, any letter case → the value; nullopt when no value has that name.
    template <class E> [[nodiscard]] static std::optional<E> ToEnum(std::string_view text) {
        const auto& names = EnumNames<E>::names;
        for (size_t i = 0; i < names.size(); ++i)
            if (EqualsIgnoreCase(names[i], text)) return static_cast<E>(i);
        return std::nullopt;
    }
    template <class E> static std::string_view EnumName(E value) {
        const auto& names = EnumNames<E>::names;
        auto i = static_cast<size_t>(value);
        return i < names.size() ? names[i] : std::string_view{};
    }
    static bool EqualsIgnoreCase(std::string_view a, std::string_view b);

    // True on the local calendar day of the first run (and before it is recorded).
    static bool IsDay0();
    // The first-run stamp under "Day0" is an int holding the seconds since 1970 truncated to
    // 32 bits (readers expect an int, and -1 for "not yet"). From 2038 on the truncated value
    // is negative, so it is read back modulo 2^32 as the latest moment not after now: correct
    // for 136 years after the first run, in any era.
    static int Day0Value(int64_t secondsSinceEpoch);
    static int64_t Day0TimeStamp(int storedValue, int64_t now);
    // Stores the stamp of now under "Day0" when none is there; true when it wrote one.
    static bool RecordFirstRun();
    static int64_t GetLocalTimeStamp();
    static std::tm TimeStampToDate(int64_t secondsSinceEpoch);
    // Tests pin the wall clock; nullopt returns to the real one.
    static void SetClockForTests(std::optional<int64_t> secondsSinceEpoch);

    // The event system reports the pointer over the interface, or a hit test of every
    // interface element at the pointer finds one.
    static bool IsMouseOverUI();
    // Where to put the scroll view's content so that `child` is in view: the layout is
    // refreshed, then (−(viewport x + child x), −(viewport y + child y)) of their local positions.
    static engine::Vec2 GetSnapToPositionToBringChildIntoView(engine::UIScrollView* scrollView, engine::UIElement* child);
    static void DestroyAllChild(engine::Node* node);
    static void DestroyAllChildImmediate(engine::Node* node);
};
