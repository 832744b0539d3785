/*
 * Draws the content of one display object by its kind: containers hand on to their children, a
 * button to its current state, and the other kinds to the drawing code for their payload. No
 * object matrix is pushed here, so the transform on top of the context's stack is the one
 * everything is drawn with.
 */
#include "core/display_object/edit_text.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/render.hpp"
#include "core/font/font.hpp"

namespace kestrune::display_object {

void render_self(DisplayObject object, RenderContext& context) {
  switch (object.kind) {
    case DisplayObjectKind::Stage:
    case DisplayObjectKind::Avm1Button:
    case DisplayObjectKind::LoaderDisplay: render_children(object, context); return;
    case DisplayObjectKind::MovieClip:
      // The clip's own drawing is issued before its children, so they cover it. A clip without a
      // drawing still renders its children.
      if (const auto& clip = object.get().clip; clip && (*clip)->drawing)
        (*clip)->drawing->render(context.backend, context.commands, context.transforms.transform());
      render_children(object, context);
      return;
    case DisplayObjectKind::Graphic: graphic::render_self(object, context); return;
    case DisplayObjectKind::MorphShape: morph_shape::render_self(object, context); return;
    case DisplayObjectKind::Bitmap: bitmap::render_self(object, context); return;
    case DisplayObjectKind::Text:
      // Static text finds its fonts through the library, so a context without one draws no text.
      if (context.library) {
        font::GlyphRenderContext glyphs{context.backend, context.commands, context.transforms};
        TextRenderContext text_context{glyphs, *context.library};
        text::render_self(object, text_context);
      }
      return;
    case DisplayObjectKind::EditText: EditText::expect(object).render_self(context); return;
    case DisplayObjectKind::Avm2Button:
      if (const auto& shown = object.get().button->current_state()) render(*shown, context);
      return;
    case DisplayObjectKind::TextLine:
      // A text line has no drawing code of its own here; the edit text field found for it draws
      // instead.
      if (const auto field = text_line_field(object)) EditText::expect(*field).render_self(context);
      return;
    case DisplayObjectKind::Video:
      // A video's frame is drawn by DisplayObject::render, not here.
      return;
  }
}

}  // namespace kestrune::display_object
