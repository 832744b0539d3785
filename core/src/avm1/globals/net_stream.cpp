/*
 * Gives AVM1 scripts their NetStream objects by forwarding to the player's stream code.
 * Construction attaches a native stream to the script object, and the methods begin by fetching
 * it, answering undefined when the receiver has none. Playback commands convert their arguments
 * first and then run one step inside the player's stream context, while getters read the stream
 * record directly. Members without an implementation share one template that reports the call.
 */
#include "core/avm1/globals/net_stream.hpp"

#include <optional>
#include <string>

#include "core/avm1/activation.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/script_object.hpp"
#include "core/streams/stream_context.hpp"
#include "stub_native.hpp"

namespace kestrune::avm1::globals::net_stream {

namespace {

// The common receiver check: an empty result means the object was never constructed as a
// NetStream, and callers then return before converting arguments or reporting a stub.
std::optional<NetStreamHandle> stream_of(Object self) {
  if (const auto* p = self.native().get<native::NetStream>()) return p->stream;
  return std::nullopt;
}

// Runs `step(streams, stream)` over the player's streams for a NetStream `this`.
template <class F>
Result<Value> with_stream(Activation& activation, NetStreamHandle stream, F&& step) {
  // The step's own result is dropped, so a command run this way always answers undefined to the
  // script.
  activation.context().player.with_streams([&](StreamContext& streams) { step(streams, stream); });
  return Value();
}

// A getter's answer from the stream record; undefined for another receiver.
template <class F>
Result<Value> read(Object self, F&& f) {
  const auto stream = stream_of(self);
  if (!stream) return Value();
  // Byte counts and times alike become a double, the number type scripts see.
  return Value(static_cast<double>(f(*stream)));
}

Result<Value> play(Activation& activation, Object self, std::span<const Value> args) {
  const auto stream = stream_of(self);
  if (!stream) return Value();
  const Value given = args::at(args, 0);
  // Stays empty for null or undefined, which reaches the stream code as "no name" and is distinct
  // from an empty string.
  std::optional<std::string> name;
  // Converted before the stream context is entered, so script code run by the conversion, or an
  // error from it, comes before any stream work.
  if (!given.is_nullish()) name = OSTREL_TRY(given.to_string(activation)).as_wstr().to_utf8_lossy().into_string();
  return with_stream(activation, *stream, [&](StreamContext& streams, NetStreamHandle s) {
    // The view points into the local name, so it is valid only while this call lasts.
    kestrune::net_stream::play(streams, s, name ? std::optional<std::string_view>(*name) : std::nullopt);
  });
}

// Three-way: no flag toggles, a true flag pauses and a false one resumes. Only undefined toggles;
// null goes through the boolean conversion like other values.
Result<Value> pause(Activation& activation, Object self, std::span<const Value> args) {
  const auto stream = stream_of(self);
  if (!stream) return Value();
  const Value flag = args::at(args, 0);
  if (flag.is_undefined()) return with_stream(activation, *stream, kestrune::net_stream::toggle_pause);
  // Truthiness depends on the SWF version, so the same flag may pause in one movie and resume in
  // another.
  if (flag.as_bool(activation.swf_version())) return with_stream(activation, *stream, kestrune::net_stream::pause);
  return with_stream(activation, *stream, kestrune::net_stream::resume);
}

Result<Value> seek(Activation& activation, Object self, std::span<const Value> args) {
  const auto stream = stream_of(self);
  if (!stream) return Value();
  const double offset_s = OSTREL_TRY(args::at(args, 0).to_number(activation));
  return with_stream(activation, *stream, [&](StreamContext& streams, NetStreamHandle s) {
    // Scripts give seconds and the stream takes milliseconds, so seek(1.5) queues 1500. The value
    // is passed on unchecked here, including NaN or a negative offset.
    kestrune::net_stream::queue_seek(streams, s, offset_s * 1000.0, false);
  });
}

Result<Value> set_buffer_time(Activation& activation, Object self, std::span<const Value> args) {
  const auto stream = stream_of(self);
  if (!stream) return Value();
  // Reported as a stub even though the value is stored: what the script gets back through
  // bufferTime is right, but nothing here applies it to playback.
  report_stub(activation, "NetStream", "setBufferTime");
  const double seconds = OSTREL_TRY(args::at(args, 0).to_number(activation));
  // The write goes through the collector's mutation handle because the stream is a
  // garbage-collected cell. A failed conversion returns above and leaves the old value.
  NetStreamHandle::write(activation.mc(), *stream).buffer_time = seconds;
  return Value();
}

Result<Value> get_buffer_length(Activation& activation, Object self, std::span<const Value>) {
  const auto stream = stream_of(self);
  if (!stream) return Value();
  report_stub(activation, "NetStream", "bufferLength");
  // Answers the configured buffer time, not a measurement of what is buffered, hence the stub
  // report above.
  return Value((*stream)->buffer_time);
}

Result<Value> get_buffer_time(Activation&, Object self, std::span<const Value>) {
  return read(self, [](NetStreamHandle s) { return s->buffer_time; });
}
Result<Value> get_bytes_loaded(Activation&, Object self, std::span<const Value>) {
  return read(self, kestrune::net_stream::bytes_loaded);
}
Result<Value> get_bytes_total(Activation&, Object self, std::span<const Value>) {
  return read(self, kestrune::net_stream::bytes_total);
}
Result<Value> get_time(Activation&, Object self, std::span<const Value>) {
  // The stream clock runs in milliseconds and scripts expect seconds: 2500 reads as 2.5.
  return read(self, [](NetStreamHandle s) { return s->playback->stream_time / 1000.0; });
}

// A member the stream does not implement: reported, undefined (or `A`), and
// nothing for another receiver.
template <Literal Member, Answer A = Answer::Undefined>
Result<Value> stream_stub(Activation& activation, Object self, std::span<const Value> args) {
  // Checked before the stub is reported, so borrowing the method for an unrelated object leaves no
  // trace in the reports.
  if (!stream_of(self)) return Value();
  return stub<"NetStream", Member, A>(activation, self, args);
}

}  // namespace

Result<Value> construct(Activation& activation, Object self, std::span<const Value>) {
  // The stream gets a handle back to its script object, so each can reach the other. Running the
  // constructor again on the same object replaces its stream with a new one.
  self.set_native(activation.mc(),
                  NativeObject(native::NetStream{kestrune::net_stream::make(activation.mc(), Avm1ObjectHandle(self))}));
  return Value();
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration t[] = {
      decl::method("publish", stream_stub<"publish">, DE_DD),
      decl::method("play", play, DE_DD),
      decl::method("play2", stream_stub<"play2">, DE_DD),
      decl::method("receiveAudio", stream_stub<"receiveAudio">, DE_DD),
      decl::method("receiveVideo", stream_stub<"receiveVideo">, DE_DD),
      decl::method("pause", pause, DE_DD),
      decl::method("seek", seek, DE_DD),
      decl::method("onPeerConnect", stream_stub<"onPeerConnect", Answer::True>, DE_DD),
      decl::method("close", stream_stub<"close">, DE_DD),
      decl::method("attachAudio", stream_stub<"attachAudio">, DE_DD),
      decl::method("attachVideo", stream_stub<"attachVideo">, DE_DD),
      decl::method("send", stream_stub<"send">, DE_DD),
      decl::method("setBufferTime", set_buffer_time, DE_DD),
      decl::method("getInfo", stream_stub<"getInfo">, DE_DD),
      decl::property("checkPolicyFile", stream_stub<"checkPolicyFile">, nullptr, DE_DD),
      decl::property("maxPauseBufferTime", stream_stub<"maxPauseBufferTime">, nullptr, DE_DD),
      decl::property("backBufferTime", stream_stub<"backBufferTime">, nullptr, DE_DD),
      decl::property("bufferLength", get_buffer_length, nullptr),
      decl::property("bufferTime", get_buffer_time, nullptr),
      decl::property("bytesLoaded", get_bytes_loaded, nullptr),
      decl::property("bytesTotal", get_bytes_total, nullptr),
      decl::property("time", get_time, nullptr),
  };
  return t;
}

}  // namespace kestrune::avm1::globals::net_stream
