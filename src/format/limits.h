#pragma once
// The buffers the readers of a plug-in file read it with, and what each
// reading makes of a value that fills its buffer. Every limit of the format is
// here once; lint and the tests take a FormatLimits so that they follow it.

#include <cstddef>

namespace kestrel {

struct FormatLimits {
  // The editor reads the header strings into this many characters.
  int editor_buffer = 512;
  // The test run reads group lines and action strings into this many.
  int run_buffer = 1024;
  // The test run reads the PATH setting into this many.
  int path_setting_buffer = 260;
  // The writer warns of an action string longer than this.
  size_t long_action = 512;

  // A read copies at most buffer - 1 characters; a value of `chars` copies
  // min(chars, buffer - 1), and both readers judge the count copied.
  static constexpr size_t Copied(size_t chars, int buffer) {
    return buffer <= 0 ? 0 : chars < size_t(buffer - 1) ? chars : size_t(buffer - 1);
  }

  // The editor takes a header value of 1 to editor_buffer - 2 characters: one
  // that fills the buffer may have been cut.
  constexpr size_t LongestHeader() const { return size_t(editor_buffer - 2); }
  constexpr bool EditorTakesHeader(size_t chars) const {
    const size_t n = Copied(chars, editor_buffer);
    return n >= 1 && n <= LongestHeader();
  }

  // The test run takes action strings of 2 to run_buffer - 3 characters.
  static constexpr size_t kShortestRunAction = 2;
  constexpr size_t LongestRunAction() const { return size_t(run_buffer - 3); }
  constexpr bool RunTakesAction(size_t chars) const {
    const size_t n = Copied(chars, run_buffer);
    return n >= kShortestRunAction && n <= LongestRunAction();
  }

  // What the test run keeps of a group line, and of the PATH setting.
  constexpr size_t RunGroupLineChars() const { return Copied(size_t(-1), run_buffer); }
  constexpr size_t PathSettingChars() const { return Copied(size_t(-1), path_setting_buffer); }
};

inline constexpr FormatLimits kFormatLimits{};

}  // namespace kestrel
