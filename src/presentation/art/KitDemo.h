#pragma once
// A showcase of the character kit: rows of kit characters idling on a meadow. The hero in
// the front row attacks on the first tap and dies on the second; later taps revive it.

void BuildKitDemoScene();
