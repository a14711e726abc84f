#pragma once
// The tutorial scene ("Tutorial"): the battle scene's rig with a TutorialController, its level
// asset, the banner, Hana and Daruka.

#include <string>

class TutorialController;

// Builds the scene from the tutorial's level asset (a one-level sheet). An asset that does not
// give a level logs an error and sends the player on to "GameScene" rather than leaving the
// first run stuck; null is then returned.
TutorialController* BuildTutorialScene(const std::string& levelSheet);
