/*
 * Rebuilds a standard error with the call stack appended to its text, since such an exception's
 * text is fixed at construction.
 */
#include "framework/Errors.h"

namespace Kelpin::Ogl {

std::logic_error MakeLogicErrorWithCallStack(const std::logic_error& error) {
    return std::logic_error(std::string(error.what()) + "\n" + GetCallStack());
}

std::invalid_argument MakeInvalidArgumentWithCallStack(const std::invalid_argument& error) {
    return std::invalid_argument(std::string(error.what()) + "\n" + GetCallStack());
}

}  // namespace Kelpin::Ogl
