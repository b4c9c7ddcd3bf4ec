/*
 * Brings the program from launch to the running main loop, with a fatal error for each step it
 * can't do without. The disc image is mounted first, and the size field in its game module then
 * picks the language: a module for another build makes this process run that build and exit with
 * its code. Otherwise the module's globals are unpacked, settings are read, the window and audio
 * are opened and the game thread starts. disc_path carries the chosen image through all of this,
 * including the hand-over.
 */
#include "runtime/system/program.h"

#include "platform/platform.h"
#include "runtime/additions/companion.h"
#include "runtime/additions/quicksave.h"
#include "runtime/audio/sound_map.h"
#include "runtime/disc/disc_image.h"
#include "runtime/disc/paths.h"
#include "runtime/input/controls.h"
#include "runtime/input/settings.h"
#include "runtime/input/settings_menu.h"
#include "runtime/system/game_memory.h"
#include "runtime/system/game_thread.h"
#include "runtime/system/global_places.h"
#include "runtime/system/globals.h"
#include "runtime/system/log.h"
#include "runtime/system/main_loop.h"
#include "runtime/system/program_names.h"
#include "runtime/video/frame.h"
#include "runtime/video/present.h"
#include "versions/globals_layout.h"

#include <SDL3/SDL.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Looked up by module size, so the sizes must differ from one another. The second field is
// compared with globals_layout.tag.
const VersionEntry version_table[version_count] = {
    {134464, "en", "tivor", "English"},
    {134292, "fr", "tivor_fr", "French"},
    {134332, "de", "tivor_de", "German"},
    {134248, "nl", "tivor_nl", "Dutch"},
};

char image_path[260];
// Points at the buffer from the start, so a successful search needs no further assignment.
const char* disc_path = image_path;

namespace {

// Game records keep addresses in 32 bits: the program's own code and data must lie below 4 GB.
void check_low_addresses() {
    uintptr_t limit = uintptr_t{1} << 32;
    uintptr_t code = reinterpret_cast<uintptr_t>(&check_low_addresses);
    // One function and the globals stand for the whole program: each address is tested alone, and
    // either one at or above 2^32 stops start-up.
    uintptr_t data = reinterpret_cast<uintptr_t>(game_globals);
    if (code >= limit || data >= limit)
        fatal_error("This build of the port lies above 4 GB in memory (code at %p, globals at %p): "
                    "it must be built as a position-dependent program.",
                    reinterpret_cast<void*>(code), reinterpret_cast<void*>(data));
}

// Runs the row's program from this program's own folder, waits for it and never returns to the
// caller.
[[noreturn]] void hand_over(const VersionEntry& row) {
    char program[260];
    // With no path known, the bare file name is all that is tried.
    if (!platform_program_path(program, sizeof program)) program[0] = 0;
    char* slash = std::strrchr(program, '/');
    char* file = slash ? slash + 1 : program;
    // Overwrites only the part after the last slash: /games/tivor becomes /games/tivor_fr.
    snprintf(file, sizeof program - static_cast<size_t>(file - program), "%s", row.program_file);

    log_printf("this is the %s version: starting %s\n", row.language, row.program_file);
    log_close();

    // The paths go to the other build as separate arguments; no shell ever sees them.
    const char* argv[] = {program, disc_path, nullptr};
    int exit_code = 0;
    if (!platform_run_and_wait(program, argv, &exit_code))
        fatal_error("This disc has the %s version of the game, which needs %s next to %s.", row.language,
                    row.program_file, program_name());
    // Passes the other build's exit code on, so whoever started this one sees the real result.
    runtime_exit(exit_code);
}

// Reads the big-endian size at byte 4 of the module. For example, 134292 finds the "fr" row: a
// build tagged "fr" carries on, any other hands over. A size not in the table is only logged, and
// the game is tried with this build's layout.
void decide_language(const u8* module) {
    u32 size = load_be32(module + 4);
    bool known = false;
    for (const VersionEntry& row : version_table) {
        if (row.module_size != size) continue;
        known = true;
        if (std::strcmp(row.code, globals_layout.tag) != 0) hand_over(row);
    }
    if (!known)
        log_printf("unknown version of the game (program of %u bytes), trying it as %s\n", size, globals_layout.tag);
}

// The port's own window icon, drawn here (the game's title art is on the player's disc, not
// ours to ship): a gold T on a deep blue tile.
void set_window_icon(SDL_Window* window) {
    constexpr int size = 32;
    SDL_Surface* icon = SDL_CreateSurface(size, size, SDL_PIXELFORMAT_ARGB8888);
    // The icon is decoration, so failing to make one is not an error.
    if (!icon) return;
    for (int y = 0; y < size; y++) {
        // Rows are found by pitch, in bytes, because a surface may pad its lines beyond 32 pixels.
        u32* row = reinterpret_cast<u32*>(static_cast<u8*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < size; x++) {
            bool edge = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
            // The bar covers rows 6 to 10 and columns 6 to 25, the stem rows 6 to 26 and columns
            // 13 to 18.
            bool letter = (y >= 6 && y < 11 && x >= 6 && x < 26) || (y >= 6 && y < 27 && x >= 13 && x < 19);
            row[x] = edge ? 0xFF0A1430u : letter ? 0xFFE8B830u : 0xFF183A78u;
        }
    }
    SDL_SetWindowIcon(window, icon);
    // SDL keeps its own copy of the icon, so the surface can go.
    SDL_DestroySurface(icon);
}

void open_window() {
    SDL_Window* window = SDL_CreateWindow(game_title, settings.window_width, settings.window_height,
                                          SDL_WINDOW_RESIZABLE);
    if (window) set_window_icon(window);
    // A failed window leaves the renderer null too, so one check below reports both.
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, nullptr) : nullptr;
    if (!renderer) fatal_error("Couldn't open a window: %s", SDL_GetError());
    // An x of -1 means no stored position, and the system places the window.
    if (settings.window_x != -1) SDL_SetWindowPosition(window, settings.window_x, settings.window_y);
    SDL_Texture* frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           frame_width, frame_height);
    present_set_handles(window, renderer, frame);
    present_top_layer = settings_menu_draw;
}

} // namespace

