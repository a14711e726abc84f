/*
 * Builds two full-screen overlays in code, a timed video with a reward and a news splash, and
 * hands LocalAdScreens the functions that open them. Each Open makes a root node with its own high
 * canvas, puts the drawn parts under a Content child, stores the caller's callbacks on the panel
 * component and wires the close button and Esc to the same guarded Close. The video's Update runs
 * the countdown and gives the reward, whereas Close runs only the closed callback. Positions are
 * measured from the centre, with y growing downwards.
 */
#include "presentation/AdScreens.h"

#include <cmath>
#include <string>

#include "engine/ui/UIName.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "presentation/UiStyle.h"
#include "services/LocalAdScreens.h"

using engine::Color;
using engine::Node;
using engine::Vec2;

namespace {

constexpr int kAdCanvasOrder = 1000;
constexpr Color kInk = Color::Hex(0x2B2140);

// The root carries the whole overlay, so destroying this one node in Close takes the canvas, the
// panel component, the key handler and the drawn content with it.
Node* FullScreenCanvas(const char* name) {
    Node* root = Node::Create(name);
    root->AddComponent<engine::UICanvas>()->sortingOrder = kAdCanvasOrder;
    root->DontDestroyOnLoad();
    return root;
}

// Outline, shadow and raycast are switched off here, so a caller that wants an outline must set it
// afterwards, as the sky and the progress track do.
engine::UIImage* Box(Node* parent, const char* name, Vec2 size, Vec2 position, Color color, float radius = 0.f) {
    Node* n = Node::Create(name, parent);
    auto* img = n->AddComponent<engine::UIImage>();
    img->size = size;
    img->color = color;
    img->cornerRadius = radius;
    img->outlineWidth = 0.f;
    img->shadowColor = Color(0, 0, 0, 0);
    img->raycastTarget = false;
    img->SetPosition(position);
    return img;
}

// A round close button with a cross, at the top right of the screen.
Node* CloseButton(Node* parent, std::function<void()> onClick) {
    Node* button = UiStyle::Button(parent, "CloseButton", {76.f, 76.f}, Color::Hex(0xF4F1FF), Color::Hex(0xC9C2E6),
                                   std::move(onClick));
    button->AddComponent<engine::UIName>(engine::UIName::BUTTON, "AD_CLOSE");
    auto* face = button->GetComponent<engine::UIImage>();
    // Measured from the centre of the reference area: the 76-unit button keeps 58 - 38 = 20 units
    // to the right edge and 70 - 38 = 32 to the top.
    face->SetPosition({engine::UICanvas::kReferenceWidth / 2.f - 58.f, -engine::UICanvas::kReferenceHeight / 2.f + 70.f});
    face->icon.push_back(engine::Shape::Line({{-14.f, -14.f}, {14.f, 14.f}}, 7.f, kInk));
    face->icon.push_back(engine::Shape::Line({{-14.f, 14.f}, {14.f, -14.f}}, 7.f, kInk));
    return button;
}

// The "video": a little scene of towers under a sky that the panel animates.
Node* Scenery(Node* parent) {
    // Every shape goes into this one image's icon list, so the returned node moves the whole
    // picture: the video stretches it and the splash repositions it.
    auto* sky = Box(parent, "Scenery", {480.f, 420.f}, {0.f, -60.f}, Color::Hex(0x7CC6F2), 28.f);
    sky->gradientBottom = Color::Hex(0xFFE0A8);
    sky->outlineWidth = 4.f;
    sky->outlineColor = kInk;
    Node* n = sky->GetNode();
    auto& icon = sky->icon;
    icon.push_back(engine::Shape::RoundedRect({0.f, 180.f}, {472.f, 52.f}, 22.f, Color::Hex(0x6FBF5A)));
    // The hero's tower (friendly blue) and two darker enemy towers.
    const struct { float x, h; Color c; } towers[] = {
        {-150.f, 170.f, Color::Hex(0x6C8FD8)}, {40.f, 205.f, Color::Hex(0x8A5A6E)}, {170.f, 150.f, Color::Hex(0x7A4E63)}};
    // Each tower stands on y = 150 and grows upwards, so its top is at 150 - h. The roof is 96
    // wide over 78 of wall, overhanging 9 on each side.
    for (const auto& t : towers) {
        icon.push_back(engine::Shape::RoundedRect({t.x, 150.f - t.h / 2.f}, {78.f, t.h}, 8.f, t.c).WithOutline(3.f));
        icon.push_back(engine::Shape::Polygon({{t.x - 48.f, 150.f - t.h}, {t.x + 48.f, 150.f - t.h}, {t.x, 150.f - t.h - 56.f}},
                                              Color::Hex(0xD9534F))
                           .WithOutline(3.f));
        // Windows start 30 below the top and repeat every 48 while above 130, leaving the foot of
        // the wall bare. A height of 205 gives four (-25, 23, 71, 119), 170 gives three (10, 58,
        // 106).
        for (float y = 150.f - t.h + 30.f; y < 130.f; y += 48.f)
            icon.push_back(engine::Shape::RoundedRect({t.x, y}, {22.f, 28.f}, 10.f, Color::Hex(0xFFE58A)).WithOutline(2.f));
    }
    return n;
}

}  // namespace

