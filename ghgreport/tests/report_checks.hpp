#pragma once
// Independent readers of what ghgreport writes, for the tests: an RFC 4180
// CSV reader, a well-formedness check of the page as XML, and a snapshot of a
// folder tree to show that a run changed nothing but Report/.

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "temp_workspace.hpp"

namespace reportchecks {

using csv_rows = std::vector<std::vector<std::string>>;

// Reads CSV strictly: every row ends in CRLF, a quoted field may hold
// commas, CR, LF and doubled quotes, an unquoted field holds none of them.
// Gives nothing and sets `problem` when the text breaks a rule.
inline std::optional<csv_rows> read_csv(std::string_view text, std::string& problem) {
  csv_rows rows;
  std::vector<std::string> row;
  std::string field;
  std::size_t i = 0;
  const auto refuse = [&](const std::string& why) {
    problem = why + " at byte " + std::to_string(i);
    return std::nullopt;
  };
  while (i < text.size()) {
    field.clear();
    if (text[i] == '"') {
      ++i;
      while (true) {
        if (i >= text.size()) return refuse("unterminated quoted field");
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.push_back(text[i++]);
      }
    } else {
      while (i < text.size() && text[i] != ',' && text[i] != '\r') {
        if (text[i] == '"' || text[i] == '\n') return refuse("quote or line feed in an unquoted field");
        field.push_back(text[i++]);
      }
    }
    row.push_back(field);
    if (i < text.size() && text[i] == ',') {
      ++i;
      if (i == text.size()) return refuse("row ends after a comma");
      continue;
    }
    if (text.substr(i, 2) != "\r\n") return refuse("row not ended by CRLF");
    i += 2;
    rows.push_back(std::move(row));
    row.clear();
  }
  return rows;
}

// Checks that `doc` is one well-formed XML element after an optional
// doctype: every element closed or self-closed, names matched, attributes
// quoted and not repeated, '<' never in text or attribute values, every '&'
// a known or numeric character reference. Gives "" or what is wrong.
inline std::string xml_problem(std::string_view doc) {
  std::vector<std::string> open;
  std::size_t i = 0;
  bool root_seen = false;
  const auto at = [&](std::string_view s) { return doc.substr(i, s.size()) == s; };
  const auto where = [&] { return " at byte " + std::to_string(i); };
  const auto is_name_char = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == ':' || c == '_' || c == '.';
  };
  const auto read_name = [&] {
    const std::size_t start = i;
    while (i < doc.size() && is_name_char(doc[i])) ++i;
    return std::string(doc.substr(start, i - start));
  };
  const auto skip_space = [&] {
    while (i < doc.size() && (doc[i] == ' ' || doc[i] == '\n' || doc[i] == '\t' || doc[i] == '\r')) ++i;
  };
  const auto reference_ok = [&]() -> bool {
    const std::size_t end = doc.find(';', i);
    if (end == std::string_view::npos || end - i > 12) return false;
    const std::string_view ref = doc.substr(i + 1, end - i - 1);
    static const std::set<std::string_view> named{"amp", "lt", "gt", "quot", "apos"};
    bool ok = named.count(ref) > 0;
    if (!ok && ref.size() > 1 && ref[0] == '#') {
      const bool hex = ref[1] == 'x';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      ok = !digits.empty();
      for (const char c : digits)
        ok = ok && ((c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))));
    }
    i = end + 1;
    return ok;
  };
  skip_space();
  if (at("<!DOCTYPE")) i = doc.find('>', i) + 1;
  while (i < doc.size()) {
    if (at("<!--")) {
      const std::size_t end = doc.find("-->", i);
      if (end == std::string_view::npos) return "unterminated comment" + where();
      i = end + 3;
    } else if (at("</")) {
      i += 2;
      const std::string name = read_name();
      skip_space();
      if (!at(">")) return "malformed end tag </" + name + where();
      ++i;
      if (open.empty() || open.back() != name)
        return "end tag </" + name + "> does not close <" + (open.empty() ? "" : open.back()) + ">" + where();
      open.pop_back();
    } else if (at("<")) {
      ++i;
      const std::string name = read_name();
      if (name.empty()) return "'<' that starts no tag" + where();
      if (open.empty() && root_seen) return "second root element <" + name + ">" + where();
      root_seen = true;
      std::set<std::string> attributes;
      while (true) {
        skip_space();
        if (at("/>")) {
          i += 2;
          break;
        }
        if (at(">")) {
          ++i;
          open.push_back(name);
          break;
        }
        const std::string attribute = read_name();
        if (attribute.empty()) return "malformed attribute in <" + name + ">" + where();
        if (!attributes.insert(attribute).second) return "repeated attribute " + attribute + where();
        if (!at("=\"")) return "attribute " + attribute + " is not quoted" + where();
        i += 2;
        while (i < doc.size() && doc[i] != '"') {
          if (doc[i] == '<') return "'<' in attribute " + attribute + where();
          if (doc[i] == '&') {
            if (!reference_ok()) return "bad character reference in attribute " + attribute + where();
          } else {
            ++i;
          }
        }
        if (i >= doc.size()) return "unterminated attribute " + attribute + where();
        ++i;
      }
    } else if (doc[i] == '&') {
      if (!reference_ok()) return "bad character reference in text" + where();
    } else {
      if (open.empty() && doc[i] != ' ' && doc[i] != '\n') return "text outside the root element" + where();
      ++i;
    }
  }
  if (!open.empty()) return "<" + open.back() + "> is never closed";
  if (!root_seen) return "no root element";
  return "";
}

// Every file under `root` with its content, by relative path.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string relative = std::filesystem::relative(entry.path(), root).string();
    files[relative] =
        entry.is_regular_file() ? testsupport::temp_workspace::read_file(entry.path()) : "<dir>";
  }
  return files;
}

// The snapshot without Report/ and what is in it.
inline std::map<std::string, std::string> outside_report(std::map<std::string, std::string> files) {
  std::erase_if(files, [](const auto& f) { return f.first == "Report" || f.first.starts_with("Report/"); });
  return files;
}

// Lines of a text file without their line feeds.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline std::string trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// How many times `needle` occurs in `haystack`.
inline std::size_t occurrences(std::string_view haystack, std::string_view needle) {
  std::size_t n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

// The row of sub-project k in the chart at the top of the page, "" when there is none.
inline std::string overview_row(const std::string& page, int k) {
  const auto chart = page.find("<svg class=\"chart overview\"");
  if (chart == std::string::npos) return "";
  const auto end = page.find("</svg>", chart);
  const auto start = page.find("<g data-row=\"" + std::to_string(k) + "\">", chart);
  if (start == std::string::npos || start > end) return "";
  const auto next = page.find("<g data-row=", start + 1);
  return page.substr(start, (next < end ? next : end) - start);
}

}  // namespace reportchecks
