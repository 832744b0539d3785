#pragma once
// The one table of SWF tag kinds. Each row is one tag code:
//   X(name, code, record, reader)
//   name    the code's name (TagCode::name, tag_code_name, format_tag_code)
//   code    its value in the tag header
//   record  the record type a read tag of this code holds in swf::Tag; codes
//           that differ only in version share one record, which keeps the
//           version (DefineShape 1-4, PlaceObject 1-4, ...); the kind's name is
//           the record's name
//   reader  the expression that reads the body, given `body` (a read::Reader
//           over the tag's body) and `depth` (the sprite nesting); it yields
//           the record, a Result of it, or a Result of the record's base
// TagCode, tag_code_from_u16 and the names come from it in tag_code.hpp; the
// variant swf::Tag, the kind names and the dispatch from code to reader in
// tag.hpp and tag.cpp; the writer picks its routine by the record's type.
// Adding a kind: one row here, its record with its reader, and its writer.

// clang-format off
#define OSTREL_SWF_TAGS(X) \
  X(End, 0, End, (End{}))                                                                                            \
  X(ShowFrame, 1, ShowFrame, (ShowFrame{}))                                                                          \
  X(DefineShape, 2, DefineShape, (read_define_shape(body, 1)))                                                       \
  X(PlaceObject, 4, PlaceObject, (read_place_object(body)))                                                          \
  X(RemoveObject, 5, RemoveObject, (read_remove_object_1(body)))                                                     \
  X(DefineBits, 6, DefineBits, (read_define_bits(body)))                                                             \
  X(DefineButton, 7, DefineButton, (read_define_button_1(body)))                                                     \
  X(JpegTables, 8, JpegTables, (read_jpeg_tables(body.read_rest())))                                                 \
  X(SetBackgroundColor, 9, SetBackgroundColor, (read_set_background_color(body)))                                    \
  X(DefineFont, 10, DefineFont, (read_define_font_1(body)))                                                          \
  X(DefineText, 11, DefineText, (read_define_text(body, 1)))                                                         \
  X(DoAction, 12, DoAction, (read_do_action(body)))                                                                  \
  X(DefineFontInfo, 13, DefineFontInfo, (read_define_font_info(body, 1)))                                            \
  X(DefineSound, 14, DefineSound, (read_define_sound(body)))                                                         \
  X(StartSound, 15, StartSound, (read_start_sound(body)))                                                            \
  X(DefineButtonSound, 17, DefineButtonSound, (read_define_button_sound(body)))                                      \
  X(SoundStreamHead, 18, SoundStreamHead, (read_sound_stream_head(body)))                                            \
  X(SoundStreamBlock, 19, SoundStreamBlock, (read_sound_stream_block(body.read_rest())))                             \
  X(DefineBitsLossless, 20, DefineBitsLossless, (read_define_bits_lossless(body, 1)))                                \
  X(DefineBitsJpeg2, 21, DefineBitsJpeg2, (read_define_bits(body)))                                                  \
  X(DefineShape2, 22, DefineShape, (read_define_shape(body, 2)))                                                     \
  X(DefineButtonCxform, 23, DefineButtonCxform, (read_define_button_cxform(body)))                                   \
  X(Protect, 24, Protect, (read_protect(body)))                                                                      \
  X(PlaceObject2, 26, PlaceObject, (read_place_object_2_3_4(body, 2)))                                               \
  X(RemoveObject2, 28, RemoveObject, (read_remove_object_2(body)))                                                   \
  X(DefineShape3, 32, DefineShape, (read_define_shape(body, 3)))                                                     \
  X(DefineText2, 33, DefineText2, (read_define_text(body, 2)))                                                       \
  X(DefineButton2, 34, DefineButton2, (read_define_button_2(body)))                                                  \
  X(DefineBitsJpeg3, 35, DefineBitsJpeg3, (read_define_bits_jpeg_3_or_4(body, 3)))                                   \
  X(DefineBitsLossless2, 36, DefineBitsLossless, (read_define_bits_lossless(body, 2)))                               \
  X(DefineEditText, 37, DefineEditText, (read_define_edit_text(body)))                                               \
  X(DefineSprite, 39, DefineSprite, (read_define_sprite(body, depth)))                                               \
  X(NameCharacter, 40, NameCharacter, (read_name_character(body)))                                                   \
  X(ProductInfo, 41, ProductInfo, (read_product_info(body)))                                                         \
  X(FrameLabel, 43, FrameLabel, (read_frame_label(body)))                                                            \
  X(SoundStreamHead2, 45, SoundStreamHead2, (read_sound_stream_head(body)))                                          \
  X(DefineMorphShape, 46, DefineMorphShape, (read_define_morph_shape(body, 1)))                                      \
  X(DefineFont2, 48, DefineFont2, (read_define_font_2(body, 2)))                                                     \
  X(ExportAssets, 56, ExportAssets, (read_export_assets(body)))                                                      \
  X(ImportAssets, 57, ImportAssets, (read_import_assets(body)))                                                      \
  X(EnableDebugger, 58, EnableDebugger, (read_enable_debugger(body)))                                                \
  X(DoInitAction, 59, DoInitAction, (read_do_init_action(body)))                                                     \
  X(DefineVideoStream, 60, DefineVideoStream, (read_define_video_stream(body)))                                      \
  X(VideoFrame, 61, VideoFrame, (read_video_frame(body)))                                                            \
  X(DefineFontInfo2, 62, DefineFontInfo, (read_define_font_info(body, 2)))                                           \
  X(DebugId, 63, DebugId, (read_debug_id(body)))                                                                     \
  X(EnableDebugger2, 64, EnableDebugger, (read_enable_debugger_2(body)))                                             \
  X(ScriptLimits, 65, ScriptLimits, (read_script_limits(body)))                                                      \
  X(SetTabIndex, 66, SetTabIndex, (read_set_tab_index(body)))                                                        \
  X(FileAttributes, 69, FileAttributes, (read_file_attributes(body)))                                                \
  X(PlaceObject3, 70, PlaceObject, (read_place_object_2_3_4(body, 3)))                                               \
  X(ImportAssets2, 71, ImportAssets, (read_import_assets_2(body)))                                                   \
  X(DoAbc, 72, DoAbc, (read_do_abc(body)))                                                                           \
  X(DefineFontAlignZones, 73, DefineFontAlignZones, (read_define_font_align_zones(body)))                            \
  X(CsmTextSettings, 74, CsmTextSettings, (read_csm_text_settings(body)))                                            \
  X(DefineFont3, 75, DefineFont2, (read_define_font_2(body, 3)))                                                     \
  X(SymbolClass, 76, SymbolClass, (read_symbol_class(body)))                                                         \
  X(Metadata, 77, Metadata, (read_metadata(body)))                                                                   \
  X(DefineScalingGrid, 78, DefineScalingGrid, (read_define_scaling_grid(body)))                                      \
  X(DoAbc2, 82, DoAbc2, (read_do_abc_2(body)))                                                                       \
  X(DefineShape4, 83, DefineShape, (read_define_shape(body, 4)))                                                     \
  X(DefineMorphShape2, 84, DefineMorphShape, (read_define_morph_shape(body, 2)))                                     \
  X(DefineSceneAndFrameLabelData, 86, DefineSceneAndFrameLabelData, (read_define_scene_and_frame_label_data(body)))  \
  X(DefineBinaryData, 87, DefineBinaryData, (read_define_binary_data(body)))                                         \
  X(DefineFontName, 88, DefineFontName, (read_define_font_name(body)))                                               \
  X(StartSound2, 89, StartSound2, (read_start_sound_2(body)))                                                        \
  X(DefineBitsJpeg4, 90, DefineBitsJpeg3, (read_define_bits_jpeg_3_or_4(body, 4)))                                   \
  X(DefineFont4, 91, DefineFont4, (read_define_font_4(body)))                                                        \
  X(EnableTelemetry, 93, EnableTelemetry, (read_enable_telemetry(body)))                                             \
  X(PlaceObject4, 94, PlaceObject, (read_place_object_2_3_4(body, 4)))
// clang-format on
