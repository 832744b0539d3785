#pragma once
// A frame's command list as text: one line per command, nested lists indented
// by two spaces, handles named by kind and the order they first appear in
// ("Shape#1", "Bitmap#2"), so the text is the same whichever backend made them.
#include <map>
#include <string>
#include <vector>

#include "render/backend.hpp"
#include "render/command_list.hpp"

namespace swfrender {

class CommandText {
public:
  // The offscreen renders of cached bitmaps, then the frame's own list.
  std::string frame(const render::CommandList& commands, const std::vector<render::BitmapCacheEntry>& cache_entries);

private:
  void list(const render::CommandList& commands, int depth, std::string& out);
  std::string name(const render::HandleObject* handle, const char* kind);
  std::map<const render::HandleObject*, std::string> names_;
};

}  // namespace swfrender
