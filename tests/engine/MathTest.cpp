/*
 * Checks the axis-aligned box that engine::TransformedBounds returns for a local min and max
 * corner under a transform: the low corner in x and y, the size in w and h.
 */
#include <gtest/gtest.h>

#include "engine/Math.h"

using engine::Affine2;
using engine::Rect;

TEST(TransformedBounds, IdentityKeepsTheBox) {
    Rect r = engine::TransformedBounds(Affine2{}, {-2.f, 1.f}, {3.f, 5.f});
    EXPECT_FLOAT_EQ(r.x, -2.f);
    EXPECT_FLOAT_EQ(r.y, 1.f);
    EXPECT_FLOAT_EQ(r.w, 5.f);
    EXPECT_FLOAT_EQ(r.h, 4.f);
}

// Scale applies before the move, so x runs from 10 - 2 = 8 to 10 + 2 = 12.
TEST(TransformedBounds, ScaleAndMoveShiftTheBox) {
    Rect r = engine::TransformedBounds(Affine2::TRS({10.f, 20.f}, 0.f, {2.f, 3.f}), {-1.f, -1.f}, {1.f, 1.f});
    EXPECT_FLOAT_EQ(r.x, 8.f);
    EXPECT_FLOAT_EQ(r.y, 17.f);
    EXPECT_FLOAT_EQ(r.w, 4.f);
    EXPECT_FLOAT_EQ(r.h, 6.f);
}

// The x range 0..4 flips to 0..-4, so the low corner has to be picked again after the transform.
TEST(TransformedBounds, MirroringStillGivesPositiveSize) {
    Rect r = engine::TransformedBounds(Affine2::TRS({0.f, 0.f}, 0.f, {-1.f, 1.f}), {0.f, 0.f}, {4.f, 2.f});
    EXPECT_FLOAT_EQ(r.x, -4.f);
    EXPECT_FLOAT_EQ(r.w, 4.f);
    EXPECT_FLOAT_EQ(r.h, 2.f);
}

// The angle is in degrees: at 45 the corner (1, 1) lands on an axis, sqrt(2) from the origin.
TEST(TransformedBounds, RotationGrowsToTheRotatedCorners) {
    Rect r = engine::TransformedBounds(Affine2::TRS({0.f, 0.f}, 45.f, {1.f, 1.f}), {-1.f, -1.f}, {1.f, 1.f});
    EXPECT_NEAR(r.x, -std::sqrt(2.f), 1e-5f);
    EXPECT_NEAR(r.y, -std::sqrt(2.f), 1e-5f);
    EXPECT_NEAR(r.w, 2.f * std::sqrt(2.f), 1e-5f);
    EXPECT_NEAR(r.h, 2.f * std::sqrt(2.f), 1e-5f);
}
