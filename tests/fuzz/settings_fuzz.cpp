// The settings file parser on a fuzzed "tivor_port.ini", and the bindings read from its key
// and button lists: every value kept must be one that the rest of the runtime can use as it
// stands (names picked by index, texts ended, key and button numbers in their tables' range).
#include "runtime/input/controls.h"
#include "runtime/input/settings.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

bool ended(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

} // namespace

std::vector<FuzzInput> fuzz_seeds() {
    // The port's own writer, from the defaults and from a record with every field changed.
    char folder[] = "/tmp/settings-seeds-XXXXXX";
    if (!mkdtemp(folder)) fuzz_fail("mkdtemp");
    std::string path = std::string(folder) + "/tivor_port.ini";
    std::vector<FuzzInput> seeds;
    auto written = [&] {
        settings_save(path.c_str());
        FILE* in = fopen(path.c_str(), "rb");
        FuzzInput bytes;
        for (int c; in && (c = fgetc(in)) != EOF;) bytes.push_back(static_cast<u8>(c));
        if (in) fclose(in);
        seeds.push_back(bytes);
    };
    settings = default_settings;
    written();
    settings = {2, 1, 1, 1, 0, 2, 1, 1, 0, 7, 0, 55, 0, 9, 1, "disc/brem.bin", 10, 20, 1280, 960, {}, {}};
    for (int a = 0; a < action_count; a++) {
        snprintf(settings.key_bindings[a], binding_key_length, "Keypad %d,Left Shift", a);
        snprintf(settings.pad_bindings[a], binding_pad_length, "leftshoulder");
    }
    written();
    unlink(path.c_str());
    rmdir(folder);
    std::string odd = "pixels=smooth\r\nwindow = 1 2\nkey_up\n#x\n  music_volume = -99999999999\nquick_save_slot=42\n";
    seeds.push_back(FuzzInput(odd.begin(), odd.end()));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    settings_load(fuzz_file(data, size));
    const PortSettings& s = settings;
    FUZZ_CHECK(s.pixels >= 0 && s.pixels <= 2 && s.scanlines >= 0 && s.scanlines <= 2);
    for (i32 value : {s.shape, s.whole_number_scaling, s.fullscreen, s.vsync, s.crt_curve, s.crt_mask,
                      s.fill_top_lines, s.pause_in_background, s.hero})
        FUZZ_CHECK(value == 0 || value == 1);
    for (i32 volume : {s.music_volume, s.effects_volume, s.voice_volume}) FUZZ_CHECK(volume >= 0 && volume <= 100);
    FUZZ_CHECK(s.quick_save_slot >= 1 && s.quick_save_slot <= 9);
    FUZZ_CHECK(s.window_width >= 384 && s.window_width <= max_window_size);
    FUZZ_CHECK(s.window_height >= 240 && s.window_height <= max_window_size);
    FUZZ_CHECK(ended(s.brem_disc, sizeof s.brem_disc));
    for (int a = 0; a < action_count; a++)
        FUZZ_CHECK(ended(s.key_bindings[a], binding_key_length) && ended(s.pad_bindings[a], binding_pad_length));
    controls_parse_bindings();
    for (const ActionBinding& binding : action_bindings) {
        FUZZ_CHECK(binding.scancode_count >= 0 && binding.scancode_count <= max_bindings);
        FUZZ_CHECK(binding.button_count >= 0 && binding.button_count <= max_bindings);
        for (i32 i = 0; i < binding.scancode_count; i++)
            FUZZ_CHECK(binding.scancodes[i] > 0 && binding.scancodes[i] < SDL_SCANCODE_COUNT);
        for (i32 i = 0; i < binding.button_count; i++)
            FUZZ_CHECK(binding.gamepad_buttons[i] >= 0 && binding.gamepad_buttons[i] < SDL_GAMEPAD_BUTTON_COUNT);
    }
    return 0;
}
