#pragma once
// The desktop's review sheet. A phone's store shows its own rating sheet over the game; a
// desktop has none, so the game shows this panel in its place: five stars, a line saying where
// Rate leads, Rate (the store page in the browser) and Later (closes). Nothing is opened unless
// the player presses Rate. The review flow hears back once, when the sheet is left: with no
// error after Later or a page handed to the browser, "StoreNotOpened" when it could not be.

#include <string>

#include "engine/Component.h"
#include "services/StoreReviewSdk.h"

class StoreReview : public engine::Component {
public:
    static constexpr const char* kNotOpened = "StoreNotOpened";

    // Shows the sheet for the store page `address`; `done` replaces a sheet already waiting.
    void Show(const std::string& address, StoreReviewSdk::LaunchDone done);
    void OnRate();
    void OnLater();
    bool IsShown() const;
    const std::string& Address() const { return address; }

    // Builds it, hidden, under an interface canvas node, and makes it the desktop's review sheet.
    static StoreReview* Build(engine::Node* canvas);

private:
    void Leave(const std::string& error);
    std::string address;
    StoreReviewSdk::LaunchDone pending;
};
