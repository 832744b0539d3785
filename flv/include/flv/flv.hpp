#pragma once
// The FLV reader: header, tags and their audio, video and script-data bodies.
#include "flv/audio.hpp"   // IWYU pragma: export
#include "flv/error.hpp"   // IWYU pragma: export
#include "flv/header.hpp"  // IWYU pragma: export
#include "flv/reader.hpp"  // IWYU pragma: export
#include "flv/script.hpp"  // IWYU pragma: export
#include "flv/tag.hpp"     // IWYU pragma: export
#include "flv/video.hpp"   // IWYU pragma: export
