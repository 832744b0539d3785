// The GLSL text of every shader module. Colours are premultiplied throughout;
// stage-specific parts sit under the stage macros the GPU layer defines.
#include <array>
#include <string>

#include "render/gpu/shaders.hpp"

namespace render::gpu {
namespace {

// Put in front of the modules that draw with the view, world and colour transforms. It takes
// descriptor sets 0 and 1, so the bodies that follow it number their own resources from set 2, and
// it declares position at location 0, so further vertex inputs start at 1. The texture matrix is
// cut to its upper left 3x3 part, which means its translation has to sit in the third column, not
// the fourth. The sRGB curve is not linear, so it is applied to unpremultiplied colour and the
// alpha multiplied back afterwards.
constexpr const char* kCommonPrefix = R"(#version 450
struct common__Globals { mat4 view_matrix; };
struct common__Transforms { mat4 world_matrix; vec4 mult_color; vec4 add_color; };
struct common__TextureTransforms { mat4 texture_matrix; };

layout(set = 0, binding = 0, std140) uniform common__GlobalsBlock { common__Globals common__globals; };
layout(set = 1, binding = 0, std140) uniform common__TransformsBlock { common__Transforms transforms; };

#ifdef OSTREL_VERTEX
layout(location = 0) in vec2 position;  // common__VertexInput

vec4 common__world_position(vec2 p, float z) {
  return common__globals.view_matrix * transforms.world_matrix * vec4(p, z, 1.0);
}
vec2 common__texture_uv(mat4 texture_matrix, vec2 p) {
  return (mat3(texture_matrix) * vec3(p, 1.0)).xy;
}
#endif

// Transparent colours have no colour to recover: they stay zero.
vec3 common__unpremultiply(vec4 c) {
  return c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
}

vec4 common__srgb_to_linear(vec4 srgb) {
  vec3 c = common__unpremultiply(srgb);
  vec3 linear = mix(pow((c + 0.055) / 1.055, vec3(2.4)), c / 12.92, lessThan(c, vec3(0.04045)));
  return vec4(linear * srgb.a, srgb.a);
}
)";

// Put in front of the filter modules, which use no view or world matrix. The vertex helper maps
// texture space to clip space and flips y: (0, 0) becomes (-1, 1) and (1, 1) becomes (1, -1). It
// declares no bindings, so filter bodies number theirs from set 0. filter__inside counts the edges
// 0 and 1 as inside and returns a float, so that a sample can be multiplied by it to become zero
// outside its texture.
constexpr const char* kFilterPrefix = R"(#version 450
// Positions in texture space: (0, 0) top left, (1, 1) bottom right.
struct filter__VertexInput { vec2 position; vec2 uv; };
struct filter__VertexOutput { vec4 position; vec2 uv; };

filter__VertexOutput filter__main_vertex(filter__VertexInput v) {
  filter__VertexOutput o;
  o.position = vec4(v.position.x * 2.0 - 1.0, 1.0 - v.position.y * 2.0, 0.0, 1.0);
  o.uv = v.uv;
  return o;
}

vec3 filter__unpremultiply(vec4 c) {
  return c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
}
float filter__inside(vec2 uv) {
  return all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0))) ? 1.0 : 0.0;
}
)";

// The vertex colour comes in unpremultiplied. The transform and the clamp are applied to it in
// that form, and only then is it multiplied by alpha: (1, 0.5, 0, 0.5) under an identity transform
// leaves as (0.5, 0.25, 0, 0.5). This happens per vertex, so the values interpolated across a
// triangle are already premultiplied and the fragment stage passes them through.
constexpr const char* kColorBody = R"(
#ifdef OSTREL_VERTEX
layout(location = 1) in vec4 color;
layout(location = 0) out vec4 frag_color;
void main_vertex() {
  gl_Position = common__world_position(position, 0.0);
  vec4 c = clamp(color * transforms.mult_color + transforms.add_color, 0.0, 1.0);
  frag_color = vec4(c.rgb * c.a, c.a);
}
#endif
#ifdef OSTREL_FRAGMENT
layout(location = 0) in vec4 frag_color;
layout(location = 0) out vec4 out_color;
void main_fragment() { out_color = frag_color; }
#endif
)";

