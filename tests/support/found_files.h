// What the host's file search finds for a pattern, through the platform
// layer's own calls, in the order it finds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"

struct Found {
  std::vector<std::string> names;
  std::vector<std::uint64_t> sizes;
};

inline Found search(const std::string& pattern) {
  Found found;
  SearchRecord record;
  for (int result = find_first(pattern.c_str(), &record); result == 0;
       result = find_next(&record)) {
    found.names.emplace_back(record.name);
    found.sizes.push_back(record.size);
  }
  find_close(&record);
  return found;
}
