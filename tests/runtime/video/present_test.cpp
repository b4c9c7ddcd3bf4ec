/*
 * Checks the presentation code in three ways: plain arithmetic, pictures drawn by SDL's software
 * renderer and read back, and hand-built events. The window tests share PresentTest, whose open()
 * makes a window, renderer and texture and hands them to the presentation; a test then changes the
 * global settings, draws a frame and compares output pixels. The settings, the current message and
 * the screenshots folder live outside the fixture. SetUp puts the settings and the folder back to
 * a known state, while a message lasts until another replaces it or its time runs out.
 */
#include "runtime/video/present.h"

#include "runtime/input/settings.h"
#include "runtime/video/frame.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <vector>

namespace {

// ---- Arithmetic ------------------------------------------------------------------------------

TEST(PictureRect, FitsTheWindowByShapeAndScaling) {
    // Shape 0 is a 4:3 picture, shape 1 keeps the 384 x 240 proportions. With whole set, the size
    // is a whole multiple of 320 x 240 or 384 x 240: 1919 x 1200 misses factor 5 by one column, so
    // factor 4 gives 1536 x 960 at x = (1919 - 1536) / 2 = 191.5. The factor does not fall below
    // 1, so a 300 x 200 window gets a negative origin, (300 - 384) / 2 = -42, and the picture is
    // cut on both sides.
    const struct {
        int width, height, shape, whole;
        PictureRect expected;
    } cases[] = {
        {960, 720, 0, 0, {0, 0, 960, 720}},
        {960, 720, 1, 0, {0, 60, 960, 600}},
        {800, 900, 0, 0, {0, 150, 800, 600}},
        {1000, 600, 0, 0, {100, 0, 800, 600}},
        {768, 480, 1, 1, {0, 0, 768, 480}},
        {1920, 1200, 1, 1, {0, 0, 1920, 1200}},
        {1919, 1200, 1, 1, {191.5f, 120, 1536, 960}},
        {700, 600, 0, 1, {30, 60, 640, 480}},
        {600, 600, 0, 1, {140, 180, 320, 240}},
        {300, 200, 1, 1, {-42, -20, 384, 240}},
        {300, 200, 0, 1, {-10, -20, 320, 240}},
    };
    for (const auto& c : cases) {
        PictureRect r = present_picture_rect(c.width, c.height, c.shape, c.whole);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " shape " << c.shape << " whole " << c.whole);
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.w, c.expected.w);
        EXPECT_FLOAT_EQ(r.h, c.expected.h);
    }
}

// The values sit on both sides of the two steps, so moving a threshold by one pixel fails: 699
// still gives 2 and 700 gives 3, 999 gives 3 and 1000 gives 4.
TEST(OverlayScale, ByOutputHeight) {
    EXPECT_EQ(present_overlay_scale(480), 2);
    EXPECT_EQ(present_overlay_scale(699), 2);
    EXPECT_EQ(present_overlay_scale(700), 3);
    EXPECT_EQ(present_overlay_scale(999), 3);
    EXPECT_EQ(present_overlay_scale(1000), 4);
}

// The first check expects that no message has been shown yet in the process, so it has to stay
// ahead of tests that show one.
TEST(Message, LastsTwoSecondsAndGivesWayToTheOverlayText) {
    EXPECT_EQ(present_overlay_line(nullptr, 0), nullptr);
    // The message takes its own time stamp somewhere between before and after. Measuring the last
    // visible moment from before and the first expired one from after keeps both checks true
    // wherever the stamp falls.
    u64 before = SDL_GetTicks();
    present_show_message("Slot 3: empty, and a text that runs on well past the sixty-three characters");
    u64 after = SDL_GetTicks();
    const char* line = present_overlay_line(nullptr, before + 1999);
    ASSERT_NE(line, nullptr);
    // The two-argument string constructor takes the first 63 characters, which is where the stored
    // message is cut.
    EXPECT_EQ(std::string(line), std::string("Slot 3: empty, and a text that runs on well past the sixty-three characters", 63));
    EXPECT_EQ(present_overlay_line(nullptr, after + 2000), nullptr);
    // The message is still running at this time, yet the text passed in wins.
    EXPECT_STREQ(present_overlay_line("Paused", before), "Paused");
}

