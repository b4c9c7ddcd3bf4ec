// The CD-i video decoder's part: runs both planes' control tables once a frame, decodes their
// picture lines from game memory, and mixes or overlays them into one 384x240 frame.
#pragma once

#include "runtime/common.h"
#include "runtime/video/frame.h"

// Composes the frame into out (384 x 240 pixels 0x00RRGGBB). Main thread only.
void video_compose_frame(u32* out);

// Runs a plane's field table and line chains into its line buffers (plane 0 = A, 1 = B).
void video_render_plane(int plane);
// Decodes the line at a 24-bit address by the plane's coding into 384 colours and
// transparency flags (1 = transparent); returns the next line's address.
u32 video_decode_line(int plane, u32 address, u32* colours, u8* flags);
// Runs one instruction for a plane; returns 1 when the word stops the table or the line.
int video_execute_instruction(int plane, u32 word, u32* line_address);

// Sends the armed frame signal, once, and disarms it (the main loop's clock work).
void video_send_frame_signal();