// Shared by bitmap and copy: the texture-transformed vertex stage and bindings.
#define OSTREL_TEXTURED_HEAD                                                                         \
  "layout(set = 2, binding = 0, std140) uniform TextureTransformsBlock { common__TextureTransforms " \
  "textureTransforms; };\n"                                                                          \
  "layout(set = 2, binding = 1) uniform texture2D texture_view;\n"                                   \
  "layout(set = 2, binding = 2) uniform sampler texture_sampler;\n"                                  \
  "#ifdef OSTREL_VERTEX\n"                                                                           \
  "layout(location = 0) out vec2 uv;\n"                                                              \
  "void main_vertex() {\n"                                                                           \
  "  gl_Position = common__world_position(position, 0.0);\n"                                         \
  "  uv = common__texture_uv(textureTransforms.texture_matrix, position);\n"                         \
  "}\n"                                                                                              \
  "#endif\n"

// The texel is unpremultiplied, transformed and premultiplied again. The specialization constant
// late_saturate decides whether the clamp comes before or after the last step, which matters when
// a transform pushes a channel above 1. A red of 1.5 at alpha 0.5 ends as 0.5 with the early
// clamp, since it is first cut to 1, but as 0.75 with the late one. Pixels with zero alpha skip
// the whole block, which also avoids dividing by zero.
constexpr const char* kBitmapBody = OSTREL_TEXTURED_HEAD R"(
#ifdef OSTREL_FRAGMENT
layout(constant_id = 0) const bool late_saturate = false;
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;
void main_fragment() {
  vec4 color = texture(sampler2D(texture_view, texture_sampler), uv);
  // The additive part of a colour transform never shows on transparent pixels.
  if (color.a > 0.0) {
    color = vec4(color.rgb / color.a, color.a);
    color = color * transforms.mult_color + transforms.add_color;
    if (!late_saturate) color = clamp(color, 0.0, 1.0);
    color = vec4(color.rgb * color.a, color.a);
    if (late_saturate) color = clamp(color, 0.0, 1.0);
  }
  out_color = color;
}
#endif
)";

// Uses the same vertex stage and bindings as the bitmap module but leaves out the colour
// transform, so the premultiplied texel is written as sampled.
constexpr const char* kCopyBody = OSTREL_TEXTURED_HEAD R"(
#ifdef OSTREL_FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;
void main_fragment() { out_color = texture(sampler2D(texture_view, texture_sampler), uv); }
#endif
)";

// The average of a multisampled texture's samples at each pixel: the resolve
// done as a draw, whose shader a software driver keeps in its shader cache.
constexpr const char* kResolveBody = R"(
layout(set = 2, binding = 1) uniform texture2DMS texture_view;
layout(set = 2, binding = 2) uniform sampler texture_sampler;
#ifdef OSTREL_VERTEX
void main_vertex() { gl_Position = common__world_position(position, 0.0); }
#endif
#ifdef OSTREL_FRAGMENT
layout(location = 0) out vec4 out_color;
void main_fragment() {
  const ivec2 at = ivec2(gl_FragCoord.xy);
  const int samples = textureSamples(sampler2DMS(texture_view, texture_sampler));
  vec4 sum = vec4(0.0);
  for (int i = 0; i < samples; ++i) sum += texelFetch(sampler2DMS(texture_view, texture_sampler), at, i);
  out_color = sum / float(samples);
}
#endif
)";

