#pragma once

namespace quelt {

// The version this program was built as (the project version), from the program's version object.
const char* built_version();

}  // namespace quelt
