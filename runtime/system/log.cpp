#include "runtime/system/log.h"

#include "platform/platform.h"
#include "runtime/system/host_call.h"
#include "runtime/system/program_names.h"

#include <SDL3/SDL.h>
#include <cstdarg>
#include <cstdint>

FILE* log_file;

void log_open() {
    // "e": close-on-exec, so a started build does not inherit the stream.
    log_file = fopen("tivor_port.log", "we");
}

void log_close() {
    if (log_file) fclose(log_file);
    log_file = nullptr;
}

void log_printf(const char* format, ...) {
    if (!log_file) return;
    host_call_enter();
    va_list args;
    va_start(args, format);
    vfprintf(log_file, format, args);
    va_end(args);
    fflush(log_file);
    host_call_leave();
}

void fatal_error(const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (log_file) {
        fprintf(log_file, "fatal: %s\n", message);
        fflush(log_file);
    }
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, game_title, message, nullptr);
    runtime_exit(1);
}

void (*runtime_exit_watch)(int code);

void runtime_exit(int code) {
    if (runtime_exit_watch) runtime_exit_watch(code);
    // The flush takes the streams' locks: on the game thread no delivery may stop it there.
    host_call_enter();
    fflush(nullptr);
    platform_exit_now(code);
}

namespace {

constexpr int callers_max = 24;

// The crash report is written without stdio: the fault may have struck inside it. The
// longest line is the callers': "callers:", 24 times a space and up to 16 digits, "\n".
struct RawLine {
    char text[8 + callers_max * 17 + 1];
    size_t length = 0;

    void add(const char* s) {
        while (*s && length < sizeof text) text[length++] = *s++;
    }
    void add_hex(uintptr_t value, int min_digits) {
        char digits[16];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 15];
            value >>= 4;
        } while (value != 0 || n < min_digits);
        while (n > 0 && length < sizeof text) text[length++] = digits[--n];
    }
    void write() {
        platform_write_raw(fileno(log_file), text, length);
        length = 0;
    }
};

void crash_handler(const CrashReport* report) {
    if (log_file) {
        RawLine line;
        line.add("crash: exception ");
        line.add_hex(report->code, 8);
        line.add(" at ");
        line.add_hex(report->address, 8);
        line.add(" (thread ");
        line.add(on_game_thread() ? "game" : "main");
        line.add("), reading/writing ");
        line.add_hex(report->data_address, 8);
        line.add("\n");
        line.write();

        line.add("callers:");
        uintptr_t frame = report->frame_pointer;
        for (int count = 0; count < callers_max && frame != 0 && platform_readable(frame, 16); count++) {
            const uintptr_t* words = reinterpret_cast<const uintptr_t*>(frame);
            line.add(" ");
            line.add_hex(words[1], 8);
            frame = words[0];
        }
        line.add("\n");
        line.write();
    }
    platform_exit_now(3);
}

} // namespace

void crash_handler_install() { platform_install_crash_handler(crash_handler); }
