#pragma once
// Filters the GPU does not draw are copied unchanged and reported once per
// kind and process, so that a movie full of them logs one line each.
#include <string>
#include <string_view>

#include "render/filters.hpp"

namespace render::gpu {

// "BevelFilter", "BlurFilter", ... by kind number.
std::string_view filter_kind_name(const Filter& filter);
// The kind and its fields (long matrices and gradients are cut short).
std::string filter_debug_form(const Filter& filter);

// True the first time the key is given in this process.
bool first_filter_report(std::string_view key);
// "Unsupported filter {}" at warning level, the first time its kind comes.
void report_unsupported_filter(const Filter& filter);

}  // namespace render::gpu
