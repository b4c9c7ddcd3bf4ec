// Progress flags, events and exit locks: the 256 story flags, flag n bit n % 8 of byte n / 8.
// Built so far: the flag test, which the hero's life uses; not_built.cpp holds the stand-ins
// of the rest.
#pragma once

#include "runtime/common.h"

// Flag n's bit as it lies in its byte (flag 7 gives 0x80), 0 when clear or n is outside 0..255.
i32 story_flag_test(i32 n);

// Sets flag n (0..255). The stand-in does nothing.
void story_flag_set(i32 n);
// Event a of a collected placed pickup (0..54): 0 when it ends the stay in the room, else 1.
// The stand-in gives nothing and 1.
i32 story_event_award(i32 a);

// A room's entry from the map clears the visit flags.
void story_clear_room_flags();
// Once at a room's entry: its alternative dialogue, left in pending_dialogue.
void story_event_alt(i32 room);
// 1 when the exit of that tile code may be taken, 0 when it stays shut (the locked box shown).
// The stand-in allows every exit.
i32 story_exit_try(i32 tile, i32 room);
// The dialogue an event of actor (1..20) raises, for a cause (a weapon kind, 99 a strike or a
// death), left in pending_dialogue.
void story_event_for_actor(i32 room, i32 actor, i32 cause);
