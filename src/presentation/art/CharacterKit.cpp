/*
 * Turns a CharacterLook into skeleton data. Build loads the humanoid or item rig, copies it, and
 * has AddHumanoid or AddItem hang vector shapes on the copy's slots, found by name. The shape
 * functions each return a list in a local frame with y up, and Place turns and shifts such a list
 * to fit the bone it hangs on. Characters face +x, so tails, wings and hair lie mostly towards -x.
 * Named looks go through one cache guarded by a mutex, so a name must stand for a single set of
 * parameters.
 */
#include "presentation/art/CharacterKit.h"

#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "engine/Log.h"

using engine::Attachment;
using engine::Color;
using engine::Shape;
using engine::SkeletonData;
using engine::SkeletonDataPtr;
using engine::Vec2;

namespace {

const Color kInk = Color::Hex(0x2B2140);
constexpr float kOutline = 2.f;  // pixels

// Gives a shape the common dark outline. Small details pass 1 or 1.5 so the line does not swallow
// them.
Shape Ink(Shape s, float width = kOutline) { return s.WithOutline(width, kInk); }
// Light spot on the upper left of a round shape.
Shape Highlight(Vec2 center, Vec2 size, float alpha = 0.35f) {
    return Shape::Ellipse(center, size, Color(1, 1, 1, alpha));
}
// The point at distance `r` from `c`, with degrees counted anticlockwise from +x: 0 is forward, 90
// is up, 180 is behind the character.
Vec2 Polar(Vec2 c, float r, float deg) { return {c.x + r * std::cos(deg * engine::kDeg2Rad), c.y + r * std::sin(deg * engine::kDeg2Rad)}; }
// Gives steps + 1 points because both ends are included, so `steps` must be above 0. When `to` is
// smaller than `from` the points run clockwise, which the hood relies on.
std::vector<Vec2> Arc(Vec2 c, float r, float from, float to, int steps) {
    std::vector<Vec2> p;
    for (int i = 0; i <= steps; ++i) p.push_back(Polar(c, r, from + (to - from) * float(i) / float(steps)));
    return p;
}
// Rotates a shape about `pivot` by `deg` and moves it by `move` (for parts authored upright).
Shape Place(Shape s, Vec2 move, float deg, Vec2 pivot = {}) {
    // Only the offset and rotation change; a polygon's own points stay as authored. The move comes
    // after the turn, so it is in the target's axes. With no pivot or move, an offset of (0, 10)
    // turned by 90 degrees becomes (-10, 0).
    Vec2 o = s.offset - pivot;
    float r = deg * engine::kDeg2Rad;
    s.offset = Vec2{o.x * std::cos(r) - o.y * std::sin(r), o.x * std::sin(r) + o.y * std::cos(r)} + pivot + move;
    s.rotation += deg;
    return s;
}
// Every shape turns about the same origin, so the list keeps its arrangement and moves as one
// rigid piece.
std::vector<Shape> Place(std::vector<Shape> shapes, Vec2 move, float deg) {
    for (auto& s : shapes) s = Place(std::move(s), move, deg);
    return shapes;
}
Attachment Att(std::vector<Shape> parts) { return Attachment{std::move(parts)}; }

// --- weapons, authored pointing up from the hand at the origin ---------------------------

std::vector<Shape> Sword(Color blade, Color guard, float length = 34.f, float width = 5.f) {
    // The hand grips at the origin, the blade starts at y 6 and its tip is at 11 + length, so 45
    // for the default sword. The bright strip is centred at 8 + 34 / 2 = 25 and is 30 long, so it
    // runs from 10 to 40 and stays inside the blade.
    float h = width / 2;
    return {Ink(Shape::Rect({0, 0}, {4, 9}, Color::Hex(0x6B4226))),
            Ink(Shape::Circle({0, -5}, 2.6f, guard)),
            Ink(Shape::Polygon({{-h, 6}, {h, 6}, {h, 6 + length}, {0, 11 + length}, {-h, 6 + length}}, blade)),
            Shape::Rect({-h * 0.35f, 8 + length / 2}, {width * 0.28f, length - 4}, Color(1, 1, 1, 0.45f)),
            Ink(Shape::RoundedRect({0, 5}, {15, 4.5f}, 2, guard))};
}

// The shapes still point up here; AddHumanoid adds the forward lean. The return after the switch
// covers a value outside the enumeration.
std::vector<Shape> Weapon(WeaponKind kind, const Palette& p) {
    const Color steel = Color::Hex(0xDDE6EE), wood = Color::Hex(0x8A5A33);
    switch (kind) {
        case WeaponKind::NONE: return {};
        case WeaponKind::SWORD:
        // Gives one sword for both kinds. The second sword of a pair is added by AddHumanoid on
        // the "shield" slot.
        case WeaponKind::DUAL_SWORDS: return Sword(steel, p.accent);
        case WeaponKind::BOW: {
            // The arc bulges forwards to x 14, and its two ends lie near x 1.3, close to the hand.
            // The string is drawn between the first and last arc points, so it follows any change
            // to the arc.
            auto arc = Arc({-10, 4}, 24, -62, 62, 12);
            return {Ink(Shape::Line(arc, 3.2f, wood)), Shape::Line({arc.front(), arc.back()}, 1.f, Color::Hex(0xF3EBD8))};
        }
        case WeaponKind::STAFF:
            // The wide translucent glow comes before the orb in the list, and the light spot after
            // it.
            return {Ink(Shape::Capsule({0, -22}, {0, 40}, 4.f, wood)),
                    Shape::Shadow({0, 45}, {20, 20}, 10, p.accent.WithAlpha(0.55f)),
                    Ink(Shape::Circle({0, 45}, 6.5f, p.accent)), Highlight({-2, 47.5f}, {4, 3}, 0.6f)};
        case WeaponKind::HOLY_STAFF:
            return {Ink(Shape::Capsule({0, -22}, {0, 38}, 4.f, Color::Hex(0xE9DFC7))),
                    Shape::Shadow({0, 45}, {22, 22}, 10, Color::Hex(0xFFF1A8, 0.6f)),
                    Ink(Shape::Rect({0, 45}, {4.5f, 17}, p.accent)), Ink(Shape::Rect({0, 48}, {13, 4.5f}, p.accent))};
        case WeaponKind::AXE:
            return {Ink(Shape::Capsule({0, -6}, {0, 36}, 4.f, wood)),
                    Ink(Shape::Polygon({{1, 24}, {14, 34}, {18, 24}, {14, 13}, {1, 19}}, steel)),
                    Shape::Polygon({{12, 30}, {15, 24}, {12, 17}, {10, 24}}, Color(1, 1, 1, 0.4f))};
        case WeaponKind::SPEAR:
            return {Ink(Shape::Capsule({0, -26}, {0, 40}, 3.5f, wood)),
                    Ink(Shape::Polygon({{-4.5f, 38}, {4.5f, 38}, {0, 54}}, steel)),
                    Ink(Shape::Rect({0, 37}, {8, 3}, p.accent))};
        case WeaponKind::CLAWS: {
            std::vector<Shape> c;
            for (int i = 0; i < 3; ++i) {
                // The three claws point to 10, 32 and 54 degrees. Each is a triangle with its base
                // 3 from the hand, 40 degrees to either side, and its tip 13 away.
                float a = 10.f + 22.f * float(i);
                c.push_back(Ink(Shape::Polygon({Polar({}, 3, a - 40), Polar({}, 3, a + 40), Polar({}, 13, a)},
                                               Color::Hex(0xF1ECE0)), 1.5f));
            }
            return c;
        }
        case WeaponKind::BOMB:
            // The fuse ends at (11, 24) and the spark and its glow sit at (11, 25), so these
            // points must move together.
            return {Ink(Shape::Circle({5, 7}, 9, Color::Hex(0x383A4C))), Highlight({2, 10.5f}, {5, 3.5f}, 0.5f),
                    Ink(Shape::Rect({8, 15.5f}, {5, 3}, Color::Hex(0x6B6E80))),
                    Ink(Shape::Line({{9, 17}, {12, 21}, {11, 24}}, 1.6f, Color::Hex(0xC9B38A)), 1.f),
                    Shape::Shadow({11, 25}, {7, 7}, 5, Color::Hex(0xFFB13B, 0.9f)),
                    Shape::Circle({11, 25}, 2.f, Color::Hex(0xFFF3B0))};
    }
    return {};
}

// --- head wear, around the head's centre ------------------------------------------------

std::vector<Shape> HeadWear(const CharacterLook& look) {
    const Palette& p = look.palette;
    // The clamp keeps out-of-range levels from stretching the gear. It is a float because it
    // scales sizes directly.
    const float lv = float(std::clamp(look.headgearLevel, 0, 2));
    switch (look.headgear) {
        case Headgear::NONE: {
            // Hair cap over the back of the head.
            auto cap = Arc({0, 0}, 21.5f, 30, 200, 14);
            // These two points bring the outline back from the nape (200 degrees) to the brow (30
            // degrees) across the head, which leaves the face free of hair.
            cap.push_back({-6, 8});
            cap.push_back({6, 12});
            return {Ink(Shape::Polygon(cap, p.secondary.Shade(-0.35f)))};
        }
        case Headgear::HELMET: {
            // The polygon closes with a straight edge from 175 back to 5 degrees, at about y 2.
            // The band below spans y 0 to 6 and covers that edge.
            auto dome = Arc({0, 0}, 22.5f, 5, 175, 16);
            std::vector<Shape> s{Ink(Shape::Polygon(dome, p.secondary)),
                                 Ink(Shape::RoundedRect({0, 3}, {47, 6}, 3, p.secondary.Shade(-0.2f))),
                                 Highlight({-8, 15}, {10, 6}, 0.4f)};
            // A level 0 helmet has no plume. Its highest point is at 36 for level 1 and 42 for
            // level 2.
            if (lv > 0) s.push_back(Ink(Shape::Polygon({{-4, 21}, {4, 21}, {-2, 30 + 6 * lv}, {-14, 26 + 4 * lv}}, p.accent)));
            return s;
        }
        case Headgear::CROWN: {
            // Width and height grow from 26 by 12 at level 0 to 38 by 26 at level 2, while the
            // base stays at y 14. The three peaks reach y + h and the two notches between them
            // drop to 55% of the height.
            float w = 26 + 6 * lv, h = 12 + 7 * lv, y = 14;
            std::vector<Vec2> pts{{-w / 2, y}, {w / 2, y}, {w / 2, y + h}, {w / 4, y + h * 0.55f}, {0, y + h},
                                  {-w / 4, y + h * 0.55f}, {-w / 2, y + h}};
            return {Ink(Shape::Polygon(pts, p.accent)), Shape::Rect({0, y + 2}, {w, 3}, p.accent.Shade(-0.25f)),
                    Ink(Shape::Circle({0, y + 5}, 2.6f + 0.6f * lv, Color::Hex(0xE0334A)), 1.5f),
                    Highlight({-w / 4, y + h * 0.4f}, {3, 5}, 0.5f)};
        }
        case Headgear::HORNS: {
            // The horn length is 14, 22 or 30 for levels 0 to 2. Only the tips use it, so the
            // roots stay fixed on the head.
            float l = 14 + 8 * lv;
            Color horn = Color::Hex(0xEFE4C6);
            return {Ink(Shape::Polygon({{-15, 10}, {-6, 16}, {-14 - l * 0.7f, 16 + l}}, horn)),
                    Ink(Shape::Polygon({{4, 17}, {13, 11}, {12 + l * 0.5f, 18 + l}}, horn))};
        }
        case Headgear::HOOD: {
            auto band = Arc({-1, 1}, 25, 45, 250, 16);
            // The inner arc runs backwards, from 250 to 45 degrees, so that joined to the outer
            // one it traces a single closed band. Run in the same direction, the outline would
            // cross itself.
            auto inner = Arc({-1, 1}, 19, 250, 45, 16);
            band.insert(band.end(), inner.begin(), inner.end());
            return {Ink(Shape::Polygon(band, p.primary.Shade(-0.25f)))};
        }
        case Headgear::WIZARD_HAT:
            // The tip leans back to x -18, and the brim comes after the cone so that it hides the
            // cone's lower edge.
            return {Ink(Shape::Polygon({{-16, 15}, {17, 15}, {-10, 52}, {-18, 46}}, p.primary.Shade(-0.15f))),
                    Ink(Shape::Ellipse({1, 14}, {54, 10}, p.primary.Shade(-0.3f))),
                    Shape::Rect({0, 18}, {31, 4}, p.accent),
                    Ink(Shape::Circle({-13, 47}, 3.f, p.accent), 1.5f)};
        case Headgear::BANDANA:
            return {Ink(Shape::Polygon({{-26, 6}, {-34, 0}, {-31, 11}}, p.accent.Shade(-0.1f))),
                    Ink(Shape::RoundedRect({0, 10}, {44, 7}, 3, p.accent), 2.f)};
        case Headgear::EARS:
            return {Ink(Shape::Polygon({{-16, 10}, {-5, 17}, {-15, 32}}, p.primary)),
                    Shape::Polygon({{-13.5f, 14}, {-7.5f, 17}, {-13.5f, 26}}, Color::Hex(0xF4A7B0)),
                    Ink(Shape::Polygon({{4, 18}, {14, 11}, {13, 31}}, p.primary)),
                    Shape::Polygon({{7, 18}, {12.5f, 14.5f}, {12, 25}}, Color::Hex(0xF4A7B0))};
        case Headgear::MITRE:
            return {Ink(Shape::Polygon({{-12, 14}, {12, 14}, {10, 34}, {0, 42}, {-10, 34}}, Color::Hex(0xF7F3EA))),
                    Shape::Rect({0, 27}, {3, 16}, p.accent), Shape::Rect({0, 29}, {11, 3}, p.accent)};
    }
    return {};
}

// Drawn around the head's centre and shifted forwards, with eyes near x 5 and 14, which turns the
// head towards +x. AddHumanoid lifts the result by 20 to where the head circle is centred.
std::vector<Shape> Face(const CharacterLook& look) {
    if (look.skull) {
        return {Shape::Ellipse({4, -1}, {8, 9}, Color::Hex(0x1E2430)), Shape::Ellipse({14, -1}, {7, 8}, Color::Hex(0x1E2430)),
                Shape::Shadow({4, -1}, {3, 3}, 4, Color::Hex(0x5FF2E0)), Shape::Shadow({14, -1}, {3, 3}, 4, Color::Hex(0x5FF2E0)),
                Shape::Polygon({{8, -7}, {11, -7}, {9.5f, -4}}, Color::Hex(0x1E2430)),
                Shape::Line({{3, -12}, {15, -12}}, 1.5f, Color::Hex(0x1E2430))};
    }
    return {Shape::Ellipse({5, 0}, {4.6f, 7}, kInk), Shape::Ellipse({14.5f, 0}, {4.2f, 6.6f}, kInk),
            Shape::Circle({5.8f, 1.8f}, 1.3f, Color(1, 1, 1)), Shape::Circle({15.2f, 1.8f}, 1.2f, Color(1, 1, 1)),
            Shape::Ellipse({14, -7}, {6, 3}, Color::Hex(0xFF7C8C, 0.45f)),
            Shape::Line({{8, -9}, {11.5f, -9.6f}}, 1.4f, kInk)};
}

// The shapes start near the origin and spread towards -x, behind the body. An empty list for NONE
// still goes through `set` and leaves the slot with an attachment without shapes.
std::vector<Shape> Back(BackKind kind, const Palette& p) {
    switch (kind) {
        case BackKind::NONE: return {};
        case BackKind::WINGS: {
            Color m = p.primary.Shade(-0.3f);
            return {Ink(Shape::Polygon({{2, 0}, {-8, 26}, {-30, 34}, {-24, 20}, {-36, 14}, {-24, 8}, {-28, -2}, {-10, 0}}, m)),
                    Shape::Line({{0, 2}, {-24, 22}}, 1.4f, m.Shade(-0.4f))};
        }
        case BackKind::FEATHER_WINGS:
            return {Ink(Shape::Ellipse({-12, 14}, {30, 14}, Color::Hex(0xFFFFFF, 0.75f)).WithOutline(1.5f, kInk)),
                    Ink(Shape::Ellipse({-10, 4}, {22, 10}, Color::Hex(0xEAF6FF, 0.75f)), 1.5f)};
        case BackKind::BUTTERFLY_WINGS: {
            auto upper = Ink(Shape::Ellipse({-12, 18}, {30, 34}, p.primary).WithGradient(p.accent));
            // Setting the rotation directly turns the wing about its own centre. Place would also
            // swing its offset around the origin.
            upper.rotation = 25;
            auto lower = Ink(Shape::Ellipse({-10, -4}, {20, 22}, p.secondary));
            lower.rotation = -20;
            return {upper, lower, Shape::Circle({-14, 22}, 4, Color(1, 1, 1, 0.7f)), Shape::Circle({-10, -4}, 3, Color(1, 1, 1, 0.6f))};
        }
        case BackKind::CAPE:
            return {Ink(Shape::Polygon({{8, 2}, {-4, 4}, {-18, -26}, {-8, -34}, {6, -30}}, p.secondary.Shade(-0.1f))),
                    Shape::Polygon({{-4, 2}, {-14, -24}, {-10, -27}}, Color(0, 0, 0, 0.15f))};
    }
    return {};
}

// Tails are authored in the hip's orientation and turned into the tail bone's.
std::vector<Shape> Tail(const CharacterLook& look) {
    const Palette& p = look.palette;
    std::vector<Shape> s;
    switch (look.tail) {
        case TailKind::NONE: return {};
        case TailKind::FOX_TAILS: {
            int n = std::clamp(look.tailCount, 1, 9);
            for (int i = 0; i < n; ++i) {
                // Several tails fan out evenly from 100 to 180 degrees: three tails give 100, 140
                // and 180. A single tail takes the middle, 140, and needs its own case because n -
                // 1 would divide by zero.
                float a = n == 1 ? 140.f : 100.f + 80.f * float(i) / float(n - 1);
                Shape t = Ink(Shape::Ellipse(Polar({}, 14, a), {28, 11}, p.primary));
                // Turning the ellipse by its own angle points its long axis away from the hip. It
                // is 28 long and centred 14 out, so it starts at the hip, and the pale tip at 25
                // falls near its outer end.
                t.rotation = a;
                s.push_back(t);
                s.push_back(Shape::Ellipse(Polar({}, 25, a), {8, 7}, Color::Hex(0xFFF8EE)));
            }
            break;
        }
        case TailKind::WOLF: {
            Shape t = Ink(Shape::Ellipse(Polar({}, 13, 155), {28, 11}, p.secondary));
            t.rotation = 155;
            s.push_back(t);
            break;
        }
        case TailKind::DRAGON:
            s = {Ink(Shape::Polygon({{2, 4}, {2, -4}, {-26, -10}, {-36, -8}, {-24, -2}}, p.primary.Shade(-0.15f))),
                 Ink(Shape::Polygon({{-36, -8}, {-30, -2}, {-42, 0}}, p.accent), 1.5f)};
            break;
        case TailKind::STINGER:
            s = {Ink(Shape::Ellipse({-10, 0}, {24, 18}, p.accent)), Shape::Rect({-7, 0}, {3.5f, 16}, kInk),
                 Shape::Rect({-14, 0}, {3.5f, 13}, kInk), Ink(Shape::Polygon({{-21, 3}, {-21, -3}, {-28, -1}}, kInk), 1.f)};
            break;
        case TailKind::SPIDER_LEGS:
            for (int i = 0; i < 3; ++i) {
                // Each pass adds one leg bent backwards and one bent forwards, from roots at x -6,
                // 2 and 10, which makes six legs. The middle point of each line is the raised
                // knee.
                float x = -6.f + 8.f * float(i);
                s.push_back(Ink(Shape::Line({{x, 2}, {x - 14, 12}, {x - 20, -24}}, 3.f, p.secondary.Shade(-0.4f)), 1.f));
                s.push_back(Ink(Shape::Line({{x + 4, 2}, {x + 18, 12}, {x + 24, -24}}, 3.f, p.secondary.Shade(-0.4f)), 1.f));
            }
            // Returns here because the legs need a shift as well as the common turn. The shift is
            // applied after the turn, so it is in the tail bone's axes.
            return Place(s, {10, -4}, -200);
    }
    return Place(s, {}, -200);
}

std::vector<Shape> ShieldShapes(ShieldKind kind, const Palette& p) {
    std::vector<Shape> s;
    // For NONE neither branch runs, and the empty list passes through Place unchanged.
    if (kind == ShieldKind::ROUND) {
        s = {Ink(Shape::Circle({0, 0}, 13, p.secondary).WithGradient(p.secondary.Shade(-0.25f))),
             Shape::Circle({0, 0}, 8, p.primary), Ink(Shape::Circle({0, 0}, 3, p.accent), 1.5f), Highlight({-5, 6}, {7, 4.5f})};
    } else if (kind == ShieldKind::TOWER) {
        s = {Ink(Shape::RoundedRect({0, 0}, {22, 32}, 5, p.secondary).WithGradient(p.secondary.Shade(-0.25f))),
             Shape::Rect({0, 1}, {4, 22}, p.accent), Shape::Rect({0, 4}, {15, 4}, p.accent), Highlight({-6, 10}, {5, 8})};
    }
    // The forearm points down and forward; stand the shield upright at the hand.
    return Place(s, {12, 0}, 80);
}

// Fills the humanoid rig's slots. Limb capsules start at the bone's origin and run along its +x.
// The "Weapon_2" to "Weapon_5" attachments and the "Skin_1" to "Skin_4" skins are added to every
// humanoid look, not only the hero's.
void AddHumanoid(SkeletonData& d, const CharacterLook& look) {
    const Palette& p = look.palette;
    auto set = [&](const char* slot, std::vector<Shape> parts, const char* name = nullptr, const char* skin = "default") {
        // A slot the rig does not have is skipped without an error, so a misspelt slot name shows
        // up only as a missing part. The attachment takes the slot's name unless `name` is given;
        // other names add alternatives on the same slot, such as "egg_cracked".
        int i = d.FindSlot(slot);
        if (i >= 0) d.SetAttachment(skin, i, name ? name : slot, Att(std::move(parts)));
    };
    // An undead look uses bone colour for head, forearms and hands, and ignores the palette's
    // skin.
    Color skin = look.skull ? Color::Hex(0xEDE8D8) : p.skin;
    set("shadow", {Shape::Shadow({2, 0}, {46, 11}, 8)});
    set("arm_b", {Ink(Shape::Capsule({0, 0}, {11, 0}, 8.5f, p.primary.Shade(-0.3f)))});
    set("forearm_b", {Ink(Shape::Capsule({0, 0}, {10, 0}, 7.f, skin.Shade(-0.15f)))});
    set("hand_b", {Ink(Shape::Circle({0, 0}, 4.6f, skin.Shade(-0.15f)))});
    // The far limbs (the "_b" slots) use darker shades of the near ones' colours, so that
    // overlapping arms and legs can be told apart.
    Color legs = p.secondary.Shade(-0.45f), boots = Color::Hex(0x5A3A2A);
    set("leg_b", {Ink(Shape::Capsule({0, 0}, {21, 0}, 10.f, legs.Shade(-0.15f)))});
    set("leg_f", {Ink(Shape::Capsule({0, 0}, {21, 0}, 10.f, legs))});
    set("foot_b", {Ink(Shape::RoundedRect({3, -1}, {14, 7}, 3, boots.Shade(-0.2f)))});
    set("foot_f", {Ink(Shape::RoundedRect({3, -1}, {14, 7}, 3, boots))});
    set("torso", {Ink(Shape::RoundedRect({0, 11}, {28, 26}, 10, p.primary).WithGradient(p.primary.Shade(-0.25f))),
                  Shape::Rect({0, 3}, {27, 5}, p.accent.Shade(-0.3f)), Ink(Shape::Rect({3, 3}, {6, 6}, p.accent), 1.f),
                  Highlight({-6, 18}, {9, 6})});
    set("head", {Ink(Shape::Circle({0, 20}, 20, skin)), Highlight({-8, 30}, {11, 7}, 0.45f)});
    set("face", Place(Face(look), {0, 20}, 0));
    set("headgear", HeadWear(look));
    set("arm_f", {Ink(Shape::Capsule({0, 0}, {11, 0}, 8.5f, p.primary))});
    set("forearm_f", {Ink(Shape::Capsule({0, 0}, {10, 0}, 7.f, skin))});
    set("hand_f", {Ink(Shape::Circle({0, 0}, 4.6f, skin))});
    set("back", Back(look.back, p));
    set("tail", Tail(look));
    // Weapons lean forward so they never cover the face.
    constexpr float kLean = -28.f;
    set("sword", Place(Weapon(look.weapon, p), {}, kLean));
    // The second sword takes the "shield" slot, so a look with DUAL_SWORDS does not show its
    // `shield`.
    if (look.weapon == WeaponKind::DUAL_SWORDS) set("shield", Place(Sword(Color::Hex(0xDDE6EE), p.accent), {10, 0}, 170));
    else set("shield", ShieldShapes(look.shield, p));
    // The hero's weapon attachments by level, swapped on the "sword" slot.
    set("sword", Place(Sword(Color::Hex(0xBFD8FF), Color::Hex(0x5C7CB8), 36, 7), {}, kLean), "Weapon_2");
    set("sword", Place(Sword(Color::Hex(0xDDE6EE), p.accent), {}, kLean), "Weapon_3");
    set("sword", Place(Sword(Color::Hex(0xFFE38A), Color::Hex(0xE0334A), 38, 6), {}, kLean), "Weapon_4");
    set("sword", Place(Sword(Color::Hex(0xFF9A6B), Color::Hex(0x7A2E8E), 44, 7), {}, kLean), "Weapon_5");
    // Per-level preview skins: the body colour warms and the gear grows.
    for (int lv = 1; lv <= 4; ++lv) {
        std::string skinName = "Skin_" + std::to_string(lv);
        // Moves towards the accent by 0, 0.12, 0.24 and 0.36 for levels 1 to 4, so the first skin
        // keeps the plain body colour.
        Color body = Color::Lerp(p.primary, p.accent, 0.12f * float(lv - 1));
        set("torso", {Ink(Shape::RoundedRect({0, 11}, {28, 26}, 10, body).WithGradient(body.Shade(-0.25f))),
                      Shape::Rect({0, 3}, {27, 5}, p.accent.Shade(-0.3f)), Highlight({-6, 18}, {9, 6})},
            "torso", skinName.c_str());
        CharacterLook grown = look;
        // Gives headgear levels 0, 1, 2 and 2 for the four skins, in place of the look's own
        // level. Only this copy changes, so `look` stays as the caller passed it.
        grown.headgearLevel = std::min(2, lv - 1);
        set("headgear", HeadWear(grown), "headgear", skinName.c_str());
    }
    set("egg", {Ink(Shape::Ellipse({0, 0}, {30, 38}, Color::Hex(0xFFF3DC)).WithGradient(Color::Hex(0xF0D9B0))),
                Shape::Circle({-6, 6}, 3.5f, p.primary), Shape::Circle({6, -6}, 3.f, p.primary), Highlight({-7, 10}, {7, 9})},
        "egg");
    set("egg", {Ink(Shape::Ellipse({0, 0}, {30, 38}, Color::Hex(0xFFF3DC)).WithGradient(Color::Hex(0xF0D9B0))),
                Shape::Line({{-15, 2}, {-8, 6}, {-3, -1}, {3, 6}, {9, -1}, {15, 3}}, 1.6f, kInk)},
        "egg_cracked");
}

// Ten points, 36 degrees apart, alternate between the outer and inner radius, which makes five
// tips. Starting at 90 degrees points the first tip straight up. The body is element 0, which the
// BUFF ring takes alone, without the highlight.
std::vector<Shape> Star(Vec2 c, float outer, float inner, Color fill) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) pts.push_back(Polar(c, i % 2 ? inner : outer, 90.f + 36.f * float(i)));
    return {Ink(Shape::Polygon(pts, fill)), Highlight({c.x - outer * 0.25f, c.y + outer * 0.25f}, {outer * 0.4f, outer * 0.3f}, 0.5f)};
}

