/*
 * Turns each composed frame into a window picture. A frame is uploaded to the frame texture,
 * fitted into the output, darkened by scanlines and stripes, and, when curved, first gathered in
 * an off-screen target that a mesh then bends onto the window. The screenshot, the overlay line
 * and the top layer follow in that order before the result is presented. The settings steer all of
 * this, and hot keys change, apply and save them. Window, renderer and textures are file-wide
 * state, so present_set_handles has to come before any drawing.
 */
#include "runtime/video/present.h"

#include "runtime/input/settings.h"
#include "runtime/system/safe_file.h"
#include "runtime/video/frame.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <png.h>

PresentTopLayer present_top_layer;

namespace {

// Handed in by present_set_handles; nothing here destroys these three.
SDL_Window* window;
SDL_Renderer* renderer;
SDL_Texture* frame_texture;

char message[64];
u64 message_expiry;
bool screenshot_requested;
// Tells a mouse that has not moved yet from one that moved at time 0, so the cursor starts hidden.
bool mouse_moved;
u64 last_mouse_motion;

// The curved screen draws everything into a target of the output size first.
SDL_Texture* curve_target;
// The output size curve_target was made for; meaningful only while that target exists.
int curve_width, curve_height;
SDL_Texture* stripe_texture;
// "Sharp" pixels: the frame blown up by a whole factor with nearest filtering, then scaled
// the rest of the way with linear filtering, so every pixel keeps its edges but stays even.
SDL_Texture* sharp_target;
// The factor sharp_target was made with, or 0 when there is none. Only factors above 1 use the
// target, so 0 forces a new one.
int sharp_factor;
constexpr int sharp_factor_max = 16;

constexpr u64 message_duration = 2000;
constexpr u64 mouse_hide_delay = 2000;

// Indexed by settings.pixels: 0 gets the extra step in draw_frame_texture, 2 gets linear filtering
// in present_apply_settings.
const char* const pixels_names[3] = {"sharp", "nearest", "smooth"};

u64 now_ms() { return SDL_GetTicks(); }

// Rounds the larger of the two stretches up, so the final linear step shrinks or keeps size: a
// picture 2.5 times the frame goes through a target of factor 3. At factor 1, or when the target
// can't be made or selected, the frame texture is drawn straight into the rectangle.
void draw_frame_texture(const PictureRect& rect) {
    int factor = 1;
    if (settings.pixels == 0)
        factor = std::clamp(static_cast<int>(std::ceil(std::max(rect.w / frame_width, rect.h / frame_height))), 1,
                            sharp_factor_max);
    if (factor > 1 && factor != sharp_factor) {
        if (sharp_target) SDL_DestroyTexture(sharp_target);
        sharp_target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET,
                                         frame_width * factor, frame_height * factor);
        // After a failure the factor stays 0, so the next frame tries again.
        sharp_factor = sharp_target ? factor : 0;
        if (sharp_target) SDL_SetTextureScaleMode(sharp_target, SDL_SCALEMODE_LINEAR);
    }
    SDL_FRect dst = {rect.x, rect.y, rect.w, rect.h};
    // This may be the curve target rather than the window, so it has to be put back before the
    // enlarged frame is drawn.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    if (factor > 1 && sharp_target && SDL_SetRenderTarget(renderer, sharp_target)) {
        SDL_RenderTexture(renderer, frame_texture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, previous);
        SDL_RenderTexture(renderer, sharp_target, nullptr, &dst);
    } else {
        SDL_RenderTexture(renderer, frame_texture, nullptr, &dst);
    }
}

void draw_scanlines(const PictureRect& rect) {
    float line_height = rect.h / frame_height;
    // Below two output pixels per frame line there is no room for a dark band beside a lit one.
    if (!settings.scanlines || line_height < 2) return;
    SDL_FRect bands[frame_height];
    for (int i = 1; i <= frame_height; i++)
        bands[i - 1] = {rect.x, rect.y + i * line_height - 0.4f * line_height, rect.w, 0.4f * line_height};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, settings.scanlines == 1 ? 70 : 140);
    SDL_RenderFillRects(renderer, bands, frame_height);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
}