// The fragment stage computes a ramp position t, wraps it and looks up the colour in the texture's
// first row. Shape 1 uses uv.x, shape 2 the distance from the centre, so uv (1, 0.5) gives 1, and
// other values the focal form. focal_t divides the distance from the focal point by the distance
// to the unit circle along the same ray: with focal 0.5, the point (0.75, 0) gives 0.25 / 0.5 =
// 0.5. For t = 1.25, repeat mode 1 gives 1, mode 2 mirrors to 0.75 and mode 3 wraps to 0.25. The
// looked-up colour is treated as unpremultiplied.
constexpr const char* kGradientBody = R"(
struct Gradient { float focal_point; int shape; int repeat_mode; int padding; };
layout(set = 2, binding = 0, std140) uniform TextureTransformsBlock { common__TextureTransforms textureTransforms; };
layout(set = 2, binding = 1, std140) uniform GradientBlock { Gradient gradient; };
layout(set = 2, binding = 2) uniform texture2D texture_view;
layout(set = 2, binding = 3) uniform sampler texture_sampler;
#ifdef OSTREL_VERTEX
layout(location = 0) out vec2 uv;
void main_vertex() {
  gl_Position = common__world_position(position, 0.0);
  uv = common__texture_uv(textureTransforms.texture_matrix, position);
}
#endif
#ifdef OSTREL_FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;

float focal_t(vec2 p, float focal) {
  vec2 d = vec2(focal, 0.0) - p;
  float l = length(d);
  // At the focal point itself there is no direction: the ramp starts there.
  if (l == 0.0) return 0.0;
  d /= l;
  return l / (sqrt(1.0 - focal * focal * d.y * d.y) + focal * d.x);
}

void main_fragment() {
  float t;
  if (gradient.shape == 1) {
    t = uv.x;
  } else if (gradient.shape == 2) {
    t = length(uv * 2.0 - 1.0);
  } else {
    t = focal_t(uv * 2.0 - 1.0, gradient.focal_point);
  }
  if (gradient.repeat_mode == 1) {
    t = clamp(t, 0.0, 1.0);
  } else if (gradient.repeat_mode == 2) {
    t = abs(t);
    t = mod(floor(t), 2.0) == 0.0 ? fract(t) : 1.0 - fract(t);
  } else if (gradient.repeat_mode == 3) {
    t = fract(t);
  }
  vec4 color = texture(sampler2D(texture_view, texture_sampler), vec2(t, 0.0));
  vec4 o = clamp(color * transforms.mult_color + transforms.add_color, 0.0, 1.0);
  float a = clamp(o.a, 0.0, 1.0);
  out_color = vec4(o.rgb * a, a);
}
#endif
)";

// The vertex stage of modules that read the target at the pixel being drawn.
#define OSTREL_SCREEN_SPACE_VERTEX                             \
  "#ifdef OSTREL_VERTEX\n"                                     \
  "layout(location = 0) out vec2 uv;\n"                        \
  "void main_vertex() {\n"                                     \
  "  vec4 clip = common__world_position(position, 1.0);\n"     \
  "  gl_Position = clip;\n"                                    \
  "  uv = vec2((clip.x + 1.0) / 2.0, (1.0 - clip.y) / 2.0);\n" \
  "}\n"                                                        \
  "#endif\n"

// Both textures are read at the pixel's place on the target: the vertex stage turns clip (-1, 1)
// into uv (0, 0) and (1, -1) into (1, 1). It does not divide by w, so the matrices have to leave w
// at 1. Colour and alpha are both scaled by the mask's alpha, which keeps the result
// premultiplied: a maskee of red 0.8 and alpha 1 under a mask alpha of 0.25 becomes 0.2 and 0.25.
// The mask's own colour has no effect.
constexpr const char* kAlphaMaskBody = R"(
layout(set = 2, binding = 0) uniform texture2D maskee_texture;
layout(set = 2, binding = 1) uniform texture2D mask_texture;
layout(set = 2, binding = 2) uniform sampler texture_sampler;
)" OSTREL_SCREEN_SPACE_VERTEX R"(
#ifdef OSTREL_FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;
void main_fragment() {
  vec4 d = texture(sampler2D(maskee_texture, texture_sampler), uv);
  vec4 s = texture(sampler2D(mask_texture, texture_sampler), uv);
  out_color = vec4(d.rgb * s.a, d.a * s.a);
}
#endif
)";