TEST(CurveMesh, BulgesTheMiddleAndDarkensTheEdges) {
    // The mesh is a grid of 25 x 25 vertices stored row by row, so the vertex at a row and column
    // has index row * 25 + column, and 624 is the last one.
    SDL_Vertex vertices[curve_vertex_count];
    int indices[curve_index_count];
    PictureRect p = {100, 50, 800, 600};
    present_curve_mesh(p, 1000, 700, vertices, indices);

    const SDL_Vertex& corner = vertices[0];
    // With x and y running from -1 to 1 across the picture, a vertex is scaled about the centre by
    // (1 - 0.05 (x² + y²)) / 0.95. A corner has x² + y² = 2, which gives 0.9 / 0.95, so it moves
    // inward by about 21 pixels of the 400 in half the width.
    float k = 0.9f / 0.95f;
    EXPECT_NEAR(corner.position.x, 100 + (1 - k) * 400, 1e-3);
    EXPECT_NEAR(corner.position.y, 50 + (1 - k) * 300, 1e-3);
    // The brightness falls by 0.15 (x⁴ + y⁴): 1 - 0.3 = 0.7 in a corner.
    EXPECT_NEAR(corner.color.r, 0.7f, 1e-6);
    EXPECT_EQ(corner.color.a, 1.0f);
    // Texture coordinates are fractions of the 1000 x 700 output and use the unbent position: 100
    // / 1000 and 50 / 700.
    EXPECT_NEAR(corner.tex_coord.x, 0.1f, 1e-6);
    EXPECT_NEAR(corner.tex_coord.y, 50.0f / 700, 1e-6);

    // Row 12, column 12 is the centre of the grid, where neither the bend nor the darkening has an
    // effect.
    const SDL_Vertex& middle = vertices[12 * 25 + 12];
    EXPECT_NEAR(middle.position.x, 500, 1e-3);
    EXPECT_NEAR(middle.position.y, 350, 1e-3);
    EXPECT_EQ(middle.color.g, 1.0f);
    EXPECT_NEAR(middle.tex_coord.x, 0.5f, 1e-6);

    // A vertex halfway out: pushed outward by k = (1 - 0.25 x 0.05) / 0.95.
    const SDL_Vertex& right = vertices[12 * 25 + 18];
    EXPECT_NEAR(right.position.x, 100 + (0.5f * (1 - 0.0125f) / 0.95f + 1) * 400, 1e-3);
    EXPECT_NEAR(right.color.b, 1 - 0.0625f * 0.15f, 1e-6);

    // A grid cell is split into two triangles along the diagonal from its top right to its bottom
    // left vertex. The last cell starts at 23 * 25 + 23 = 598.
    EXPECT_EQ(std::vector<int>(indices, indices + 6), (std::vector<int>{0, 1, 25, 1, 26, 25}));
    EXPECT_EQ(std::vector<int>(indices + curve_index_count - 6, indices + curve_index_count),
              (std::vector<int>{598, 599, 623, 599, 624, 623}));
}

TEST(ScreenshotName, TakenNamesGetANumber) {
    std::filesystem::create_directory("screenshots");
    std::tm time = {};
    // std::tm counts years from 1900 and months from 0, so month 10 appears as 11 in the name.
    time.tm_year = 2026 - 1900;
    time.tm_mon = 10;
    time.tm_mday = 3;
    time.tm_hour = 21;
    time.tm_min = 7;
    time.tm_sec = 9;
    const char* stem = "screenshots/tivor_2026-11-03_21-07-09";
    char path[270];
    for (std::string suffix : {".png", "_2.png", "_3.png"}) {
        present_screenshot_path(time, path, sizeof path);
        EXPECT_EQ(std::string(path), stem + suffix);
        // Creating the file is what makes the name taken, so the next round has to move on to the
        // next suffix.
        std::fclose(std::fopen(path, "w"));
    }
    // Fills the remaining numbers, so that the name without a number and those from 2 to 99 are
    // all in use.
    for (int n = 4; n <= 99; n++) std::fclose(std::fopen((stem + ("_" + std::to_string(n) + ".png")).c_str(), "w"));
    present_screenshot_path(time, path, sizeof path);
    EXPECT_EQ(std::string(path), stem + std::string("_99.png")); // overwritten when all are taken
}

// ---- Rendering, read back from SDL's software renderer ----------------------------------------