void program_main(int argc, char** argv) {
    log_open();
    platform_set_timer_resolution();
    crash_handler_install();
    check_low_addresses();

    if (!SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD))
        fatal_error("SDL couldn't start: %s", SDL_GetError());

    // An empty argument names no image, but it is one: no search then.
    if (argc >= 2) {
        // Keeps the pointer without a copy; argv lasts as long as the process.
        disc_path = argv[1];
    } else if (!disc_image_search("cdi_tivor", image_path, sizeof image_path)) {
        fatal_error("Put your disc image (.bin, raw 2352-byte sectors) next to %s or in a disc folder,\n"
                    "or drag it onto %s.",
                    program_name(), program_name());
    }
    if (!disc_image_mount(disc_path)) fatal_error("Couldn't read %s as a CD-i disc image.", disc_path);
    log_printf("disc: %s\n", disc_path);

    program_load_game();
    // Must come before open_window, which takes its size and position from the settings.
    program_read_settings();
    open_window();
    audio_open();
    program_start_game_thread();
    main_loop_run();
}

void program_load_game() {
    game_memory_create();
    u32 module_size = 0;
    u8* module = disc_image_load_file("cdi_tivor", &module_size);
    if (!module) fatal_error("No cdi_tivor program on this disc: is it Tivor: The Quorvel Crossing?");
    // May not return. It runs before anything is unpacked, since the layout must match the module.
    decide_language(module);
    path_remove_stale_copies();
    globals_unpack(module, module_size);
    // The loaded module belongs to this function and is not needed once its globals are unpacked.
    free(module);
    game_places_bind();
}

void program_read_settings() {
    settings_load();
    // It registers the first quick-save region: before every other registration.
    companion_load_pictures();
    controls_parse_bindings();
}

void program_start_game_thread() {
    game_stack_create();
    quicksave_register_runtime_regions();
    // Comes last, so the stack and the regions exist before any game code runs.
    game_thread_start();
}