// A blend body: the shared frame around one mode's `blend(s, d)`.
std::string blend_body(const char* mode) {
  // composite adds three shares: the source where the destination is absent, the destination where
  // the source is absent, and b where both are present. Take a source of premultiplied red 0.5 at
  // alpha 0.5, so S is 1, over an opaque red of 0.4. Multiply gives b = 0.4 and the result 0 + 0.4
  // * 0.5 + 0.5 * 0.4 = 0.4 at alpha 1, so full red leaves the destination as it was.
  std::string body = R"(
layout(set = 2, binding = 0) uniform texture2D parent_texture;
layout(set = 2, binding = 1) uniform texture2D current_texture;
layout(set = 2, binding = 2) uniform sampler texture_sampler;
)" OSTREL_SCREEN_SPACE_VERTEX R"(
#ifdef OSTREL_FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;
// Separable modes: the source over the destination with B on unpremultiplied colours.
vec4 composite(vec4 s, vec4 d, vec3 b) {
  return vec4(s.rgb * (1.0 - d.a) + d.rgb * (1.0 - s.a) + s.a * d.a * b, s.a + d.a * (1.0 - s.a));
}
)";
  // The mode's text goes between the two halves because GLSL needs a function declared before its
  // use: blend may call composite, and main_fragment calls blend. Lowercase s and d are
  // premultiplied, uppercase S and D are the same colours unpremultiplied.
  body += mode;
  // blend returns the finished pixel with the destination's share already in it. The discard also
  // covers modes such as Alpha, whose formula would otherwise give zero wherever the source is
  // transparent.
  body += R"(
void main_fragment() {
  vec4 d = texture(sampler2D(parent_texture, texture_sampler), uv);
  vec4 s = texture(sampler2D(current_texture, texture_sampler), uv);
  // Where the source is transparent the destination keeps its pixel.
  if (s.a <= 0.0) discard;
  out_color = blend(s, d, common__unpremultiply(s), common__unpremultiply(d));
}
#endif
)";
  return body;
}

// One `blend(s, d, S, D)` per ComplexBlend, in its order.
constexpr std::array<const char*, kComplexBlendCount> kBlendModes = {
    // Multiply
    "vec4 blend(vec4 s, vec4 d, vec3 S, vec3 D) { return d.a == 0.0 ? s : composite(s, d, S * D); }",
    // Lighten
    "vec4 blend(vec4 s, vec4 d, vec3 S, vec3 D) { return composite(s, d, max(S, D)); }",
    // Darken
    "vec4 blend(vec4 s, vec4 d, vec3 S, vec3 D) { return composite(s, d, min(S, D)); }",
    // Difference
    "vec4 blend(vec4 s, vec4 d, vec3 S, vec3 D) { return composite(s, d, abs(D - S)); }",
    // Invert
    "vec4 blend(vec4 s, vec4 d, vec3 S, vec3 D) { return composite(s, d, 1.0 - D); }",
    // Alpha
    "vec4 blend(vec4 s, vec4 d, vec3 S, vec3 D) { return vec4(d.rgb * s.a, s.a * d.a); }",
    // Erase
    "vec4 blend(vec4 s, vec4 d, vec3 S, vec3 D) { return vec4(d.rgb * (1.0 - s.a), (1.0 - s.a) * d.a); }",
    // Overlay
    "vec4 blend(vec4 s, vec4 d, vec3 S, vec3 D) {\n"
    "  vec3 b = mix(1.0 - 2.0 * (1.0 - D) * (1.0 - S), 2.0 * S * D, lessThanEqual(D, vec3(0.5)));\n"
    "  return composite(s, d, b);\n"
    "}",
    // HardLight
    "vec4 blend(vec4 s, vec4 d, vec3 S, vec3 D) {\n"
    "  vec3 b = mix(1.0 - 2.0 * (1.0 - D) * (1.0 - S), 2.0 * S * D, lessThanEqual(S, vec3(0.5)));\n"
    "  return composite(s, d, b);\n"
    "}",
};

