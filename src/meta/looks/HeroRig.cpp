/*
 * Draws the hero entirely in code: a HeroLook is turned into vector shapes hung on a fixed
 * skeleton, with a fixed set of animations on top. Both builders make the same rig first, then
 * fill its slots per skin, put blades in the sword slot and finally add the animation list, which
 * is built once and reused. Part functions work in the local space of the bone their slot hangs
 * on, so poses move them without touching the shapes. Bones and slots are addressed by enum number
 * in timelines and attachments, which ties the enums to the order in which the rig adds them. The
 * portrait skips the skeleton and rescales the head parts alone.
 */
#include "meta/looks/HeroRig.h"

#include <cmath>
#include <initializer_list>
#include <memory>

namespace HeroRig {

using engine::Animation;
using engine::Attachment;
using engine::BoneTimeline;
using engine::Color;
using engine::ColorKey;
using engine::Ease;
using engine::KeyCurve;
using engine::Shape;
using engine::SkeletonData;
using engine::SlotColorTimeline;
using engine::Vec2;

namespace {

// Shared by the outlines and the mouth line. Glass lenses are the exception and take their outline
// from the gear colour.
const Color kInk = Color::Hex(0x2B2140);
constexpr float kOutline = 2.f;

// Bone order is shared by every hero skeleton, so the animations below fit all of them.
enum Bone : int { ROOT, BODY, HIP, TORSO, HEAD, LEG_B, LEG_F, ARM_B, ARM_F, HAND, SWORD, CAPE, BONE_COUNT };
// Slots, back to front.
enum Slot : int { S_SHADOW, S_AURA, S_CAPE, S_HAIR_BACK, S_LEG_B, S_ARM_B, S_BODY, S_LEG_F, S_HEAD, S_HEADGEAR,
                  // Later slots paint over earlier ones. The front arm comes after the sword so
                  // that the fist covers the grip, and headgear comes after the head so that it
                  // covers the hair.
                  S_SWORD, S_ARM_F, SLOT_COUNT };

// Takes the shape by value, so the caller's own copy stays without an outline and can be inked
// again at another width.
Shape Ink(Shape s, float width = kOutline) { return s.WithOutline(width, kInk); }
Color Glint(float a = 0.3f) { return Color(1, 1, 1, a); }

// Samples an ellipse from fromDeg to toDeg, both ends included, so it returns steps + 1 points;
// steps must be at least 1 because it is the divisor. Angles grow anticlockwise from the hero's
// front. The helmet's call with centre (0, 23), radius 22, 0 to 180 degrees and 16 steps gives 17
// points, from (22, 23) over (0, 45) to (-22, 23).
std::vector<Vec2> Arc(Vec2 c, float rx, float ry, float fromDeg, float toDeg, int steps) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= steps; ++i) {
        float a = (fromDeg + (toDeg - fromDeg) * float(i) / float(steps)) * engine::kDeg2Rad;
        pts.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
    return pts;
}

// --- rig --------------------------------------------------------------------------------------

std::shared_ptr<SkeletonData> NewRig(const std::string& name, const std::string& swordSetup) {
    // Each call makes a fresh skeleton, so attachments added later belong to that one look.
    // swordSetup names the attachment the sword slot starts with, and the caller must add an
    // attachment under that same name.
    auto d = std::make_shared<SkeletonData>();
    d->SetName(name);
    d->SetScale(kRigScale);
    // Bones go in exactly in the order of the Bone enum, parents before children; inserting one
    // here without changing the enum would make timelines drive the wrong bone. Positions are
    // relative to the parent: hip at 28 and head 29 above the torso put the head's origin 57 above
    // the feet.
    d->AddBone("root", "", 0, 0);
    d->AddBone("body", "root", 0, 0);
    d->AddBone("hip", "body", 0, 28);
    d->AddBone("torso", "hip", 0, 0, 0, 30);
    d->AddBone("head", "torso", 0, 29);
    d->AddBone("legB", "hip", -6, 2, -90, 28);
    d->AddBone("legF", "hip", 6, 2, -90, 28);
    // At -90 degrees a limb's local +x points down. The shoulder is at height 28 + 25 = 53, and
    // the hand bone, 16 along the arm, rests at 37.
    d->AddBone("armB", "torso", -11, 25, -90, 16);
    d->AddBone("armF", "torso", 11, 25, -90, 16);
    d->AddBone("hand", "armF", 16, 0);
    // Rotations add up along the chain: the arm's -90 plus 120 leaves the blade at 30 degrees at
    // rest, pointing forward and slightly up. The attack poses are tuned against this angle.
    d->AddBone("sword", "hand", 0, 0, 120, 30);
    d->AddBone("cape", "torso", -3, 27, -90, 34);
    // Slots follow the Slot enum, which also fixes the paint order. The shadow hangs on the root
    // instead of the body, so hops, squashes and falls keyed on the body leave it on the ground.
    d->AddSlot("shadow", "root", "shadow");
    d->AddSlot("aura", "body", "aura");
    d->AddSlot("cape", "cape", "cape");
    d->AddSlot("hairBack", "head", "hairBack");
    d->AddSlot("legB", "legB", "legB");
    d->AddSlot("armB", "armB", "armB");
    d->AddSlot("body", "torso", "body");
    d->AddSlot("legF", "legF", "legF");
    d->AddSlot("head", "head", "head");
    d->AddSlot("headgear", "head", "headgear");
    // The one slot whose starting attachment varies, since a rig may carry several named weapons.
    // The other slots use the attachment names that SetLook fills.
    d->AddSlot(kSwordSlot, "sword", swordSetup);
    d->AddSlot("armF", "armF", "armF");
    return d;
}

// --- attachments ------------------------------------------------------------------------------

Attachment ShadowPart() { return {{Shape::Shadow({0, 0}, {46, 11}, 8.f)}}; }

// Two soft circles centred 46 above the feet, roughly mid-body. The smaller one lies over the
// larger, so the colour builds up towards the centre: with an aura alpha of 0.5 the core adds
// another layer at 0.3.
Attachment AuraPart(const HeroLook& l) {
    // A look without an aura yields an attachment with no parts, so the slot is still filled but
    // paints nothing. Capes follow the same pattern.
    if (!l.aura) return {};
    Shape glow = Shape::Circle({0, 46}, 44, l.auraColor);
    glow.feather = 14.f;
    Shape core = Shape::Circle({0, 46}, 30, l.auraColor.WithAlpha(l.auraColor.a * 0.6f));
    core.feather = 10.f;
    return {{glow, core}};
}

// The clasp is added last because it must cover the cloth's upper corner near the bone's origin,
// which is also the point the cape swings around.
Attachment CapePart(const HeroLook& l) {
    if (!l.cape) return {};
    // Bone points down; local +y is the hero's front, so the cloth trails towards -y.
    Shape cloth = Ink(Shape::Polygon({{-1, 5}, {34, -3}, {37, -24}, {3, -11}}, l.capeColor));
    cloth.WithGradient(l.capeColor.Shade(-0.3f));
    Shape hem = Shape::Line({{34, -3}, {37, -24}}, 2.5f, l.capeLining);
    Shape clasp = Ink(Shape::Circle({1, 3}, 3.2f, l.capeLining), 1.5f);
    return {{cloth, hem, clasp}};
}

// Hair that falls behind the whole figure. It needs its own slot because the head's slot paints
// over the body; styles that end at the head return no parts here and are drawn entirely by
// AddHairFront.
Attachment HairBackPart(const HeroLook& l) {
    Attachment a;
    switch (l.hairStyle) {
        case HairStyle::LONG: {
            Shape mane = Ink(Shape::RoundedRect({-6, 12}, {36, 38}, 14, l.hair));
            mane.WithGradient(l.hair.Shade(-0.25f));
            a.parts.push_back(mane);
            break;
        }
        case HairStyle::TWIN_TAILS:
            a.parts.push_back(Ink(Shape::Capsule({-17, 30}, {-27, -14}, 12, l.hair)));
            a.parts.push_back(Ink(Shape::Capsule({15, 31}, {22, -10}, 11, l.hair.Shade(-0.15f))));
            break;
        default: break;
    }
    return a;
}

// Appends to the head's parts, so it must run after the face is in place for the fringe to overlap
// the forehead. Hair sits in the head bone's space, around a centre one unit above the face's.
void AddHairFront(Attachment& a, const HeroLook& l) {
    const Vec2 c{0, 21};
    // Outlines the top hair as one closed polygon: over the crown from front to back, then back
    // along the zigzag fringe, whose last point (20.5, 19) nearly meets the arc's start. lift
    // raises only the crown: with 2 its top is at 21 + 22.5 = 43.5, while the sides keep their
    // width.
    auto cap = [&](float lift) {
        std::vector<Vec2> pts = Arc(c, 20.5f, 20.5f + lift, -5, 185, 14);
        // Fringe back from the left side to the right.
        for (Vec2 p : std::initializer_list<Vec2>{{-19, 24}, {-12, 27}, {-7, 24}, {-1, 29}, {5, 25}, {11, 29},
                                                  {16, 25}, {20.5f, 19}})
            pts.push_back(p);
        Shape s = Ink(Shape::Polygon(pts, l.hair));
        return s;
    };
    Shape back = Shape::Ellipse({-10, 21}, {19, 32}, l.hair);  // the back of the head faces left
    switch (l.hairStyle) {
        // Returns before the shine is added, so a bald head keeps just the highlight that HeadPart
        // gives the face.
        case HairStyle::NONE: return;
        case HairStyle::SHORT:
            a.parts.push_back(Ink(back));
            a.parts.push_back(cap(1));
            break;
        case HairStyle::LONG:
        case HairStyle::TWIN_TAILS:
            a.parts.push_back(Ink(back));
            a.parts.push_back(cap(2));
            break;
        case HairStyle::SPIKY: {
            a.parts.push_back(Ink(back));
            // Each spike is a triangle with its feet on radius 17 and its tip on radius 33. The
            // tip is turned 0.25 rad on and the far foot 0.6 rad, so spikes sweep towards the
            // back: the one at 70 degrees has its tip near 84 and its far foot near 104. That is
            // about the 35 degree spacing, so neighbours nearly meet at the roots.
            for (float ang : {35.f, 70.f, 105.f, 140.f, 170.f}) {
                float r = ang * engine::kDeg2Rad;
                Vec2 base{c.x + 17 * std::cos(r), c.y + 17 * std::sin(r)};
                Vec2 tip{c.x + 33 * std::cos(r + 0.25f), c.y + 33 * std::sin(r + 0.25f)};
                Vec2 side{c.x + 17 * std::cos(r + 0.6f), c.y + 17 * std::sin(r + 0.6f)};
                a.parts.push_back(Ink(Shape::Polygon({base, tip, side}, l.hair)));
            }
            // Added after the spikes so that the cap hides their roots and only the tips stick
            // out.
            a.parts.push_back(cap(2));
            break;
        }
        case HairStyle::CURLY:
            a.parts.push_back(Ink(back));
            // Curls sit 35 degrees apart on radius 19, which puts their centres about 11.4 apart.
            // With a radius of 7.5 they overlap into an unbroken row, and the cap then covers
            // their inner sides.
            for (float ang : {0.f, 35.f, 70.f, 105.f, 140.f, 175.f})
                a.parts.push_back(Ink(Shape::Circle({c.x + 19 * std::cos(ang * engine::kDeg2Rad),
                                                     c.y + 19 * std::sin(ang * engine::kDeg2Rad)},
                                                    7.5f, l.hair)));
            a.parts.push_back(cap(0));
            break;
    }
    Shape shine = Shape::Ellipse({-5, 36}, {10, 4}, Glint(0.35f));
    shine.rotation = 15;
    a.parts.push_back(shine);
}

// Parts paint in the order they are pushed, so eyes, cheeks and mouth must follow the face. The
// features are shifted towards +x because the hero faces right, and the farther eye is slightly
// narrower. AddHairFront comes last.
Attachment HeadPart(const HeroLook& l) {
    Attachment a;
    a.parts.push_back(Ink(Shape::Ellipse({-5, 18}, {7, 9}, l.skin)));  // ear
    Shape face = Ink(Shape::Circle({0, 20}, 19, l.skin));
    face.WithGradient(l.skin.Shade(-0.08f));
    a.parts.push_back(face);
    a.parts.push_back(Shape::Ellipse({-6, 29}, {10, 6}, Glint(0.25f)));
    a.parts.push_back(Shape::Ellipse({6, 18}, {4.5f, 7}, l.eyes));
    a.parts.push_back(Shape::Ellipse({14, 18}, {4, 6.5f}, l.eyes));
    a.parts.push_back(Shape::Circle({7, 20}, 1.2f, Color(1, 1, 1)));
    a.parts.push_back(Shape::Circle({14.7f, 20}, 1.1f, Color(1, 1, 1)));
    a.parts.push_back(Shape::Ellipse({3, 12}, {5, 3}, Color::Hex(0xF08A8A, 0.45f)));
    a.parts.push_back(Shape::Ellipse({16, 12}, {4, 3}, Color::Hex(0xF08A8A, 0.45f)));
    a.parts.push_back(Shape::Line({{8.5f, 10.5f}, {10.5f, 9.3f}, {12.5f, 10.5f}}, 1.2f, kInk));
    AddHairFront(a, l);
    return a;
}

// Positions are in head space and assume the face circle of HeadPart, centred at (0, 20) with
// radius 19; changing that circle means moving the gear too. NONE returns no parts, which leaves
// the hair uncovered.
Attachment HeadgearPart(const HeroLook& l) {
    Attachment a;
    const Color plume = Color::Hex(0xD64545);
    // Shared by the plain and the plumed helmet. The half circle closes with a straight edge at
    // height 23, and the brim capsule is laid along that edge to cover it.
    auto helmet = [&] {
        std::vector<Vec2> dome = Arc({0, 23}, 22, 22, 0, 180, 16);
        Shape s = Ink(Shape::Polygon(dome, l.gear));
        s.WithGradient(l.gear.Shade(-0.3f));
        a.parts.push_back(s);
        a.parts.push_back(Shape::Ellipse({-7, 36}, {12, 6}, Glint(0.45f)));
        a.parts.push_back(Ink(Shape::Capsule({-23, 23}, {23, 23}, 6, l.gearAccent)));
        a.parts.push_back(Ink(Shape::Rect({16, 16}, {3, 12}, l.gear), 1.5f));
    };
    switch (l.headgear) {
        case HeroHeadgear::NONE: break;
        case HeroHeadgear::HELMET: helmet(); break;
        // The plume goes in before the helmet so that the dome covers its root; the knob at height
        // 45, the top of the dome, is added after both.
        case HeroHeadgear::PLUMED_HELMET: {
            Shape p = Ink(Shape::Ellipse({-6, 49}, {14, 24}, plume));
            p.rotation = 35;
            p.WithGradient(plume.Shade(-0.3f));
            a.parts.push_back(p);
            helmet();
            a.parts.push_back(Ink(Shape::Circle({0, 45}, 3, l.gearAccent), 1.5f));
            break;
        }
        case HeroHeadgear::CROWN: {
            Shape crown = Ink(Shape::Polygon({{-15, 36}, {15, 36}, {17, 51}, {9, 44}, {1, 55}, {-7, 44}, {-16, 50}},
                                             l.gearAccent));
            crown.WithGradient(l.gearAccent.Shade(-0.25f));
            a.parts.push_back(crown);
            a.parts.push_back(Ink(Shape::Circle({0, 40}, 2.6f, Color::Hex(0xD64545)), 1.2f));
            a.parts.push_back(Ink(Shape::Circle({-8, 40}, 2.1f, Color::Hex(0x3A7BD5)), 1.2f));
            a.parts.push_back(Ink(Shape::Circle({8, 40}, 2.1f, Color::Hex(0x3A7BD5)), 1.2f));
            a.parts.push_back(Shape::Ellipse({-9, 47}, {3, 6}, Glint(0.5f)));
            break;
        }
        case HeroHeadgear::BANDANA:
            a.parts.push_back(Ink(Shape::Polygon({{-19, 27}, {-31, 19}, {-27, 31}}, l.gear)));
            a.parts.push_back(Ink(Shape::Polygon({{-19, 27}, {-30, 33}, {-20, 35}}, l.gear.Shade(-0.2f))));
            a.parts.push_back(Ink(Shape::Capsule({-20, 29}, {19, 29}, 8, l.gear)));
            break;
        case HeroHeadgear::HEADBAND:
            a.parts.push_back(Ink(Shape::Capsule({-20, 29}, {19, 29}, 5, l.gear)));
            a.parts.push_back(Ink(Shape::RoundedRect({11, 29}, {11, 7}, 1.5f, l.gearAccent), 1.5f));
            a.parts.push_back(Shape::Line({{-20, 29}, {-30, 22}}, 3, l.gear));
            break;
        // Ears take the hair colour, not the gear colour, so they look grown on; the bun does the
        // same. The small pink triangles must follow the outer ears, since they lie inside them.
        case HeroHeadgear::DOG_EARS:
            a.parts.push_back(Ink(Shape::Polygon({{-14, 34}, {-3, 38}, {-10, 53}}, l.hair)));
            a.parts.push_back(Ink(Shape::Polygon({{3, 38}, {14, 33}, {12, 51}}, l.hair)));
            a.parts.push_back(Shape::Polygon({{-11, 37}, {-5, 39}, {-9.5f, 48}}, Color::Hex(0xF3B1B8)));
            a.parts.push_back(Shape::Polygon({{5, 39}, {11.5f, 36}, {10.5f, 47}}, Color::Hex(0xF3B1B8)));
            break;
        // The first lens is centred on the near eye at (6, 18). The lenses are just 18 percent
        // white so that the eyes stay visible through them.
        case HeroHeadgear::GLASSES: {
            Shape lensA = Shape::Circle({6, 18}, 5, Color(1, 1, 1, 0.18f)).WithOutline(1.8f, l.gear);
            Shape lensB = Shape::Circle({15, 18}, 4.5f, Color(1, 1, 1, 0.18f)).WithOutline(1.8f, l.gear);
            a.parts.push_back(lensA);
            a.parts.push_back(lensB);
            a.parts.push_back(Shape::Line({{11, 19}, {10.5f, 19}}, 1.6f, l.gear));
            a.parts.push_back(Shape::Line({{1, 19}, {-5, 21}}, 1.6f, l.gear));
            break;
        }
        case HeroHeadgear::VISOR: {
            Shape glass = Ink(Shape::RoundedRect({9, 23}, {26, 14}, 7, l.gear));
            glass.WithGradient(l.gear.Shade(-0.35f));
            a.parts.push_back(glass);
            a.parts.push_back(Shape::RoundedRect({12, 26}, {12, 4}, 2, Glint(0.7f)));
            break;
        }
        case HeroHeadgear::BUN:
            a.parts.push_back(Ink(Shape::Circle({-4, 44}, 8, l.hair)));
            a.parts.push_back(Ink(Shape::Capsule({-9, 38}, {1, 38}, 3, l.gearAccent), 1.2f));
            break;
    }
    return a;
}

// Drawn in torso space, where 0 is the hip and 29 the neck. The tunic spans -1 to 29, and the belt
// is half a unit wider so that it wraps over the sides.
Attachment BodyPart(const HeroLook& l) {
    Attachment a;
    Shape tunic = Ink(Shape::RoundedRect({0, 14}, {28, 30}, 9, l.tunic));
    tunic.WithGradient(l.tunicShade);
    a.parts.push_back(tunic);
    a.parts.push_back(Shape::Polygon({{-6, 29}, {6, 29}, {0, 21}}, l.trim));
    a.parts.push_back(Shape::Capsule({-12, 2}, {12, 2}, 3, l.trim));
    a.parts.push_back(Ink(Shape::Rect({0, 8}, {28.5f, 5}, l.boots), 1.5f));
    a.parts.push_back(Ink(Shape::Rect({5, 8}, {5, 5}, l.trim), 1.2f));
    a.parts.push_back(Shape::Ellipse({-7, 23}, {7, 9}, Glint(0.2f)));
    // The plate is laid over the finished tunic and covers heights 8.5 to 27.5, so the lower trim
    // and most of the belt, centred at 8, still show.
    if (l.armour) {
        Shape plate = Ink(Shape::RoundedRect({1, 18}, {25, 19}, 6, l.armourColor));
        plate.WithGradient(l.armourColor.Shade(-0.3f));
        a.parts.push_back(plate);
        a.parts.push_back(Shape::Rect({1, 18}, {3, 17}, l.trim));
        a.parts.push_back(Shape::Ellipse({-5, 23}, {8, 5}, Glint(0.45f)));
    }
    return a;
}

// Limbs hang from their bone, local +x down the limb, +y towards the hero's front.
Attachment LegPart(const HeroLook& l, bool back) {
    // The back leg is darkened to set it apart from the front one. The boot reaches 28 along the
    // leg and the leg bone starts 30 above the ground, so the sole rests at 2 before its outline
    // is added; a longer leg here needs a higher hip.
    Color pants = back ? l.pants.Shade(-0.15f) : l.pants;
    Color boots = back ? l.boots.Shade(-0.15f) : l.boots;
    Attachment a{{Ink(Shape::Capsule({0, 0}, {18, 0}, 10, pants)),
                  Ink(Shape::RoundedRect({24, 2.5f}, {8, 13}, 3.5f, boots))}};
    if (l.armour) a.parts.push_back(Ink(Shape::Ellipse({11, 0.5f}, {7, 9}, l.armourColor), 1.5f));
    return a;
}

// The back arm uses the tunic's shade colour for depth. The fist is centred at 16, the offset of
// the hand bone in NewRig, so the two must change together or the weapon would leave the fist.
Attachment ArmPart(const HeroLook& l, bool back) {
    Color sleeve = back ? l.tunicShade : l.tunic;
    Attachment a{{Ink(Shape::Capsule({0, 0}, {13, 0}, 9, sleeve)), Ink(Shape::Circle({16, 0}, 4.5f, l.skin))}};
    if (l.armour) {
        Shape pauldron = Ink(Shape::Ellipse({1.5f, 0}, {12, 14}, l.armourColor));
        pauldron.WithGradient(l.armourColor.Shade(-0.3f));
        a.parts.push_back(pauldron);
        a.parts.push_back(Shape::Line({{6, -6}, {6, 6}}, 1.8f, l.trim));
    }
    return a;
}

// Along +x from the grip; the hand sits at the origin.
Attachment BladePart(const Blade& b) {
    // Parts go in from back to front: glow, hilt or shaft, blade, highlight. The blade starts 6
    // units from the grip to leave room for the guard, so for most shapes the tip is at 6 +
    // length; length 30 ends at 36.
    Attachment a;
    const float L = b.length;
    const float base = 6.f;
    // A glow colour with zero alpha means the weapon has no glow.
    if (b.glow.a > 0.f) {
        Shape glow = Shape::Capsule({base, 0}, {base + L, 0}, 12, b.glow);
        glow.feather = 10.f;
        a.parts.push_back(glow);
    }
    Color grip = Color::Hex(0x5A3A22);
    auto standardHilt = [&] {
        a.parts.push_back(Ink(Shape::Capsule({-5, 0}, {3, 0}, 3.5f, grip), 1.5f));
        a.parts.push_back(Ink(Shape::Circle({-6, 0}, 2.4f, b.guard), 1.5f));
        a.parts.push_back(Ink(Shape::RoundedRect({4, 0}, {3.5f, 14}, 1.5f, b.guard), 1.5f));
    };
    // Each case must set this shape, because the gradient, outline and highlight after the switch
    // are applied to whatever it holds. A new BladeShape therefore needs a case of its own.
    Shape blade;
    switch (b.shape) {
        // The last 5 units taper to the point, so the length has to be well above 5. At length 30
        // the shoulders are at 31 and the tip at 36. LONG and BROAD work alike, with tapers of 6
        // and 9.
        case BladeShape::SHORT:
            standardHilt();
            blade = Shape::Polygon({{base, -2.6f}, {base + L - 5, -2.6f}, {base + L, 0}, {base + L - 5, 2.6f}, {base, 2.6f}}, b.steel);
            break;
        case BladeShape::LONG:
            standardHilt();
            blade = Shape::Polygon({{base, -2.8f}, {base + L - 6, -2.4f}, {base + L, 0}, {base + L - 6, 2.4f}, {base, 2.8f}}, b.steel);
            break;
        case BladeShape::BROAD:
            standardHilt();
            blade = Shape::Polygon({{base, -3.6f}, {base + L - 9, -4.8f}, {base + L, 0}, {base + L - 9, 4.8f}, {base, 3.6f}}, b.steel);
            break;
        case BladeShape::FLAME: {
            standardHilt();
            // Walks out along one edge, round the tip and back along the other. Half-widths
            // alternate between 5.2 at odd steps and 3.4 at even ones, mirrored on both sides,
            // which gives the wavy outline; at length 30 the waves are at 11, 16, 21, 26 and 31.
            std::vector<Vec2> pts{{base, -3.5f}};
            for (int i = 1; i < 6; ++i) pts.push_back({base + L * float(i) / 6.f, (i % 2 ? -5.2f : -3.4f)});
            pts.push_back({base + L, 0});
            for (int i = 5; i >= 1; --i) pts.push_back({base + L * float(i) / 6.f, (i % 2 ? 5.2f : 3.4f)});
            pts.push_back({base, 3.5f});
            blade = Shape::Polygon(pts, b.steel);
            break;
        }
        case BladeShape::KATANA: {
            a.parts.push_back(Ink(Shape::Capsule({-7, 0}, {3, 0}, 3.5f, grip), 1.5f));
            a.parts.push_back(Ink(Shape::Ellipse({4, 0}, {3, 10}, b.guard), 1.5f));
            // Both edges follow the same curve 5t², so the blade bends towards +y at a constant
            // thickness of 3.6. Halfway along, the edges are at 3.05 and -0.55.
            std::vector<Vec2> pts;
            for (int i = 0; i <= 6; ++i) {
                float t = float(i) / 6.f;
                pts.push_back({base + L * t, 1.8f + 5.f * t * t});
            }
            for (int i = 6; i >= 0; --i) {
                float t = float(i) / 6.f;
                // The tip of the second edge is pulled back by 3 and raised by 1.5 to cut the end
                // at a slant: at length 30 the two tip corners are (36, 6.8) and (33, 4.7).
                pts.push_back({base + L * t - (i == 6 ? 3.f : 0.f), -1.8f + 5.f * t * t + (i == 6 ? 1.5f : 0.f)});
            }
            blade = Shape::Polygon(pts, b.steel);
            break;
        }
        case BladeShape::CLEAVER:
            a.parts.push_back(Ink(Shape::Capsule({-8, 0}, {3, 0}, 4, grip), 1.5f));
            a.parts.push_back(Ink(Shape::RoundedRect({4, 0}, {3, 10}, 1, b.guard), 1.5f));
            blade = Shape::Polygon({{base, -4}, {base + L, -5}, {base + L + 2, 2}, {base + L - 3, 6}, {base, 4.5f}}, b.steel);
            break;
        // The shaft runs 18 units behind the hand and ends 3 units inside the head, so no gap
        // shows. At length 40 it ends at 37, while the head spans 34 to 49, 3 past the nominal
        // length.
        case BladeShape::SPEAR:
            a.parts.push_back(Ink(Shape::Capsule({-18, 0}, {base + L - 9, 0}, 3.2f, b.guard), 1.5f));
            blade = Shape::Polygon({{base + L - 12, 0}, {base + L - 7, -4.5f}, {base + L + 3, 0}, {base + L - 7, 4.5f}}, b.steel);
            break;
        case BladeShape::STAFF:
            a.parts.push_back(Ink(Shape::Capsule({-16, 0}, {base + L - 5, 0}, 3.2f, b.guard), 1.5f));
            blade = Shape::Circle({base + L, 0}, 5.5f, b.steel);
            break;
    }
    blade.WithGradient(b.steel.Shade(-0.3f));
    a.parts.push_back(Ink(blade, 1.8f));
    // Bladed weapons get a bright line along the steel. On a spear or staff that line would run
    // over the shaft, so a single glint near the end takes its place.
    if (b.shape != BladeShape::STAFF && b.shape != BladeShape::SPEAR)
        a.parts.push_back(Shape::Line({{base + 1.5f, 0.6f}, {base + L - 7, 0.6f}}, 1.1f, b.steel.Shade(0.6f)));
    else
        a.parts.push_back(Shape::Circle({base + L - 1.5f, 1.5f}, 1.4f, Glint(0.7f)));
    return a;
}

// Fills the slots for one skin, leaving the sword to the caller because weapon names differ
// between the builders. The attachment names must equal the setup names given to AddSlot in
// NewRig. withShadow is false when the shadow has already been put in the "default" skin.
void SetLook(SkeletonData& d, const std::string& skin, const HeroLook& l, bool withShadow) {
    if (withShadow) d.SetAttachment(skin, S_SHADOW, "shadow", ShadowPart());
    d.SetAttachment(skin, S_AURA, "aura", AuraPart(l));
    d.SetAttachment(skin, S_CAPE, "cape", CapePart(l));
    d.SetAttachment(skin, S_HAIR_BACK, "hairBack", HairBackPart(l));
    d.SetAttachment(skin, S_LEG_B, "legB", LegPart(l, true));
    d.SetAttachment(skin, S_ARM_B, "armB", ArmPart(l, true));
    d.SetAttachment(skin, S_BODY, "body", BodyPart(l));
    d.SetAttachment(skin, S_LEG_F, "legF", LegPart(l, false));
    d.SetAttachment(skin, S_HEAD, "head", HeadPart(l));
    d.SetAttachment(skin, S_HEADGEAR, "headgear", HeadgearPart(l));
    d.SetAttachment(skin, S_ARM_F, "armF", ArmPart(l, false));
}

// --- animations -------------------------------------------------------------------------------

KeyCurve Eased(Ease e) {
    KeyCurve c;
    c.type = KeyCurve::Type::Eased;
    c.ease = e;
    return c;
}

// One key: the time in seconds and a single value, which is degrees in Rot and the amount of white
// in Flash.
struct R {
    float t, v;
};
// One key with a pair of values: an offset in Move, a factor per axis in Scale.
struct V {
    float t;
    Vec2 v;
};

// Angles are added to the bone's setup rotation, so 0 on ARM_F is the arm hanging down and 90
// points it forward. Keys must be listed in time order, and the same easing is set on each of
// them.
BoneTimeline Rot(int bone, std::initializer_list<R> keys, Ease e = Ease::InOutSine) {
    BoneTimeline tl{bone, BoneTimeline::Type::Rotate, {}, {}};
    for (R k : keys) tl.rotate.push_back({k.t, k.v, Eased(e)});
    return tl;
}
// Offsets are relative to the setup position, so {0, 0} brings the bone back to rest.
BoneTimeline Move(int bone, std::initializer_list<V> keys, Ease e = Ease::InOutSine) {
    BoneTimeline tl{bone, BoneTimeline::Type::Translate, {}, {}};
    for (V k : keys) tl.vec.push_back({k.t, k.v, Eased(e)});
    return tl;
}
// Factors around the bone's origin, with {1, 1} as rest. For BODY that origin is at the feet, so
// squashing keeps the hero on the ground.
BoneTimeline Scale(int bone, std::initializer_list<V> keys, Ease e = Ease::InOutSine) {
    BoneTimeline tl{bone, BoneTimeline::Type::Scale, {}, {}};
    for (V k : keys) tl.vec.push_back({k.t, k.v, Eased(e)});
    return tl;
}
// White flash on a slot: keys of (time, amount towards white).
SlotColorTimeline Flash(int slot, std::initializer_list<R> keys) {
    SlotColorTimeline tl{slot, {}};
    for (R k : keys) tl.keys.push_back({k.t, Color(), k.v, {}});
    return tl;
}
// Keeps the slot unchanged until from, takes its alpha to 0 at to and holds it there until end.
// The times must satisfy 0 <= from <= to <= end.
SlotColorTimeline Fade(int slot, float from, float to, float end) {
    return {slot, {ColorKey{0.f, Color(), 0.f, {}}, ColorKey{from, Color(), 0.f, {}},
                   ColorKey{to, Color(1, 1, 1, 0), 0.f, {}}, ColorKey{end, Color(1, 1, 1, 0), 0.f, {}}}};
}

// The duration is not derived from the keys, so it has to be kept equal to the last key time when
// a clip is retimed.
Animation Named(std::string name, float duration) {
    Animation a;
    a.name = std::move(name);
    a.duration = duration;
    return a;
}

// Overhead chop: wind up behind the head, then down in front.
Animation Chop(std::string name) {
    // The blade's angle is the sum of torso, arm, hand and the sword's own 120. At 0.2 s that is 8
    // + (250 - 90) - 170 + 120 = 118 degrees, up and behind the head; at 0.32 s it is -12 + (60 -
    // 90) - 100 + 120 = -22, forward and just below level. Changing one of these tracks shifts the
    // whole strike.
    Animation a = Named(std::move(name), 0.6f);
    a.bones = {Rot(ARM_F, {{0, 0}, {0.2f, 250}, {0.32f, 60}, {0.6f, 0}}, Ease::OutQuad),
               Rot(HAND, {{0, 0}, {0.2f, -170}, {0.32f, -100}, {0.6f, 0}}),
               Rot(ARM_B, {{0, 0}, {0.2f, 40}, {0.32f, -30}, {0.6f, 0}}),
               Rot(TORSO, {{0, 0}, {0.2f, 8}, {0.32f, -12}, {0.6f, 0}}),
               Move(BODY, {{0, {0, 0}}, {0.2f, {-3, 0}}, {0.32f, {8, 0}}, {0.6f, {0, 0}}})};
    return a;
}

// Forward thrust.
Animation Thrust(std::string name) {
    // At 0.32 s the arm is level (90 - 90 = 0) and the hand's -120 cancels the sword's 120, so
    // only the torso's -10 tilts the blade. The body lunges 13 units at the same moment to carry
    // the thrust.
    Animation a = Named(std::move(name), 0.6f);
    a.bones = {Rot(ARM_F, {{0, 0}, {0.2f, 40}, {0.32f, 90}, {0.6f, 0}}),
               Rot(HAND, {{0, 0}, {0.2f, -60}, {0.32f, -120}, {0.6f, 0}}),
               Rot(ARM_B, {{0, 0}, {0.32f, -35}, {0.6f, 0}}),
               Rot(TORSO, {{0, 0}, {0.2f, 6}, {0.32f, -10}, {0.6f, 0}}),
               Move(BODY, {{0, {0, 0}}, {0.2f, {-5, 0}}, {0.32f, {13, 0}}, {0.6f, {0, 0}}}, Ease::OutQuad)};
    return a;
}

// Two-handed overhead swing with a hop.
Animation Cleave(std::string name) {
    // The back arm swings up to 210 beside the front arm's 250 to suggest a second hand; it has no
    // link to the grip. The blade goes from 120 degrees at the top to -45 at the strike.
    Animation a = Named(std::move(name), 0.7f);
    a.bones = {Rot(ARM_F, {{0, 0}, {0.26f, 250}, {0.4f, 40}, {0.7f, 0}}, Ease::OutQuad),
               Rot(ARM_B, {{0, 0}, {0.26f, 210}, {0.4f, -10}, {0.7f, 0}}, Ease::OutQuad),
               Rot(HAND, {{0, 0}, {0.26f, -170}, {0.4f, -100}, {0.7f, 0}}),
               Rot(TORSO, {{0, 0}, {0.26f, 10}, {0.4f, -15}, {0.7f, 0}}),
               Move(BODY, {{0, {0, 0}}, {0.26f, {0, 6}}, {0.4f, {7, -2}}, {0.7f, {0, 0}}})};
    return a;
}

// Leap and slam, the strongest strike.
Animation Slam(std::string name) {
    // The body peaks at 18 units at 0.3 s and lands at 0.45 s, on the same key as the blade's
    // lowest pose and the squash. Width 1.16 and height 0.84 roughly preserve the area, so the
    // hero looks pressed, not shrunk.
    Animation a = Named(std::move(name), 0.8f);
    a.bones = {Rot(ARM_F, {{0, 0}, {0.3f, 250}, {0.45f, 50}, {0.8f, 0}}, Ease::OutQuad),
               Rot(ARM_B, {{0, 0}, {0.3f, 190}, {0.45f, -20}, {0.8f, 0}}, Ease::OutQuad),
               Rot(HAND, {{0, 0}, {0.3f, -170}, {0.45f, -100}, {0.8f, 0}}),
               Move(BODY, {{0, {0, 0}}, {0.3f, {5, 18}}, {0.45f, {10, 0}}, {0.8f, {0, 0}}}),
               Scale(BODY, {{0, {1, 1}}, {0.3f, {0.94f, 1.08f}}, {0.45f, {1.16f, 0.84f}}, {0.8f, {1, 1}}})};
    return a;
}

std::vector<Animation> HeroAnimations() {
    std::vector<Animation> all;

    // First and last keys match on each track, so the clip can repeat without a jump.
    Animation idle = Named("Idle", 1.2f);
    idle.bones = {Scale(TORSO, {{0, {1, 1}}, {0.6f, {1.0f, 1.04f}}, {1.2f, {1, 1}}}),
                  Move(HEAD, {{0, {0, 0}}, {0.6f, {0, 1.3f}}, {1.2f, {0, 0}}}),
                  Rot(ARM_F, {{0, 0}, {0.6f, 5}, {1.2f, 0}}),
                  Rot(ARM_B, {{0, 0}, {0.6f, -5}, {1.2f, 0}}),
                  Rot(CAPE, {{0, 0}, {0.6f, 6}, {1.2f, 0}})};
    all.push_back(idle);

    // The same motion is registered under several names, since clips are told apart by name.
    // "Attack_1" to "Attack_3" match "Attack_LVL1" to "Attack_LVL3"; the slam exists only as
    // "Attack_LVL4".
    all.push_back(Chop("Attack"));
    all.push_back(Chop("Attack_1"));
    all.push_back(Thrust("Attack_2"));
    all.push_back(Cleave("Attack_3"));
    all.push_back(Chop("Attack_LVL1"));
    all.push_back(Thrust("Attack_LVL2"));
    all.push_back(Cleave("Attack_LVL3"));
    all.push_back(Slam("Attack_LVL4"));

    // Crouch, stretch with both arms thrown up, then rest. The flash peaks at 0.3 s, just before
    // the stretch is at its tallest at 0.35 s.
    Animation power = Named("PowerUp", 0.6f);
    power.bones = {Scale(BODY, {{0, {1, 1}}, {0.15f, {1.12f, 0.88f}}, {0.35f, {0.92f, 1.12f}}, {0.6f, {1, 1}}}),
                   Rot(ARM_F, {{0, 0}, {0.35f, 160}, {0.6f, 0}}),
                   Rot(ARM_B, {{0, 0}, {0.35f, 150}, {0.6f, 0}}),
                   Rot(CAPE, {{0, 0}, {0.35f, 25}, {0.6f, 0}})};
    power.colors = {Flash(S_BODY, {{0, 0}, {0.3f, 0.6f}, {0.6f, 0}}), Flash(S_HEAD, {{0, 0}, {0.3f, 0.5f}, {0.6f, 0}}),
                    Flash(S_SWORD, {{0, 0}, {0.3f, 0.8f}, {0.6f, 0}})};
    all.push_back(power);

    // Without the forward slide the head's origin, 57 above the feet, would land about 57 behind
    // them; moving 28 forward leaves the body spread to both sides of the spot where the hero
    // stood.
    Animation die = Named("Die", 1.0f);
    // Falls on its back around the feet, sliding forward so it stays on its floor.
    die.bones = {Rot(BODY, {{0, 0}, {0.12f, -8}, {0.5f, 85}, {1.0f, 85}}, Ease::OutBounce),
                 Move(BODY, {{0, {0, 0}}, {0.5f, {28, -2}}, {1.0f, {28, -2}}}),
                 Rot(ARM_F, {{0, 0}, {0.5f, 60}, {1.0f, 60}}),
                 Rot(HEAD, {{0, 0}, {0.5f, 15}, {1.0f, 15}})};
    // Body must stay at index 0 and head at index 1, because the keys appended below reach them by
    // position.
    die.colors = {Flash(S_BODY, {{0, 0.8f}, {0.18f, 0}}), Flash(S_HEAD, {{0, 0.8f}, {0.18f, 0}})};
    // Gives the other ten slots a plain fade. Body and head are left out so that each slot keeps a
    // single colour timeline; their fade is appended to the flash instead.
    for (int s = 0; s < SLOT_COUNT; ++s)
        if (s != S_BODY && s != S_HEAD) die.colors.push_back(Fade(s, 0.55f, 1.0f, 1.0f));
    // Body and head flash first, then fade with the rest.
    die.colors[0].keys.push_back({0.55f, Color(), 0.f, {}});
    // Together with the key at 0.55 s this gives the body the same fade window as the other slots,
    // so the whole figure vanishes at once.
    die.colors[0].keys.push_back({1.0f, Color(1, 1, 1, 0), 0.f, {}});
    die.colors[1].keys.push_back({0.55f, Color(), 0.f, {}});
    die.colors[1].keys.push_back({1.0f, Color(1, 1, 1, 0), 0.f, {}});
    all.push_back(die);

    // The three jump clips are meant to run in sequence: this one starts at rest and ends
    // stretched, close to the pose in which "Jump_2" begins. The body shifts by 2 units at most,
    // so the travel of the jump itself is not part of the clip.
    Animation jump1 = Named("Jump_1", 0.3f);
    jump1.bones = {Scale(BODY, {{0, {1, 1}}, {0.15f, {1.2f, 0.78f}}, {0.3f, {0.88f, 1.15f}}}),
                   Move(BODY, {{0, {0, 0}}, {0.15f, {0, -1}}, {0.3f, {0, 2}}}),
                   Rot(ARM_F, {{0, 0}, {0.15f, -20}, {0.3f, 40}}),
                   Rot(ARM_B, {{0, 0}, {0.15f, 20}, {0.3f, -40}})};
    all.push_back(jump1);

    // Starts and ends in the same pose, so it can repeat for as long as the hero is in the air.
    Animation jump2 = Named("Jump_2", 0.4f);
    jump2.bones = {Scale(BODY, {{0, {0.92f, 1.08f}}, {0.2f, {0.95f, 1.05f}}, {0.4f, {0.92f, 1.08f}}}),
                   Rot(LEG_F, {{0, 25}, {0.2f, 35}, {0.4f, 25}}),
                   Rot(LEG_B, {{0, -20}, {0.2f, -30}, {0.4f, -20}}),
                   Rot(ARM_F, {{0, 60}, {0.2f, 70}, {0.4f, 60}}),
                   Rot(ARM_B, {{0, -60}, {0.2f, -70}, {0.4f, -60}}),
                   Rot(CAPE, {{0, 20}, {0.2f, 28}, {0.4f, 20}})};
    all.push_back(jump2);

    // Opens in the landing squash and settles on the setup pose, ready for "Idle" to follow.
    Animation jump3 = Named("Jump_3", 0.3f);
    jump3.bones = {Scale(BODY, {{0, {1.25f, 0.75f}}, {0.12f, {0.95f, 1.06f}}, {0.3f, {1, 1}}}, Ease::OutQuad),
                   Move(BODY, {{0, {0, -2}}, {0.3f, {0, 0}}}),
                   Rot(ARM_F, {{0, 30}, {0.3f, 0}}),
                   Rot(ARM_B, {{0, -30}, {0.3f, 0}})};
    all.push_back(jump3);

    // The main menu's send-off: a crouch, the sword raised high, a hop and a landing pose.
    Animation start = Named("Start", 1.1f);
    // The feet are back on the ground at 0.8 s. The front arm is still up at 150 then, while the
    // back arm has no key there and eases straight from -60 at 0.45 s to rest.
    start.bones = {Scale(BODY, {{0, {1, 1}}, {0.25f, {1.12f, 0.86f}}, {0.45f, {0.9f, 1.14f}}, {0.8f, {1.08f, 0.92f}},
                                {1.1f, {1, 1}}}),
                   Move(BODY, {{0, {0, 0}}, {0.25f, {0, -3}}, {0.45f, {0, 16}}, {0.8f, {0, 0}}, {1.1f, {0, 0}}}),
                   Rot(ARM_F, {{0, 0}, {0.25f, -30}, {0.45f, 170}, {0.8f, 150}, {1.1f, 0}}, Ease::OutQuad),
                   Rot(ARM_B, {{0, 0}, {0.25f, 20}, {0.45f, -60}, {1.1f, 0}}),
                   Rot(CAPE, {{0, 0}, {0.45f, 30}, {1.1f, 0}})};
    all.push_back(start);
    return all;
}

// Built on the first call and kept for the rest of the run. One list fits each rig because the
// clips hold bone and slot numbers and no colours or sizes of a particular look.
const std::vector<Animation>& SharedAnimations() {
    static const std::vector<Animation> animations = HeroAnimations();
    return animations;
}

void AddAnimations(SkeletonData& d) {
    for (const Animation& a : SharedAnimations()) d.AddAnimation(a);
}

// Shifts first, then scales, so shift is given in rig units. For a polygon with zero offset, k =
// 1/56 and shift (-2, -24), the point (-15, 36) becomes (-15/56, 36/56) and the offset (-2/56,
// -24/56), which add up to (-17/56, 12/56). Adding the shift to the points too would count it
// twice.
Shape Scaled(Shape s, float k, Vec2 shift) {
    s.offset = {(s.offset.x + shift.x) * k, (s.offset.y + shift.y) * k};
    s.size = {s.size.x * k, s.size.y * k};
    s.cornerRadius *= k;
    s.lineWidth *= k;
    for (Vec2& p : s.points) p = {p.x * k, p.y * k};
    // Points are translated by offset; the shift is already in it.
    return s;
}

}  // namespace