// Sets the shadow and glow first, then the object. The order matters: WEB and BROKEN_SHIELD
// replace the glow with an empty attachment, which would be undone if the common glow were set
// afterwards.
void AddItem(SkeletonData& d, const CharacterLook& look) {
    const Palette& p = look.palette;
    auto set = [&](const char* slot, std::vector<Shape> parts) {
        int i = d.FindSlot(slot);
        if (i >= 0) d.SetAttachment("default", i, slot, Att(std::move(parts)));
    };
    set("shadow", {Shape::Shadow({0, 0}, {34, 9}, 8)});
    set("glow", {Shape::Shadow({0, 0}, {34, 34}, 16, p.accent.WithAlpha(0.55f))});
    switch (look.item) {
        // Leans the sword forwards by 30 degrees and then lowers it by 18 to bring its middle near
        // the slot's origin. The tip goes from (0, 45) to about (22.5, 21).
        case ItemKind::SWORD: set("object", Place(Sword(p.secondary, p.accent, 34, 7), {0, -18}, -30)); break;
        case ItemKind::ARMOR:
            set("object", {Ink(Shape::Polygon({{-16, 12}, {-8, 16}, {8, 16}, {16, 12}, {13, -14}, {0, -18}, {-13, -14}}, p.primary)),
                           Shape::Polygon({{-5, 14}, {5, 14}, {0, -2}}, p.primary.Shade(-0.25f)),
                           Ink(Shape::Circle({0, -6}, 3.5f, p.accent), 1.5f), Highlight({-8, 6}, {6, 9}, 0.45f)});
            break;
        // The last shape in "fx" is a ring: its fill has zero alpha, so only the outline shows.
        // LEVEL_UP and BUFF make their rings the same way.
        case ItemKind::STAR:
            set("object", Star({0, 0}, 17, 8, p.accent));
            set("fx", {Shape::Shadow({0, 0}, {30, 30}, 14, Color::Hex(0xFFB13B, 0.8f)), Shape::Circle({0, 0}, 9, Color::Hex(0xFFF3B0)),
                       Shape::Ellipse({0, 0}, {34, 34}, Color(0, 0, 0, 0)).WithOutline(3, p.accent)});
            break;
        case ItemKind::WEB: {
            std::vector<Shape> web;
            // Eight spokes at 22.5, 67.5, 112.5 degrees and so on, each 26 long.
            for (int i = 0; i < 8; ++i) web.push_back(Shape::Line({{0, 0}, Polar({}, 26, 22.5f + 45.f * float(i))}, 1.2f, Color(1, 1, 1, 0.9f)));
            for (float r : {9.f, 17.f, 25.f}) {
                // Eight steps from 22.5 to 382.5 put each corner on a spoke, and the last point
                // falls on the first, which closes the line. A change to the spoke angles must be
                // repeated here.
                auto ring = Arc({}, r, 22.5f, 382.5f, 8);
                web.push_back(Shape::Line(ring, 1.2f, Color(1, 1, 1, 0.85f)));
            }
            set("object", web);
            set("glow", {});
            break;
        }
        case ItemKind::LEVEL_UP:
            set("object", {Ink(Shape::Polygon({{-8, -8}, {8, -8}, {8, 2}, {15, 2}, {0, 18}, {-15, 2}, {-8, 2}}, p.accent))});
            set("fx", {Shape::Ellipse({0, 0}, {30, 30}, Color(0, 0, 0, 0)).WithOutline(4, p.accent), Shape::Shadow({0, 0}, {26, 26}, 12, p.accent.WithAlpha(0.35f))});
            break;
        case ItemKind::BUFF:
            set("object", {Shape::Ellipse({0, 0}, {40, 40}, Color(0, 0, 0, 0)).WithOutline(3, p.accent), Star({0, 16}, 6, 3, p.accent)[0]});
            break;
        case ItemKind::BROKEN_SHIELD:
            set("object", {Ink(Shape::Polygon({{-13, 14}, {-1, 14}, {2, 4}, {-3, -4}, {1, -16}, {-11, -10}}, p.secondary)),
                           Ink(Shape::Polygon({{2, 14}, {13, 14}, {11, -10}, {4, -16}, {0, -4}, {5, 4}}, p.secondary.Shade(-0.15f)))});
            set("glow", {});
            break;
        // Build picks the item rig only for other kinds, so it does not reach this case.
        case ItemKind::NONE: break;
    }
}