// The vertex stage of single-input filters: position and uv through the prefix.
#define OSTREL_FILTER_VERTEX                                                                \
  "#ifdef OSTREL_VERTEX\n"                                                                  \
  "layout(location = 0) in vec2 position;\n"                                                \
  "layout(location = 1) in vec2 in_uv;\n"                                                   \
  "layout(location = 0) out vec2 uv;\n"                                                     \
  "void main_vertex() {\n"                                                                  \
  "  filter__VertexOutput o = filter__main_vertex(filter__VertexInput(position, in_uv));\n" \
  "  gl_Position = o.position;\n"                                                           \
  "  uv = o.uv;\n"                                                                          \
  "}\n"                                                                                     \
  "#endif\n"

// The matrix is four rows of five floats, one row per output channel. They are packed into vec4s
// because std140 would pad each element of a float array to 16 bytes. arg undoes the packing, so
// float 7 is m[1][3]. The fifth float of a row is an offset on the 0 to 255 scale: 51 adds 0.2.
// Rows work on unpremultiplied colour, and each channel is clamped before the result is multiplied
// by its new alpha.
constexpr const char* kColorMatrixBody = R"(
layout(set = 0, binding = 0) uniform texture2D texture_view;
layout(set = 0, binding = 1) uniform sampler texture_sampler;
layout(set = 0, binding = 2, std140) uniform FilterArgs { vec4 m[5]; } filter_args;  // twenty floats, packed
)" OSTREL_FILTER_VERTEX R"(
#ifdef OSTREL_FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;
float arg(int i) { return filter_args.m[i / 4][i % 4]; }
float channel(int row, vec4 c) {
  int i = row * 5;
  return clamp(arg(i) * c.r + arg(i + 1) * c.g + arg(i + 2) * c.b + arg(i + 3) * c.a + arg(i + 4) / 255.0, 0.0, 1.0);
}
void main_fragment() {
  vec4 s = texture(sampler2D(texture_view, texture_sampler), uv);
  // Unpremultiplied only where there is alpha: a transparent pixel has no colour.
  vec4 c = vec4(filter__unpremultiply(s), s.a);
  vec4 o = vec4(channel(0, c), channel(1, c), channel(2, c), channel(3, c));
  out_color = vec4(o.rgb * o.a, o.a);
}
#endif
)";

// One direction of a box blur. The vertex stage moves uv back by m steps, so the fragment stage
// walks forward from the start of the window. With a step of one texel and linear filtering, each
// middle tap falls between two texels and averages them, hence the doubling: m2 = 4 takes taps at
// 0.5 and 2.5 for four texels. The two ends have weights of their own. An even area keeps its
// brightness only if first_weight, m2 for an even m2, and last_weight add up to full_size. The
// result is rounded down to steps of 1/255.
constexpr const char* kBlurBody = R"(
layout(set = 0, binding = 0) uniform texture2D texture_view;
layout(set = 0, binding = 1) uniform sampler texture_sampler;
layout(set = 0, binding = 2, std140) uniform FilterArgs {
  vec2 direction;
  float full_size;
  float m;
  float m2;
  float first_weight;
  float last_offset;
  float last_weight;
} filter_args;
#ifdef OSTREL_VERTEX
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 in_uv;
layout(location = 0) out vec2 uv;
void main_vertex() {
  filter__VertexOutput o = filter__main_vertex(filter__VertexInput(position, in_uv));
  gl_Position = o.position;
  uv = o.uv - filter_args.direction * filter_args.m;
}
#endif
#ifdef OSTREL_FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;
vec4 at(vec2 p) { return texture(sampler2D(texture_view, texture_sampler), p); }
void main_fragment() {
  vec2 direction = filter_args.direction;
  vec4 total = at(uv - direction) * filter_args.first_weight;
  vec4 middle = vec4(0.0);
  for (float i = 0.5; i < filter_args.m2; i += 2.0) {
    middle += at(uv + direction * i);
  }
  total += middle * 2.0;
  total += at(uv + direction * (filter_args.m2 + filter_args.last_offset)) * filter_args.last_weight;
  vec4 result = total / filter_args.full_size;
  out_color = floor(result * 255.0) / 255.0;
}
#endif
)";