// With an empty weapon set the rig gets one attachment, "sword", made from the look's own blade,
// and setupWeapon is ignored. Otherwise each entry becomes a sword attachment under its own name,
// look.blade is unused, and setupWeapon has to be one of those names for the starting weapon to
// show.
engine::SkeletonDataPtr Build(const std::string& name, const HeroLook& look, const WeaponSet& weapons,
                              const std::string& setupWeapon) {
    bool named = !weapons.empty();
    auto d = NewRig(name, named ? setupWeapon : std::string("sword"));
    SetLook(*d, "default", look, true);
    if (named)
        for (const auto& [weaponName, blade] : weapons) d->SetAttachment("default", S_SWORD, weaponName, BladePart(blade));
    else
        d->SetAttachment("default", S_SWORD, "sword", BladePart(look.blade));
    AddAnimations(*d);
    return d;
}

// Puts several looks on one skeleton, one skin each, and here the sword is always named "sword",
// so changing skin changes the blade too. "default" receives just the shadow, which is the same
// for each look; a named skin must be chosen to see the hero. An empty list gives a rig with a
// shadow and animations.
engine::SkeletonDataPtr BuildSkinned(const std::string& name,
                                     const std::vector<std::pair<std::string, HeroLook>>& skins) {
    auto d = NewRig(name, "sword");
    d->SetAttachment("default", S_SHADOW, "shadow", ShadowPart());
    for (const auto& [skinName, look] : skins) {
        SetLook(*d, skinName, look, false);
        d->SetAttachment(skinName, S_SWORD, "sword", BladePart(look.blade));
    }
    AddAnimations(*d);
    return d;
}

// The three parts all hang on the head bone, so they share an origin and can be combined without a
// skeleton. They are listed in slot order to layer as they do on the rig. The shift makes (2, 24)
// in head space the new origin, and 56 rig units become 1: a helmet's top at (0, 45) lands at
// about (-0.04, 0.38).
std::vector<Shape> Portrait(const HeroLook& look) {
    std::vector<Shape> out;
    const float k = 1.f / 56.f;
    const Vec2 shift{-2, -24};
    for (const Attachment& part : {HairBackPart(look), HeadPart(look), HeadgearPart(look)})
        for (const Shape& s : part.parts) out.push_back(Scaled(s, k, shift));
    return out;
}

}  // namespace HeroRig