// Finished data by look name. `mutex` guards the map, and entries are never removed, so each named
// look stays in memory once built.
struct Cache {
    std::mutex mutex;
    std::map<std::string, SkeletonDataPtr> looks;
};
// A function-local static is created on first use, so Build works even when called during another
// file's static initialization.
Cache& TheCache() {
    static Cache c;
    return c;
}

}  // namespace

SkeletonDataPtr CharacterKit::Build(const CharacterLook& look) {
    Cache& cache = TheCache();
    // Held for the whole build, so two threads asking for the same name cannot both build it. The
    // mutex is not recursive: nothing called from here may call Build again.
    std::lock_guard lock(cache.mutex);
    // Only the name is compared. A second look with the same name but other parameters gets the
    // first one's data, while unnamed looks are built anew on each call.
    if (!look.name.empty())
        if (auto it = cache.looks.find(look.name); it != cache.looks.end()) return it->second;
    bool item = look.item != ItemKind::NONE;
    auto rig = engine::SkeletonLoader::Load(item ? kItemRig : kHumanoidRig);
    if (!rig) {
        engine::Log::Error("{}", rig.error);
        // The failure is not cached, so the next call for this look tries the rig again.
        return nullptr;
    }
    // Name, scale and attachments go onto a copy, so the loader's data keeps its own.
    auto data = std::make_shared<SkeletonData>(*rig.data);
    data->SetName(look.name.empty() ? data->Name() : look.name);
    // Multiplies the rig's own scale, so a size of 1.5 gives a character half as large again as
    // the rig's plain one.
    data->SetScale(rig.data->Scale() * look.size);
    if (item) AddItem(*data, look);
    else AddHumanoid(*data, look);
    // Stored only once every attachment is set, so the cache never holds a half-built look.
    if (!look.name.empty()) cache.looks[look.name] = data;
    return data;
}