// Only the alpha of the blurred texture is used, and it counts as 0 outside that texture. The
// outer glow grows with that alpha, the inner glow with its complement, and the inner one is also
// limited to the source's own alpha. For an outer glow, blurred alpha 0.5 at strength 3 is clamped
// to 1; over a source alpha of 0.25, compositing adds 0.75 of the glow to the source. Knockout is
// tested first, so it wins over composite_source and leaves the source out. The two textures have
// separate coordinates because the blurred one may be placed differently.
constexpr const char* kGlowBody = R"(
layout(set = 0, binding = 0) uniform texture2D texture_view;
layout(set = 0, binding = 1) uniform sampler texture_sampler;
layout(set = 0, binding = 2, std140) uniform FilterArgs {
  vec4 color;
  float strength;
  uint inner;
  uint knockout;
  uint composite_source;
} filter_args;
layout(set = 0, binding = 3) uniform texture2D blurred;
#ifdef OSTREL_VERTEX
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 in_source_uv;
layout(location = 2) in vec2 in_blur_uv;
layout(location = 0) out vec2 source_uv;
layout(location = 1) out vec2 blur_uv;
void main_vertex() {
  filter__VertexOutput o = filter__main_vertex(filter__VertexInput(position, in_source_uv));
  gl_Position = o.position;
  source_uv = o.uv;
  blur_uv = in_blur_uv;
}
#endif
#ifdef OSTREL_FRAGMENT
layout(location = 0) in vec2 source_uv;
layout(location = 1) in vec2 blur_uv;
layout(location = 0) out vec4 out_color;
void main_fragment() {
  float b = texture(sampler2D(blurred, texture_sampler), blur_uv).a * filter__inside(blur_uv);
  vec4 dest = texture(sampler2D(texture_view, texture_sampler), source_uv);
  vec4 c = vec4(filter_args.color.rgb, 1.0);
  if (filter_args.inner != 0u) {
    float alpha = filter_args.color.a * clamp((1.0 - b) * filter_args.strength, 0.0, 1.0);
    if (filter_args.knockout != 0u) {
      out_color = c * alpha * dest.a;
    } else if (filter_args.composite_source != 0u) {
      out_color = c * alpha * dest.a + dest * (1.0 - alpha);
    } else {
      out_color = c * alpha * dest.a;
    }
  } else {
    float alpha = filter_args.color.a * clamp(b * filter_args.strength, 0.0, 1.0);
    if (filter_args.knockout != 0u) {
      out_color = c * alpha * (1.0 - dest.a);
    } else if (filter_args.composite_source != 0u) {
      out_color = c * alpha * (1.0 - dest.a) + dest;
    } else {
      out_color = c * alpha;
    }
  }
}
#endif
)";

