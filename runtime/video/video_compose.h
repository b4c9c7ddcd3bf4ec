// The CD-i video decoder's part: runs both planes' control tables once a frame, decodes their
// picture lines from game memory, and mixes or overlays them into one 384x240 frame.
#pragma once

#include "runtime/common.h"

constexpr int frame_width = 384;
constexpr int frame_height = 240;

// Composes the frame into out (384 x 240 pixels 0x00RRGGBB). Main thread only.
void video_compose_frame(u32* out);

// Runs a plane's field table and line chains into its line buffers (plane 0 = A, 1 = B).
void video_render_plane(int plane);
// Decodes the line at a 24-bit address by the plane's coding into 384 colours and
// transparency flags (1 = transparent); returns the next line's address.
u32 video_decode_line(int plane, u32 address, u32* colours, u8* flags);
// Runs one instruction for a plane; returns 1 when the word stops the table or the line.
int video_execute_instruction(int plane, u32 word, u32* line_address);
// The CD-i colour of a Y, U, V triple, as 0x00RRGGBB.
u32 video_dyuv_to_rgb(int y, int u, int v);
// One DYUV line of 384 pixels (192 byte pairs) from the start value Y << 16 | U << 8 | V.
void video_dyuv_decode_line(u32 start, const u8* bytes, u32* colours);

// Sends the armed frame signal, once, and disarms it (the main loop's clock work).
void video_send_frame_signal();
