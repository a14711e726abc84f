// Headless frames end to end: a small scene drawn by the headless platform into a PNG, read back
// pixel by pixel.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "support/EngineFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r, g, b;
};

// Converts the surface first, so the 32-bit read below holds whatever pixel format the PNG was
// loaded in. The position is truncated to whole pixels and not range-checked: callers must pass a
// point inside the picture.
Rgb PixelAt(SDL_Surface* s, Vec2 p) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    int x = int(p.x), y = int(p.y);
    // The pitch counts bytes and may include padding, so a row's stride in pixels is pitch / 4 and
    // not the width.
    uint32_t v = static_cast<uint32_t*>(argb->pixels)[y * (argb->pitch / 4) + x];
    SDL_FreeSurface(argb);
    return {int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)};
}

// Colour channels run from 0 to 1 and pixels from 0 to 255. The slack of 3 steps absorbs rounding
// in blending and conversion.
void ExpectNear(Rgb got, Color want, const char* where) {
    EXPECT_NEAR(got.r, want.r * 255, 3) << where;
    EXPECT_NEAR(got.g, want.g * 255, 3) << where;
    EXPECT_NEAR(got.b, want.b * 255, 3) << where;
}

class SceneRenderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("ss-render-" + std::to_string(getpid()));
        fs::create_directories(dir);
        auto platform = std::make_unique<HeadlessPlatform>();
        // The engine takes ownership two lines below, so the raw pointer is kept first. It is for
        // use only while that platform is installed.
        headless = platform.get();
        Engine::Get().SetPlatform(std::move(platform));
    }
    void TearDown() override {
        Engine::Get().SetPlatform(nullptr);
        // Setting SS_KEEP_SHOTS leaves the pictures on disk for a look after the run.
        if (!getenv("SS_KEEP_SHOTS")) fs::remove_all(dir);
        EngineTest::TearDown();
    }
    fs::path dir;
    HeadlessPlatform* headless = nullptr;
};

const Color kSky = Color::Hex(0x336699);
const Color kRed = Color::Hex(0xE04040);
const Color kBlue = Color::Hex(0x3050F0);
const Color kPanel = Color::Hex(0x40C060);

}  // namespace

