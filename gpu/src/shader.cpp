// Shader modules: each entry point of the GLSL source is compiled to SPIR-V on
// its own, and its specialisation constants are read back so that pipelines can
// set override constants by name.
#include <fmt/format.h>
#include <shaderc/shaderc.h>

#include <cstring>

#include "base/log.hpp"
#include "binding_internal.hpp"
#include "disk_cache.hpp"
#include "gpu/device.hpp"

namespace gpu {
namespace detail {

// Also runs for a half-built module: when create_shader_module stops at a failing entry point, the
// modules made for the earlier ones are released here.
ShaderModuleImpl::~ShaderModuleImpl() {
  for (CompiledEntryPoint& entry : entry_points) {
    if (entry.module != VK_NULL_HANDLE) vkDestroyShaderModule(device->device, entry.module, nullptr);
  }
}

// The result points into entry_points, so it is valid only while this object lives and the vector
// is not changed. If a stage and name were listed twice, the first one is found.
const CompiledEntryPoint* ShaderModuleImpl::find(ShaderStage stage, const std::string& name) const {
  for (const CompiledEntryPoint& entry : entry_points) {
    if (entry.stage == stage && entry.name == name) return &entry;
  }
  return nullptr;
}

// Walks the SPIR-V instructions once, collecting names, specialisation ids, scalar types and
// specialisation constants by result id, and joins them at the end. One pass is enough to resolve
// types because SPIR-V declares a type before any constant that uses it.
std::map<std::string, OverrideSlot> reflect_override_constants(const std::vector<std::uint32_t>& words) {
  constexpr std::uint32_t kOpName = 5, kOpDecorate = 71, kOpTypeBool = 20, kOpTypeInt = 21, kOpTypeFloat = 22,
                          kOpOverrideTrue = 48, kOpOverrideFalse = 49, kOpOverrideValue = 50, kDecorationConstantId = 1;
  std::map<std::uint32_t, std::string> names;
  std::map<std::uint32_t, std::uint32_t> constant_ids;
  std::map<std::uint32_t, OverrideSlot::Kind> types;
  std::map<std::uint32_t, OverrideSlot::Kind> constants;
  std::size_t at = 5;  // past the header
  while (at < words.size()) {
    // The first word of an instruction holds its length in words in the high half and its opcode
    // in the low half. 0x00040047 is four words of opcode 71, a decoration with three operands, so
    // the next instruction starts four words on.
    std::uint32_t count = words[at] >> 16;
    std::uint32_t op = words[at] & 0xFFFFu;
    // A zero length would loop forever and an overlong one would read past the end; either stops
    // the walk and keeps what was found so far.
    if (count == 0 || at + count > words.size()) break;
    const std::uint32_t* operands = &words[at + 1];
    std::uint32_t operand_count = count - 1;
    if (op == kOpName && operand_count >= 2) {
      const char* text = reinterpret_cast<const char*>(operands + 1);
      // The name is nul-terminated and padded to whole words. "gain" takes two words, so the
      // search is bounded by 8 bytes and yields 4 characters; the bound holds even when the
      // terminator is absent.
      names[operands[0]] = std::string(text, strnlen(text, (operand_count - 1) * 4));
    } else if (op == kOpDecorate && operand_count >= 3 && operands[1] == kDecorationConstantId) {
      constant_ids[operands[0]] = operands[2];
    } else if (op == kOpTypeBool && operand_count >= 1) {
      types[operands[0]] = OverrideSlot::Kind::Bool;
    } else if (op == kOpTypeInt && operand_count >= 3) {
      // The operands are result id, width and signedness; a non-zero signedness means a signed
      // integer.
      types[operands[0]] = operands[2] ? OverrideSlot::Kind::Int : OverrideSlot::Kind::Uint;
    } else if (op == kOpTypeFloat && operand_count >= 2) {
      types[operands[0]] = OverrideSlot::Kind::Float;
    } else if ((op == kOpOverrideTrue || op == kOpOverrideFalse || op == kOpOverrideValue) && operand_count >= 2) {
      auto type = types.find(operands[0]);
      if (type != types.end()) constants[operands[1]] = type->second;
    }
    at += count;
  }
  std::map<std::string, OverrideSlot> out;
  for (const auto& [id, kind] : constants) {
    auto slot_id = constant_ids.find(id);
    auto name = names.find(id);
    // A constant needs both an id to be set by and a name to be found by; others are left out.
    // Result id 12 with type float, specialisation id 3 and name "gain" becomes out["gain"] = {3,
    // Float}.
    if (slot_id != constant_ids.end() && name != names.end()) out[name->second] = {slot_id->second, kind};
  }
  return out;
}

namespace {

struct Compiled {
  std::vector<std::uint32_t> words;
};

// One compiler for the process: the compiler's built-in symbol tables are made
// while a compiler lives, and remaking them for every module costs far more than
// the compile itself. Compiles on one compiler may run concurrently.
struct ProcessCompiler {
  shaderc_compiler_t compiler = shaderc_compiler_initialize();
  ~ProcessCompiler() {
    if (compiler) shaderc_compiler_release(compiler);
  }
};

shaderc_compiler_t process_compiler() {
  // A function-local static is built once even when several threads arrive together. If the
  // compiler failed to start, the null stays, and each later compile reports the error.
  static ProcessCompiler shared;
  return shared.compiler;
}

// Compiles one entry point by renaming it: the source is built with a macro that turns the entry
// point's name into main, and with a stage macro for the source to test. The other entry points
// keep their names and remain ordinary functions.
base::Result<Compiled, Error> compile(const std::string& label, const std::string& source, ShaderStage stage,
                                      const std::string& entry_point) {
  shaderc_compiler_t compiler = process_compiler();
  shaderc_compile_options_t options = shaderc_compile_options_initialize();
  if (!compiler || !options) {
    if (options) shaderc_compile_options_release(options);
    return std::unexpected(Error(ErrorKind::ShaderCompile, "the shader compiler could not be started"));
  }
  shaderc_compile_options_set_source_language(options, shaderc_source_language_glsl);
  shaderc_compile_options_set_target_env(options, shaderc_target_env_vulkan, shaderc_env_version_vulkan_1_3);
  // Names and unused constants have no effect on what a shader computes, so an optimiser may drop
  // them, yet reflect_override_constants needs them in the output.
  shaderc_compile_options_set_optimization_level(options, shaderc_optimization_level_zero);
  const char* stage_macro = stage == ShaderStage::Vertex ? "OSTREL_VERTEX" : "OSTREL_FRAGMENT";
  shaderc_compile_options_add_macro_definition(options, stage_macro, std::strlen(stage_macro), "1", 1);
  shaderc_compile_options_add_macro_definition(options, entry_point.data(), entry_point.size(), "main", 4);
  shaderc_shader_kind kind = stage == ShaderStage::Vertex ? shaderc_vertex_shader : shaderc_fragment_shader;
  std::string file = label.empty() ? "shader" : label;
  shaderc_compilation_result_t result = shaderc_compile_into_spv(compiler, source.data(), source.size(), kind,
                                                                 file.c_str(), "main", options);
  // Failures are stored in out instead of returned at once, so that every path below reaches the
  // two releases at the end.
  base::Result<Compiled, Error> out = std::unexpected(Error(ErrorKind::ShaderCompile, "no result"));
  if (!result) {
    out = std::unexpected(Error(ErrorKind::ShaderCompile, "the shader compiler gave no result"));
  } else if (shaderc_result_get_compilation_status(result) != shaderc_compilation_status_success) {
    out = std::unexpected(
        Error(ErrorKind::ShaderCompile, fmt::format("entry point '{}' of shader '{}': {}", entry_point, file,
                                                    shaderc_result_get_error_message(result))));
  } else {
    Compiled compiled;
    std::size_t bytes = shaderc_result_get_length(result);
    compiled.words.resize(bytes / 4);
    // The bytes belong to the result object and vanish with its release, so they are copied out
    // first.
    std::memcpy(compiled.words.data(), shaderc_result_get_bytes(result), compiled.words.size() * 4);
    out = std::move(compiled);
  }
  if (result) shaderc_result_release(result);
  shaderc_compile_options_release(options);
  return out;
}

constexpr std::string_view kSpirvMagic = "OSTRLSV1";
// The first word of every SPIR-V module, as read in the machine's own byte order.
constexpr std::uint32_t kSpirvWordMagic = 0x07230203;

// What the compiler makes of one entry point depends on its source, stage and
// name and on the options of compile() (raise the version here when those
// change); SPIR-V kept from another compiler's build is still valid for its source.
std::string spirv_cache_path(const std::string& folder, const std::string& source, ShaderStage stage,
                             const std::string& entry_point) {
  std::uint64_t key = cache_hash("1 glsl vulkan1.3 O0");
  key = cache_hash(stage == ShaderStage::Vertex ? "vertex" : "fragment", key);
  key = cache_hash(entry_point, key);
  key = cache_hash("\0", key);
  key = cache_hash(source, key);
  // The label is not part of the key, so the same source under two labels shares one file. The key
  // is padded to 16 hex digits: 0xabc gives 0000000000000abc.spv.
  return fmt::format("{}/shaders/{:016x}.spv", folder, key);
}

// The entry point compiled, from the device's cache folder when it holds it:
// a second start then never starts the compiler.
base::Result<Compiled, Error> compile_cached(const DeviceShared& device, const std::string& label,
                                             const std::string& source, ShaderStage stage,
                                             const std::string& entry_point) {
  if (device.cache_folder.empty()) return compile(label, source, stage, entry_point);
  const std::string path = spirv_cache_path(device.cache_folder, source, stage, entry_point);
  // Accepts only whole words and at least the five-word SPIR-V header: 18 or 22 bytes are refused,
  // 24 bytes make six words. Anything refused falls through to a compile, which writes the file
  // anew.
  if (auto bytes = read_cache_file(path, kSpirvMagic); bytes && bytes->size() % 4 == 0 && bytes->size() >= 20) {
    Compiled cached;
    cached.words.resize(bytes->size() / 4);
    std::memcpy(cached.words.data(), bytes->data(), bytes->size());
    if (cached.words[0] == kSpirvWordMagic) {
      base::log::debug("gpu::cache", "Entry point '{}' of shader '{}' read from {}", entry_point, label, path);
      return cached;
    }
    base::log::warn("gpu::cache", "Cache file {} holds no shader; it is replaced", path);
  }
  // A failed compile returns here, before the write, so errors are not cached and the next call
  // tries again.
  Compiled compiled = OSTREL_TRY(compile(label, source, stage, entry_point));
  write_cache_file(path, kSpirvMagic,
                   std::span(reinterpret_cast<const std::uint8_t*>(compiled.words.data()), compiled.words.size() * 4));
  return compiled;
}

}  // namespace
}  // namespace detail

base::Result<ShaderModule, Error> Device::create_shader_module(const ShaderModuleDescriptor& descriptor) const {
  std::vector<ShaderEntryPoint> entries = descriptor.entry_points;
  // An empty list stands for the usual pair, so the source must then define both main_vertex and
  // main_fragment.
  if (entries.empty()) entries = {{ShaderStage::Vertex, "main_vertex"}, {ShaderStage::Fragment, "main_fragment"}};
  auto impl = std::make_shared<detail::ShaderModuleImpl>();
  impl->device = shared_;
  impl->label = descriptor.label;
  for (const ShaderEntryPoint& entry : entries) {
    // The name becomes a macro for main in compile(). An empty name cannot be a macro, and a
    // function already called main would keep that name in the compiles of the other entry points
    // and clash with theirs.
    if (entry.name.empty() || entry.name == "main") {
      return std::unexpected(
          Error(ErrorKind::ShaderCompile,
                fmt::format("shader '{}': entry points need a name other than main", descriptor.label)));
    }
    detail::Compiled compiled = OSTREL_TRY(
        detail::compile_cached(*shared_, descriptor.label, descriptor.source, entry.stage, entry.name));
    detail::CompiledEntryPoint out;
    out.stage = entry.stage;
    out.name = entry.name;
    out.constants = detail::reflect_override_constants(compiled.words);
    // The same slots indexed a second way, by specialisation id instead of by name.
    for (const auto& [name, constant] : out.constants) out.constants_by_id[constant.id] = constant;
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.codeSize = compiled.words.size() * 4;
    info.pCode = compiled.words.data();
    VkResult result = vkCreateShaderModule(shared_->device, &info, nullptr, &out.module);
    if (result != VK_SUCCESS) return std::unexpected(detail::vk_error(result, "vkCreateShaderModule"));
    impl->entry_points.push_back(std::move(out));
  }
  return ShaderModule(std::move(impl));
}

bool ShaderModule::has_entry_point(ShaderStage stage, const std::string& name) const {
  return impl_->find(stage, name) != nullptr;
}

}  // namespace gpu
