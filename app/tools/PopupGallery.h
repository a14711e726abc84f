#pragma once
// Opens one popup of the battle scene by name, so that each can be looked at (and
// screenshotted) headless: `spiresiege --headless --popup settings --screenshot out.png`.

#include <string>
#include <vector>

// The names --popup accepts.
const std::vector<std::string>& PopupGalleryNames();
// Opens it in the current battle scene; false (with the reason) when it cannot.
bool OpenGalleryPopup(const std::string& name, std::string& error);
// Opens it `seconds` of real time from now (after the level is built and framed), logging an
// error when it cannot.
void ScheduleGalleryPopup(const std::string& name, float seconds = 1.5f);