void RewardedVideoPanel::Update() {
    if (closing) return;
    // The initial -1 means not started: the length is read on the first Update, after Open has
    // filled in seconds.
    if (remaining < 0.f) remaining = seconds;
    float dt = engine::Time::unscaledDeltaTime;
    clock += dt;
    remaining = std::max(0.f, remaining - dt);
    if (progressFill) {
        // A length of zero counts as finished instead of being divided by, so the reward then
        // comes on the first Update.
        float done = seconds > 0.f ? 1.f - remaining / seconds : 1.f;
        // The position is the bar's centre, so it shifts by half the width to hold the left edge
        // at -220. With 5 of 15 seconds left, done is 2/3, the width about 293 and the centre
        // about -73.
        progressFill->size.x = std::max(8.f, 440.f * done);
        progressFill->SetPosition({-220.f + progressFill->size.x / 2.f, 250.f});
    }
    if (scenery) scenery->SetLocalScale(engine::Vec3(1.f + 0.015f * std::sin(clock * 2.f), 1.f, 1.f));
    if (!rewardGiven && remaining <= 0.f) {
        // Set before the callback, because remaining stays at 0 in later frames and would give the
        // reward again.
        rewardGiven = true;
        if (countdown) countdown->SetKey("AD_REWARD_READY");
        if (rewarded) rewarded();
    } else if (!rewardGiven && countdown) {
        // Rounding up shows 15 for 14.2 seconds left; at zero the branch above has already
        // switched the text.
        countdown->SetParameter(0, std::to_string(int(std::ceil(remaining))));
    }
}

// False passes the key on, true stops it here. Releases and repeats are stopped without acting, so
// holding Esc runs onEscape once.
bool AdScreenKeys::OnKey(const engine::KeyEvent& key) {
    using engine::Key;
    if (key.key == Key::F11 || (key.key == Key::Enter && key.alt)) return false;
    if (key.key == Key::Q && key.ctrl) return false;  // quitting works over an ad as well
    if (!key.down || key.repeat) return true;
    if (key.key == Key::Escape) {
        if (onEscape) onEscape();
    } else if (key.key == Key::Enter || key.key == Key::Space) {
        if (onConfirm) onConfirm();
    }
    return true;
}

void AdScreenKeys::OnEnable() { engine::Input::AddKeyHandler(this, kPriority); }

void AdScreenKeys::OnDisable() { engine::Input::RemoveKeyHandler(this); }

void RewardedVideoPanel::Close() {
    if (closing) return;
    closing = true;
    // The callback is moved to a local before the node that owns this component is destroyed, and
    // runs last.
    auto done = std::move(closed);
    Node::Destroy(GetNode());
    if (done) done();
}

