#pragma once
// State of the skin selected in the skin popup; it decides which button shows. Never stored.

enum class STATUS_BUTTON {
    UNLOCK_BY_ADS,  // locked until a rewarded video is watched: the unlock button
    EQUIP,          // owned, not worn: the next-level button
    EQUIPPED,       // worn: the next-level button
};