struct Picture {
    // A width and height of 0 mean that reading failed. at() does not check its coordinates, so a
    // test that may have got an empty picture should assert the size first.
    int width = 0, height = 0;
    std::vector<u32> pixels;
    // The top byte is alpha or unused, depending on where the pixels came from, so it is masked
    // off and colours compare as 0xRRGGBB.
    u32 at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

// Reads a PNG file back as 0x00RRGGBB pixels.
Picture read_png(const std::string& path) {
    Picture picture;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    // Reading the header fills in the file's own format, so the wanted one is set after it. The
    // byte order B, G, R, A makes a little-endian u32 of 0xAARRGGBB.
    image.format = PNG_FORMAT_BGRA;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(static_cast<size_t>(image.width) * image.height);
    // A row stride of 0 means tightly packed rows, which is how at() addresses them. A failure
    // part way through returns an empty picture instead of a half-filled one.
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) picture = {};
    return picture;
}

// Each test gets a fresh SDL video system, default settings and an all-white frame, so a pixel
// that is not white in the output was changed by the presentation or lies outside the picture.
class PresentTest : public testing::Test {
protected:
    void SetUp() override {
        settings = default_settings;
        settings.vsync = 0;
        // Pixel mode 1 is nearest, which keeps frame colours exact when enlarged; mode 0 is sharp
        // and 2 is smooth.
        settings.pixels = 1;
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        // Removes the folder, or the plain file of that name that
        // ScreenshotThatCannotBeWrittenSaysSo leaves behind.
        std::filesystem::remove_all("screenshots");
        frame.assign(frame_width * frame_height, 0xFFFFFF);
        open(768, 480);
    }

