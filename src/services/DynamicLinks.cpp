/*
 * Passes links to subscribed handlers, either as they arrive or, for a stored launch link, at the
 * moment of subscribing.
 */
#include "services/DynamicLinks.h"

#include "engine/Engine.h"

namespace {
// The subscribers are the game's; the launch link is the process's (main sets it).
const engine::ResetHook kForgetSubscribers("DynamicLinks", [] { DynamicLinks::ForgetSubscribers(); });
}  // namespace

void DynamicLinks::Subscribe(Handler handler) {
    if (!handler) return;
    handlers_.push_back(handler);
    if (launchLink_) handler(*launchLink_);
}

void DynamicLinks::Deliver(const std::string& link) {
    // Iterates over a copy, so a handler may subscribe another or clear the list without
    // invalidating this loop; handlers added meanwhile miss this link.
    auto handlers = handlers_;
    for (auto& h : handlers) h(link);
}

void DynamicLinks::SetLaunchLink(std::string link) { launchLink_ = std::move(link); }

const std::optional<std::string>& DynamicLinks::LaunchLink() { return launchLink_; }

bool DynamicLinks::ClearLaunchLink() {
    launchLink_.reset();
    return true;
}

void DynamicLinks::ForgetSubscribers() { handlers_.clear(); }

void DynamicLinks::ResetForTests() {
    handlers_.clear();
    launchLink_.reset();
}
