/*
 * Replays a list of taps by frame number: Install sorts them and puts them on a persistent node,
 * and Update sends the due ones to Input and drops them. Parse turns one command-line text into a
 * tap.
 */
#include "tools/ScriptedTaps.h"

#include <algorithm>
#include <charconv>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Time.h"

void ScriptedTaps::Update() {
    // Looking at the front alone relies on the sorting in Install. Taps whose frame has already
    // passed are sent too, so none is lost to a skipped frame.
    while (!taps.empty() && taps.front().frame <= engine::Time::frameCount) {
        engine::Input::Tap(taps.front().point);
        taps.erase(taps.begin());
    }
}

bool ScriptedTaps::Parse(const std::string& text, Tap& tap) {
    long long values[3];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        auto [next, ec] = std::from_chars(p, end, values[i]);
        if (ec != std::errc()) return false;
        p = next;
        if (i < 2) {
            if (p == end || *p != ':') return false;
            ++p;
        }
    }
    // Trailing text is refused and the screen edges are allowed: "30:270:480" parses,
    // "30:270:480x" does not. The output is written on success alone.
    if (p != end || values[0] < 0 || values[1] < 0 || values[1] > 540 || values[2] < 0 || values[2] > 960) return false;
    tap.frame = values[0];
    tap.point = {float(values[1]), float(values[2])};
    return true;
}

ScriptedTaps* ScriptedTaps::Install(std::vector<Tap> taps) {
    engine::Node* n = engine::Node::Create("ScriptedTaps");
    n->DontDestroyOnLoad();
    auto* s = n->AddComponent<ScriptedTaps>();
    // The stable sort keeps taps of the same frame in the order given.
    std::stable_sort(taps.begin(), taps.end(), [](const Tap& a, const Tap& b) { return a.frame < b.frame; });
    s->taps = std::move(taps);
    return s;
}