    // A window of that size with the software renderer, handed to the presentation. (The
    // software renderer of this SDL keeps drawing into the old size after a resize without a
    // real window system, so each size gets a window of its own.)
    void open(int width, int height) {
        // The renderer goes before the window it draws into. SDL frees a renderer's textures along
        // with it, so the old texture needs no call of its own.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        window = SDL_CreateWindow("test", width, height, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderer = SDL_CreateRenderer(window, "software");
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, 384, 240);
        // The old handles are dead after a reopen, so the presentation must be given the new ones
        // before the next draw.
        present_set_handles(window, renderer, texture);
    }

    void TearDown() override {
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // Draws the frame and reads the whole output back.
    Picture draw() {
        present_draw_picture(frame.data());
        return read_back();
    }

    Picture read_back() {
        Picture picture;
        SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
        // The renderer reads back in a format of its own choosing, so the surface is converted
        // before its pixels are taken as u32 values.
        SDL_Surface* surface = read ? SDL_ConvertSurface(read, SDL_PIXELFORMAT_XRGB8888) : nullptr;
        SDL_DestroySurface(read);
        if (!surface) return picture;
        picture.width = surface->w;
        picture.height = surface->h;
        for (int y = 0; y < surface->h; y++) {
            // Rows are copied one at a time because the pitch, in bytes, may be larger than the
            // width times four.
            const u32* row = reinterpret_cast<const u32*>(static_cast<const u8*>(surface->pixels) + y * surface->pitch);
            picture.pixels.insert(picture.pixels.end(), row, row + surface->w);
        }
        SDL_DestroySurface(surface);
        return picture;
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<u32> frame;
};

TEST_F(PresentTest, BlackBarsBesideThePicture) {
    // A 4:3 picture in 1000 x 600 is 800 x 600 at x = 100, so it covers columns 100 to 899; the
    // checks sit on both sides of each edge.
    open(1000, 600);
    Picture out = draw();
    ASSERT_EQ(out.width, 1000);
    EXPECT_EQ(out.at(50, 300), 0u);
    EXPECT_EQ(out.at(99, 300), 0u);
    EXPECT_EQ(out.at(100, 300), 0xFFFFFFu);
    EXPECT_EQ(out.at(899, 0), 0xFFFFFFu);
    EXPECT_EQ(out.at(900, 599), 0u);
}

TEST_F(PresentTest, ScanlinesDarkenTheBottomOfEachLine) {
    settings.shape = 1;
    settings.whole_number_scaling = 1;
    open(768, 960); // four output rows a picture line
    // The setting is changed between draws with nothing else called, so present_draw_picture has
    // to read it afresh each time.
    settings.scanlines = 2;
    Picture strong = draw();
    settings.scanlines = 1;
    Picture light = draw();
    // Whole-number scaling of a 768 x 960 window: factor 2, the picture 768 x 480 at y = 240.
    for (int line : {0, 100, 239}) {
        // Top output row of the picture line: full brightness here, darkened in the row below.
        int y = 240 + 2 * line;
        EXPECT_EQ(strong.at(10, y), 0xFFFFFFu) << line;
        EXPECT_NEAR(strong.at(10, y + 1) & 255, 115, 1) << line; // 255 x (255 - 140) / 255
        EXPECT_NEAR(light.at(10, y + 1) & 255, 185, 1) << line;  // 255 x (255 - 70) / 255
    }

    open(768, 479); // less than 480 high: no scanlines
    Picture small = draw(); // 384 x 240 from y = 119.5
    // From y = 119.5 the picture covers rows 120 to 358 completely; the half-covered rows at both
    // ends are left out.
    for (int y = 120; y < 359; y++) ASSERT_EQ(small.at(300, y), 0xFFFFFFu) << y;
}

TEST_F(PresentTest, ColourStripesTintEveryThirdColumn) {
    settings.shape = 1;
    settings.whole_number_scaling = 1;
    settings.crt_mask = 1;
    Picture out = draw();
    // The column modulo 3 picks the channel that stays at 255, red, green, then blue, while the
    // other two drop to 0xC0. Column 300 is a multiple of 3 and so is tinted like column 0.
    EXPECT_EQ(out.at(0, 100), 0xFFC0C0u);
    EXPECT_EQ(out.at(1, 100), 0xC0FFC0u);
    EXPECT_EQ(out.at(2, 100), 0xC0C0FFu);
    EXPECT_EQ(out.at(300, 479), 0xFFC0C0u);

    open(700, 400); // a picture under 480 high has none: 384 x 240 at (158, 80)
    Picture small = draw();
    // Three neighbouring columns span one round of the stripes, so a tint would show in at least
    // one of them.
    for (int x = 200; x < 203; x++) EXPECT_EQ(small.at(x, 200), 0xFFFFFFu) << x;
}

TEST_F(PresentTest, CurvedScreenBlacksTheCorners) {
    settings.shape = 1;
    settings.crt_curve = 1;
    Picture out = draw();
    // The corner vertices move inward by about 20 columns and 13 rows, which leaves this pixel
    // outside the mesh.
    EXPECT_EQ(out.at(1, 1), 0u);
    EXPECT_EQ(out.at(766, 478), 0u);
    EXPECT_EQ(out.at(384, 240), 0xFFFFFFu);
    // The edges are darkened: the middle of the left edge has g = 1 - 0.15.
    u32 edge = out.at(12, 240);
    // At the very edge blue would be 0.85 x 255, about 217. Twelve columns further in it is
    // slightly brighter, so the bounds are wide on purpose of the interpolation between vertices.
    EXPECT_GT(edge & 255, 0xC8u);
    EXPECT_LT(edge & 255, 0xFFu);

}

TEST_F(PresentTest, SharpPixelsKeepFlatAreasExact) {
    for (int y = 0; y < frame_height; y++)
        for (int x = 0; x < frame_width; x++) frame[y * frame_width + x] = x < 192 ? 0xFF0000 : 0x0000FF;
    // 384 columns become 960, a factor of 2.5, so the change from red to blue at column 192 falls
    // on output x = 480.
    open(960, 720);
    settings.pixels = 0;
    // The window was opened with nearest pixels, so the new mode is applied before drawing.
    present_apply_settings();
    Picture sharp = draw();
    EXPECT_EQ(sharp.at(100, 100), 0xFF0000u);
    EXPECT_EQ(sharp.at(900, 700), 0x0000FFu);
    // Only the columns at the edge are blended, not a wide smear as with smooth pixels.
    int blended = 0;
    for (int x = 0; x < 960; x++) {
        u32 p = sharp.at(x, 360);
        blended += p != 0xFF0000 && p != 0x0000FF;
    }
    EXPECT_LE(blended, 2);
}

TEST_F(PresentTest, OverlayTextOnADarkBox) {
    // This shape fills the 768 x 480 window, so the area around the box is white picture and not a
    // black bar.
    settings.shape = 1;
    present_draw_picture(frame.data());
    present_draw_overlay_text(480, "Paused"); // scale 2
    Picture out = read_back();
    EXPECT_EQ(out.at(2, 2), 0xFFFFFFu);            // outside the box
    EXPECT_NEAR(out.at(7, 7) & 255, 85, 1);        // the box: black at alpha 170 over white
    // In text pixels the box starts at 3 and is six characters of 8 plus 6 wide, so at scale 2 it
    // covers output columns 6 to 113. The two checks take column 113 and one just past it.
    EXPECT_NEAR(out.at(2 * (3 + 8 * 6 + 6) - 1, 20) & 255, 85, 1);
    EXPECT_EQ(out.at(2 * (3 + 8 * 6 + 6) + 1, 20), 0xFFFFFFu);
    // The letters lie in 96 x 16 output pixels from (12, 12). Counting text-coloured pixels avoids
    // tying the test to the shapes of the font.
    int yellow = 0;
    for (int y = 12; y < 28; y++)
        for (int x = 12; x < 108; x++) yellow += out.at(x, y) == 0xFFFFA0u;
    EXPECT_GT(yellow, 50);
}

TEST_F(PresentTest, ScreenshotHoldsThePictureWithoutTheOverlay) {
    settings.shape = 1;
    open(1000, 600); // the picture 960 x 600 at x = 20
    // Marks the frame's first pixel, which shows that the screenshot starts at the picture's
    // corner and not at the black bar.
    frame[0] = 0x123456;
    present_request_screenshot();
    // The request is carried out within this call: the folder is listed right after it.
    present_frame(frame.data(), "Paused");
    std::vector<std::filesystem::path> shots;
    for (const auto& entry : std::filesystem::directory_iterator("screenshots")) shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].extension(), ".png");
    // rfind with position 0 tests whether the name starts with that text.
    EXPECT_EQ(shots[0].filename().string().rfind("tivor_", 0), 0u);
    Picture shot = read_png(shots[0].string());
    ASSERT_EQ(shot.width, 960);
    ASSERT_EQ(shot.height, 600);
    EXPECT_EQ(shot.at(0, 0), 0x123456u);
    EXPECT_EQ(shot.at(10, 10), 0xFFFFFFu); // where the overlay box is on the screen
    EXPECT_STREQ(present_overlay_line(nullptr, SDL_GetTicks()), "Screenshot saved");

    present_request_screenshot(); // the next in the same second gets a number, or a new second
    present_frame(frame.data(), nullptr);
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("screenshots")) count++;
    EXPECT_EQ(count, 2u);
}

