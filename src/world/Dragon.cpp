/*
 * Sets the floor from which the dragon sleeps and its shot delay.
 */
#include "world/Dragon.h"

Dragon::Dragon() {
    sleepWhenHigherFloor = 4;
    delayWhenAttack = 0.2f;
}
