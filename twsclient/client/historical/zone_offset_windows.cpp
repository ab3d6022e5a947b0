#include "twsclient/client/historical/zone_offset.hpp"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "twsclient/client/historical/tzif_zone.hpp"

namespace tws::historical {

namespace {

std::filesystem::path program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return std::filesystem::path(path).parent_path();
    }
    path.resize(path.size() * 2);
  }
}

// A zone's name is a path below the zone folder, never a way out of it: letters,
// digits and "/_+-" only (no dot, no drive, no backslash) and no empty part.
bool plausible_name(const std::string& zone) {
  if (zone.empty() || zone.size() > 64 || zone.front() == '/' || zone.back() == '/') return false;
  const bool allowed = std::all_of(zone.begin(), zone.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '_' ||
           c == '+' || c == '-';
  });
  return allowed && zone.find("//") == std::string::npos;
}

std::shared_ptr<const TzifZone> read_zone(const std::string& zone) {
  if (!plausible_name(zone)) return nullptr;
  static const std::filesystem::path folder = program_folder() / "zoneinfo";
  std::ifstream file(folder / std::filesystem::path(zone).make_preferred(), std::ios::binary);
  if (!file) return nullptr;
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  try {
    return std::make_shared<const TzifZone>(TzifZone::parse(bytes));
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

}  // namespace

std::chrono::seconds utc_offset(const std::string& zone, date::local_seconds local) {
  // Each zone is read once; a name that is not there is remembered as such too.
  static std::mutex guard;
  static std::map<std::string, std::shared_ptr<const TzifZone>, std::less<>> zones;
  std::shared_ptr<const TzifZone> found;
  {
    const std::lock_guard lock(guard);
    auto it = zones.find(zone);
    if (it == zones.end()) it = zones.emplace(zone, read_zone(zone)).first;
    found = it->second;
  }
  // The date library's words for the same failure elsewhere.
  if (!found) throw std::runtime_error(zone + " not found in timezone database");
  return found->offset_at(local);
}

}  // namespace tws::historical