// The blurred alpha is read at two places, and the sign of the difference picks the colour. With
// 0.75 on the left, 0.25 on the right and strength 2, the highlight is 1 and the shadow 0; a
// negative strength swaps them. Type 2 lays the bevel over everything, type 1 keeps it within the
// source's alpha, and other values keep it outside. Both colours are scaled as whole vec4s and
// composited directly, so they have to arrive premultiplied, unlike the glow's colour. Knockout
// drops the source in each type.
constexpr const char* kBevelBody = R"(
layout(set = 0, binding = 0) uniform texture2D texture_view;
layout(set = 0, binding = 1) uniform sampler texture_sampler;
layout(set = 0, binding = 2, std140) uniform FilterArgs {
  vec4 highlight_color;
  vec4 shadow_color;
  float strength;
  uint bevel_type;
  uint knockout;
  uint composite_source;
} filter_args;
layout(set = 0, binding = 3) uniform texture2D blurred;
#ifdef OSTREL_VERTEX
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 in_source_uv;
layout(location = 2) in vec2 in_blur_uv_left;
layout(location = 3) in vec2 in_blur_uv_right;
layout(location = 0) out vec2 source_uv;
layout(location = 1) out vec2 blur_uv_left;
layout(location = 2) out vec2 blur_uv_right;
void main_vertex() {
  filter__VertexOutput o = filter__main_vertex(filter__VertexInput(position, in_source_uv));
  gl_Position = o.position;
  source_uv = o.uv;
  blur_uv_left = in_blur_uv_left;
  blur_uv_right = in_blur_uv_right;
}
#endif
#ifdef OSTREL_FRAGMENT
layout(location = 0) in vec2 source_uv;
layout(location = 1) in vec2 blur_uv_left;
layout(location = 2) in vec2 blur_uv_right;
layout(location = 0) out vec4 out_color;
void main_fragment() {
  float l = texture(sampler2D(blurred, texture_sampler), blur_uv_left).a * filter__inside(blur_uv_left);
  float r = texture(sampler2D(blurred, texture_sampler), blur_uv_right).a * filter__inside(blur_uv_right);
  vec4 dest = texture(sampler2D(texture_view, texture_sampler), source_uv);
  float highlight = clamp((l - r) * filter_args.strength, 0.0, 1.0);
  float shadow = clamp((r - l) * filter_args.strength, 0.0, 1.0);
  vec4 g = filter_args.highlight_color * highlight + filter_args.shadow_color * shadow;
  bool knockout = filter_args.knockout != 0u;
  if (filter_args.bevel_type == 2u) {
    out_color = knockout ? g : dest - dest * g.a + g;
  } else if (filter_args.bevel_type == 1u) {
    out_color = knockout ? g * dest.a : g * dest.a + dest * (1.0 - g.a);
  } else {
    out_color = knockout ? g - g * dest.a : dest + g - g * dest.a;
  }
}
#endif
)";

// Each pixel reads the map, turns two of its channels into a shift and samples the source there.
// The x channel code is in bits 8 to 15 of components and the y code in bits 0 to 7, so 0x0102
// takes x from red and y from green; an unknown code yields 128, meaning no shift. A full red of
// 255 with scale 256 and viewscale 1 moves x by 127 pixels. For a place outside the source, mode 1
// clamps to the edge, mode 2 uses the undisplaced pixel and mode 3 writes the given colour; other
// modes leave it to the sampler.
constexpr const char* kDisplacementMapBody = R"(
layout(set = 0, binding = 0) uniform texture2D source_texture;
layout(set = 0, binding = 1) uniform texture2D map_texture;
layout(set = 0, binding = 2) uniform sampler source_sampler;
layout(set = 0, binding = 3) uniform sampler map_sampler;
layout(set = 0, binding = 4, std140) uniform FilterArgs {
  vec4 color;
  uint components;
  uint mode;
  float scale_x;
  float scale_y;
  float source_width;
  float source_height;
  float map_width;
  float map_height;
  float offset_x;
  float offset_y;
  float viewscale_x;
  float viewscale_y;
} filter_args;
)" OSTREL_FILTER_VERTEX R"(
#ifdef OSTREL_FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;
float component(vec4 m, uint code) {
  if (code == 1u) return m.r * 255.0;
  if (code == 2u) return m.g * 255.0;
  if (code == 4u) return m.b * 255.0;
  if (code == 8u) return m.a * 255.0;
  return 128.0;
}
void main_fragment() {
  vec2 source_size = vec2(filter_args.source_width, filter_args.source_height);
  vec2 offset = vec2(filter_args.offset_x, filter_args.offset_y);
  vec2 viewscale = vec2(filter_args.viewscale_x, filter_args.viewscale_y);
  vec2 scale = vec2(filter_args.scale_x, filter_args.scale_y);
  vec2 p = uv * source_size;
  vec2 map_uv = ((p - offset) / viewscale) / vec2(filter_args.map_width, filter_args.map_height);
  vec4 m = filter__inside(map_uv) > 0.0 ? texture(sampler2D(map_texture, map_sampler), map_uv) : vec4(0.5);
  vec2 shift = vec2(component(m, (filter_args.components >> 8) & 255u), component(m, filter_args.components & 255u));
  vec2 q = p + (shift - 128.0) * viewscale * scale / 256.0;
  vec2 q_uv = q / source_size;
  bool outside = filter__inside(q_uv) == 0.0;
  if (filter_args.mode == 1u) q_uv = clamp(q_uv, 0.0, 1.0);
  if (filter_args.mode == 2u && outside) q_uv = uv;
  vec4 result = texture(sampler2D(source_texture, source_sampler), q_uv);
  if (filter_args.mode == 3u && outside) result = vec4(filter_args.color.rgb, 1.0) * filter_args.color.a;
  out_color = result;
}
#endif
)";

