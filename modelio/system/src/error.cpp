/*
 * Turns a failure into one exception whose message fits on one line. fail() throws a model_error,
 * whose constructor has compose() join place and cause, passing outside text through printable();
 * the parts stay readable through the accessors.
 */
#include "modelio/error.hpp"

#include <cerrno>
#include <cstring>

namespace modelio {
namespace {

// Columns and field appear only with a record: a place with record 0 gives just "file: cause",
// even when its columns are set.
std::string compose(const failure_place& place, const std::string& cause) {
  std::string message = place.file.empty() ? std::string("(blank file name)") : printable(place.file);
  message += ": ";
  if (place.record > 0) {
    message += "record " + std::to_string(place.record);
    if (place.first_column > 0) {
      message += place.first_column == place.last_column
                     ? ", column " + std::to_string(place.first_column)
                     : ", columns " + std::to_string(place.first_column) + "-" +
                           std::to_string(place.last_column);
    }
    if (!place.field.empty()) message += " (" + printable(place.field) + ")";
    message += ": ";
  }
  message += printable(cause);
  return message;
}

}  // namespace

// The base class is initialised first, so compose() reads `place` and `cause` before they are
// moved from.
model_error::model_error(failure_place place, std::string cause, int error_number)
    : std::runtime_error(compose(place, cause)),
      place_(std::move(place)),
      cause_(std::move(cause)),
      error_number_(error_number) {}

std::string printable(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up are negative and would index `hex` out of range; as
    // unsigned, 0xE9 becomes \xe9. A backslash in the text is not escaped itself.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte < 0x7f) {
      out.push_back(ch);
    } else if (ch == '\t') {
      out += "\\t";
    } else {
      out += "\\x";
      out.push_back(hex[byte >> 4]);
      out.push_back(hex[byte & 15]);
    }
  }
  return out;
}

void fail(failure_place place, std::string cause, int error_number) {
  throw model_error(std::move(place), std::move(cause), error_number);
}

bool ran_out_of_resources(int error_number) noexcept {
  return error_number == EMFILE || error_number == ENFILE || error_number == ENOMEM || error_number == ENOBUFS;
}

std::string system_reason(int error_number) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* text = strerror_r(error_number, buffer, sizeof buffer);
  // Copied into the returned string before `buffer` goes out of scope.
  return text;
}

}  // namespace modelio
