#include "core/avm1/globals/pending_classes.hpp"

#include <array>

namespace kestrune::avm1::globals::pending {

namespace {

Declaration m(std::string_view name, Attribute attributes = Attribute::None) {
  return decl::method(name, native, attributes);
}
// A virtual property with a getter and a setter.
Declaration p(std::string_view name, Attribute attributes = Attribute::None) {
  return decl::property(name, native, native, attributes);
}
// A virtual property with a getter only.
Declaration g(std::string_view name, Attribute attributes = Attribute::None) {
  return decl::property(name, native, nullptr, attributes);
}

constexpr Attribute DD = Attribute::DONT_DELETE;
constexpr Attribute RO = Attribute::READ_ONLY;

}  // namespace

Result<Value> native(Activation&, Object, std::span<const Value>) { return Value(); }
Result<Value> indexed(Activation&, Object, std::span<const Value>, std::uint16_t) { return Value(); }

std::span<const Declaration> button_prototype() {
  static const Declaration t[] = {
      decl::value("useHandCursor", Value(true)), decl::value("enabled", Value(true)),
      m("getDepth", VERSION_6),                  p("scale9Grid", RO | VERSION_8),
      p("filters", RO | VERSION_8),              p("cacheAsBitmap", RO | VERSION_8),
      p("blendMode", RO | VERSION_8),            p("tabIndex", VERSION_6),
  };
  static_assert(std::size(t) == 8);
  return t;
}

std::span<const Declaration> load_vars_prototype() {
  static const Declaration t[] = {
      m("load", DE_DD),          m("send", DE_DD),
      m("sendAndLoad", DE_DD),   m("decode", DE_DD),
      m("getBytesLoaded", DE_DD), m("getBytesTotal", DE_DD),
      m("toString", DE_DD),      decl::string("contentType", "application/x-www-form-urlencoded", DE_DD),
      decl::method("onLoad", empty_native, DE_DD), m("onData", DE_DD),
      m("addRequestHeader", DE_DD),
  };
  static_assert(std::size(t) == 11);
  return t;
}

std::span<const Declaration> local_connection_prototype() {
  static const Declaration t[] = {m("connect", DE_DD), m("send", DE_DD), m("close", DE_DD), m("domain", DE_DD),
                                  g("isPerUser", DE_DD)};
  return t;
}

std::span<const Declaration> external_interface_constructor() {
  constexpr Attribute A = DE_DD_RO | VERSION_8;
  static const Declaration t[] = {
      m("_initJS", A),        m("_objectID", A),      m("_addCallback", A),
      m("_evalJS", A),        m("_callOut", A),       m("_escapeXML", A),
      m("_unescapeXML", A),   m("_jsQuoteString", A), m("_useSetReturnValueHack", A),
      g("available", A),      m("addCallback", A),    m("call", DE_DD_RO),
      m("_callIn", A),        m("_arrayToXML", A),    m("_argumentsToXML", A),
      m("_objectToXML", A),   m("_toXML", A),         m("_objectToAS", A),
      m("_arrayToAS", A),     m("_toAS", A),          m("_argumentsToAS", A),
      m("_arrayToJS", A),     m("_objectToJS", A),    m("_toJS", A),
  };
  static_assert(std::size(t) == 24);
  return t;
}

std::span<const Declaration> video_prototype() {
  static const Declaration t[] = {m("attachVideo", DE_DD | VERSION_6)};
  return t;
}

std::span<const Declaration> net_stream_prototype() {
  static const Declaration t[] = {
      m("publish", DE_DD),       m("play", DE_DD),         m("play2", DE_DD),
      m("receiveAudio", DE_DD),  m("receiveVideo", DE_DD), m("pause", DE_DD),
      m("seek", DE_DD),          m("onPeerConnect", DE_DD), m("close", DE_DD),
      m("attachAudio", DE_DD),   m("attachVideo", DE_DD),  m("send", DE_DD),
      m("setBufferTime", DE_DD), m("getInfo", DE_DD),      g("checkPolicyFile", DE_DD),
      g("maxPauseBufferTime", DE_DD), g("backBufferTime", DE_DD), g("bufferLength"),
      g("bufferTime"),           g("bytesLoaded"),         g("bytesTotal"),
      g("time"),
  };
  static_assert(std::size(t) == 22);
  return t;
}

std::span<const Declaration> net_connection_prototype() {
  static const Declaration t[] = {g("protocol"), m("connect", DE_DD), m("close", DE_DD), m("call", DE_DD),
                                  m("addHeader", DE_DD), g("isConnected"), g("uri")};
  return t;
}

std::span<const Declaration> xml_socket_prototype() {
  static const Declaration t[] = {
      p("timeout"), m("close"), m("connect"), m("send"),
      decl::method("onConnect", empty_native, DE_DD), decl::method("onClose", empty_native, DE_DD),
      m("onData", DE_DD), decl::method("onXML", empty_native, DE_DD),
  };
  return t;
}

std::span<const Declaration> file_reference_prototype() {
  static const Declaration t[] = {
      g("name", DE),     g("type", DE),    g("size", DE),     g("modificationDate", DE),
      g("creationDate", DE), g("creator", DE), p("postData", DE), m("browse", DE),
      m("upload", DE),   m("download", DE), m("cancel", DE),
  };
  static_assert(std::size(t) == 11);
  return t;
}

std::span<const Declaration> shared_object_prototype() {
  static const Declaration t[] = {m("connect", DE_DD), m("send", DE_DD),  m("flush", DE_DD),
                                  m("close", DE_DD),   m("getSize", DE_DD), m("setFps", DE_DD),
                                  m("clear", DE_DD),   m("onStatus", DE_DD), m("onSync", DE_DD)};
  static_assert(std::size(t) == 9);
  return t;
}

std::span<const Declaration> shared_object_constructor() {
  static const Declaration t[] = {m("deleteAll", DE), m("getDiskUsage", DE), m("getLocal"), m("getRemote")};
  return t;
}

namespace {
// A filter's properties: the k-th (from 1) read by index 2k - 1 and written
// by 2k, visible from SWF 8.
template <std::size_t N>
std::array<Declaration, N> filter_properties(const std::array<std::string_view, N>& names) {
  std::array<Declaration, N> t;
  for (std::size_t k = 0; k < N; ++k)
    t[k] = decl::indexed_property(names[k], indexed, static_cast<std::uint16_t>(2 * k + 1),
                                  static_cast<std::uint16_t>(2 * k + 2), VERSION_8);
  return t;
}
}  // namespace

std::span<const Declaration> displacement_map_filter_prototype() {
  static const auto t = filter_properties<9>({"mapBitmap", "mapPoint", "componentX", "componentY", "scaleX",
                                              "scaleY", "mode", "color", "alpha"});
  return t;
}

std::span<const Declaration> system_object() {
  static const Declaration t[] = {p("exactSettings", VERSION_6), p("useCodepage"), m("setClipboard"),
                                  m("showSettings"), m("onStatus")};
  return t;
}

std::span<const Declaration> system_ime() {
  static const Declaration t[] = {
      decl::string("UNKNOWN", "UNKNOWN", DE_DD_RO),
      decl::string("KOREAN", "KOREAN", DE_DD_RO),
      decl::string("JAPANESE_KATAKANA_HALF", "JAPANESE_KATAKANA_HALF", DE_DD_RO),
      decl::string("JAPANESE_KATAKANA_FULL", "JAPANESE_KATAKANA_FULL", DE_DD_RO),
      decl::string("JAPANESE_HIRAGANA", "JAPANESE_HIRAGANA", DE_DD_RO),
      decl::string("CHINESE", "CHINESE", DE_DD_RO),
      decl::string("ALPHANUMERIC_HALF", "ALPHANUMERIC_HALF", DE_DD_RO),
      decl::string("ALPHANUMERIC_FULL", "ALPHANUMERIC_FULL", DE_DD_RO),
      m("getEnabled", DE_DD_RO),
      m("setEnabled", DE_DD_RO),
      m("getConversionMode", DE_DD_RO),
      m("setConversionMode", DE_DD_RO),
      m("setCompositionString", DE_DD_RO),
      m("doConversion", DE_DD_RO),
      m("onIMEComposition", DE_DD_RO),
  };
  static_assert(std::size(t) == 15);
  return t;
}

std::span<const Declaration> system_security() {
  static const Declaration t[] = {m("allowDomain"),  m("allowInsecureDomain"), m("loadPolicyFile"),
                                  g("chooseLocalSwfPath"), m("escapeDomain"), g("sandboxType"),
                                  m("PolicyFileResolver")};
  return t;
}

std::span<const Declaration> system_product_prototype() {
  static const Declaration t[] = {m("isRunning"), m("isInstalled"), m("launch"),
                                  m("download"),  m("validate"),    m("installedVersion")};
  return t;
}

std::span<const Declaration> system_capabilities() {
  static const Declaration t[] = {
      g("hasAccessibility"),  g("pixelAspectRatio"),  g("screenColor"),         g("screenDPI"),
      g("screenResolutionY"), g("screenResolutionX"), g("hasTLS"),              g("hasVideoEncoder"),
      g("hasAudioEncoder"),   g("hasMP3"),            g("hasAudio"),            g("serverString"),
      g("version"),           g("hasStreamingAudio"), g("hasStreamingVideo"),   g("hasEmbeddedVideo"),
      g("hasPrinting"),       g("hasScreenPlayback"), g("hasScreenBroadcast"),  g("isDebugger"),
      g("playerType"),        g("avHardwareDisable"), g("localFileReadDisable"), g("windowlessDisable"),
      g("maxLevelIDC"),       g("isEmbeddedInAcrobat"), g("manufacturer"),      g("os"),
      g("cpuArchitecture"),   g("language"),          g("hasIME"),              g("supports32BitProcesses"),
      g("supports64BitProcesses"),
  };
  static_assert(std::size(t) == 33);
  return t;
}

std::span<const Declaration> mouse_object() {
  static const Declaration t[] = {m("show", DE_DD_RO), m("hide", DE_DD_RO), m("setTrailer", DE_DD_RO),
                                  m("setTrailerPosition", DE_DD_RO), m("setTrailerMode", DE_DD_RO)};
  return t;
}

std::span<const Declaration> accessibility_object() {
  constexpr Attribute A = DD | RO | VERSION_6;
  static const Declaration t[] = {decl::indexed_method("isActive", indexed, 0, A),
                                  decl::indexed_method("sendEvent", indexed, 1, A),
                                  decl::indexed_method("updateProperties", indexed, 2, A)};
  return t;
}

std::span<const Declaration> microphone_prototype() {
  static const Declaration t[] = {m("setSilenceLevel", DE_DD), m("setRate", DE_DD),
                                  m("setGain", DE_DD),         m("setUseEchoSuppression", DE_DD),
                                  m("setCodec", DE_DD),        m("setFramesPerPacket", DE_DD),
                                  m("setEncodeQuality", DE_DD)};
  return t;
}

std::span<const Declaration> microphone_constructor() {
  static const Declaration t[] = {m("get"), g("names")};
  return t;
}

std::span<const Declaration> print_job_prototype() {
  static const Declaration t[] = {
      m("start", DE_DD | VERSION_7), m("addPage", DE_DD | VERSION_7), m("send", DE_DD | VERSION_7),
      g("paperHeight", DD | RO),     g("paperWidth", DD | RO),        g("pageHeight", DD | RO),
      g("pageWidth", DD | RO),       g("orientation", DD | RO),
  };
  return t;
}

std::span<const Declaration> asset_cache_constructor() {
  static const Declaration t[] = {m("purge", DE), m("getDiskUsage", DE)};
  return t;
}

std::span<const Declaration> remote_lso_usage_constructor() {
  static const Declaration t[] = {m("getURLPageSupport", DE)};
  return t;
}

std::span<const Declaration> configuration_prototype() {
  static const Declaration t[] = {decl::indexed_method("getTestAutomationConfiguration", indexed, 0),
                                  decl::indexed_method("getDeviceConfiguration", indexed, 1),
                                  decl::indexed_method("setDeviceConfiguration", indexed, 2),
                                  decl::indexed_method("valueOf", indexed, 4),
                                  decl::indexed_method("toString", indexed, 5)};
  return t;
}

std::span<const Declaration> action_generator_prototype() {
  static const Declaration t[] = {decl::indexed_method("generateAction", indexed, 0),
                                  decl::indexed_method("generateActions", indexed, 1),
                                  decl::indexed_method("valueOf", indexed, 3),
                                  decl::indexed_method("toString", indexed, 4)};
  return t;
}

std::span<const Declaration> stage_capture_prototype() {
  static const Declaration t[] = {
      decl::indexed_method("capture", indexed, 0, DE_DD),
      decl::indexed_method("cancel", indexed, 1, DE_DD),
      decl::indexed_method("getFileNameBase", indexed, 2, DE_DD),
      decl::indexed_method("setFileNameBase", indexed, 3, DE_DD),
      decl::indexed_method("getClipRect", indexed, 4, DE_DD),
      decl::indexed_method("setClipRect", indexed, 5, DE_DD),
      decl::indexed_method("listenForStageCapture", indexed, 6, DE_DD),
      decl::indexed_method("valueOf", indexed, 7, DD),
      decl::indexed_method("toString", indexed, 8, DD),
  };
  return t;
}

std::span<const Declaration> sound_prototype() {
  constexpr Attribute A = DE_DD_RO;
  static const Declaration t[] = {
      m("getPan", A),         m("getTransform", A),      m("getVolume", A),         m("setPan", A),
      m("setTransform", A),   m("setVolume", A),         m("stop", A),              m("attachSound", A),
      m("start", A),          m("getDuration", A | VERSION_6), m("setDuration", A | VERSION_6),
      m("getPosition", A | VERSION_6), m("setPosition", A | VERSION_6), m("loadSound", A | VERSION_6),
      m("getBytesLoaded", A | VERSION_6), m("getBytesTotal", A | VERSION_6),
  };
  static_assert(std::size(t) == 16);
  return t;
}

std::span<const Declaration> style_sheet_prototype() {
  constexpr Attribute A = DE_DD_RO | VERSION_7;
  static const Declaration t[] = {m("setStyle", A), m("clear", A),     m("getStyleNames", A), m("load", A),
                                  m("getStyle", A), m("transform", A), m("parseCSS", A),      m("parse", A)};
  return t;
}

std::span<const Declaration> xml_node_prototype() {
  static const Declaration t[] = {
      m("cloneNode"),     m("removeNode"),      m("insertBefore"), m("appendChild"),     m("hasChildNodes"),
      m("toString"),      m("getNamespaceForPrefix"), m("getPrefixForNamespace"), g("attributes"),
      g("childNodes"),    g("firstChild"),      g("lastChild"),    g("nextSibling"),     p("nodeName"),
      g("nodeType"),      p("nodeValue"),       g("parentNode"),   g("previousSibling"), g("prefix"),
      g("localName"),     g("namespaceURI"),
  };
  static_assert(std::size(t) == 21);
  return t;
}

std::span<const Declaration> xml_prototype() {
  static const Declaration t[] = {
      m("createElement"),  m("createTextNode"), m("parseXML"),      m("load"),
      m("sendAndLoad"),    m("onData"),         m("getBytesLoaded"), m("getBytesTotal"),
      decl::string("contentType", "application/x-www-form-urlencoded", RO),
      g("docTypeDecl", RO), decl::value("ignoreWhite", Value(false)), g("status"),
      g("xmlDecl"),        g("idMap"),
  };
  static_assert(std::size(t) == 14);
  return t;
}

std::span<const Declaration> selection_object() {
  static const Declaration t[] = {m("getBeginIndex", DE_DD_RO), m("getEndIndex", DE_DD_RO),
                                  m("getCaretIndex", DE_DD_RO), m("getFocus", DE_DD_RO),
                                  m("setFocus", DE_DD_RO),      m("setSelection", DE_DD_RO)};
  return t;
}

std::span<const Declaration> stage_object() {
  static const Declaration t[] = {p("align"), p("scaleMode"), g("height"), g("width"), p("showMenu"),
                                  p("displayState")};
  return t;
}

std::span<const Declaration> context_menu_prototype() {
  static const Declaration t[] = {m("copy", DE_DD), m("hideBuiltInItems", DE_DD)};
  return t;
}

std::span<const Declaration> context_menu_item_prototype() {
  static const Declaration t[] = {m("copy", DE_DD)};
  return t;
}

std::span<const Declaration> file_reference_list_prototype() {
  static const Declaration t[] = {m("browse")};
  return t;
}

std::span<const Declaration> key_object() {
  static const Declaration t[] = {
      decl::value("CAPSLOCK", Value(20), DE_DD_RO),  decl::value("BACKSPACE", Value(8), DE_DD_RO),
      decl::value("DELETEKEY", Value(46), DE_DD_RO), decl::value("INSERT", Value(45), DE_DD_RO),
      decl::value("ESCAPE", Value(27), DE_DD_RO),    decl::value("SHIFT", Value(16), DE_DD_RO),
      decl::value("CONTROL", Value(17), DE_DD_RO),   decl::value("TAB", Value(9), DE_DD_RO),
      decl::value("END", Value(35), DE_DD_RO),       decl::value("HOME", Value(36), DE_DD_RO),
      decl::value("PGDN", Value(34), DE_DD_RO),      decl::value("PGUP", Value(33), DE_DD_RO),
      decl::value("RIGHT", Value(39), DE_DD_RO),     decl::value("LEFT", Value(37), DE_DD_RO),
      decl::value("DOWN", Value(40), DE_DD_RO),      decl::value("UP", Value(38), DE_DD_RO),
      decl::value("SPACE", Value(32), DE_DD_RO),     decl::value("ENTER", Value(13), DE_DD_RO),
      decl::value("ALT", Value(18), DE_DD_RO),       m("getAscii", DE_DD_RO),
      m("getCode", DE_DD_RO),                        m("isDown", DE_DD_RO),
      m("isToggled", DE_DD_RO),
  };
  static_assert(std::size(t) == 23);
  return t;
}

std::span<const Declaration> bitmap_data_prototype() {
  static const Declaration t[] = {
      g("width"),          g("height"),       g("transparent"),  g("rectangle"),
      m("getPixel"),       m("setPixel"),     m("fillRect"),     m("copyPixels"),
      m("applyFilter"),    m("scroll"),       m("threshold"),    m("draw"),
      m("pixelDissolve"),  m("getPixel32"),   m("setPixel32"),   m("floodFill"),
      m("getColorBoundsRect"), m("perlinNoise"), m("colorTransform"), m("hitTest"),
      m("paletteMap"),     m("merge"),        m("noise"),        m("copyChannel"),
      m("clone"),          m("dispose"),      m("generateFilterRect"), m("compare"),
  };
  static_assert(std::size(t) == 28);
  return t;
}

std::span<const Declaration> bitmap_data_constructor() {
  static const Declaration t[] = {decl::value("RED_CHANNEL", Value(1)), decl::value("GREEN_CHANNEL", Value(2)),
                                  decl::value("BLUE_CHANNEL", Value(4)), decl::value("ALPHA_CHANNEL", Value(8)),
                                  m("loadBitmap")};
  return t;
}

}  // namespace kestrune::avm1::globals::pending
