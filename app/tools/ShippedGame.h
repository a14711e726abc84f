#pragma once
// What the game starts from, on the desktop and in the browser alike: the shipped design sheet
// as the level list, and the scenes reading the shipped sheet and tutorial level.

#include <string>

// The shipped design sheet (assets/levels/ExcelLevelDesign.csv under the asset root).
std::string ShippedSheetPath();
// The whole file, or empty (with an error logged) when it cannot be read.
std::string ReadSheetText(const std::string& path);
// The shipped design sheet becomes the process-wide level list; false (logged) when it cannot
// be read or does not parse.
bool LoadShippedLevels();
// StartScene → MainMenu → Tutorial or GameScene, reading the shipped files.
void RegisterShippedScenes();
