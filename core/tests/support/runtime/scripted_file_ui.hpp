#pragma once
// A user interface whose file dialogs answer scripted paths: each open or
// save dialog the next entry of `answers` (none: cancelled), each list
// dialog the next entry of `list_answers`; while `failure` is set, every
// dialog answers that failure instead. It keeps what each dialog was asked
// with and counts the dialogs closed.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime/backend/ui.hpp"

namespace kestrune::testing {

class ScriptedFileUi final : public NullUiBackend {
public:
  std::vector<std::optional<std::string>> answers;
  std::vector<std::optional<std::vector<std::string>>> list_answers;
  std::optional<loader::Error> failure;
  std::vector<std::vector<FileFilter>> open_filters;
  std::vector<std::vector<FileFilter>> list_filters;
  std::vector<std::pair<std::string, std::string>> save_asks;  // name, title
  int closes = 0;

  std::optional<FileDialogTask> display_file_open_dialog(const std::vector<FileFilter>& filters) override {
    open_filters.push_back(filters);
    return next();
  }
  std::optional<FileDialogTask> display_file_list_dialog(const std::vector<FileFilter>& filters) override {
    list_filters.push_back(filters);
    std::optional<std::vector<std::string>> answer;
    if (!list_answers.empty()) {
      answer = list_answers.front();
      list_answers.erase(list_answers.begin());
    }
    return [answer, failure = failure]() -> FileDialogAnswer {
      if (failure) return std::unexpected(*failure);
      return answer;
    };
  }
  std::optional<FileDialogTask> display_file_save_dialog(const std::string& name, const std::string& title) override {
    save_asks.emplace_back(name, title);
    return next();
  }
  void close_file_dialog() override { ++closes; }

private:
  FileDialogTask next() {
    std::optional<std::string> answer;
    if (!answers.empty()) {
      answer = answers.front();
      answers.erase(answers.begin());
    }
    return [answer, failure = failure]() -> FileDialogAnswer {
      if (failure) return std::unexpected(*failure);
      if (!answer) return std::optional<std::vector<std::string>>();
      return std::optional<std::vector<std::string>>(std::vector<std::string>{*answer});
    };
  }
};

}  // namespace kestrune::testing