RewardedVideoPanel* RewardedVideoPanel::Open(float seconds, std::function<void()> rewarded, std::function<void()> closed) {
    Node* root = FullScreenCanvas("RewardedVideoPanel");
    root->AddComponent<engine::UIName>(engine::UIName::POPUP, "RewardedVideo");
    Node* content = Node::Create("Content", root);
    UiStyle::Dim(content, Color::Hex(0x0B0916));
    auto* panel = root->AddComponent<RewardedVideoPanel>();
    panel->seconds = seconds;
    panel->rewarded = std::move(rewarded);
    panel->closed = std::move(closed);

    UiStyle::PhraseLabel(content, "Title", "AD_VIDEO_TITLE", {440.f, 60.f}, 34.f)->SetPosition({0.f, -340.f});
    panel->scenery = Scenery(content);
    UiStyle::Label(content, "Logo", "SPIRE SIEGE", {440.f, 70.f}, 52.f)->SetPosition({0.f, -228.f});

    Box(content, "ProgressBack", {448.f, 26.f}, {0.f, 250.f}, Color::Hex(0x3A2F5E), 13.f)->outlineWidth = 3.f;
    // Matches what Update gives at zero progress: width 8, centre -220 + 4 = -216.
    panel->progressFill = Box(content, "ProgressFill", {8.f, 18.f}, {-216.f, 250.f}, UiStyle::kGold, 9.f);

    auto* countdownText = UiStyle::PhraseLabel(content, "Countdown", "AD_REWARD_IN", {440.f, 70.f}, 36.f);
    countdownText->SetPosition({0.f, 320.f});
    panel->countdown = countdownText->GetNode()->GetComponent<engine::LocalizedText>();
    if (panel->countdown) panel->countdown->SetParameter(0, std::to_string(int(std::ceil(seconds))));

    // The close callbacks hold a Ref, not the raw pointer, so a press after the panel is gone
    // finds null and does nothing.
    engine::Ref<RewardedVideoPanel> self(panel);
    auto close = [self] {
        if (auto* p = self.Get()) p->Close();
    };
    CloseButton(content, close);
    // Esc is the close button; Enter and Space do not end a video early.
    root->AddComponent<AdScreenKeys>()->onEscape = close;
    return panel;
}

void AppOpenSplash::Close() {
    if (closing) return;
    closing = true;
    auto done = std::move(closed);
    Node::Destroy(GetNode());
    if (done) done();
}

AppOpenSplash* AppOpenSplash::Open(std::function<void()> shown, std::function<void()> closed) {
    Node* root = FullScreenCanvas("AppOpenSplash");
    root->AddComponent<engine::UIName>(engine::UIName::POPUP, "AppOpenAd");
    Node* content = Node::Create("Content", root);
    auto* backdrop = UiStyle::Dim(content, Color::Hex(0x2E2552));
    backdrop->gradientBottom = Color::Hex(0x5B4B8A);
    auto* splash = root->AddComponent<AppOpenSplash>();
    splash->closed = std::move(closed);

    UiStyle::PhraseLabel(content, "Title", "NEWS_TITLE", {460.f, 80.f}, 46.f)->SetPosition({0.f, -330.f});
    Scenery(content)->GetComponent<engine::UIImage>()->SetPosition({0.f, -80.f});
    const char* news[] = {"NEWS_1", "NEWS_2", "NEWS_3"};
    for (int i = 0; i < 3; ++i) {
        auto* card = UiStyle::Face(Node::Create("News", content), {460.f, 78.f}, Color::Hex(0xF4F1FF), Color::Hex(0xDAD3F2), 20.f);
        card->raycastTarget = false;
        // Cards 78 high at a step of 92 leave gaps of 14, with centres at 200, 292 and 384.
        card->SetPosition({0.f, 200.f + 92.f * float(i)});
        auto* dot = Box(card->GetNode(), "Star", {34.f, 34.f}, {-200.f, 0.f}, UiStyle::kGold, 17.f);
        dot->outlineWidth = 3.f;
        dot->outlineColor = kInk;
        auto* text = UiStyle::PhraseLabel(card->GetNode(), "Text", news[i], {380.f, 64.f}, 26.f);
        text->SetPosition({24.f, 0.f});
        text->color = kInk;
        text->outlineWidth = 0.f;
    }
    engine::Ref<AppOpenSplash> self(splash);
    auto close = [self] {
        if (auto* s = self.Get()) s->Close();
    };
    CloseButton(content, close);
    auto* keys = root->AddComponent<AdScreenKeys>();
    keys->onEscape = close;
    keys->onConfirm = close;
    // Runs inside Open, once the close button and keys are wired but before the caller has the
    // returned pointer.
    if (shown) shown();
    return splash;
}

// The pointers from Open are dropped here; each screen lives on its own node until its Close.
void AdScreens::Install() {
    LocalAdScreens::SetRewardedScreen([](float seconds, std::function<void()> rewarded, std::function<void()> closed) {
        RewardedVideoPanel::Open(seconds, std::move(rewarded), std::move(closed));
    });
    LocalAdScreens::SetAppOpenScreen([](std::function<void()> shown, std::function<void()> closed) {
        AppOpenSplash::Open(std::move(shown), std::move(closed));
    });
}
