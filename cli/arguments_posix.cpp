#include "cli/arguments.h"

namespace cli {

std::string RefusedArgument() { return {}; }

}  // namespace cli
