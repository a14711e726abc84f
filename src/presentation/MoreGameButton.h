#pragma once
// A button that opens the store's listing of every game of the studio. The address goes to the
// platform's opener as an argument (no shell); a refused or failed open is logged.

#include "engine/Component.h"

class MoreGameButton : public engine::Component {
public:
    // The store search for the publisher's games (market scheme, path search, query q), and
    // the same search on the store's web site for desktops, where no market handler exists.
    static constexpr const char* kStoreSearch = "market://search?q=pub:Talvex%20Lab";
    static constexpr const char* kStoreSearchWeb = "https://play.google.com/store/search?q=pub:Talvex%20Lab&c=apps";

    void Awake() override;
    // What a tap does.
    static bool OpenStore();
};
