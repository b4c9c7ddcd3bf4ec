// Combat. Declared here for the component to come; not_built.cpp holds its stand-ins until it
// is built.
#pragma once

#include "runtime/common.h"

// Item 9's flash: the actors near the hero that it hurts take its damage.
void combat_flash_damage();
// Once a tick: the effects against the actors, the hero and the terrain; the strikes.
void combat_projectiles_update();
void combat_weapon_hits();
// The bomb's blast at map cell (x, y): puffs, and damage to the actors near it.
void combat_bomb_blast(i32 x, i32 y);
