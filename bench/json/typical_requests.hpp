#pragma once
#include <string>
#include <utility>
#include <vector>

// Requests as the backend sends them, by name.
const std::vector<std::pair<std::string, std::string>>& typical_requests();
