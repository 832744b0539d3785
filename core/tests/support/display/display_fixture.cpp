/*
 * Creates the arena's root with a version 8 AVM1 stage and turns delivered events into strings.
 * The header's run() installs the hooks on a fresh context each time, while the list belongs to
 * the arena, so lines from successive runs pile up in order.
 */
#include "display_fixture.hpp"

#include "wstr/common.hpp"

namespace kestrune::test {

DisplayArena::DisplayArena()
    : arena([&](gc::Mutation& mc) {
        DisplayRoot root;
        root.stage = display_object::make(mc, DisplayObjectKind::Stage, header_movie(8, false));
        return root;
      }) {}

namespace {
std::string name_of(DisplayObject object) {
  const auto& name = object.get().base.name;
  // An unnamed object is logged as "?", for example "unload:?".
  return name ? std::string(name->as_wstr().to_utf8_lossy().view()) : std::string("?");
}
}  // namespace

void DisplayArena::install_recording_hooks(DisplayContext& ctx) {
  // The hook holds the arena's address, so the context must not outlive it.
  ctx.own_hooks().dispatch_event = [this](DisplayContext&, DisplayObject object, std::string_view type) {
    events.push_back(std::string(type) + ":" + name_of(object));
  };
  ctx.own_hooks().dispatch_unload = [this](DisplayContext&, DisplayObject object) {
    events.push_back("unload:" + name_of(object));
  };
}

DisplayObject named(DisplayContext& ctx, DisplayObjectKind kind, const std::shared_ptr<const SwfMovie>& movie,
                    std::string_view name) {
  const auto object = display_object::make(ctx.mc, kind, movie);
  ::kestrune::display_object::set_name(ctx.mc, object, wstr::WString::from_utf8_parts(name));
  return object;
}

}  // namespace kestrune::test
