// The log file, the one way errors end the program, and the crash report.
#pragma once

#include <cstdio>

extern FILE* log_file;

// Opens "tivor_port.log" in the working directory, truncating the previous run's.
void log_open();
// Closes the log before another build takes over the same file.
void log_close();

void log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Logs "fatal: ...", shows the message in a box and ends the program with code 1.
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs the handler that logs a crash and ends the program with code 3.
void crash_handler_install();

// Ends the process with code after flushing the log, without running static destructors
// (the other thread may still be running).
[[noreturn]] void runtime_exit(int code);
// Called with the code just before runtime_exit ends the process; null (nothing) but in tests
// that must know when the game ends the program.
extern void (*runtime_exit_watch)(int code);
