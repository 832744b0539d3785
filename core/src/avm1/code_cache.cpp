// Decoded code slices, kept per machine within a byte bound.
#include "core/avm1/code_cache.hpp"

#include "swf/avm1/read.hpp"

namespace kestrune::avm1 {

namespace {

namespace types = swf::avm1::types;

// The heap an action's own lists take besides the record.
std::size_t payload_bytes(const DecodedAction& decoded) {
  const types::Action& action = decoded.action;
  if (const auto* push = std::get_if<types::Push>(&action.payload))
    return push->values.capacity() * sizeof(types::PushValue) + decoded.ready_push.capacity() * sizeof(ReadyPushValue);
  if (const auto* pool = std::get_if<types::ConstantPool>(&action.payload))
    return pool->strings.capacity() * sizeof(swf::SwfStr);
  if (const auto* f2 = std::get_if<types::DefineFunction2>(&action.payload))
    return f2->params.capacity() * sizeof(types::FunctionParam);
  if (const auto* f = std::get_if<types::DefineFunction>(&action.payload))
    return f->params.capacity() * sizeof(swf::SwfStr);
  return 0;
}

struct ReadyValueOf {
  using Kind = ReadyPushValue::Kind;
  // A number constant, with its count when it is a whole one in range.
  static ReadyPushValue number(double d) {
    const bool count = d >= 0 && d <= ReadyPushValue::kMaxCount && d == static_cast<double>(static_cast<int>(d));
    return {Value(d), Kind::Constant, count ? static_cast<std::uint16_t>(static_cast<int>(d) + 1) : std::uint16_t{0}};
  }
  ReadyPushValue operator()(types::PushUndefined) const { return {Value(), Kind::Constant}; }
  ReadyPushValue operator()(types::PushNull) const { return {Value::null(), Kind::Constant}; }
  ReadyPushValue operator()(bool b) const { return {Value(b), Kind::Constant}; }
  ReadyPushValue operator()(std::int32_t i) const { return number(static_cast<double>(i)); }
  ReadyPushValue operator()(float f) const { return number(static_cast<double>(f)); }
  ReadyPushValue operator()(double d) const { return number(d); }
  ReadyPushValue operator()(const swf::SwfStr&) const { return {Value(), Kind::Other}; }
  ReadyPushValue operator()(types::PushRegister r) const { return {Value(), Kind::Register, r.number}; }
  ReadyPushValue operator()(types::PushConstant c) const { return {Value(), Kind::Pool, c.index}; }
};

std::vector<ReadyPushValue> ready_values(const types::Push& push) {
  std::vector<ReadyPushValue> ready;
  ready.reserve(push.values.size());
  for (const types::PushValue& value : push.values) ready.push_back(std::visit(ReadyValueOf{}, value));
  return ready;
}

// A record, its map node and its share of the deque.
constexpr std::size_t kActionOverhead = sizeof(DecodedAction) + 48;

}  // namespace

bool DecodedCode::is_code_of(const SwfSlice& code) const {
  const auto& movie = code.movie();
  return !movie_.owner_before(movie) && !movie.owner_before(movie_) && code.data().data() == code_.data() &&
         code.data().size() == code_.size();
}

const DecodedAction* DecodedCode::action_at(CodeCache& cache, std::size_t position, const DecodedAction* previous) {
  if (previous != nullptr) {
    if (position == previous->next) {
      if (previous->after != nullptr) return previous->after;
    } else if (previous->branch != nullptr && position == previous->branch_position) {
      return previous->branch;
    }
  }
  const auto key = static_cast<std::uint32_t>(position);
  const DecodedAction* found = nullptr;
  if (auto it = by_position_.find(key); it != by_position_.end()) {
    found = it->second;
  } else {
    swf::avm1::read::Reader reader(code_);
    reader.seek(position);
    auto read = reader.read_action();
    DecodedAction decoded;
    if (read) decoded.action = *std::move(read);
    else decoded.error = read.error().message();
    if (const auto* push = std::get_if<types::Push>(&decoded.action.payload)) {
      decoded.ready_push = ready_values(*push);
      decoded.ready_count = static_cast<std::uint32_t>(decoded.ready_push.size());
    }
    decoded.block = static_cast<std::uint8_t>(decoded.action.kind);
    decoded.next = static_cast<std::uint32_t>(reader.position());
    const std::size_t cost = kActionOverhead + payload_bytes(decoded) + (decoded.error ? decoded.error->size() : 0);
    if (!cache.reserve(cost)) return nullptr;
    found = &actions_.emplace_back(std::move(decoded));
    by_position_.emplace(key, found);
    if (position == 0) first_ = found;
  }
  // An action that cannot be read is never linked, so a run reaches it
  // only through this look-up, which its caller follows with the error test.
  if (previous != nullptr && !found->error) {
    if (position == previous->next) {
      previous->after = found;
    } else {
      previous->branch_position = key;
      previous->branch = found;
    }
  }
  return found;
}

bool CodeCache::reserve(std::size_t more) {
  if (bytes_ + more > kMaxBytes) return false;
  bytes_ += more;
  return true;
}

void CodeCache::make_room() {
  if (in_use_ != 0) return;
  // Nearly full counts as full: what is left would soon be refused anyway.
  if (bytes_ < kMaxBytes - kMaxBytes / 8 && entries_.size() < kMaxSlices) return;
  entries_.clear();
  bytes_ = 0;
  ++generation_;
}

CodeCache::Lease CodeCache::lease(const SwfSlice& code) {
  make_room();
  const Key key{code.data().data(), code.data().size()};
  if (auto it = entries_.find(key); it != entries_.end()) {
    // The same address may hold another movie's bytes once the first movie
    // is gone; its entry is then replaced.
    if (it->second->is_code_of(code)) return Lease(this, it->second.get());
    if (in_use_ != 0) return Lease();
    entries_.erase(it);
    ++generation_;
  }
  if (entries_.size() >= kMaxSlices || !reserve(sizeof(DecodedCode) + 64)) return Lease();
  auto inserted = entries_.emplace(key, std::make_unique<DecodedCode>(code));
  return Lease(this, inserted.first->second.get());
}

DecodedCode* CodeCache::find(const SwfSlice& code, Slot& slot) {
  const Lease found = lease(code, slot);
  return found.code_;
}

}  // namespace kestrune::avm1
