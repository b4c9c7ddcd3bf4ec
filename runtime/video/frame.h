// The frame the display composes and the window shows: 384 x 240 pixels of 0x00RRGGBB.
#pragma once

constexpr int frame_width = 384;
constexpr int frame_height = 240;
