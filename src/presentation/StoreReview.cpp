/*
 * Runs a modal sheet with two ways out and reports the outcome through a stored callback. Build
 * creates the sheet hidden and registers a function with LocalStoreReview; that function calls
 * Show, which keeps the address and callback. Either button then goes through Leave, the one place
 * that hides the sheet and answers.
 */
#include "presentation/StoreReview.h"

#include "engine/ui/UIName.h"
#include "engine/Node.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/UIText.h"
#include "presentation/UiStyle.h"

using engine::Color;
using engine::Node;

void StoreReview::Show(const std::string& storeAddress, StoreReviewSdk::LaunchDone done) {
    address = storeAddress;
    // A callback still waiting from an earlier Show is overwritten here without being called.
    pending = std::move(done);
    GetNode()->SetActive(true);
}

bool StoreReview::IsShown() const { return GetNode()->ActiveSelf(); }

void StoreReview::OnRate() {
    if (!IsShown()) return;
    // The opener's own complaint is not logged here: the review flow logs the failure, once.
    bool opened = engine::UrlOpener::OpenQuietly(address).empty();
    // OpenQuietly returns its complaint as text, so an empty result counts as opened and is passed
    // on as no error.
    Leave(opened ? "" : kNotOpened);
}

void StoreReview::OnLater() {
    if (IsShown()) Leave("");
}

void StoreReview::Leave(const std::string& error) {
    GetNode()->SetActive(false);
    // The callback is taken out before it runs, so it can call Show again without its new pending
    // callback being cleared afterwards. A moved-from std::function has no guaranteed value, hence
    // the explicit null.
    auto done = std::move(pending);
    pending = nullptr;
    if (done) done(error);
}

StoreReview* StoreReview::Build(Node* canvas) {
    Node* root = Node::Create("StoreReview", canvas);
    root->AddComponent<engine::UIName>(engine::UIName::POPUP, "StoreReview");
    UiStyle::Dim(root);
    Node* panel = UiStyle::Panel(root, "Panel", {460.f, 440.f}, 36.f);
    auto* review = root->AddComponent<StoreReview>();
    engine::Ref<StoreReview> self(review);

    UiStyle::PhraseLabel(panel, "Title", "STORE_REVIEW_TITLE", {400.f, 64.f}, 40.f)->SetPosition({0.f, -160.f});

    UiStyle::FiveStars(panel, -92.f);

    UiStyle::PhraseLabel(panel, "Text", "STORE_REVIEW_TEXT", {400.f, 130.f}, 26.f)->SetPosition({0.f, 15.f});

    UiStyle::PhraseButton(panel, "YesButton", {100.f, 150.f}, {190.f, 80.f}, UiStyle::kGreen, UiStyle::kGreenDark,
                          "RATING_YES", {170.f, 64.f}, 34.f, [self] {
        if (auto* r = self.Get()) r->OnRate();
    });
    UiStyle::PhraseButton(panel, "LaterButton", {-100.f, 150.f}, {190.f, 80.f}, Color::Hex(0x9A8FBF),
                          Color::Hex(0x6C618F), "RATING_LATER", {170.f, 64.f}, 34.f, [self] {
        if (auto* r = self.Get()) r->OnLater();
    });

    root->SetActive(false);
    // The registered function holds a Ref rather than a pointer, so once the sheet is destroyed it
    // returns false and leaves the callback uncalled.
    LocalStoreReview::SetSheet([self](const StoreReviewSdk::ReviewInfo& info, StoreReviewSdk::LaunchDone done) {
        StoreReview* r = self.Get();
        if (!r) return false;
        r->Show(info.storeAddress, std::move(done));
        return true;
    });
    return review;
}
