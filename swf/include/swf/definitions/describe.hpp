/*
 * Overloads one name for the parsed tag records of the included headers, so a caller passes
 * whichever record it holds and the argument's static type picks the summary. Each overload takes
 * the record by const reference and returns an owning string, so the text stays usable after the
 * record and the bytes it borrows are gone.
 */
#pragma once
// One-line summaries of definition records for developer tools (swfdump): ids,
// sizes, counts and the fields that tell records apart, never the raw bytes.
#include <string>

#include "swf/definitions/bitmap.hpp"
#include "swf/definitions/button.hpp"
#include "swf/definitions/font.hpp"
#include "swf/definitions/morph_shape.hpp"
#include "swf/definitions/shape.hpp"
#include "swf/definitions/sound.hpp"
#include "swf/definitions/text.hpp"
#include "swf/definitions/video.hpp"

namespace swf {

std::string describe_definition(const DefineShape& shape);
std::string describe_definition(const DefineMorphShape& morph);
std::string describe_definition(const DefineFont& font);
// Serves DefineFont2 and DefineFont3 alike; the record's version field, 2 or 3, separates them.
std::string describe_definition(const DefineFont2& font);
std::string describe_definition(const DefineFont4& font);
std::string describe_definition(const DefineFontInfo& info);
std::string describe_definition(const DefineFontName& name);
std::string describe_definition(const DefineFontAlignZones& zones);
std::string describe_definition(const CsmTextSettings& settings);
std::string describe_definition(const DefineText& text);
std::string describe_definition(const DefineEditText& field);
std::string describe_definition(const DefineButton& button);
std::string describe_definition(const DefineButtonCxform& cxform);
std::string describe_definition(const DefineButtonSound& sounds);
// DefineBits and DefineBitsJpeg2 both parse into this record, which has no version field, so the
// record alone cannot tell the two tags apart.
std::string describe_definition(const DefineBits& bits);
std::string describe_definition(const JpegTables& tables);
std::string describe_definition(const DefineBitsJpeg3& jpeg);
std::string describe_definition(const DefineBitsLossless& bitmap);
std::string describe_definition(const DefineSound& sound);
std::string describe_definition(const SoundStreamHead& head);
std::string describe_definition(const SoundStreamBlock& block);
std::string describe_definition(const StartSound& start);
std::string describe_definition(const StartSound2& start);
std::string describe_definition(const DefineVideoStream& stream);
std::string describe_definition(const VideoFrame& frame);

}  // namespace swf
