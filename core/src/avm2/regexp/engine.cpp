// The engine on PCRE2 in 8-bit UTF mode. ECMAScript behaviour comes from
// compile options: \u and \x as ECMAScript writes them, "[]" as the empty
// class, an unset back-reference matching the empty string, and "$" only at
// the very end outside multiline mode.
#include "core/avm2/regexp/engine.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace kestrune::avm2::regexp {

namespace {

// What every search shares: one match context carrying the limits, and the
// JIT stack (grown up to 1 MiB; exhausting it counts as a memory limit).
class SearchContext {
public:
  static SearchContext& instance() {
    thread_local SearchContext context;
    return context;
  }
  pcre2_match_context* get() const { return context_; }

private:
  SearchContext() : context_(pcre2_match_context_create(nullptr)) {
    pcre2_set_match_limit(context_, kMatchLimit);
    pcre2_set_depth_limit(context_, kDepthLimit);
    pcre2_set_heap_limit(context_, kHeapLimitKiB);
    jit_stack_ = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
    if (jit_stack_) pcre2_jit_stack_assign(context_, nullptr, jit_stack_);
  }
  ~SearchContext() {
    pcre2_match_context_free(context_);
    if (jit_stack_) pcre2_jit_stack_free(jit_stack_);
  }
  SearchContext(const SearchContext&) = delete;
  SearchContext& operator=(const SearchContext&) = delete;

  pcre2_match_context* context_;
  pcre2_jit_stack* jit_stack_ = nullptr;
};

class CompileContext {
public:
  static pcre2_compile_context* get() {
    thread_local CompileContext context;
    return context.context_;
  }

private:
  CompileContext() : context_(pcre2_compile_context_create(nullptr)) {
    pcre2_set_max_pattern_length(context_, kMaxPatternBytes);
    pcre2_set_parens_nest_limit(context_, kMaxParenNesting);
    pcre2_set_compile_extra_options(context_, PCRE2_EXTRA_ALT_BSUX);
  }
  ~CompileContext() { pcre2_compile_context_free(context_); }
  CompileContext(const CompileContext&) = delete;
  CompileContext& operator=(const CompileContext&) = delete;
  pcre2_compile_context* context_;
};

std::vector<std::optional<std::string>> read_group_names(const pcre2_code* code, std::uint32_t captures) {
  std::vector<std::optional<std::string>> names(captures);
  std::uint32_t count = 0, entry_size = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &count);
  if (count == 0) return names;
  pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
  pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Each entry: the group number in two bytes, then the NUL-ended name.
    const PCRE2_SPTR entry = table + static_cast<std::size_t>(i) * entry_size;
    const std::uint32_t group = (static_cast<std::uint32_t>(entry[0]) << 8) | entry[1];
    if (group >= 1 && group <= captures) names[group - 1] = std::string(reinterpret_cast<const char*>(entry + 2));
  }
  return names;
}

}  // namespace

struct CompiledPattern::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  std::uint32_t captures = 0;
  std::vector<std::optional<std::string>> names;
  ~Impl() {
    if (data) pcre2_match_data_free(data);
    if (code) pcre2_code_free(code);
  }
};

CompiledPattern::CompiledPattern(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CompiledPattern::CompiledPattern(CompiledPattern&&) noexcept = default;
CompiledPattern& CompiledPattern::operator=(CompiledPattern&&) noexcept = default;
CompiledPattern::~CompiledPattern() = default;

std::optional<CompiledPattern> CompiledPattern::compile(std::string_view pattern_utf8, EngineOptions options) {
  // \C could end a match inside a character; it is refused.
  std::uint32_t flags = PCRE2_UTF | PCRE2_NEVER_BACKSLASH_C | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                        PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY;
  if (options.ignore_case) flags |= PCRE2_CASELESS;
  if (options.multiline) flags |= PCRE2_MULTILINE;
  if (options.dotall) flags |= PCRE2_DOTALL;
  if (options.extended) flags |= PCRE2_EXTENDED;
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  auto impl = std::make_unique<Impl>();
  impl->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_utf8.data()), pattern_utf8.size(), flags, &error,
                             &error_offset, CompileContext::get());
  if (!impl->code) return std::nullopt;
  // Without JIT support (or when it refuses the pattern) the interpreter gives
  // the same results, only slower.
  pcre2_jit_compile(impl->code, PCRE2_JIT_COMPLETE);
  pcre2_pattern_info(impl->code, PCRE2_INFO_CAPTURECOUNT, &impl->captures);
  impl->data = pcre2_match_data_create_from_pattern(impl->code, nullptr);
  if (!impl->data) return std::nullopt;
  impl->names = read_group_names(impl->code, impl->captures);
  return CompiledPattern(std::move(impl));
}

base::Result<std::optional<EngineMatch>, SearchLimit> CompiledPattern::find(std::string_view subject,
                                                                            std::size_t offset) const {
  EngineMatch match;
  const bool found = OSTREL_TRY(find_into(subject, offset, match));
  if (!found) return std::nullopt;
  return match;
}

base::Result<bool, SearchLimit> CompiledPattern::find_into(std::string_view subject, std::size_t offset,
                                                           EngineMatch& match) const {
  if (offset > subject.size()) return false;
  // The subject comes from the engine's own UTF-8 conversion, always valid.
  const int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), offset,
                             PCRE2_NO_UTF_CHECK, impl_->data, SearchContext::instance().get());
  if (rc < 0) {
    switch (rc) {
      case PCRE2_ERROR_MATCHLIMIT: return std::unexpected(SearchLimit::Backtracking);
      case PCRE2_ERROR_DEPTHLIMIT: return std::unexpected(SearchLimit::Depth);
      case PCRE2_ERROR_HEAPLIMIT:
      case PCRE2_ERROR_JIT_STACKLIMIT:
      case PCRE2_ERROR_NOMEMORY: return std::unexpected(SearchLimit::Memory);
      default: return false;  // no match (or nothing the subject can match)
    }
  }
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(impl_->data);
  match.range = {ovector[0], ovector[1]};
  // \K can move the start past the end; the whole match is then empty.
  if (match.range.start > match.range.end) match.range.start = match.range.end;
  match.captures.assign(impl_->captures, std::nullopt);
  // Groups past the returned count did not take part.
  const std::uint32_t set = static_cast<std::uint32_t>(rc) > 0 ? static_cast<std::uint32_t>(rc) : impl_->captures + 1;
  for (std::uint32_t g = 1; g <= impl_->captures && g < set; ++g) {
    const PCRE2_SIZE s = ovector[2 * g], e = ovector[2 * g + 1];
    if (s != PCRE2_UNSET && e != PCRE2_UNSET && s <= e) match.captures[g - 1] = ByteRange{s, e};
  }
  return true;
}

std::uint32_t CompiledPattern::capture_count() const { return impl_->captures; }
std::span<const std::optional<std::string>> CompiledPattern::group_names() const { return impl_->names; }

}  // namespace kestrune::avm2::regexp