TEST_F(PresentTest, ScreenshotThatCannotBeWrittenSaysSo) {
    // SetUp has removed the folder, so its name is free for a plain file, and creating or opening
    // anything below it then fails.
    std::fclose(std::fopen("screenshots", "w")); // a file where the folder should be
    present_request_screenshot();
    present_frame(frame.data(), nullptr);
    EXPECT_STREQ(present_overlay_line(nullptr, SDL_GetTicks()), "Couldn't save the screenshot");
}

TEST(PngFile, WrittenThroughATemporaryName) {
    std::vector<u32> pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0, 0x808080};
    // The arguments after the pixels are width, height and bytes a row: 3 pixels of 4 bytes make
    // 12.
    ASSERT_TRUE(present_write_png("small.png", pixels.data(), 3, 2, 12));
    EXPECT_FALSE(std::filesystem::exists("small.png.tmp"));
    Picture back = read_png("small.png");
    ASSERT_EQ(back.width, 3);
    ASSERT_EQ(back.height, 2);
    EXPECT_EQ(back.at(1, 0), 0x00FF00u);
    EXPECT_EQ(back.at(2, 1), 0x808080u);
    EXPECT_FALSE(present_write_png("no/such/folder/small.png", pixels.data(), 3, 2, 12));
}

// ---- Events ---------------------------------------------------------------------------------

SDL_Event key_down(SDL_Keycode key, SDL_Keymod mod = SDL_KMOD_NONE, bool repeat = false) {
    SDL_Event e = {};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.key = key;
    e.key.mod = mod;
    e.key.repeat = repeat;
    e.key.down = true;
    return e;
}

