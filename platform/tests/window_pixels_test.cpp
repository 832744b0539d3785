// Areas of a picture shown in a window's own image, on the toolkit's
// display-less video driver: a new image takes the whole picture, later ones
// only the areas, each clipped to the picture and the window; an image made
// ready ahead of a show; a buffer too short for its picture is refused.
#include "platform/window_pixels.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "platform/event_loop.hpp"

namespace platform {
namespace {

class WindowPixelsTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto made = EventLoop::create();
    ASSERT_TRUE(made.has_value()) << made.error().message;
    loop_.emplace(std::move(*made));
  }
  void TearDown() override { loop_.reset(); }

  // Runs `body` with a hidden 8x4 window whose image starts black.
  void with_window(const std::function<void(const Window&, SDL_Surface&)>& body) {
    struct Handler final : ApplicationHandler {
      std::function<void(const Window&, SDL_Surface&)> body;
      void resumed(ActiveEventLoop& loop) override {
        WindowAttributes attributes;
        attributes.visible = false;
        attributes.width = 8;
        attributes.height = 4;
        attributes.size_is_physical = true;
        auto made = loop.create_window(attributes);
        ASSERT_TRUE(made.has_value()) << made.error().message;
        SDL_Surface* surface = SDL_GetWindowSurface((*made)->sdl_window());
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        ASSERT_EQ(surface->w, 8);
        ASSERT_EQ(surface->h, 4);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        body(**made, *surface);
        loop.exit();
      }
      void window_event(ActiveEventLoop&, WindowId, const WindowEvent&) override {}
      void about_to_wait(ActiveEventLoop& loop) override { loop.exit(); }
    } handler;
    handler.body = body;
    ASSERT_TRUE(loop_->run(handler).has_value());
  }
  static std::array<std::uint8_t, 3> rgb_at(SDL_Surface& surface, int x, int y) {
    Uint32 value = 0;
    std::memcpy(&value, static_cast<std::uint8_t*>(surface.pixels) + y * surface.pitch + x * surface.format->BytesPerPixel,
                surface.format->BytesPerPixel);
    std::array<std::uint8_t, 3> rgb{};
    SDL_GetRGB(value, surface.format, &rgb[0], &rgb[1], &rgb[2]);
    return rgb;
  }

  std::optional<EventLoop> loop_;
};

// A picture of `width` x `height` in which every pixel is (base + x, base + y, 30)
// in BGRA order, rows padded to `bytes_per_row`.
std::vector<std::uint8_t> gradient(std::uint32_t width, std::uint32_t height, std::uint32_t bytes_per_row,
                                   std::uint8_t base) {
  std::vector<std::uint8_t> pixels(std::size_t{bytes_per_row} * height, 0xee);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &pixels[std::size_t{y} * bytes_per_row + x * 4];
      p[0] = 30, p[1] = static_cast<std::uint8_t>(base + y), p[2] = static_cast<std::uint8_t>(base + x), p[3] = 255;
    }
  }
  return pixels;
}
std::array<std::uint8_t, 3> gradient_at(std::uint8_t base, int x, int y) {
  return {static_cast<std::uint8_t>(base + x), static_cast<std::uint8_t>(base + y), 30};
}

TEST_F(WindowPixelsTest, ANewImageTakesTheWholePictureThenOnlyTheAreasClippedToThePictureAndTheWindow) {
  with_window([](const Window& window, SDL_Surface& surface) {
    WindowImageState state;
    const std::vector<PixelArea> one{{1, 0, 2, 1}};
    ASSERT_TRUE(show_pixel_areas(window, state, gradient(8, 4, 32, 10), 32, {8, 4}, PixelOrder::Bgra, one));
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) EXPECT_EQ(rgb_at(surface, x, y), gradient_at(10, x, y)) << "at " << x << ", " << y;
    }
    // One area inside, one past the picture's last row and the window's right
    // edge, one wholly outside.
    const std::vector<std::uint8_t> pixels = gradient(16, 3, 80, 100);
    const std::vector<PixelArea> areas{{1, 0, 2, 1}, {6, 2, 10, 5}, {20, 0, 4, 4}};
    auto shown = show_pixel_areas(window, state, pixels, 80, {16, 3}, PixelOrder::Bgra, areas);
    ASSERT_TRUE(shown.has_value()) << shown.error().message;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool drawn = (y == 0 && (x == 1 || x == 2)) || (y == 2 && x >= 6);
        EXPECT_EQ(rgb_at(surface, x, y), gradient_at(drawn ? 100 : 10, x, y)) << "at " << x << ", " << y;
      }
    }
  });
}