TEST_F(SceneRenderTest, ScreenshotShowsShapesTextAndInterfaceWhereTheCameraPutsThem) {
    Node* camNode = Node::Create("Main Camera");
    camNode->SetPosition({0, 0, -10});
    auto* cam = camNode->AddComponent<Camera>();
    // Half the view height: 10 units span 960 px, so one unit is 96 px and the view is 5.625 units
    // wide.
    cam->orthographicSize = 5.f;
    cam->backgroundColor = kSky;

    Node* box = Node::Create("Box");
    box->SetPosition({-1, 2, 0});
    box->AddComponent<SpriteRenderer>(std::vector<Shape>{Shape::RoundedRect({}, {1, 1}, 0.2f, kRed).WithOutline(2)});

    Node* ball = Node::Create("Ball");
    ball->SetPosition({1, -2, 0});
    auto* ballSprite = ball->AddComponent<SpriteRenderer>(std::vector<Shape>{Shape::Circle({}, 0.5f, kBlue)});
    // A lower layer must be covered: the red shape is on top of this bigger blue one.
    Node* under = Node::Create("Under");
    // Same centre as the box but twice its size, and created after it, so only the sorting layer
    // can put the red shape on top.
    under->SetPosition({-1, 2, 0});
    auto* underSprite = under->AddComponent<SpriteRenderer>(std::vector<Shape>{Shape::Rect({}, {2, 2}, kBlue)});
    underSprite->sortingLayer = SortingLayer::Background;
    ballSprite->sortingLayer = SortingLayer::Entity;

    Node* label = Node::Create("Strength");
    label->SetPosition({1.5f, 3.5f, 0});
    label->AddComponent<TextLabel>("88")->fontSize = 1.f;

    Node* canvas = Node::Create("Canvas");
    canvas->AddComponent<UICanvas>();
    Node* panel = Node::Create("Panel", canvas);
    auto* image = panel->AddComponent<UIImage>();
    // Interface y runs downwards here. Anchor and pivot both sit at the bottom centre, so the
    // offset of -20 lifts the panel to rows 860 to 940 and columns 170 to 370; the probe at (270,
    // 900) is its centre.
    image->SetAnchor({0.5f, 1.f});
    image->pivot = {0.5f, 1.f};
    image->size = {200, 80};
    image->SetPosition({0, -20});
    image->color = kPanel;

    const fs::path png = dir / "frame.png";
    // The request must come before the frame runs, as it is that frame which gets drawn and
    // written.
    headless->RequestScreenshot(png.string());
    RunFrames(1);
    ASSERT_TRUE(headless->LastScreenshotOk());
    ASSERT_TRUE(fs::exists(png));
    SDL_Surface* shot = IMG_Load(png.string().c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 540);
    EXPECT_EQ(shot->h, 960);

    ExpectNear(PixelAt(shot, cam->WorldToScreenPoint({-1, 2})), kRed, "box centre");
    ExpectNear(PixelAt(shot, cam->WorldToScreenPoint({1, -2})), kBlue, "ball centre");
    // The blue square spans x -2 to 0 and y 1 to 3, the red box only -1.5 to -0.5 and 1.5 to 2.5,
    // so this point lies on blue alone.
    ExpectNear(PixelAt(shot, cam->WorldToScreenPoint({-1.8f, 2.8f})), kBlue, "layer below, uncovered corner");
    ExpectNear(PixelAt(shot, {20, 300}), kSky, "background");
    ExpectNear(PixelAt(shot, {270, 960 - 60}), kPanel, "interface panel");
    // The box's 2 px outline is dark, just outside its edge (0.5 units = 48 px from the centre).
    Rgb edge = PixelAt(shot, cam->WorldToScreenPoint({-1, 2}) - Vec2{49.5f, 0});
    // Red adds up to 352 and the blue behind it to 368, so a sum under 200 can come from neither
    // fill.
    EXPECT_LT(edge.r + edge.g + edge.b, 200) << "outline";

    // The label: white fill and dark outline pixels around its position.
    Vec2 at = cam->WorldToScreenPoint({1.5f, 3.5f});
    // Glyph shapes depend on the font, so pixels are counted in a 120 by 80 window instead of
    // probed one by one. The label sits at about (414, 144), which keeps the window inside the
    // picture and clear of the other shapes.
    int white = 0, dark = 0;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    for (int y = int(at.y) - 40; y < int(at.y) + 40; ++y)
        for (int x = int(at.x) - 60; x < int(at.x) + 60; ++x) {
            uint32_t v = static_cast<uint32_t*>(argb->pixels)[y * (argb->pitch / 4) + x];
            int r = v >> 16 & 0xFF, g = v >> 8 & 0xFF, b = v & 0xFF;
            // The sky's channels add up to 306 and none is above 240, so background pixels enter
            // neither count.
            if (r > 240 && g > 240 && b > 240) ++white;
            if (r + g + b < 150) ++dark;
        }
    SDL_FreeSurface(argb);
    EXPECT_GT(white, 100);
    EXPECT_GT(dark, 50);
    SDL_FreeSurface(shot);
}

TEST_F(SceneRenderTest, NoScreenshotMeansNoDrawingAndAnUnwritablePathIsReported) {
    RunFrames(3);
    EXPECT_FALSE(headless->LastScreenshotOk());
    // The fixture creates only its own directory, so this subdirectory does not exist and the
    // write has to fail.
    headless->RequestScreenshot((dir / "missing-dir" / "x.png").string());
    RunFrames(1);
    EXPECT_FALSE(headless->LastScreenshotOk());
    // A failed request is used up like a successful one and does not stay waiting for later
    // frames.
    EXPECT_FALSE(headless->ScreenshotPending());
}

