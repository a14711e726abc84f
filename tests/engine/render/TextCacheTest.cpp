// The fonts and text lines the renderer keeps stay bounded however many sizes and strings a long
// session meets, and what is dropped is always the least recently used.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/FontLibrary.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

TEST(FontLibraryCache, KeepsTheRecentFontsOpenAndReopensTheOldestOnDemand) {
    FontLibrary fonts;
    fonts.SetCapacity(4);
    const auto get = [&](int px) { return fonts.Get(FontLibrary::Face::Latin, px, true, 0); };
    for (int px : {10, 11, 12, 13}) ASSERT_NE(get(px), nullptr) << px;
    EXPECT_EQ(fonts.Opened(), 4u);

    EXPECT_NE(get(10), nullptr);  // a hit; 11 is now the least recently used
    EXPECT_EQ(fonts.Opened(), 4u);
    TTF_Font* fresh = get(14);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fonts.OpenCount(), 4u);
    EXPECT_EQ(fonts.Opened(), 5u);
    int w = 0, h = 0;
    EXPECT_EQ(TTF_SizeUTF8(fresh, "42", &w, &h), 0) << "the font just returned is open";
    EXPECT_GT(w, 0);

    get(10);
    EXPECT_EQ(fonts.Opened(), 5u) << "the recently used 10 px font stayed open";
    get(11);
    EXPECT_EQ(fonts.Opened(), 6u) << "the 11 px font was the one closed";

    fonts.SetCapacity(1);
    EXPECT_EQ(fonts.Capacity(), FontLibrary::kMinCapacity);
    EXPECT_EQ(fonts.OpenCount(), FontLibrary::kMinCapacity);
}

// The same lines of equal size, so the budget can be counted in lines.
struct TextBudget : ::testing::Test {
    void SetUp() override {
        r = Renderer::Software(64, 64);
        ASSERT_NE(r, nullptr);
        const TextTexture* t = r->Text("1111", 20, TextStyle{});
        ASSERT_NE(t, nullptr);
        line = size_t(t->width) * size_t(t->height) * 4;
        r->SetTextCacheBudget(3 * line);
    }
    // The line's pixels (a software renderer keeps lines as images for its own fill).
    const TextImage* Line(const std::string& s) {
        const TextTexture* t = r->Text(s, 20, TextStyle{});
        return t ? t->image : nullptr;
    }
    std::unique_ptr<Renderer> r;
    size_t line = 0;
};

TEST_F(TextBudget, DropsTheLeastRecentlyUsedLinesPastThePixelBudget) {
    const TextImage* ones = Line("1111");
    ASSERT_NE(ones, nullptr);
    Line("2222");
    Line("3333");
    EXPECT_EQ(Line("1111"), ones);  // the oldest is now "2222"
    Line("4444");
    EXPECT_EQ(r->TextCacheSize(), 3u);
    EXPECT_EQ(r->TextCacheBytes(), 3 * line);
    EXPECT_EQ(Line("1111"), ones) << "the recently used line was kept";
    EXPECT_EQ(r->TextCacheSize(), 3u);
    EXPECT_EQ(r->TextCacheBytes(), 3 * line);
}

// A crowd of labels holding more than the budget: dropping the oldest while the frame still
// asks for them would make every frame rasterise every label again.
TEST_F(TextBudget, AFrameWithMoreTextThanTheBudgetKeepsItsLinesForTheNext) {
    const std::string names[5] = {"1111", "2222", "3333", "4444", "5555"};
    std::vector<const TextImage*> first;
    r->Clear(Color(0, 0, 0, 1));
    for (const std::string& n : names) first.push_back(Line(n));
    EXPECT_EQ(r->TextCacheSize(), 5u) << "a frame keeps what it draws";
    r->Clear(Color(0, 0, 0, 1));
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Line(names[i]), first[i]) << names[i] << " drawn again from the cache";
    r->Clear(Color(0, 0, 0, 1));
    Line("1111");
    Line("2222");
    Line("6666");
    EXPECT_EQ(r->TextCacheSize(), 3u) << "earlier frames' lines go once a new one needs the room";
    EXPECT_EQ(r->TextCacheBytes(), 3 * line);
    EXPECT_EQ(Line("1111"), first[0]);
}

TEST_F(TextBudget, ALineLargerThanTheBudgetIsKeptWhileItIsTheNewest) {
    Line("1111");
    const TextTexture* big = r->Text("a line far wider than the whole budget", 48, TextStyle{});
    ASSERT_NE(big, nullptr);
    ASSERT_NE(big->image, nullptr);
    const size_t bigBytes = size_t(big->width) * size_t(big->height) * 4;
    ASSERT_GT(bigBytes, 3 * line);
    EXPECT_EQ(r->TextCacheSize(), 1u);
    EXPECT_EQ(r->TextCacheBytes(), bigBytes);
    Line("2222");
    EXPECT_EQ(r->TextCacheSize(), 1u);
    EXPECT_EQ(r->TextCacheBytes(), line);
}

// Every size a zooming camera and shrink-to-fit could ask for, outlined and not, Latin and
// Japanese, through the renderer's own path with its default limits.
TEST(TextCacheBounds, ManySizesAndStringsStayUnderTheDefaultLimits) {
    auto r = Renderer::Software(64, 64);
    ASSERT_NE(r, nullptr);
    TextStyle outlined;
    outlined.bold = true;
    outlined.outlineWidth = 2;
    size_t drawn = 0;
    for (int px = 8; px <= 160; px += 2) {
        const TextTexture* t = r->Text("LEVEL " + std::to_string(px), px, outlined);
        ASSERT_NE(t, nullptr) << px;
        drawn += size_t(t->width) * size_t(t->height) * 4;
        EXPECT_GT(r->MeasureText("レベル " + std::to_string(px), px, TextStyle{}).x, 0.f) << px;
    }
    EXPECT_GT(r->Fonts().Opened(), FontLibrary::kDefaultCapacity) << "the sizes go past the font capacity";
    EXPECT_LE(r->Fonts().OpenCount(), FontLibrary::kDefaultCapacity);
    EXPECT_GT(drawn, Renderer::kDefaultTextBudget) << "the lines go past the pixel budget";
    EXPECT_GT(r->TextCacheSize(), 1u);
    EXPECT_LE(r->TextCacheBytes(), Renderer::kDefaultTextBudget);
}

}  // namespace
