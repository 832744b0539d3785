// shape2svg: writes every DefineShape of a movie as SVG to standard output, one
// group per shape (id "shape<N>"), each fill and stroke path as a <path>.
// Solid colours are drawn as they are; gradient and bitmap fills are drawn grey,
// so the geometry shows.
//
// Exit status: 0 when the movie was read, 1 when it could not be, 2 for bad usage.
#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/file.hpp"
#include "base/log.hpp"
#include "render/shape_paths.hpp"
#include "swf/container.hpp"
#include "swf/tag.hpp"

namespace {

// Twips are twentieths of a pixel, so 30 comes out as "1.5". The g format drops trailing zeros,
// which keeps whole coordinates short.
std::string pixels(swf::Twips t) { return fmt::format("{:g}", t.to_pixels()); }

// Turns the commands, in their order, into the text of a d attribute with absolute (capital) path
// letters. A move to (20, 40) twips and a line to (60, 40) give "M1 2 L3 2".
std::string path_data(const std::vector<render::DrawCommand>& commands) {
  std::string d;
  for (const render::DrawCommand& command : commands) {
    if (const auto* m = std::get_if<render::MoveTo>(&command)) {
      d += fmt::format("M{} {} ", pixels(m->point.x), pixels(m->point.y));
    } else if (const auto* l = std::get_if<render::LineTo>(&command)) {
      d += fmt::format("L{} {} ", pixels(l->point.x), pixels(l->point.y));
    } else if (const auto* q = std::get_if<render::QuadraticCurveTo>(&command)) {
      d += fmt::format("Q{} {} {} {} ", pixels(q->control.x), pixels(q->control.y), pixels(q->anchor.x),
                       pixels(q->anchor.y));
    } else if (const auto* c = std::get_if<render::CubicCurveTo>(&command)) {
      d += fmt::format("C{} {} {} {} {} {} ", pixels(c->control_a.x), pixels(c->control_a.y), pixels(c->control_b.x),
                       pixels(c->control_b.y), pixels(c->anchor.x), pixels(c->anchor.y));
    }
  }
  // Each command leaves a space behind it, and the last one goes here. The check matters because
  // pop_back on an empty string is undefined.
  if (!d.empty()) d.pop_back();
  return d;
}

// `kind`="colour" `kind`-opacity="alpha", for kind "fill" or "stroke".
std::string paint(const swf::FillStyle& fill, std::string_view kind) {
  // SVG keeps opacity apart from the colour, on a scale of 0 to 1, so an alpha of 128 is written
  // as 0.501961.
  if (const auto* solid = std::get_if<swf::ColorFill>(&fill)) {
    return fmt::format("{0}=\"rgb({1},{2},{3})\" {0}-opacity=\"{4:g}\"", kind, solid->color.r, solid->color.g,
                       solid->color.b, solid->color.a / 255.0);
  }
  // No opacity is written here, so the grey is fully opaque.
  return fmt::format("{}=\"#888\"", kind);
}

// Paths are written in the order from_swf_shape lists them; SVG paints later elements over earlier
// ones, so that order decides what covers what.
void write_shape(const swf::DefineShape& shape) {
  const render::ShapePaths paths = render::ShapePaths::from_swf_shape(shape);
  std::printf("<g id=\"shape%u\">\n", shape.id);
  for (const render::DrawPath& path : paths.paths) {
    if (const auto* fill = std::get_if<render::FillPath>(&path)) {
      std::printf("  <path %s fill-rule=\"%s\" d=\"%s\"/>\n", paint(*fill->style, "fill").c_str(),
                  fill->winding_rule == render::FillRule::NonZero ? "nonzero" : "evenodd",
                  path_data(fill->commands).c_str());
    } else {
      // A path that is not a fill must be a stroke: std::get throws on another alternative, so a
      // new kind of path needs its own branch above.
      const auto& stroke = std::get<render::StrokePath>(path);
      // Widths below 20 twips are raised to one pixel, so a stroke of width 0 still shows. A
      // closed stroke gets " Z" so that its ends are joined instead of capped.
      std::printf("  <path fill=\"none\" %s stroke-width=\"%s\" d=\"%s%s\"/>\n",
                  paint(stroke.style->fill_style, "stroke").c_str(),
                  pixels(swf::Twips(std::max(stroke.style->width.value, 20))).c_str(),
                  path_data(stroke.commands).c_str(), stroke.is_closed ? " Z" : "");
    }
  }
  std::printf("</g>\n");
}

// Goes down into the tag list of each sprite where the sprite stands, so the groups follow tag
// order. They stay flat: a sprite adds no group or transform of its own.
void write_tags(const std::vector<swf::Tag>& tags) {
  for (const swf::Tag& tag : tags) {
    if (const auto* shape = tag.get_if<swf::DefineShape>()) write_shape(*shape);
    if (const auto* sprite = tag.get_if<swf::DefineSprite>()) write_tags(sprite->tags);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shape2svg MOVIE.swf\n");
    return 2;
  }
  // Standard output carries the SVG alone; the messages of this function go to stderr.
  base::log::init_from_env();
  // No movie holds more than the reader will ever decompress.
  auto read = base::read_file_bounded(argv[1], swf::read::MAX_DECOMPRESSED_LEN);
  if (!read) {
    std::fprintf(stderr, "shape2svg: %s\n", read.error().message.c_str());
    return 1;
  }
  auto swf = swf::read::decompress_swf(swf::Bytes(reinterpret_cast<const std::uint8_t*>(read->data()), read->size()));
  if (!swf) {
    std::fprintf(stderr, "shape2svg: cannot read %s\n", argv[1]);
    return 1;
  }
  // A viewBox takes a corner and a size, not two corners, hence the subtractions. A stage from 0
  // to 11000 by 0 to 8000 twips gives "0 0 550 400".
  const swf::Rectangle& stage = swf->header.header.stage_size;
  std::printf("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%s %s %s %s\">\n", pixels(stage.x_min).c_str(),
              pixels(stage.y_min).c_str(), pixels(stage.x_max - stage.x_min).c_str(),
              pixels(stage.y_max - stage.y_min).c_str());
  swf::read::Reader reader(swf::Bytes(swf->data.data(), swf->data.size()), swf->header.header.version);
  std::vector<swf::Tag> tags;
  while (!reader.empty()) {
    auto tag = swf::read::read_tag(reader);
    if (!tag) {
      // A tag that fails to parse is left out and reading goes on with the next; an error of
      // another kind ends the list. Either way the shapes gathered so far are written and the
      // status stays 0.
      if (tag.error().kind() == swf::ErrorKind::SwfParseError) continue;
      break;
    }
    if (tag->is<swf::End>()) break;
    tags.push_back(std::move(*tag));
  }
  write_tags(tags);
  std::printf("</svg>\n");
  return 0;
}
