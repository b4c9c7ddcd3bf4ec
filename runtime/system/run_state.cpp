/*
 * Defines the two shared flags, both zero until first written.
 */
#include "runtime/system/run_state.h"

std::atomic<i32> game_stopped;
std::atomic<i32> fast_forward_on;
