#pragma once
#include <cstdint>
#include <string_view>

// A number typed into a text field: leading blanks, an optional sign and the leading digits ("15x" is
// 15; no digits give 0). Saturates at the int32 limits instead of wrapping.
int32_t ParseLeadingInt(std::string_view text);