void draw_stripes(const PictureRect& rect) {
    if (!settings.crt_mask || rect.h < 480) return;
    if (!stripe_texture) {
        stripe_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STATIC, 3, 1);
        if (!stripe_texture) return;
        // The three texels multiply what lies beneath: each keeps one channel whole and scales the
        // other two by 192/255, about three quarters. Tiled at scale 1, they repeat every three
        // output columns.
        const u32 tints[3] = {0xFFC0C0, 0xC0FFC0, 0xC0C0FF};
        SDL_UpdateTexture(stripe_texture, nullptr, tints, sizeof tints);
        SDL_SetTextureScaleMode(stripe_texture, SDL_SCALEMODE_NEAREST);
        SDL_SetTextureBlendMode(stripe_texture, SDL_BLENDMODE_MOD);
    }
    SDL_FRect dst = {rect.x, rect.y, rect.w, rect.h};
    SDL_RenderTextureTiled(renderer, stripe_texture, nullptr, 1.0f, &dst);
}

// The curve target of the output size, made again when the size changed; null when it
// cannot be made (the frame is then drawn flat).
SDL_Texture* curve_target_for(int width, int height) {
    if (curve_target && (curve_width != width || curve_height != height)) {
        SDL_DestroyTexture(curve_target);
        curve_target = nullptr;
    }
    if (!curve_target) {
        curve_target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!curve_target) return nullptr;
        SDL_SetTextureScaleMode(curve_target, SDL_SCALEMODE_LINEAR);
        curve_width = width;
        curve_height = height;
    }
    return curve_target;
}

void draw_curve(const PictureRect& rect, int width, int height) {
    SDL_Vertex vertices[curve_vertex_count];
    int indices[curve_index_count];
    present_curve_mesh(rect, width, height, vertices, indices);
    // The mesh samples curve_target, so the window must be the render target again by now.
    SDL_RenderGeometry(renderer, curve_target, vertices, curve_vertex_count, indices, curve_index_count);
}

void clear_black() {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

// Encodes the rows into an open stream; false when libpng fails.
bool encode_png(FILE* stream, const u32* pixels, int width, int height, int pitch) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    u8* row = static_cast<u8*>(malloc(static_cast<size_t>(width) * 3));
    bool encoded = false;
    // libpng reports an error by jumping back here with a nonzero value, which skips the block and
    // leaves encoded false. The row buffer is allocated before this point so that it can be freed
    // on either path.
    if (png && info && row && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, stream);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; y++) {
            // The pitch counts bytes and may exceed four times the width, so rows are stepped in
            // bytes.
            const u8* source = reinterpret_cast<const u8*>(pixels) + static_cast<size_t>(y) * pitch;
            for (int x = 0; x < width; x++) {
                u32 p = load_u32(source + 4 * x);
                // For example 0x00123456 is written as the bytes 12, 34, 56.
                row[3 * x] = static_cast<u8>(p >> 16);
                row[3 * x + 1] = static_cast<u8>(p >> 8);
                row[3 * x + 2] = static_cast<u8>(p);
            }
            png_write_row(png, row);
        }
        png_write_end(png, info);
        encoded = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    free(row);
    return encoded;
}

} // namespace