TEST_F(WindowPixelsTest, AnImageMadeAfreshForANewSizeTakesTheWholePicture) {
  with_window([](const Window& window, SDL_Surface&) {
    WindowImageState state;
    const std::vector<PixelArea> one{{0, 0, 1, 1}};
    ASSERT_TRUE(show_pixel_areas(window, state, gradient(8, 4, 32, 10), 32, {8, 4}, PixelOrder::Bgra, one));
    SDL_SetWindowSize(window.sdl_window(), 6, 3);
    SDL_Surface* resized = SDL_GetWindowSurface(window.sdl_window());
    ASSERT_NE(resized, nullptr) << SDL_GetError();
    ASSERT_EQ(resized->w, 6) << "the toolkit keeps the image of the old size";
    ASSERT_TRUE(show_pixel_areas(window, state, gradient(6, 3, 24, 50), 24, {6, 3}, PixelOrder::Bgra, one));
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 6; ++x) EXPECT_EQ(rgb_at(*resized, x, y), gradient_at(50, x, y)) << "at " << x << ", " << y;
    }
  });
}

TEST_F(WindowPixelsTest, PreparingMakesANewImageReadyAndLeavesAShownOneAlone) {
  with_window([](const Window& window, SDL_Surface& surface) {
    WindowImageState state;
    SDL_FillRect(&surface, nullptr, SDL_MapRGB(surface.format, 255, 255, 255));
    // No picture was shown in this image: it is made ready (its memory
    // written), and the next show still gives it the whole picture.
    ASSERT_TRUE(prepare_window_image(window, state).has_value());
    EXPECT_EQ(rgb_at(surface, 7, 3), (std::array<std::uint8_t, 3>{0, 0, 0}));
    const std::vector<PixelArea> one{{0, 0, 1, 1}};
    ASSERT_TRUE(show_pixel_areas(window, state, gradient(8, 4, 32, 10), 32, {8, 4}, PixelOrder::Bgra, one));
    // The image now shows a picture that later shows only update in part.
    ASSERT_TRUE(prepare_window_image(window, state).has_value());
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) EXPECT_EQ(rgb_at(surface, x, y), gradient_at(10, x, y)) << "at " << x << ", " << y;
    }
  });
}

TEST_F(WindowPixelsTest, RgbaPicturesKeepTheirColours) {
  with_window([](const Window& window, SDL_Surface& surface) {
    const std::vector<std::uint8_t> pixels{200, 100, 50, 255};
    const std::vector<PixelArea> areas{{0, 0, 1, 1}};
    WindowImageState state;
    ASSERT_TRUE(show_pixel_areas(window, state, pixels, 4, {1, 1}, PixelOrder::Rgba, areas).has_value());
    EXPECT_EQ(rgb_at(surface, 0, 0), (std::array<std::uint8_t, 3>{200, 100, 50}));
  });
}

TEST_F(WindowPixelsTest, ABufferTooShortForItsPictureIsRefused) {
  with_window([](const Window& window, SDL_Surface& surface) {
    const std::vector<std::uint8_t> pixels = gradient(8, 4, 32, 10);
    const std::vector<PixelArea> areas{{0, 0, 8, 4}};
    WindowImageState state;
    auto rows_too_short = show_pixel_areas(window, state, pixels, 16, {8, 4}, PixelOrder::Bgra, areas);
    ASSERT_FALSE(rows_too_short.has_value());
    EXPECT_EQ(rows_too_short.error().message, "rows of 16 bytes cannot hold 8 pixels");
    auto too_few_rows = show_pixel_areas(window, state, std::span(pixels).first(100), 32, {8, 4}, PixelOrder::Bgra, areas);
    ASSERT_FALSE(too_few_rows.has_value());
    EXPECT_EQ(too_few_rows.error().message, "100 bytes cannot hold a picture of 8x4");
    EXPECT_EQ(rgb_at(surface, 0, 3), (std::array<std::uint8_t, 3>{0, 0, 0})) << "nothing was shown";
  });
}

TEST_F(WindowPixelsTest, AWindowOfNoX11ServerSharesNoImages) {
  with_window([](const Window& window, SDL_Surface&) { EXPECT_FALSE(window_shares_images(window)); });
}

}  // namespace
}  // namespace platform
