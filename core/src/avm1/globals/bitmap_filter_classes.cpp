// BlurFilter, GlowFilter, DropShadowFilter and BevelFilter: a property table
// each (declaration order gives the dispatch indices) and the argument
// positions of the constructor, as property numbers.
#include "bitmap_filter_kinds.hpp"
#include "core/avm1/globals/bitmap_filter.hpp"

namespace kestrune::avm1::globals::bitmap_filter {

namespace {

using B = avm1::BlurFilter;
// Entry k is read through native index 2k + 1 and written through 2k + 2, so quality, entry 2,
// answers to 5 and 6. Moving an entry changes both indices and the position that kBlurArgs must
// name.
constexpr std::array<Property<B>, 3> kBlur = {
    member<&B::blur_x, kind::Blur>("blurX"),
    member<&B::blur_y, kind::Blur>("blurY"),
    member<&B::quality, kind::Quality>("quality"),
};
constexpr std::array<std::uint8_t, 3> kBlurArgs = {0, 1, 2};

using G = avm1::GlowFilter;
// color and alpha are two views of the one field G::color. Storing a colour keeps the alpha byte
// and storing an alpha touches nothing else, so the two may be set in either order.
constexpr std::array<Property<G>, 8> kGlow = {
    member<&G::color, kind::Color>("color"),       member<&G::color, kind::Alpha>("alpha"),
    member<&G::quality, kind::Quality>("quality"), member<&G::inner, kind::Bool>("inner"),
    member<&G::knockout, kind::Bool>("knockout"),  member<&G::blur_x, kind::Blur>("blurX"),
    member<&G::blur_y, kind::Blur>("blurY"),       member<&G::strength, kind::Strength>("strength"),
};
// color, alpha, blurX, blurY, strength, quality, inner, knockout
constexpr std::array<std::uint8_t, 8> kGlowArgs = {0, 1, 5, 6, 7, 2, 3, 4};

using D = avm1::DropShadowFilter;
// The distance is stored unclamped. The angle is kept in radians after reduction modulo 360, so a
// script that writes 405 reads back about 45.
constexpr std::array<Property<D>, 11> kDropShadow = {
    member<&D::distance, kind::Distance>("distance"),  member<&D::angle, kind::Angle>("angle"),
    member<&D::color, kind::Color>("color"),           member<&D::color, kind::Alpha>("alpha"),
    member<&D::quality, kind::Quality>("quality"),     member<&D::inner, kind::Bool>("inner"),
    member<&D::knockout, kind::Bool>("knockout"),      member<&D::blur_x, kind::Blur>("blurX"),
    member<&D::blur_y, kind::Blur>("blurY"),           member<&D::strength, kind::Strength>("strength"),
    member<&D::hide_object, kind::Bool>("hideObject"),
};
// distance, angle, color, alpha, blurX, blurY, strength, quality, inner, knockout, hideObject
constexpr std::array<std::uint8_t, 11> kDropShadowArgs = {0, 1, 2, 3, 7, 8, 9, 4, 5, 6, 10};

using V = avm1::BevelFilter;
// The highlight and shadow fields each serve a colour entry and an alpha entry. The type entry
// goes through the script's string, while strength is held in 256ths: 1.5 is stored as 384 and
// reads back as 1.5.
constexpr std::array<Property<V>, 12> kBevel = {
    member<&V::distance, kind::Distance>("distance"),
    member<&V::angle, kind::Angle>("angle"),
    member<&V::highlight, kind::Color>("highlightColor"),
    member<&V::highlight, kind::Alpha>("highlightAlpha"),
    member<&V::shadow, kind::Color>("shadowColor"),
    member<&V::shadow, kind::Alpha>("shadowAlpha"),
    member<&V::quality, kind::Quality>("quality"),
    member<&V::strength, kind::Strength>("strength"),
    member<&V::knockout, kind::Bool>("knockout"),
    member<&V::blur_x, kind::Blur>("blurX"),
    member<&V::blur_y, kind::Blur>("blurY"),
    member<&V::type, kind::Type>("type"),
};
// distance, angle, highlightColor, highlightAlpha, shadowColor, shadowAlpha, blurX, blurY,
// strength, quality, type, knockout
constexpr std::array<std::uint8_t, 12> kBevelArgs = {0, 1, 2, 3, 4, 5, 9, 10, 7, 6, 11, 8};

}  // namespace

// The payload's RecordType has to be the record the table is built on, since dispatch finds the
// filter by that type. Arguments left out keep the record's defaults.
const FilterClass blur_filter = SimpleClass<native::BlurFilter, kBlur, kBlurArgs>::cls;
const FilterClass glow_filter = SimpleClass<native::GlowFilter, kGlow, kGlowArgs>::cls;
// The fifth constructor argument, args[4], is blurX: kDropShadowArgs[4] is 7, and entry 7 of the
// table holds the blurX setter.
const FilterClass drop_shadow_filter = SimpleClass<native::DropShadowFilter, kDropShadow, kDropShadowArgs>::cls;
const FilterClass bevel_filter = SimpleClass<native::BevelFilter, kBevel, kBevelArgs>::cls;

}  // namespace kestrune::avm1::globals::bitmap_filter
