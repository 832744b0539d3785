// swfdump: prints a SWF file's header and its tag list (offset, code, name,
// length), sprites' tags indented under them. With --records, each tag's
// decoded record too, or the error that decoding it gave. With --code, the
// AVM1 actions and ABC files of script tags, buttons and clip events listed.
//
// Exit status: 0 when everything listed was read, 1 when any file could not be
// read or decompressed, its body was cut at the decompression limit, or any
// tag header, record or script gave an error, 2 for bad usage. Only regular
// files of at most kMaxFileBytes are read.
#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/file.hpp"
#include "base/log.hpp"
#include "describe.hpp"
#include "swf/avm1/disassemble.hpp"
#include "swf/avm2/dump.hpp"
#include "swf/avm2/read.hpp"
#include "swf/container.hpp"
#include "swf/tag.hpp"

namespace {

// A movie file larger than the largest body the reader decompresses is not one
// we can list.
constexpr std::size_t kMaxFileBytes = swf::read::MAX_DECOMPRESSED_LEN;
// The longest header a body starts with: a stage rectangle of 17 bytes, frame
// rate and frame count.
constexpr std::size_t kMaxMovieHeaderBytes = 21;

struct Options {
  bool records = false;
  bool code = false;
  std::vector<std::string> files;
};

std::string_view compression_name(swf::Compression c) {
  switch (c) {
    case swf::Compression::None: return "none";
    case swf::Compression::Zlib: return "zlib";
    case swf::Compression::Lzma: return "lzma";
  }
  return "?";
}

// An error nested through many levels of the same kind ("a: a: a: b") said
// once ("a: b"): each leading prefix that repeats is kept a single time.
std::string collapse_repeated_prefixes(std::string_view message) {
  std::string out;
  while (true) {
    auto colon = message.find(": ");
    if (colon == std::string_view::npos) break;
    std::string_view prefix = message.substr(0, colon + 2);
    out += prefix;
    message.remove_prefix(prefix.size());
    while (message.starts_with(prefix)) message.remove_prefix(prefix.size());
  }
  out += message;
  return out;
}

// The bytecode a tag carries, listed with `indent` spaces before each action.
// Returns false when an ABC file could not be read.
bool print_code(const swf::Tag& tag, unsigned indent) {
  bool ok = true;
  std::string out;
  auto actions = [&](swf::Bytes code) { swf::avm1::disassemble(code, out, indent); };
  auto abc = [&](swf::Bytes data) {
    auto file = swf::avm2::read::read_abc(data);
    if (file) {
      swf::avm2::dump(*file, out);
    } else {
      out += fmt::format("error: {}\n", collapse_repeated_prefixes(file.error().to_swf_error().message()));
      ok = false;
    }
  };
  if (const auto* t = tag.get_if<swf::DoAction>()) actions(t->action_data);
  if (const auto* t = tag.get_if<swf::DoInitAction>()) actions(t->action_data);
  if (const auto* t = tag.get_if<swf::DoAbc>()) abc(t->data);
  if (const auto* t = tag.get_if<swf::DoAbc2>()) abc(t->data);
  if (const auto* t = tag.get_if<swf::PlaceObject>(); t && t->clip_actions) {
    for (const auto& record : t->clip_actions->records) actions(record.action_data);
  }
  if (const auto* t = tag.get_if<swf::DefineButton>()) {
    for (const auto& action : t->actions) actions(action.action_data);
  }
  if (const auto* t = tag.get_if<swf::DefineButton2>()) {
    for (const auto& action : t->actions) actions(action.action_data);
  }
  fmt::print("{}", out);
  return ok;
}

// Walks a tag stream; returns false when a tag header was cut short or a
// record or script gave an error. A cut header ends the walk.
bool dump_tags(swf::Bytes data, std::uint8_t version, const Options& options, int indent, const std::uint8_t* base) {
  bool ok = true;
  swf::read::Reader reader(data, version);
  std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
  while (!reader.empty()) {
    std::size_t offset = static_cast<std::size_t>(reader.position() - base);
    auto header = reader.read_tag_code_and_length();
    if (!header) {
      fmt::print("{}{:>8}  error: tag header: {}\n", pad, offset, header.error().message());
      return false;
    }
    fmt::print("{}{:>8}  {:>3} {:<28} {}\n", pad, offset, header->code, swf::format_tag_code(header->code),
               header->length);
    auto body = reader.read_sub_reader(header->length);
    if (!body) {
      fmt::print("{}          error: the body runs past the end of the data ({} bytes left)\n", pad, reader.size());
      return false;
    }
    if (header->code == static_cast<std::uint16_t>(swf::TagCode::DefineSprite) && body->size() >= 4 &&
        indent <= static_cast<int>(swf::read::MAX_SPRITE_NESTING)) {
      swf::read::Reader sprite = *body;
      (void)sprite.skip(4);
      if (!dump_tags(sprite.remaining(), version, options, indent + 1, base)) ok = false;
    }
    if (options.records || options.code) {
      swf::read::Reader copy = *body;
      auto tag = swf::read::read_tag_body(header->code, copy);
      if (options.records && tag) {
        fmt::print("{}          {}: {}\n", pad, swf::tag_kind_name(*tag), swfdump::describe(*tag));
      } else if (options.records) {
        fmt::print("{}          error: {}\n", pad,
                   collapse_repeated_prefixes(swf::Error::swf_parse(header->code, tag.error()).message()));
        ok = false;
      }
      if (options.code && tag && !print_code(*tag, static_cast<unsigned>(pad.size()) + 10)) ok = false;
    }
    if (header->code == 0) break;
  }
  return ok;
}

int dump_file(const std::string& path, const Options& options) {
  auto read = base::read_file_bounded(path, kMaxFileBytes);
  if (!read) {
    fmt::print(stderr, "{}\n", read.error().message);
    return 1;
  }
  const std::string& bytes = *read;
  auto swf = swf::read::decompress_swf(swf::Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!swf) {
    fmt::print(stderr, "{}: {}\n", path, collapse_repeated_prefixes(swf.error().message()));
    return 1;
  }
  const swf::HeaderExt& h = swf->header;
  fmt::print("{}\n", path);
  fmt::print("  compression       {}\n", compression_name(h.header.compression));
  fmt::print("  version           {}\n", h.header.version);
  fmt::print("  declared length   {} (file {} bytes, body {} bytes)\n", h.uncompressed_len, bytes.size(),
             swf->data.size());
  fmt::print("  stage             {} x {} px ({})\n",
             (h.header.stage_size.x_max - h.header.stage_size.x_min).to_pixels(),
             (h.header.stage_size.y_max - h.header.stage_size.y_min).to_pixels(),
             fmt::format("[{}, {}] x [{}, {}] twips", h.header.stage_size.x_min.value, h.header.stage_size.x_max.value,
                         h.header.stage_size.y_min.value, h.header.stage_size.y_max.value));
  fmt::print("  frame rate        {}\n", h.header.frame_rate.to_f64());
  fmt::print("  frames            {}\n", h.header.num_frames);
  fmt::print("  file attributes   {}\n", h.file_attributes.debug());
  if (h.background_color) {
    fmt::print("  background        #{:02x}{:02x}{:02x}\n", h.background_color->r, h.background_color->g,
               h.background_color->b);
  } else {
    fmt::print("  background        none\n");
  }
  fmt::print("  tags (offset in body, code, name, length)\n");
  bool ok = dump_tags(swf::Bytes(swf->data.data(), swf->data.size()), h.header.version, options, 1, swf->data.data());
  // The reader stops at its limit and goes on with what it has; the listing
  // is then of a cut movie, which is a failure here.
  if (h.uncompressed_len > 8 && h.uncompressed_len - 8 > swf::read::MAX_DECOMPRESSED_LEN &&
      swf->data.size() + kMaxMovieHeaderBytes >= swf::read::MAX_DECOMPRESSED_LEN) {
    fmt::print(stderr, "{}: decompressed body exceeds {} bytes\n", path, swf::read::MAX_DECOMPRESSED_LEN);
    ok = false;
  }
  if (!ok) fmt::print(stderr, "{}: errors while reading; see above\n", path);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  base::log::init_from_env();
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--records" || arg == "-r") {
      options.records = true;
    } else if (arg == "--code" || arg == "-c") {
      options.code = true;
    } else if (arg == "--help" || arg == "-h") {
      fmt::print("usage: swfdump [--records] [--code] file.swf...\n");
      return 0;
    } else {
      options.files.push_back(arg);
    }
  }
  if (options.files.empty()) {
    fmt::print(stderr, "usage: swfdump [--records] [--code] file.swf...\n");
    return 2;
  }
  int status = 0;
  for (const auto& file : options.files) {
    if (dump_file(file, options) != 0) status = 1;
  }
  return status;
}
