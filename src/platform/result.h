#pragma once
// How a problem is reported where no Windows-style code stands for it (the
// registry answers with its RegError codes): an operation that either works
// or fails returns a Result, the value or the problem in words; a load that
// goes on past problems (a hive with unreadable lines) returns what it made
// with the list of problems, one entry each. Whoever shows them joins them.

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kestrel {

// What went wrong, in words a user can read.
struct Problem {
  std::string text;
};

// Problems met on the way, one entry per problem.
using Problems = std::vector<std::string>;

// The problems as one text, each followed by `end`.
inline std::string JoinProblems(const Problems& problems, std::string_view end = "\n") {
  std::string text;
  for (const std::string& problem : problems) {
    text += problem;
    text += end;
  }
  return text;
}

// A value, or the problem that kept it from being made.
template <typename T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Problem problem) : state_(std::in_place_index<1>, std::move(problem)) {}

  bool Ok() const { return state_.index() == 0; }
  explicit operator bool() const { return Ok(); }
  // The value; only when Ok().
  T& Value() { return std::get<0>(state_); }
  const T& Value() const { return std::get<0>(state_); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }
  // The problem; empty when Ok().
  const std::string& Why() const {
    static const std::string kNone;
    return Ok() ? kNone : std::get<1>(state_).text;
  }

 private:
  std::variant<T, Problem> state_;
};

// Done, or the problem that kept it from being done.
template <>
class Result<void> {
 public:
  Result() = default;
  Result(Problem problem) : failed_(true), why_(std::move(problem.text)) {}

  bool Ok() const { return !failed_; }
  explicit operator bool() const { return Ok(); }
  const std::string& Why() const { return why_; }

 private:
  bool failed_ = false;
  std::string why_;
};

// What a load made, and the problems it went on past.
template <typename T>
struct Loaded {
  T value;
  Problems problems;
};

}  // namespace kestrel
