#include "runtime/video/video_compose.h"

#include "runtime/additions/bumper_player.h"
#include "runtime/input/settings.h"
#include "runtime/system/signals.h"
#include "runtime/video/draw.h"
#include "runtime/video/dyuv.h"
#include "runtime/video/video_tables.h"

#include <algorithm>

namespace {

// What an instruction sets. The plane of each register is part of the opcode table below,
// so that nothing else needs to know which opcodes belong to which plane.
enum InstructionKind : u8 {
    kind_stop,
    kind_none,
    kind_line_address,
    kind_line_address_stop,
    kind_display_parameter,
    kind_colour,
    kind_image_coding,
    kind_transparency,
    kind_plane_order,
    kind_bank,
    kind_transparent_colour,
    kind_mask_colour,
    kind_dyuv_start,
    kind_backdrop,
    kind_weight,
};

constexpr u8 running_plane = 2;

struct InstructionRule {
    InstructionKind kind;
    u8 plane; // 0 A, 1 B, running_plane: the plane whose table runs the word
};

constexpr InstructionRule rule_for(int opcode) {
    if (opcode <= 0x0F) return {kind_stop, running_plane};
    if (opcode <= 0x3F) return {kind_none, running_plane};
    if (opcode <= 0x4F) return {kind_line_address, running_plane};
    if (opcode <= 0x5F) return {kind_line_address_stop, running_plane};
    if (opcode <= 0x77) return {kind_none, running_plane};
    if (opcode <= 0x7F) return {kind_display_parameter, running_plane};
    if (opcode <= 0xBF) return {kind_colour, running_plane};
    switch (opcode) {
    case 0xC0: return {kind_image_coding, running_plane};
    case 0xC1: return {kind_transparency, running_plane};
    case 0xC2: return {kind_plane_order, running_plane};
    case 0xC3: return {kind_bank, running_plane};
    case 0xC4: return {kind_transparent_colour, 0};
    case 0xC6: return {kind_transparent_colour, 1};
    case 0xC7: return {kind_mask_colour, 0};
    case 0xC9: return {kind_mask_colour, 1};
    case 0xCA: return {kind_dyuv_start, 0};
    case 0xCB: return {kind_dyuv_start, 1};
    case 0xD8: return {kind_backdrop, running_plane};
    case 0xDB: return {kind_weight, 0};
    case 0xDC: return {kind_weight, 1};
    default: return {kind_none, running_plane};
    }
}

struct InstructionTable {
    InstructionRule rules[256];
};

constexpr InstructionTable make_instruction_table() {
    InstructionTable table = {};
    for (int opcode = 0; opcode < 256; opcode++) table.rules[opcode] = rule_for(opcode);
    return table;
}

constexpr InstructionTable instruction_table = make_instruction_table();

constexpr int line_bytes_max = 2 * frame_width; // a run-length line of single pixels with counts
constexpr int chain_hops_max = 8;

// Rebuilt every frame; the weights of a plane without tables keep the last frame's.
u32 plane_colours[2][frame_height][frame_width];
u8 plane_flags[2][frame_height][frame_width];
i32 plane_weights[2][frame_height];
u32 scratch_colours[frame_width];
u8 scratch_flags[frame_width];

// The bytes of a line. Where the readable bytes end first (the end of game memory, the game
// stack's guard page) the rest comes from a zeroed copy, so that no address a table holds can
// make the decoder read what it may not.
const u8* line_source(u32 address, u8* padded) {
    ByteStream readable = game_data_stream(game_memory_base + (address & display_address_mask));
    size_t available = static_cast<size_t>(readable.end - readable.at);
    if (available >= static_cast<size_t>(line_bytes_max)) return readable.at;
    std::memcpy(padded, readable.at, available);
    std::memset(padded + available, 0, line_bytes_max - available);
    return padded;
}

void transparent_line(u32* colours, u8* flags) {
    std::fill_n(colours, frame_width, 0u);
    std::fill_n(flags, frame_width, u8{1});
}

u32 plane_nibble(u32 value, int plane) { return (value >> (plane * 8)) & 15; }

// Copies a decoded line out with its transparent pixels marked and blacked, so that they add
// nothing when the planes are mixed.
void transparency_pass(int plane, const u32* decoded, u32* colours, u8* flags) {
    const DisplayRegisters& r = display_registers;
    u32 t = plane_nibble(r.transparency_control, plane);
    bool invert = t & 8;
    bool keyed = (t & 7) == 1 || (t & 7) == 5 || (t & 7) == 6;
    if (!keyed) {
        // Condition always true (0) or never (the rest), each turned over by bit 3.
        if (((t & 7) == 0) != invert) {
            transparent_line(colours, flags);
        } else {
            std::copy_n(decoded, frame_width, colours);
            std::fill_n(flags, frame_width, u8{0});
        }
        return;
    }
    u32 key = r.transparent_colour[plane];
    u32 care = ~r.mask_colour[plane] & 0xFCFCFC;
    u8 hit = invert ? 0 : 1;
#pragma GCC ivdep
    for (int i = 0; i < frame_width; i++) {
        u8 transparent = (((decoded[i] ^ key) & care) == 0) == hit;
        flags[i] = transparent;
        colours[i] = decoded[i] & (transparent - 1u);
    }
}

u32 decode_dyuv(int plane, const u8* bytes, u32* colours) {
    video_dyuv_decode_line(display_registers.dyuv_start[plane], bytes, colours);
    return frame_width;
}

u32 decode_run_length(u32 coding, u32 offset, const u32* clut, const u8* bytes, u32* colours) {
    u32 index_or = coding == 1 ? 0 : offset;
    u32 used = 0;
    int filled = 0;
    while (filled < frame_width) {
        u8 b = bytes[used++];
        int run = 1;
        if (b >= 0x80) {
            u8 n = bytes[used++];
            run = n == 0 ? frame_width - filled : std::min<int>(n, frame_width - filled);
        }
        std::fill_n(colours + filled, run, clut[(b & 0x7F) | index_or]);
        filled += run;
    }
    return used;
}

// Each channel: min(255, (f x front weight + b x back weight) / 63). Worked byte by byte over
// the line so that the compiler can do many channels at once.
void mix_line(const u32* front, const u32* back, i32 front_weight, i32 back_weight, u32* out) {
    const u8* f = reinterpret_cast<const u8*>(front);
    const u8* b = reinterpret_cast<const u8*>(back);
    u8* o = reinterpret_cast<u8*>(out);
    u16 wf = static_cast<u16>(front_weight & 63), wb = static_cast<u16>(back_weight & 63);
    if (wf == 63 && wb == 63) {
        // Full weights, the usual case: a saturating add.
#pragma GCC ivdep
        for (int n = 0; n < frame_width * 4; n++) {
            u16 sum = static_cast<u16>(f[n] + b[n]);
            o[n] = static_cast<u8>(sum > 255 ? 255 : sum);
        }
    } else {
#pragma GCC ivdep
        for (int n = 0; n < frame_width * 4; n++) {
            u16 sum = static_cast<u16>((f[n] * wf + b[n] * wb) / 63);
            o[n] = static_cast<u8>(sum > 255 ? 255 : sum);
        }
    }
    // Colours are 24-bit; the top byte only carries what a broken saved colour table held.
    for (int i = 0; i < frame_width; i++) out[i] &= 0xFFFFFF;
}

} // namespace

