#pragma once
// The conversions between the script's flash.filters objects and the
// renderer's filter records. A filter object is read by slot position (never
// through its getters), with the coercions of the script machine; an error of
// a coercion (a throwing valueOf) is returned and no filter is made. The
// way back builds a new object through its class's constructor, so each read
// of a display object's filters gives fresh objects. Array storages are
// borrowed only to copy an element out, never across a coercion.
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"
#include "render/filters.hpp"

namespace kestrune::avm2 {
struct Context;
}

namespace kestrune::avm2::filters {

// The gradient filters keep at most this many colour stops.
inline constexpr std::size_t kMaxGradientRecords = 256;

// The object must be a flash.filters::BitmapFilter. Its class is tested
// against the ten filter classes in kind order; one of none of them (the
// base class, a script's own subclass) is ArgumentError #2005 with
// "0" and "Filter", as for any element of a filter list of the wrong type.
[[nodiscard]] Result<render::Filter> object_to_filter(Context& cx, Object object);
// A new object of the record's class, built by its constructor.
[[nodiscard]] Result<Value> filter_to_object(Context& cx, const render::Filter& filter);
// The colour stops of a gradient filter: only when all three are Arrays, as
// many as the shortest (at most kMaxGradientRecords); holes read as 0.
[[nodiscard]] Result<std::vector<swf::GradientRecord>> gradient_records_from_arrays(Context& cx, const Value& colors,
                                                                                    const Value& alphas,
                                                                                    const Value& ratios);

}  // namespace kestrune::avm2::filters
