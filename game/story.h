// Events and exit locks over the story flags (story_flags.h): the exits that stay shut until
// their flag, the awards of the placed pickups, and the dialogue an actor's talk, strike or
// death starts. The rules are fixed tables in story.cpp.
#pragma once

#include "game/story_flags.h"
#include "runtime/common.h"

// Causes of an actor's event besides the effect kinds: the hero's weapon strike or the end
// of a death, and the thrown bomb.
constexpr i32 story_cause_strike = 99, story_cause_bomb = 25;

// At every room's entry: after an entry from the map the visit flags 95..126 are cleared.
void story_clear_room_flags();
// 1 when the exit of that tile code in that room is open (not locked, or its flag set).
i32 story_exit_open(i32 tile, i32 room);
// The room loop's question at an exit: 1 to pass; 0 after the locked box, shown in the
// plane-A picture on screen until a click (in the demo at most 200 fields), with the pointer
// buttons cleared. With the debug switch every exit is open at once.
i32 story_exit_try(i32 tile, i32 room);
// Event a (0..54, the placement of a collected pickup) given: 0 when it ends the stay in the
// room (events 18..46), else 1. Award 47 refills the life meter, which takes 20 fields a heart.
i32 story_event_award(i32 a);
// The dialogue an event of actor (1..20) of the room raises, for a cause (an effect kind, or
// story_cause_strike), left in pending_dialogue with the side flags.
void story_event_for_actor(i32 room, i32 actor, i32 cause);
// Once at a room's entry: its alternative dialogue while actor 1 is active, left in
// pending_dialogue.
void story_event_alt(i32 room);