int video_execute_instruction(int plane, u32 word, u32* line_address) {
    DisplayRegisters& r = display_registers;
    u32 opcode = word >> 24, operand = word & display_address_mask;
    InstructionRule rule = instruction_table.rules[opcode];
    int p = rule.plane == running_plane ? plane : rule.plane;
    switch (rule.kind) {
    case kind_stop: return 1;
    case kind_none: return 0;
    case kind_line_address: *line_address = operand; return 0;
    case kind_line_address_stop: *line_address = operand; return 1;
    case kind_display_parameter: r.display_parameter[p] = static_cast<i32>(word & 15); return 0;
    case kind_colour: r.colours[(r.bank[p] & 3) * 64 + (opcode - 0x80)] = operand; return 0;
    case kind_image_coding: r.image_coding = operand; return 0;
    case kind_transparency: r.transparency_control = operand; return 0;
    case kind_plane_order: r.plane_order = word & 1; return 0;
    case kind_bank: r.bank[p] = static_cast<i32>(word & 3); return 0;
    case kind_transparent_colour: r.transparent_colour[p] = operand & 0xFCFCFC; return 0;
    case kind_mask_colour: r.mask_colour[p] = operand & 0xFCFCFC; return 0;
    case kind_dyuv_start: r.dyuv_start[p] = operand; return 0;
    case kind_backdrop: r.backdrop = operand; return 0;
    case kind_weight: r.weight[p] = static_cast<i32>(word & 63); return 0;
    }
    return 0;
}

