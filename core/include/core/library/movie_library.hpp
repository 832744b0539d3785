#pragma once
// MovieLibrary: one movie's characters by id, its export names (looked up
// without regard to case), its import names (exact), JPEG tables and fonts;
// it is also the BitmapSource of the movie's shapes. Library: the player's
// table of movie libraries, keyed by the identity of the movie.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/swf_movie.hpp"
#include "core/display_object/display_object.hpp"
#include "core/font/font_map.hpp"
#include "core/font/font_registry.hpp"
#include "core/font/font_source.hpp"
#include "core/library/character.hpp"
#include "tsl/ordered_map.h"
#include "wstr/buf.hpp"
#include "wstr/hash.hpp"

namespace kestrune {

struct CaseFreeHash {
  std::size_t operator()(const wstr::WString& text) const;
};
struct CaseFreeEqual {
  bool operator()(const wstr::WString& a, const wstr::WString& b) const { return a.as_wstr().eq_ignore_case(b); }
};

class MovieLibrary {
public:
  explicit MovieLibrary(std::shared_ptr<const SwfMovie> swf) : swf_(std::move(swf)) {}

  const std::shared_ptr<const SwfMovie>& swf() const { return swf_; }

  // Keeps the first definition of an id; a second one is logged and dropped.
  void register_character(std::uint16_t id, Character character);
  const Character* character_by_id(std::uint16_t id) const;
  std::size_t num_characters() const { return characters_.size(); }

  void register_export(wstr::WString name, std::uint16_t id);
  std::optional<std::pair<std::uint16_t, const Character*>> character_by_export_name(wstr::WStr name) const;
  std::optional<std::uint16_t> character_id_by_export_name(wstr::WStr name) const;
  // The id under which a name another movie exports is to be held here.
  void register_import(wstr::WString name, std::uint16_t id);
  std::optional<std::uint16_t> import_id(wstr::WStr name) const;
  // Every export name with its id and character, in registration order.
  std::vector<std::tuple<wstr::WString, std::uint16_t, const Character*>> export_characters() const;

  void set_jpeg_tables(std::span<const std::uint8_t> data);
  const std::optional<std::vector<std::uint8_t>>& jpeg_tables() const { return jpeg_tables_; }

  const std::map<FontDescriptor, std::uint16_t>& fonts() const { return fonts_; }
  // The fonts of the characters that carry one, by name and style.
  const font::FontMap& font_map() const { return font_map_; }

  std::optional<DisplayObject> instantiate_by_id(gc::Mutation& mc, std::uint16_t id) const;
  std::optional<DisplayObject> instantiate_by_export_name(gc::Mutation& mc, wstr::WStr name) const;
  std::optional<DisplayObject> instantiate_character(gc::Mutation& mc, std::uint16_t id,
                                                     const Character& character) const;

  std::optional<render::BitmapSize> bitmap_size(std::uint16_t id) const;
  // A bitmap character's handle (BitmapCharacter::bitmap_handle); with the
  // mutation, its pixels are asked of the memory budget.
  std::optional<render::BitmapHandle> bitmap_handle(std::uint16_t id, render::RenderBackend& backend,
                                                    gc::Mutation* mc = nullptr);

  void trace(gc::Tracer& tracer) const;

private:
  std::shared_ptr<const SwfMovie> swf_;
  std::unordered_map<std::uint16_t, Character> characters_;
  tsl::ordered_map<wstr::WString, std::uint16_t, CaseFreeHash, CaseFreeEqual> export_names_;
  std::unordered_map<wstr::WString, std::uint16_t> import_names_;
  std::optional<std::vector<std::uint8_t>> jpeg_tables_;
  std::map<FontDescriptor, std::uint16_t> fonts_;
  font::FontMap font_map_;
};

// A movie's bitmaps as the fills of its shapes while they are drawn: each is
// registered within the arena's memory budget when the mutation is given.
// Without a library it knows no bitmap.
class BitmapFills final : public render::BitmapSource {
public:
  BitmapFills(MovieLibrary* library, gc::Mutation* mc) : library_(library), mc_(mc) {}
  std::optional<render::BitmapSize> bitmap_size(std::uint16_t id) const override {
    return library_ ? library_->bitmap_size(id) : std::nullopt;
  }
  std::optional<render::BitmapHandle> bitmap_handle(std::uint16_t id, render::RenderBackend& backend) override {
    return library_ ? library_->bitmap_handle(id, backend, mc_) : std::nullopt;
  }

private:
  MovieLibrary* library_;
  gc::Mutation* mc_;
};

class Library final : public font::FontSource {
public:
  MovieLibrary* library_for_movie(const std::shared_ptr<const SwfMovie>& movie);
  const MovieLibrary* library_for_movie(const std::shared_ptr<const SwfMovie>& movie) const;
  // Creates an empty library bound to the movie when there is none.
  MovieLibrary& library_for_movie_mut(const std::shared_ptr<const SwfMovie>& movie);

  // Fonts shared by every movie: device fonts, global fonts and their lookups.
  font::FontRegistry& font_registry() override { return font_registry_; }
  const font::FontRegistry& font_registry() const { return font_registry_; }
  void register_device_font(gc::Mutation& mc, render::RenderBackend& renderer, const font::FontDefinition& definition);
  std::optional<font::Font> get_or_load_device_font(const font::FontQuery& query, UiBackend& ui,
                                                    render::RenderBackend& renderer, gc::Mutation& mc);
  // Global fonts first, then those of the movie (when given).
  std::optional<font::Font> find_font(wstr::WStr name, font::FontType font_type, bool is_bold, bool is_italic,
                                      const std::shared_ptr<const SwfMovie>& movie) const;
  const font::FontMap* movie_font_map(const std::shared_ptr<const SwfMovie>& movie) const override;
  std::optional<font::CharacterFontFace> movie_font_character(const std::shared_ptr<const SwfMovie>& movie,
                                                              std::uint16_t id) const override;
  std::vector<font::Font> default_font(font::DefaultFont family, bool is_bold, bool is_italic, UiBackend& ui,
                                       render::RenderBackend& renderer, gc::Mutation& mc);

  void trace(gc::Tracer& tracer) const;

private:
  struct Entry {
    std::weak_ptr<const SwfMovie> key;
    std::unique_ptr<MovieLibrary> library;
  };
  std::unordered_map<const SwfMovie*, Entry> libraries_;
  font::FontRegistry font_registry_;
};

}  // namespace kestrune