TEST(TextRenderTest, LatinJapaneseAndMixedStringsRasteriseInTheRightFace) {
    auto r = Renderer::Software(128, 128);
    ASSERT_NE(r, nullptr);
    struct Case {
        const char* text;
        FontLibrary::Face face;
    };
    // One Japanese character moves the whole line to the Japanese face, digits and all, while an
    // accented letter such as é stays Latin.
    const Case cases[] = {{"123", FontLibrary::Face::Latin},
                          {"Level 5", FontLibrary::Face::Latin},
                          {"レベル 5", FontLibrary::Face::Japanese},
                          {"勝利!", FontLibrary::Face::Japanese},
                          {"Café", FontLibrary::Face::Latin}};
    for (const Case& c : cases) {
        EXPECT_EQ(FontLibrary::FaceFor(c.text), c.face) << c.text;
        const TextTexture* t = r->Text(c.text, 24, TextStyle{});
        ASSERT_NE(t, nullptr) << c.text;
        EXPECT_GT(t->width, 10) << c.text;
    }
    // An outline grows the line by its width on each side.
    Vec2 plain = r->MeasureText("42", 30, TextStyle{});
    // With a width of 3 the line gains 3 px left and 3 px right, hence the 6 below.
    Vec2 outlined = r->MeasureText("42", 30, TextStyle{Color(), Color(), 3.f, true});
    EXPECT_FLOAT_EQ(outlined.x, plain.x + 6);
}