u32 video_decode_line(int plane, u32 address, u32* colours, u8* flags) {
    const DisplayRegisters& r = display_registers;
    u32 coding = plane_nibble(r.image_coding, plane);
    // Run-length lines take every coding but off and DYUV, even one that shows nothing alone.
    bool run_length = r.display_parameter[plane] == 2 && coding != 0 && coding != 5;
    if (!run_length && coding != 1 && coding != 3 && coding != 4 && coding != 5 && coding != 11) {
        transparent_line(colours, flags);
        return address;
    }
    u8 padded[line_bytes_max];
    const u8* bytes = line_source(address, padded);
    u32 offset = plane ? 128 : 0;
    // Decoded on the stack first: the plane buffers are written once, by the transparency pass.
    u32 decoded[frame_width];
    u32 used;
    if (coding == 5) {
        used = decode_dyuv(plane, bytes, decoded);
    } else if (run_length) {
        used = decode_run_length(coding, offset, r.colours, bytes, decoded);
    } else {
        // Looked up in a copy on the stack, which measured faster than the register block.
        u32 clut[256];
        if (coding == 1) {
            std::copy_n(r.colours, 256, clut);
            for (int i = 0; i < frame_width; i++) decoded[i] = clut[bytes[i]];
            used = frame_width;
        } else if (coding == 11) {
            std::copy_n(r.colours + offset, 16, clut);
            for (int i = 0; i < frame_width / 2; i++) {
                decoded[2 * i] = clut[bytes[i] >> 4];
                decoded[2 * i + 1] = clut[bytes[i] & 15];
            }
            used = frame_width / 2;
        } else {
            std::copy_n(r.colours + offset, 128, clut);
            for (int i = 0; i < frame_width; i++) decoded[i] = clut[bytes[i] & 0x7F];
            used = frame_width;
        }
    }
    transparency_pass(plane, decoded, colours, flags);
    return address + used;
}

void video_render_plane(int plane) {
    DisplayRegisters& r = display_registers;
    const FieldTableSlot* field = field_table_in_use(r.field_table[plane]);
    if (!field) {
        std::fill_n(&plane_colours[plane][0][0], frame_width * frame_height, 0u);
        std::fill_n(&plane_flags[plane][0][0], frame_width * frame_height, u8{1});
        return;
    }
    u32 line_address = 0;
    FieldTableView words = field_table_view(*field);
    for (i64 i = 0; i < words.count; i++)
        if (video_execute_instruction(plane, table_word(words.words, i), &line_address)) break;

    const LineTableSlot* table = line_table_in_use(field->chained_table);
    LineTableView view = table ? line_table_view(*table) : LineTableView{};
    i64 j = field->chained_line;
    for (int k = settings.fill_top_lines ? -2 : 0; k < frame_height; k++) {
        // A chained line is replaced by its target; loops give up after a few hops.
        for (int hop = 0; table && hop < chain_hops_max && j >= 0 && j < view.lines; hop++) {
            i32 next = table_i32(view.next_tables, j);
            if (next < 0) break;
            j = table_i32(view.next_lines, j);
            table = line_table_in_use(next);
            view = table ? line_table_view(*table) : LineTableView{};
        }
        if (table && j >= 0 && j < view.lines) {
            for (int c = 0; c < line_table_columns; c++)
                if (video_execute_instruction(plane, table_word(view.words, j * line_table_columns + c),
                                              &line_address))
                    break;
            j++;
        }
        if (k >= 0) plane_weights[plane][k] = r.weight[plane];
        u32* colours = k >= 0 ? plane_colours[plane][k] : scratch_colours;
        u8* flags = k >= 0 ? plane_flags[plane][k] : scratch_flags;
        line_address = video_decode_line(plane, line_address, colours, flags);
    }
}

void video_compose_frame(u32* out) {
    // The intro player's picture stands alone: no planes, no cursor, no lock.
    if (bumper_playing.load()) {
        bumper_player_copy_picture(out);
        return;
    }
    display_lock.lock();
    video_render_plane(0);
    video_render_plane(1);

    const DisplayRegisters& r = display_registers;
    int front = r.plane_order & 1 ? 1 : 0, back = 1 - front;
    bool overlay = r.transparency_control & 0x800000;
    for (int k = 0; k < frame_height; k++) {
        const u32* back_colours = plane_colours[back][k];
        // Overlay is a mix in which the back shows only through the front's transparent pixels.
        u32 seen_back[frame_width];
        if (overlay) {
            const u8* front_flags = plane_flags[front][k];
#pragma GCC ivdep
            for (int i = 0; i < frame_width; i++) seen_back[i] = back_colours[i] & (0u - front_flags[i]);
            back_colours = seen_back;
        }
        mix_line(plane_colours[front][k], back_colours, plane_weights[front][k], plane_weights[back][k],
                 out + k * frame_width);
    }

    const CursorState& cursor = cursor_state;
    if (cursor.shown.load()) {
        i64 left = i64{cursor.x.load()} / 2 - cursor.hotspot_x.load();
        i64 top = i64{cursor.y.load()} / 2 - cursor.hotspot_y.load();
        for (int row = 0; row < 16; row++) {
            u16 bits = cursor.pattern[row].load();
            i64 py = top + row;
            if (!bits || py < 0 || py >= frame_height) continue;
            for (int c = 0; c < 16; c++) {
                i64 px = left + c;
                if (bits >> (15 - c) & 1 && px >= 0 && px < frame_width) out[py * frame_width + px] = 0xF0F0F0;
            }
        }
    }
    display_lock.unlock();
}

void video_send_frame_signal() {
    // The exchange takes the armed number and disarms in one step, so an arm that the game
    // makes at this moment is either sent now or kept for the next tick.
    i32 signal = display_registers.frame_signal.exchange(-1);
    if (signal >= 0) signal_queue_push(signal);
}