// Without whole-number scaling the picture fills the tighter direction: 1920 x 1080 at 4:3 gives
// 1440 x 1080 with 240 pixels free on each side, and 600 x 800 gives 600 x 450. With it, the
// factor never drops below 1, so in an output smaller than the picture x or y turns negative and
// the edges are cut evenly.
PictureRect present_picture_rect(int width, int height, int shape, int whole_number_scaling) {
    float w, h;
    if (!whole_number_scaling) {
        float aspect = shape == 1 ? 1.6f : 4.0f / 3.0f;
        if (width / aspect > height) {
            w = aspect * height;
            h = static_cast<float>(height);
        } else {
            w = static_cast<float>(width);
            h = width / aspect;
        }
    } else if (shape == 1) {
        int n = std::max(1, std::min(width / frame_width, height / frame_height));
        w = static_cast<float>(frame_width * n);
        h = static_cast<float>(frame_height * n);
    } else {
        // Only the rows get a whole factor here; the width is 320 per step. The height picks the
        // start and the width lowers it: from 4, an output 1000 wide allows 3, which is 960.
        int n = height < 2 * frame_height ? 1 : height / frame_height;
        while (n > 1 && 320 * n > width) n--;
        w = static_cast<float>(320 * n);
        h = static_cast<float>(frame_height * n);
    }
    return {(width - w) / 2, (height - h) / 2, w, h};
}

int present_overlay_scale(int height) { return height > 999 ? 4 : height <= 699 ? 2 : 3; }

const char* present_overlay_line(const char* text, u64 now) {
    if (text) return text;
    return message[0] && now < message_expiry ? message : nullptr;
}

void present_curve_mesh(PictureRect p, int width, int height, SDL_Vertex* vertices, int* indices) {
    const int side = curve_mesh_side, cells = side - 1, half = cells / 2;
    for (int i = 0; i < side; i++)
        for (int j = 0; j < side; j++) {
            // Both run from -1 to 1 across the picture, with 0 at the middle vertex, number 12 of
            // 0 to 24.
            float cx = static_cast<float>(j) / half - 1, cy = static_cast<float>(i) / half - 1;
            // Pulls points in more the farther they are from the centre. The middle of an edge has
            // k = 1 and stays on the picture's border, a corner has 0.9 / 0.95, about 0.947, and
            // the centre is enlarged by about 1.05.
            float k = (1 - (cx * cx + cy * cy) * 0.05f) / 0.95f;
            // Darkens towards the rim: 1 at the centre, 0.85 at the middle of an edge, 0.7 in a
            // corner.
            float g = 1 - (cx * cx * cx * cx + cy * cy * cy * cy) * 0.15f;
            SDL_Vertex& v = vertices[i * side + j];
            v.position = {p.x + (cx * k + 1) * p.w / 2, p.y + (cy * k + 1) * p.h / 2};
            v.color = {g, g, g, 1};
            // The texture is the whole output, not just the picture, so the evenly spaced points
            // are offset by the picture's place and divided by the output size.
            v.tex_coord = {(p.x + static_cast<float>(j) / cells * p.w) / width,
                           (p.y + static_cast<float>(i) / cells * p.h) / height};
        }
    int* out = indices;
    for (int i = 0; i < cells; i++)
        for (int j = 0; j < cells; j++) {
            int v = side * i + j;
            // Two triangles sharing a diagonal; the first cell gives 0, 1, 25 and 1, 26, 25.
            const int cell[6] = {v, v + 1, v + side, v + 1, v + side + 1, v + side};
            out = std::copy(cell, cell + 6, out);
        }
}

void present_screenshot_path(const std::tm& time, char* path, size_t size) {
    char stem[260];
    strftime(stem, sizeof stem, "screenshots/tivor_%Y-%m-%d_%H-%M-%S", &time);
    snprintf(path, size, "%s.png", stem);
    // When even "_99" is taken, that one is overwritten.
    for (int n = 2; n <= 99 && SDL_GetPathInfo(path, nullptr); n++) snprintf(path, size, "%s_%d.png", stem, n);
}

bool present_write_png(const char* path, const u32* pixels, int width, int height, int pitch) {
    SafeFile file;
    if (!safe_file_open(&file, path)) return false;
    // Only a completely encoded picture reaches the commit. On failure the stream is closed before
    // the temporary file is removed.
    if (!encode_png(file.stream, pixels, width, height, pitch)) {
        std::fclose(file.stream);
        std::remove(file.temp_path);
        return false;
    }
    return safe_file_commit(&file);
}

