// Assembles 68000 source with the GNU assembler for the 68000, so the routines the tests
// and benchmarks feed the interpreter carry real encodings, not our own guesses.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

// The bytes of the .text section of source (registers may be written without "%").
// Throws with the assembler's messages when it fails.
inline std::vector<unsigned char> m68k_assemble(const std::string& source) {
    const char* tmp = getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/m68k-as-XXXXXX";
    if (!mkdtemp(folder.data())) throw std::runtime_error("m68k_assemble: no temporary folder");
    std::string s = folder + "/r.s", o = folder + "/r.o", bin = folder + "/r.bin", log = folder + "/log";
    FILE* f = fopen(s.c_str(), "w");
    if (!f) throw std::runtime_error("m68k_assemble: cannot write " + s);
    fputs(source.c_str(), f);
    fputc('\n', f);
    fclose(f);
    std::string command = "m68k-linux-gnu-as -m68000 --register-prefix-optional -o " + o + " " + s + " >" + log +
                          " 2>&1 && m68k-linux-gnu-objcopy -O binary -j .text " + o + " " + bin + " >>" + log + " 2>&1";
    int status = std::system(command.c_str());
    std::vector<unsigned char> bytes;
    std::string messages;
    if (FILE* in = fopen((status == 0 ? bin : log).c_str(), "rb")) {
        for (int c; (c = fgetc(in)) != EOF;) {
            if (status == 0)
                bytes.push_back(static_cast<unsigned char>(c));
            else
                messages += static_cast<char>(c);
        }
        fclose(in);
    }
    for (const std::string& p : {s, o, bin, log}) unlink(p.c_str());
    rmdir(folder.c_str());
    if (status != 0) throw std::runtime_error("m68k_assemble failed:\n" + messages + "\nsource:\n" + source);
    return bytes;
}
