/*
 * Parses the embedded builtins movie and walks its tags in order, handing the body of each
 * DoAction tag to load_builtins.
 */
#include "core/avm1/globals/builtins.hpp"

#include <memory>

#include "base/fatal.hpp"
#include "common/swf_movie.hpp"
#include "core/avm1/runtime.hpp"
#include "swf/tag_code.hpp"

namespace kestrune::avm1::globals {

void load_builtins_avm1(Context& context) {
  auto movie = SwfMovie::from_data(kBuiltinsAvm1, "file:///");
  // A movie that does not parse is fatal, because the walk below has nothing to work on.
  if (!movie) base::fatal("builtins_avm1.swf should be valid");
  const SwfSlice whole(std::make_shared<const SwfMovie>(std::move(*movie)));
  swf::read::Reader reader = whole.read_from(0);
  const auto walked = tag_utils::decode_tags(
      reader, [&](swf::read::Reader& body, std::uint16_t code, std::uint32_t) -> swf::Result<tag_utils::ControlFlow> {
        // Other tags are passed over, and the walk goes on after a match, so several DoAction tags
        // are all loaded.
        if (code == static_cast<std::uint16_t>(swf::TagCode::DoAction))
          load_builtins(context, whole.to_subslice(body.remaining()));
        return tag_utils::ControlFlow::Continue;
      });
  // The walk ends where no further tag header can be read; that is no failure.
  (void)walked;
}

}  // namespace kestrune::avm1::globals
