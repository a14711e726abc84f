/*
 * Presets the inherited sleep floor and shot delay, nothing more.
 */
#include "world/Wizard.h"

Wizard::Wizard() {
    sleepWhenHigherFloor = 4;
    delayWhenAttack = 0.2f;
}
