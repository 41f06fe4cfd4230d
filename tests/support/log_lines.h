#pragma once
#include <sstream>
#include <string>
#include <vector>

namespace zvtest {

// The texts of the log's lines, without their date and time stamps.
inline std::vector<std::string> LogTexts(const std::string& log) {
  std::vector<std::string> texts;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find(" -MAIN ");
    if (at != std::string::npos) texts.push_back(line.substr(at + 7));
  }
  return texts;
}

}  // namespace zvtest

namespace zvtest {

// Whether the wanted texts appear in the log in this order (other lines may stand between them).
inline bool InOrder(const std::vector<std::string>& texts, const std::vector<std::string>& wanted) {
  size_t next = 0;
  for (const auto& t : texts)
    if (next < wanted.size() && t == wanted[next]) ++next;
  return next == wanted.size();
}

inline int CountOf(const std::vector<std::string>& texts, const std::string& text) {
  int n = 0;
  for (const auto& t : texts) n += t == text;
  return n;
}

}  // namespace zvtest