struct ShaderEntry {
  std::string_view label;
  // Has to suit the body, since the bodies call helpers that only one of the two prefixes defines
  // and number their descriptor sets to follow it.
  ShaderPrefix prefix;
};
// Built from the shader list macro and indexed by the numeric value of a ShaderId, so the list has
// to keep the order of the enum.
constexpr std::array<ShaderEntry, kShaderCount> kShaderEntries = {{
#define OSTREL_RENDER_GPU_SHADER_ENTRY(member, label, prefix) {label, ShaderPrefix::prefix},
    OSTREL_RENDER_GPU_SHADERS(OSTREL_RENDER_GPU_SHADER_ENTRY)
#undef OSTREL_RENDER_GPU_SHADER_ENTRY
}};

// Returns the module's text without its prefix. Blend bodies are put together on each call, while
// the others are copied from the constants above.
std::string body(ShaderId id) {
  const auto index = static_cast<std::size_t>(id);
  // Relies on the blend ids being consecutive and in the order of kBlendModes. Subtracting the
  // first one gives the table index, from 0 for multiply to 8 for hard light.
  if (id >= ShaderId::blend_multiply && id <= ShaderId::blend_hardlight) {
    return blend_body(kBlendModes[index - static_cast<std::size_t>(ShaderId::blend_multiply)]);
  }
  switch (id) {
    case ShaderId::color: return kColorBody;
    case ShaderId::bitmap: return kBitmapBody;
    case ShaderId::gradient: return kGradientBody;
    case ShaderId::copy: return kCopyBody;
    case ShaderId::alpha_mask: return kAlphaMaskBody;
    case ShaderId::resolve: return kResolveBody;
    case ShaderId::color_matrix_filter: return kColorMatrixBody;
    case ShaderId::blur_filter: return kBlurBody;
    case ShaderId::glow_filter: return kGlowBody;
    case ShaderId::bevel_filter: return kBevelBody;
    case ShaderId::displacement_map_filter: return kDisplacementMapBody;
    default: break;
  }
  // An id with no case above gets an empty body, and shader_source then returns the prefix alone.
  return {};
}

}  // namespace

// The id is used as an index without a range check, so it must be a real shader id below
// kShaderCount.
std::string_view shader_label(ShaderId id) { return kShaderEntries[static_cast<std::size_t>(id)].label; }

// Returns one text holding both stages. The stage macro that is defined when it is compiled
// selects main_vertex or main_fragment.
std::string shader_source(ShaderId id) {
  const ShaderEntry& entry = kShaderEntries[static_cast<std::size_t>(id)];
  // The prefix has to come first because it holds the #version line, which GLSL accepts only at
  // the start, and because the body uses its declarations.
  std::string source = entry.prefix == ShaderPrefix::Common ? kCommonPrefix : kFilterPrefix;
  source += "\n";
  source += body(id);
  return source;
}

}  // namespace render::gpu
