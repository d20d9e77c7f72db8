#pragma once
// How the module reports failures: an exception with a message, the call stack and the location of
// the throwing statement, thrown through boost::throw_exception so that it can cross threads.

#include <source_location>
#include <stdexcept>
#include <string>

#include <boost/assert/source_location.hpp>
#include <boost/throw_exception.hpp>

#include "foundation/Exception.h"

namespace Kelpin::Proc {

class ProcException : public Exception {};
class EffectException : public ProcException {};

}  // namespace Kelpin::Proc

namespace Kelpin::Ogl {

/// The location of the statement it stands in, naming the plain function.
#if defined(__clang__)
// Clang before 15 cannot make std::source_location with this library; its builtin gives the same.
#define KELPIN_HERE ::boost::source_location(__FILE__, __LINE__, __func__, __builtin_COLUMN())
#define KELPIN_HERE_AS(function) ::boost::source_location(__FILE__, __LINE__, function, __builtin_COLUMN())
#else
#define KELPIN_HERE ::boost::source_location(__FILE__, __LINE__, __func__, ::std::source_location::current().column())
#define KELPIN_HERE_AS(function) \
    ::boost::source_location(__FILE__, __LINE__, function, ::std::source_location::current().column())
#endif
// KELPIN_HERE_AS records `function` in place of the enclosing one: a helper that fails on behalf of
// a step, or a lambda, names the step the application's error reports know it by.

/// Throws Proc::EffectException (or E) carrying `message` as its description and the call stack.
template <class E = Proc::EffectException>
[[noreturn]] void ThrowEffectException(const std::string& message, const boost::source_location& location) {
    E exception;
    exception << TagDescription(message);
    boost::throw_exception(AttachCallStack(exception), location);
}

/// A logic error whose text is the message, a newline and the call stack.
std::logic_error MakeLogicErrorWithCallStack(const std::logic_error& error);
/// An invalid argument whose text is the message, a newline and the call stack.
std::invalid_argument MakeInvalidArgumentWithCallStack(const std::invalid_argument& error);

}  // namespace Kelpin::Ogl

#define THROW_EFFECT_EXCEPTION(message) ::Kelpin::Ogl::ThrowEffectException((message), KELPIN_HERE)
#define THROW_EFFECT_EXCEPTION_AS(message, function) \
    ::Kelpin::Ogl::ThrowEffectException((message), KELPIN_HERE_AS(function))
#define THROW_KELPIN_EXCEPTION(message) ::Kelpin::Ogl::ThrowEffectException<::Kelpin::Exception>((message), KELPIN_HERE)
#define THROW_KELPIN_EXCEPTION_AS(message, function) \
    ::Kelpin::Ogl::ThrowEffectException<::Kelpin::Exception>((message), KELPIN_HERE_AS(function))
#define THROW_LOGIC_ERROR(message) \
    ::boost::throw_exception(::Kelpin::Ogl::MakeLogicErrorWithCallStack(std::logic_error(message)), KELPIN_HERE)
#define THROW_INVALID_ARGUMENT(message)                                                                       \
    ::boost::throw_exception(::Kelpin::Ogl::MakeInvalidArgumentWithCallStack(std::invalid_argument(message)), \
                             KELPIN_HERE)
#define THROW_INVALID_ARGUMENT_AS(message, function)                                                          \
    ::boost::throw_exception(::Kelpin::Ogl::MakeInvalidArgumentWithCallStack(std::invalid_argument(message)), \
                             KELPIN_HERE_AS(function))
