// Reading drag string handles and rendering texts inside the window system.
#pragma once
#include "os2/pmdrag.h"
#include <string>
#include <utility>
#include <vector>

namespace os2::pm {

// The text of a string handle; empty for an unknown handle.
std::string DragString(HSTR hstr);
// The (mechanism, format) pairs of a rendering text: "<M,F>" pairs and
// "(M1,M2)x(F1,F2)" cross products, joined by commas.
std::vector<std::pair<std::string, std::string>> ParseRenderings(const std::string& rmf);

}  // namespace os2::pm
