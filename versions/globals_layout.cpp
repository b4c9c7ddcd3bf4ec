/*
 * Expands a compact table of Dutch runs into one offset and width per field, and derives the
 * German and French layouts by shifting the same fields. The three layouts are built at compile
 * time, so nothing runs at start-up. A field's number is its position in the expansion, so the
 * order of the runs is part of the data: adding or moving one renumbers the fields behind it and
 * misaligns the shift table.
 */
#include "versions/globals_layout.h"

namespace {

// The Dutch offsets, packed: a run of count fields of one width back to back from offset,
// repeated times, each copy every bytes after the one before.
struct FieldRun {
    u16 offset, width, count, times, every;
};

// {9662, 4, 4, 5, 22} gives fields at 9662, 9666, 9670 and 9674, then again from 9684, five copies
// in all. With times 1, every has no effect.
constexpr FieldRun dutch_runs[] = {
    {32, 4, 2, 1, 0}, {44, 4, 2, 1, 0}, {148, 4, 1, 1, 0}, {158, 4, 1, 1, 0}, {224, 4, 1, 1, 0},
    {256, 4, 1, 1, 0}, {508, 2, 135, 1, 0}, {930, 2, 705, 1, 0}, {2416, 4, 24, 1, 0}, {2528, 4, 150, 1, 0},
    {3128, 2, 9, 1, 0}, {3150, 2, 2, 1, 0}, {3170, 2, 1, 1, 0}, {3176, 2, 2, 1, 0}, {3182, 2, 1, 1, 0},
    {3194, 4, 130, 1, 0}, {4104, 4, 3, 1, 0}, {4152, 4, 108, 1, 0}, {4592, 4, 56, 1, 0}, {4816, 2, 42, 1, 0},
    {4904, 4, 8, 1, 0}, {4936, 2, 48, 1, 0}, {5064, 4, 1, 1, 0}, {5070, 4, 26, 1, 0}, {5186, 4, 109, 1, 0},
    {5654, 4, 1, 1, 0}, {5658, 2, 6, 1, 0}, {5714, 4, 22, 1, 0}, {5882, 4, 128, 1, 0}, {6470, 2, 2, 1, 0},
    {6476, 4, 1, 1, 0}, {6584, 4, 12, 1, 0}, {6632, 2, 1, 1, 0}, {6676, 4, 4, 1, 0}, {6708, 4, 1, 1, 0},
    {6724, 4, 49, 1, 0}, {7024, 4, 1, 56, 6}, {7360, 4, 2, 1, 0}, {7434, 4, 42, 1, 0}, {7602, 2, 18, 1, 0},
    {7638, 4, 13, 1, 0}, {7692, 4, 14, 1, 0}, {7748, 2, 45, 1, 0}, {7870, 4, 10, 1, 0}, {7916, 4, 4, 1, 0},
    {8070, 4, 1, 1, 0}, {8112, 4, 8, 1, 0}, {8210, 4, 1, 1, 0}, {8238, 4, 1, 1, 0}, {8254, 4, 42, 1, 0},
    {8546, 4, 1, 1, 0}, {8604, 4, 3, 1, 0}, {8656, 4, 16, 1, 0}, {8722, 4, 18, 1, 0}, {8810, 4, 2, 1, 0},
    {8818, 2, 8, 1, 0}, {8834, 4, 7, 1, 0}, {8922, 4, 1, 1, 0}, {8942, 4, 3, 1, 0}, {8956, 4, 6, 1, 0},
    {9058, 4, 121, 1, 0}, {9648, 4, 2, 1, 0}, {9662, 4, 4, 5, 22}, {9772, 4, 2, 1, 0}, {9784, 2, 1, 1, 0},
    {9786, 4, 4, 1, 0}, {9804, 4, 1, 1, 0}, {9832, 4, 1, 1, 0}, {9836, 2, 2, 1, 0}, {9840, 4, 2, 1, 0},
    {9848, 2, 1, 1, 0}, {9850, 4, 11, 1, 0}, {9906, 4, 1, 1, 0}, {9910, 2, 1, 1, 0}, {9912, 4, 4, 1, 0},
    {9928, 2, 4, 1, 0}, {9936, 4, 2, 1, 0}, {9944, 2, 1, 1, 0}, {9946, 4, 2, 1, 0}, {9954, 2, 1, 1, 0},
    {9958, 2, 1, 1, 0}, {9960, 4, 1, 1, 0}, {9986, 4, 54, 1, 0}, {10212, 4, 50, 1, 0}, {10810, 4, 28, 1, 0},
    {10924, 2, 2, 54, 6}, {11248, 2, 8, 1, 0}, {11270, 2, 7, 19, 20}, {11650, 2, 1, 1, 0},
    {11652, 4, 13, 1, 0}, {11720, 4, 1, 1, 0},
};

// The German and French offsets are the Dutch ones moved by a distance that depends only
// on the field (the language texts inside the block differ in length).
struct Shift {
    int first_field;
    int german, french;
};

// Each row holds from its first_field until the next row's, so rows must stay in ascending order.
// Field 8 is Dutch 508, hence German 510 and French 506.
constexpr Shift shifts[] = {
    {0, 2, 2},       {8, 2, -2},       {2008, 18, 0},    {2009, 16, 2},   {2010, 20, 8},
    {2052, 38, 14},  {2053, 46, 14},   {2303, 50, 24},   {2407, 78, 30},
};

enum class Language { dutch, german, french };

constexpr GlobalsLayout make_layout(Language language, u32 size, const char* tag) {
    GlobalsLayout layout{};
    layout.size = size;
    // Copies at most two characters; the zeroed layout leaves the tag terminated.
    for (int i = 0; i < 2 && tag[i]; i++) layout.tag[i] = tag[i];
    layout.field_count = globals_field_count;
    int field = 0;
    for (const FieldRun& run : dutch_runs)
        for (int copy = 0; copy < run.times; copy++)
            for (int i = 0; i < run.count; i++) {
                int shift = 0;
                // No early exit: the last row that matches wins.
                for (const Shift& s : shifts)
                    if (field >= s.first_field)
                        shift = language == Language::german ? s.german : language == Language::french ? s.french : 0;
                layout.fields[field].offset = static_cast<u16>(run.offset + copy * run.every + i * run.width + shift);
                layout.fields[field].width = run.width;
                field++;
            }
    return layout;
}

} // namespace

// constinit rejects a table that expands past globals_field_count, but one that falls short
// compiles and leaves zero entries at the end. The Dutch and French sizes are repeated in the
// game_globals arrays of their version files and must agree.
constinit const GlobalsLayout globals_layout_nl = make_layout(Language::dutch, 14424, "nl");
constinit const GlobalsLayout globals_layout_de = make_layout(Language::german, 14502, "de");
constinit const GlobalsLayout globals_layout_fr = make_layout(Language::french, 14454, "fr");
