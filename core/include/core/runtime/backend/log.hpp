#pragma once
// The log backend: where script trace output and script warnings go.
#include <string_view>

namespace kestrune {

class LogBackend {
public:
  virtual ~LogBackend() = default;
  virtual void avm_trace(std::string_view text) = 0;
  virtual void avm_warning(std::string_view text) = 0;
};

// One info-level record per text, under the targets "avm_trace" and "avm_warning".
class DefaultLogBackend : public LogBackend {
public:
  void avm_trace(std::string_view text) override;
  void avm_warning(std::string_view text) override;
};

}  // namespace kestrune
