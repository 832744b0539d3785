#pragma once
// Small movies for the timeline's tests: tags written byte by byte, a movie
// around them, and an arena with a library in which clips are preloaded
// under a manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "core/display_object/movie_clip/preload.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "core/library/movie_library.hpp"
#include "gc/arena.hpp"
#include "base/testing/paths.hpp"

namespace kestrune::test {

// Little-endian fields and whole tags.
class Tags {
public:
  Tags& u8(std::uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  Tags& u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v)).u8(static_cast<std::uint8_t>(v >> 8)); }
  Tags& u32(std::uint32_t v) { return u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16)); }
  Tags& str(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return u8(0);
  }
  Tags& raw(const std::vector<std::uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  // A tag with the short header under 63 body bytes, else the long one.
  Tags& tag(std::uint16_t code, const Tags& body) {
    const auto& b = body.bytes();
    if (b.size() < 0x3F) {
      u16(static_cast<std::uint16_t>(code << 6 | b.size()));
    } else {
      u16(static_cast<std::uint16_t>(code << 6 | 0x3F)).u32(static_cast<std::uint32_t>(b.size()));
    }
    return raw(b);
  }
  Tags& tag(std::uint16_t code) { return tag(code, Tags()); }
  Tags& show_frame() { return tag(1); }
  Tags& end() { return tag(0); }
  // The smallest DefineShape: empty bounds, no styles, no records.
  Tags& define_shape(std::uint16_t id) { return tag(2, Tags().u16(id).u8(0).u8(0).u8(0).u8(0).u8(0)); }
  Tags& frame_label(std::string_view label) { return tag(43, Tags().str(label)); }
  Tags& define_sprite(std::uint16_t id, std::uint16_t frames, const Tags& body) {
    return tag(39, Tags().u16(id).u16(frames).raw(body.bytes()));
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

private:
  std::vector<std::uint8_t> bytes_;
};

struct MovieOptions {
  std::uint8_t version = 10;
  bool as3 = false;
  std::uint16_t frames = 1;
};

inline std::shared_ptr<const SwfMovie> movie_of(const Tags& tags, MovieOptions options = {}) {
  auto movie = std::make_shared<SwfMovie>();
  movie->data = tags.bytes();
  movie->header.header.version = options.version;
  movie->header.header.num_frames = options.frames;
  movie->header.uncompressed_len = static_cast<std::uint32_t>(tags.size() + 21);
  movie->encoding = options.version < 6 ? SwfEncoding::Windows1252 : SwfEncoding::Utf8;
  movie->url = "file:///test.swf";
  if (options.as3) movie->header.file_attributes = swf::FileAttributes(swf::FileAttributes::IS_ACTION_SCRIPT_3);
  return movie;
}

struct PreloadRoot {
  Library library;
  std::vector<DisplayObject> kept;
  void trace(gc::Tracer& tracer) const {
    library.trace(tracer);
    for (const auto& object : kept) object.trace(tracer);
  }
};

struct PreloadArena {
  gc::Arena<PreloadRoot> arena{[](gc::Mutation&) { return PreloadRoot{}; }};
  base::ManualClock clock;
  PreloadHooks hooks;
  AudioBackend* audio = nullptr;

  // Runs f(PreloadContext&, PreloadRoot&) in one mutation; the update starts now.
  template <class F>
  auto run(F&& f) {
    return arena.mutate([&](gc::Mutation& mc, PreloadRoot& root) {
      PreloadContext ctx{mc, root.library, clock, clock.now(), audio, hooks};
      return f(ctx, root);
    });
  }

  // A root clip of the movie, kept alive across mutations.
  void add_root(const std::shared_ptr<const SwfMovie>& movie) {
    run([&](PreloadContext& ctx, PreloadRoot& root) {
      root.kept.push_back(movie_clip::new_root_with_loader_info(ctx.mc, movie, {}).as_display_object());
    });
  }
  // One preload call of the kept clip `index` with `budget`.
  bool preload(PreloadBudget& budget, std::size_t index = 0) {
    return run([&](PreloadContext& ctx, PreloadRoot& root) {
      return movie_clip::preload(ctx, MovieClip::expect(root.kept.at(index)), budget);
    });
  }
  bool preload_all(std::size_t index = 0) {
    auto budget = PreloadBudget::unlimited();
    return preload(budget, index);
  }
  // Reads the kept clip `index`'s definition.
  template <class F>
  auto with_shared(F&& f, std::size_t index = 0) {
    return run([&](PreloadContext&, PreloadRoot& root) { return f(*MovieClip::expect(root.kept.at(index)).shared()); });
  }
};

// "frame:label" for each label in order.
inline std::vector<std::string> labels_of(const MovieClipShared& shared) {
  std::vector<std::string> out;
  for (const auto& [frame, label] : shared.timeline.borrow()->frame_labels) {
    out.push_back(std::to_string(frame) + ":" + std::string(label.as_wstr().to_utf8_lossy().view()));
  }
  return out;
}

// A real movie file; none when the SWF reader refuses it.
inline std::shared_ptr<const SwfMovie> load_movie(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto movie = SwfMovie::from_data(bytes, "file://" + path.string());
  if (!movie) return nullptr;
  return std::make_shared<const SwfMovie>(std::move(*movie));
}

inline const std::filesystem::path real_fixtures = std::string(OSTREL_FIXTURES_DIR) + "/real";

inline wstr::WString w(std::string_view text) { return wstr::WString::from_utf8_parts(text); }

inline std::string utf8(const wstr::WString& text) { return std::string(text.as_wstr().to_utf8_lossy().view()); }

// Every clip's frames, labels and scenes and every character's kind, nested sprites included.
inline std::vector<std::string> summary(PreloadArena& fx) {
  return fx.run([](PreloadContext& ctx, PreloadRoot& root) {
    std::vector<std::string> out;
    auto& library = ctx.library.library_for_movie_mut(root.kept[0].get().movie);
    auto describe = [&](const MovieClip& clip, const std::string& name) {
      const auto& shared = *clip.shared();
      out.push_back(name + " frames " + std::to_string(shared.frames_loaded()) + "/" +
                    std::to_string(shared.total_frames));
      for (const auto& label : labels_of(shared)) out.push_back(name + " label " + label);
      for (const auto& scene : shared.timeline.borrow()->scenes) {
        out.push_back(name + " scene " + utf8(scene.name) + " " + std::to_string(scene.start) + "+" +
                      std::to_string(scene.length));
      }
      for (const auto& [frame, tags] : shared.timeline.borrow()->frame_avm2_tags) {
        out.push_back(name + " avm2 " + std::to_string(frame) + " " + std::to_string(tags.abc_tags.size()) + " " +
                      std::to_string(tags.symbol_classes.size()));
      }
    };
    describe(MovieClip::expect(root.kept[0]), "root");
    for (std::uint32_t id = 0; id < 0x10000; ++id) {
      const auto* character = library.character_by_id(static_cast<std::uint16_t>(id));
      if (!character) continue;
      out.push_back(std::to_string(id) + " kind " + std::to_string(static_cast<int>(character->tag)));
      if (character->tag == CharacterTag::MovieClip)
        describe(MovieClip::expect(*character->prototype), std::to_string(id));
    }
    std::sort(out.begin(), out.end());
    return out;
  });
}

// The load of an import's source, done at once: the movie `serve` gives for
// the request is preloaded for the importer; none ends the wait unloaded.
inline auto import_loader(std::function<std::shared_ptr<const SwfMovie>(const Request&)> serve) {
  return [serve](PreloadContext& ctx, Request request, MovieClip importer, std::shared_ptr<ImportWait> wait) {
    wait->finished = true;
    const auto movie = serve(request);
    if (!movie) return;
    const auto source = movie_clip::new_root_with_loader_info(ctx.mc, movie, {});
    source.shared_mut(ctx.mc).importer = importer.as_display_object();
    auto budget = PreloadBudget::unlimited();
    wait->loaded = movie_clip::preload(ctx, source, budget);
  };
}

}  // namespace kestrune::test