// The handles are stored first because present_apply_settings uses all three.
void present_set_handles(SDL_Window* new_window, SDL_Renderer* new_renderer, SDL_Texture* new_frame_texture) {
    window = new_window;
    renderer = new_renderer;
    frame_texture = new_frame_texture;
    // Textures made for another renderer went with it.
    curve_target = stripe_texture = sharp_target = nullptr;
    sharp_factor = 0;
    present_apply_settings();
}

void present_apply_settings() {
    // Sharp is nearest here, and draw_frame_texture adds the linear step.
    SDL_SetTextureScaleMode(frame_texture, settings.pixels == 2 ? SDL_SCALEMODE_LINEAR : SDL_SCALEMODE_NEAREST);
    SDL_SetWindowFullscreen(window, settings.fullscreen != 0);
    SDL_SetRenderVSync(renderer, settings.vsync ? 1 : 0);
}

int present_handle_event(const SDL_Event* event) {
    switch (event->type) {
    case SDL_EVENT_WINDOW_MOVED:
    case SDL_EVENT_WINDOW_RESIZED:
        // Only the geometry of an ordinary window is remembered, so leaving fullscreen or a
        // maximized state doesn't find that size in the settings.
        if (!(SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) {
            SDL_GetWindowPosition(window, &settings.window_x, &settings.window_y);
            SDL_GetWindowSize(window, &settings.window_width, &settings.window_height);
        }
        return 0;
    case SDL_EVENT_MOUSE_MOTION:
        mouse_moved = true;
        last_mouse_motion = now_ms();
        return 0;
    case SDL_EVENT_KEY_DOWN: break;
    default: return 0;
    }
    // A held key would otherwise keep flipping its setting. Repeats return 0, so they count as not
    // consumed.
    if (event->key.repeat) return 0;
    SDL_Keycode key = event->key.key;
    // Stays empty for the fullscreen switch, which therefore shows no message.
    char text[64] = "";
    if (key == SDLK_F11 || (key == SDLK_RETURN && (event->key.mod & SDL_KMOD_ALT))) {
        settings.fullscreen = !settings.fullscreen;
    } else if (key == SDLK_F2) {
        settings.pixels = (settings.pixels + 1) % 3;
        snprintf(text, sizeof text, "Pixels: %s", pixels_names[settings.pixels]);
    } else if (key == SDLK_F3) {
        settings.shape = !settings.shape;
        snprintf(text, sizeof text, "Shape: %s", settings.shape ? "square pixels" : "TV (4:3)");
    } else if (key == SDLK_F4) {
        settings.whole_number_scaling = !settings.whole_number_scaling;
        snprintf(text, sizeof text, "Whole-number scaling: %s", settings.whole_number_scaling ? "on" : "off");
    } else {
        return 0;
    }
    // Shape and whole-number scaling need nothing applied, since present_draw_picture reads them
    // anew for each frame.
    present_apply_settings();
    settings_save();
    if (text[0]) present_show_message("%s", text);
    return 1;
}

// Only sets a flag; the picture is taken inside the next present_frame, once the frame has been
// drawn.
void present_request_screenshot() { screenshot_requested = true; }

// There is one message buffer, so a new message replaces the last and restarts the time.
void present_show_message(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    message_expiry = now_ms() + message_duration;
}

void present_display_timing(bool* vsync, float* display_hz) {
    *vsync = false;
    *display_hz = 0;
    int interval = 0;
    // Asks the renderer rather than the settings, so a vsync request that was refused reads as
    // false.
    if (!renderer || !SDL_GetRenderVSync(renderer, &interval) || interval == 0) return;
    *vsync = true;
    if (const SDL_DisplayMode* mode = SDL_GetCurrentDisplayMode(SDL_GetDisplayForWindow(window)))
        *display_hz = mode->refresh_rate;
}

void present_update_mouse_cursor() {
    // In a window the cursor shows for 2000 ms after the last motion: moved at 5000, it is hidden
    // from 7000 on.
    bool hide = settings.fullscreen || !mouse_moved || now_ms() >= last_mouse_motion + mouse_hide_delay;
    if (hide && SDL_CursorVisible())
        SDL_HideCursor();
    else if (!hide && !SDL_CursorVisible())
        SDL_ShowCursor();
}

PictureRect present_draw_picture(const u32* frame) {
    SDL_UpdateTexture(frame_texture, nullptr, frame, frame_width * 4);
    int width = 0, height = 0;
    // Read while the window is still the target, because SDL reports the size of whichever target
    // is current.
    SDL_GetCurrentRenderOutputSize(renderer, &width, &height);
    PictureRect rect = present_picture_rect(width, height, settings.shape, settings.whole_number_scaling);

    SDL_Texture* curve = settings.crt_curve ? curve_target_for(width, height) : nullptr;
    // If the target can't be selected, the same steps draw flat into the window.
    if (curve && !SDL_SetRenderTarget(renderer, curve)) curve = nullptr;
    clear_black();
    draw_frame_texture(rect);
    draw_scanlines(rect);
    draw_stripes(rect);
    if (curve) {
        SDL_SetRenderTarget(renderer, nullptr);
        // The bent picture leaves the corners and borders uncovered, so the window needs its own
        // clearing.
        clear_black();
        draw_curve(rect, width, height);
    }
    return rect;
}

void present_frame(const u32* frame, const char* text) {
    PictureRect rect = present_draw_picture(frame);
    // Taken before the overlay and the menu are drawn, so the picture shows neither.
    if (screenshot_requested) {
        // Has to precede SDL_RenderPresent, after which the drawn pixels can't be relied on. The
        // message it sets can already appear in this frame, as the overlay line is chosen below.
        present_save_screenshot(rect.x, rect.y, rect.w, rect.h);
        screenshot_requested = false;
    }
    int width = 0, height = 0;
    SDL_GetCurrentRenderOutputSize(renderer, &width, &height);
    if (const char* line = present_overlay_line(text, now_ms())) present_draw_overlay_text(height, line);
    if (present_top_layer) present_top_layer(renderer, width, height);
    SDL_RenderPresent(renderer);
}

void present_draw_overlay_text(int height, const char* text) {
    float scale = static_cast<float>(present_overlay_scale(height));
    SDL_SetRenderScale(renderer, scale, scale);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 170);
    // In scaled units: 8 per character plus a margin of 3 on each side. Twenty characters give a
    // box 166 wide, which is 498 output pixels at scale 3.
    SDL_FRect box = {3, 3, 8.0f * static_cast<float>(std::strlen(text)) + 6, 14};
    SDL_RenderFillRect(renderer, &box);
    SDL_SetRenderDrawColor(renderer, 255, 255, 160, 255);
    SDL_RenderDebugText(renderer, 6, 6, text);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    // The scale is renderer state; left in place, it would enlarge the top layer and the next
    // frame's drawing.
    SDL_SetRenderScale(renderer, 1, 1);
}

void present_save_screenshot(float x, float y, float w, float h) {
    SDL_Rect area = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
    SDL_Surface* read = SDL_RenderReadPixels(renderer, &area);
    // The renderer chooses the format it reads back, while present_write_png expects 0x00RRGGBB.
    SDL_Surface* picture = read ? SDL_ConvertSurface(read, SDL_PIXELFORMAT_XRGB8888) : nullptr;
    SDL_DestroySurface(read);
    if (!picture) {
        present_show_message("Couldn't take the screenshot");
        return;
    }
    // The result isn't checked: if the folder can't be made, opening the file in it fails and the
    // message says so.
    SDL_CreateDirectory("screenshots");
    std::time_t seconds = std::time(nullptr);
    std::tm local = {};
    localtime_r(&seconds, &local);
    char path[270];
    present_screenshot_path(local, path, sizeof path);
    bool saved = present_write_png(path, static_cast<const u32*>(picture->pixels), picture->w, picture->h,
                                   picture->pitch);
    present_show_message(saved ? "Screenshot saved" : "Couldn't save the screenshot");
    SDL_DestroySurface(picture);
}
