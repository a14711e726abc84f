/*
 * Routes the virtual Die call to the inherited bloodless death.
 */
#include "world/LichKingBone.h"

void LichKingBone::Die() { DieWithOutBlood(); }
