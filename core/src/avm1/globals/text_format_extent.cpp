// TextFormat.getTextExtent: a text laid out in the format in a scratch field
// that lives for the call and is placed on no display list.
#include "core/avm1/activation.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/list_conversions.hpp"
#include "core/avm1/globals/text_field.hpp"
#include "core/avm1/globals/text_format.hpp"
#include "render/numeric.hpp"

namespace kestrune::avm1::globals::text_format {

// The record is copied only once the arguments are converted: a toString
// that changes this very format must find the record free, and its change
// counts.
Result<Value> get_text_extent(Activation& activation, Object self, std::span<const Value> args) {
  if (!record_of(self)) return Value();
  const std::shared_ptr<const SwfMovie> movie = text_field::base_movie(activation);
  const AvmString text = OSTREL_TRY(args::at(args, 0).to_string(activation));
  std::optional<std::int32_t> width;
  if (args.size() >= 2 && !args[1].is_undefined())
    width = render::pixels_to_twips_trunc(OSTREL_TRY(args[1].to_number(activation))).value;
  auto access = text_field::text_access(activation);
  if (!access) return Value();
  html::LayoutContext& layout = access->layout;

  const EditText field = EditText::create(layout, movie, 0, 0, 0, 0);
  field.as_display_object().write(layout.mc).own_bounds.x_max = swf::Twips(width.value_or(0));
  field.data_mut(layout.mc).autosize = AutoSizeMode::Left;
  field.relayout(layout);
  std::uint16_t& flags = field.data_mut(layout.mc).flags;
  flags = width ? (flags | EditTextFlag::WORD_WRAP) : (flags & ~EditTextFlag::WORD_WRAP);
  field.relayout(layout);
  field.set_new_text_format(layout.mc, record_of(self)->borrow()->format.clone());
  field.set_text(layout, text.as_wstr());

  const Object result = Object::make(activation.strings(), std::nullopt);
  // Without a text box (no text, or no font for the format) the metrics are 0.
  const TextMetrics m = field.measure_text_extent().value_or(TextMetrics{});
  const DisplayObject object = field.as_display_object();
  const PixelSize size = text_field_size(field.bounds(layout.mc), object.get().base.matrix);
  const std::pair<std::string_view, double> entries[] = {
      {"ascent", m.ascent / 20.0}, {"descent", m.descent / 20.0},    {"width", m.width / 20.0},
      {"height", m.height / 20.0}, {"textFieldHeight", size.height}, {"textFieldWidth", size.width},
  };
  for (const auto& [name, value] : entries)
    OSTREL_TRY(result.set(activation, AvmString::new_static(activation.mc(), name), Value(value)));
  return Value(result);
}

}  // namespace kestrune::avm1::globals::text_format