TEST_F(PresentTest, DisplayHotKeysChangeTheSettings) {
    const struct {
        SDL_Keycode key;
        const char* message;
    } presses[] = {
        {SDLK_F2, "Pixels: sharp"},   {SDLK_F2, "Pixels: nearest"}, {SDLK_F2, "Pixels: smooth"},
        {SDLK_F3, "Shape: square pixels"}, {SDLK_F3, "Shape: TV (4:3)"},
        {SDLK_F4, "Whole-number scaling: on"}, {SDLK_F4, "Whole-number scaling: off"},
    };
    settings.pixels = 2;
    // Starting from smooth, three presses of F2 go once round the modes, and two presses bring
    // each switch back, so the values after the loop equal those before it. A result of 1 means
    // that the key was used.
    for (const auto& p : presses) {
        SDL_Event e = key_down(p.key);
        EXPECT_EQ(present_handle_event(&e), 1);
        EXPECT_STREQ(present_overlay_line(nullptr, SDL_GetTicks()), p.message);
    }
    EXPECT_EQ(settings.pixels, 2);
    EXPECT_EQ(settings.shape, 0);
    EXPECT_EQ(settings.whole_number_scaling, 0);
    // Each key writes the settings file at once.
    std::FILE* ini = std::fopen("tivor_port.ini", "r");
    ASSERT_NE(ini, nullptr);
    char text[4096] = {};
    // One byte less than the zeroed buffer is read, so the text stays terminated for strstr.
    std::fread(text, 1, sizeof text - 1, ini);
    std::fclose(ini);
    EXPECT_NE(std::strstr(text, "pixels = smooth"), nullptr);

    SDL_Event f11 = key_down(SDLK_F11);
    EXPECT_EQ(present_handle_event(&f11), 1);
    EXPECT_EQ(settings.fullscreen, 1);
    SDL_Event alt_return = key_down(SDLK_RETURN, SDL_KMOD_LALT);
    EXPECT_EQ(present_handle_event(&alt_return), 1);
    EXPECT_EQ(settings.fullscreen, 0);

    // Return without Alt, a repeat of a held key and a key with no function are passed on with 0,
    // and the held F2 leaves the pixel mode alone.
    SDL_Event plain_return = key_down(SDLK_RETURN);
    SDL_Event repeated = key_down(SDLK_F2, SDL_KMOD_NONE, true);
    SDL_Event other = key_down(SDLK_A);
    EXPECT_EQ(present_handle_event(&plain_return), 0);
    EXPECT_EQ(present_handle_event(&repeated), 0);
    EXPECT_EQ(present_handle_event(&other), 0);
    EXPECT_EQ(settings.pixels, 2);
}

TEST_F(PresentTest, WindowGeometryGoesIntoTheSettings) {
    SDL_SetWindowSize(window, 800, 500);
    SDL_SetWindowPosition(window, 40, 30);
    // Waits until the requested size and position have taken effect, since SDL may apply them
    // later.
    SDL_SyncWindow(window);
    SDL_Event e = {};
    e.type = SDL_EVENT_WINDOW_RESIZED;
    // The event's own size fields stay 0, so 800 x 500 can only come from asking the window
    // itself.
    e.window.windowID = SDL_GetWindowID(window);
    EXPECT_EQ(present_handle_event(&e), 0);
    EXPECT_EQ(settings.window_width, 800);
    EXPECT_EQ(settings.window_height, 500);
    EXPECT_EQ(settings.window_x, 40);
    EXPECT_EQ(settings.window_y, 30);
}

TEST_F(PresentTest, MouseCursorHiddenUntilTheMouseMoves) {
    // Starts from a visible cursor, so that the first check proves the update hid it.
    SDL_ShowCursor();
    present_update_mouse_cursor();
    EXPECT_FALSE(SDL_CursorVisible()); // no motion yet
    SDL_Event motion = {};
    motion.type = SDL_EVENT_MOUSE_MOTION;
    EXPECT_EQ(present_handle_event(&motion), 0);
    present_update_mouse_cursor();
    EXPECT_TRUE(SDL_CursorVisible());
    // Fullscreen hides the cursor even though the mouse has only just moved.
    settings.fullscreen = 1;
    present_update_mouse_cursor();
    EXPECT_FALSE(SDL_CursorVisible());
}

} // namespace
