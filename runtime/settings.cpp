/*
 * Holds the settings in use, zeroed at start, and a constant set of defaults.
 */
#include "runtime/settings.h"

PortSettings settings = {};

// Values go by position and must follow the field order of PortSettings.
const PortSettings default_settings = {
    0, 0, 0, 0, 1, 0, 0, 0, 1, 100, 100, 100, 1, 1, 0, "", -1, -1, 960, 720,
    {"Up,W", "Down,S", "Left,A", "Right,D", "Z,Space,J,Return", "X,Left Ctrl,K", "Tab", "P,Pause", "Escape",
     "F5", "F9", "F6", "F7", "F12"},
    {"dpup", "dpdown", "dpleft", "dpright", "a", "b,x", "rightshoulder", "", "start", "", "", "", "", ""},
};