// Bright blobs (4-connected) of an ARGB surface right of column x0: their boxes.
std::vector<SDL_Rect> Blobs(SDL_Surface* s, int x0) {
    std::vector<int> seen(size_t(s->w * s->h), 0);
    auto lit = [&](int x, int y) {
        uint32_t p = static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
        // Green alone stands for brightness, which is enough for white text on black.
        return ((p >> 8) & 0xFF) > 128;
    };
    std::vector<SDL_Rect> out;
    for (int y = 0; y < s->h; ++y)
        for (int x = x0; x < s->w; ++x) {
            if (seen[size_t(y * s->w + x)] || !lit(x, y)) continue;
            SDL_Rect box{x, y, 1, 1};
            int x1 = x, y1 = y;
            std::vector<SDL_Point> stack{{x, y}};
            // Pixels are marked when pushed, not when popped, so none can enter the stack twice.
            seen[size_t(y * s->w + x)] = 1;
            while (!stack.empty()) {
                SDL_Point p = stack.back();
                stack.pop_back();
                box.x = std::min(box.x, p.x), box.y = std::min(box.y, p.y);
                x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
                for (SDL_Point d : {SDL_Point{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    int nx = p.x + d.x, ny = p.y + d.y;
                    // The range tests come before the lookups they protect. Column x0 is a wall
                    // for the fill too, so a glyph left of it cannot join a blob.
                    if (nx < x0 || ny < 0 || nx >= s->w || ny >= s->h || seen[size_t(ny * s->w + nx)] || !lit(nx, ny)) continue;
                    seen[size_t(ny * s->w + nx)] = 1;
                    stack.push_back({nx, ny});
                }
            }
            // x1 and y1 are the last lit column and row, so columns 4 to 6 make a width of 3.
            box.w = x1 - box.x + 1;
            box.h = y1 - box.y + 1;
            out.push_back(box);
        }
    return out;
}

// The Japanese face has no bold of its own; its ellipsis must still read as three dots.
TEST(TextRenderTest, AnEllipsisInJapaneseReadsAsThreeDotsBoldOrNot) {
    for (bool bold : {true, false}) {
        SCOPED_TRACE(bold ? "bold" : "regular");
        auto r = Renderer::Software(200, 80);
        ASSERT_NE(r, nullptr);
        TextStyle style{Color(1, 1, 1, 1), Color(), 0.f, bold};
        const TextTexture* t = r->Text("中…", 32, style);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(r->MeasureText("中…", 32, style).x, float(t->width)) << "measured as drawn, so wrapping is right";
        // Blobs needs a black ground, or the background itself would count as lit.
        r->Clear(Color(0, 0, 0, 1));
        ASSERT_NE(t->image, nullptr);
        DrawList list;
        const float w = float(t->width), h = float(t->height);
        // The quad has the texture's own size and starts at the origin, so surface columns equal
        // text columns and a measured width can be used as a pixel position.
        const Vec2 corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        list.AddImageQuad(t->image, corners, Color(1, 1, 1, 1));
        r->Draw(list);
        SDL_Surface* pixels = r->ReadPixels();
        ASSERT_NE(pixels, nullptr);
        // Skips the kanji, whose strokes would count as blobs; the extra column allows for its
        // rounded edge.
        const int afterKanji = int(r->MeasureText("中", 32, style).x) + 1;
        std::vector<SDL_Rect> dots = Blobs(pixels, afterKanji);
        // Freed before the assertion, which leaves the function when it fails.
        SDL_FreeSurface(pixels);
        ASSERT_EQ(dots.size(), 3u);
        // A dot of 4x3 px passes, since 4 is at most 4.5, while 5x3 already counts as a dash.
        for (const SDL_Rect& d : dots)
            EXPECT_LE(float(d.w), 1.5f * float(d.h)) << "a dot " << d.w << "x" << d.h << " px, not a dash";
    }
}

TEST(TextRenderTest, CacheReusesLinesAndDropsTheOldest) {
    auto r = Renderer::Software(64, 64);
    ASSERT_NE(r, nullptr);
    r->SetTextCacheCapacity(3);
    const TextTexture* first = r->Text("a", 20, TextStyle{});
    ASSERT_NE(first, nullptr);
    // The image's address identifies the cached line: getting the same pointer back means it was
    // not rasterised again.
    const TextImage* firstLine = first->image;
    ASSERT_NE(firstLine, nullptr);
    EXPECT_EQ(r->Text("a", 20, TextStyle{})->image, firstLine);
    r->Text("b", 20, TextStyle{});
    r->Text("c", 20, TextStyle{});
    r->Text("a", 20, TextStyle{});  // "a" is now the most recent; "b" is the oldest
    r->Text("d", 20, TextStyle{});
    EXPECT_EQ(r->TextCacheSize(), 3u);
    EXPECT_EQ(r->Text("a", 20, TextStyle{})->image, firstLine);
    EXPECT_NE(r->Text("b", 20, TextStyle{})->image, nullptr) << "made again";
    // An empty string has no line to draw, so callers get null and must check for it.
    EXPECT_EQ(r->Text("", 20, TextStyle{}), nullptr);
}

// A missing face is named once with its package, and fontconfig's sans face draws its text
// meanwhile: no text goes blank.
TEST(TextRenderTest, AMissingFontNamesThePackageAndItsTextIsStillDrawn) {
    std::string error;
    // Both families must be installed where the tests run. On failure the error text is printed.
    EXPECT_TRUE(FontLibrary::FindFontFile("DejaVu Sans", true, "", &error).has_value()) << error;
    EXPECT_TRUE(FontLibrary::FindFontFile("IPAPGothic", false, "ja", &error).has_value()) << error;
    // Fontconfig itself offers the nearest font for an unknown family; the lookup must refuse such
    // a substitute and name the family asked for.
    EXPECT_FALSE(FontLibrary::FindFontFile("No Such Family 42", false, "", &error).has_value());
    EXPECT_NE(error.find("No Such Family 42"), std::string::npos);

    auto r = Renderer::Software(64, 64);
    r->Fonts().OverrideFamily(FontLibrary::Face::Latin, "No Such Family 42");
    // The capture has to exist before the first text is requested, because the missing face is
    // reported then.
    Log::Capture capture;
    const TextTexture* seven = r->Text("7", 20, TextStyle{});
    ASSERT_NE(seven, nullptr);
    EXPECT_GT(seven->width, 0);
    // A different string cannot come from the text cache, so the face is needed a second time, yet
    // the counts below must stay at one.
    EXPECT_NE(r->Text("8", 20, TextStyle{}), nullptr);
    EXPECT_EQ(capture.Count("fonts-dejavu-core"), 1u) << "reported once, naming the package";
    EXPECT_EQ(capture.Count("meanwhile"), 1u);
}

// A character the line's face lacks is taken from the other face: U+2312 (an arc) is not in
// DejaVu Sans but is in IPA P Gothic, so a Latin line measures it with the Japanese face.
TEST(TextRenderTest, ACharacterTheFaceLacksComesFromTheOtherFace) {
    auto r = Renderer::Software(64, 64);
    const int px = 32;
    TTF_Font* latin = r->Fonts().Get(FontLibrary::Face::Latin, px, false, 0);
    ASSERT_NE(latin, nullptr);
    ASSERT_FALSE(TTF_GlyphIsProvided32(latin, 0x2312)) << "pick another character for this test";
    int latinWidth = 0, h = 0;
    // For a character it lacks, the Latin face still measures its placeholder glyph. That width is
    // what a line without the fallback would report.
    TTF_SizeUTF8(latin, "\u2312", &latinWidth, &h);
    TTF_Font* japanese = r->Fonts().Get(FontLibrary::Face::Japanese, px, false, 0);
    ASSERT_NE(japanese, nullptr);
    ASSERT_TRUE(TTF_GlyphIsProvided32(japanese, 0x2312));
    int japaneseWidth = 0;
    TTF_SizeUTF8(japanese, "\u2312", &japaneseWidth, &h);
    ASSERT_NE(latinWidth, japaneseWidth) << "the two faces must differ for this test to tell";
    TextStyle regular;
    // Both faces were opened without bold, so the measured style must match for the widths to be
    // comparable.
    regular.bold = false;
    EXPECT_FLOAT_EQ(r->MeasureText("\u2312", px, regular).x, float(japaneseWidth));
}

// A window bigger than 540×960 (large, or high-DPI) rasterises its text at the output's
// resolution: the same line in the same logical box, from twice the pixels.
TEST(TextRenderTest, TextIsRasterisedAtTheOutputsResolution) {
    // The smaller of the two ratios counts and is rounded down to a step: 1080x1000 gives 1.04 and
    // so 1, 800x1423 gives 1.48 and so 1.25. Results stay between 1 and 4, and an empty output
    // gives 1.
    struct Case {
        int w, h;
        float scale;
    } cases[] = {
        {540, 960, 1.f}, {1080, 1920, 2.f}, {1080, 1000, 1.f}, {1620, 2880, 3.f},
        {1300, 1920, 2.f}, {800, 1423, 1.25f}, {270, 480, 1.f}, {8640, 15360, 4.f}, {0, 0, 1.f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Renderer::TextScaleFor(c.w, c.h, 540, 960), c.scale) << c.w << "x" << c.h;

    auto r = Renderer::Software(64, 64);
    DrawList list;
    RenderContext ctx{list, r.get(), Affine2{}, 1.f};
    const Vec2 plain = ctx.DrawText("Hi", 20.f, TextStyle{}, Affine2{});
    r->SetTextScale(2.f);
    const Vec2 sharp = ctx.DrawText("Hi", 20.f, TextStyle{}, Affine2{});
    // Glyph widths round differently at 20 and 40 px, so the boxes agree only to about a tenth.
    EXPECT_NEAR(sharp.x, plain.x, plain.x * 0.1f) << "the same box on screen";
    EXPECT_NEAR(sharp.y, plain.y, plain.y * 0.1f);
    const size_t lines = r->TextCacheSize();
    EXPECT_EQ(lines, 2u) << "one line at 20 px, one at 40 px";
    // Asking for 40 px directly must find the line the scaled draw left in the cache; any other
    // size there would add a third entry.
    ASSERT_NE(r->Text("Hi", 40, TextStyle{}), nullptr);
    EXPECT_EQ(r->TextCacheSize(), lines) << "the scaled draw rasterised at 40 px";
}
