#pragma once
// Exceptions of the platform and the module: a std::exception that carries Boost error infos, the
// description and call-stack tags, and the call-stack capture itself.

#include <exception>
#include <string>

#include <boost/exception/exception.hpp>
#include <boost/exception/info.hpp>

namespace Kelpin {

class Exception : public virtual std::exception, public virtual boost::exception {
public:
    const char* what() const noexcept override { return "Kelpin::Exception"; }
};

struct TagDescriptionTag;
struct TagCallStackTag;
using TagDescription = boost::error_info<TagDescriptionTag, std::string>;
using TagCallStack = boost::error_info<TagCallStackTag, std::string>;

/// The current thread's call stack, one frame a line, innermost first.
std::string GetCallStack();

/// Attaches the current call stack to an exception under construction and returns it.
template <class E>
E& AttachCallStack(E& exception) {
    exception << TagCallStack(GetCallStack());
    return exception;
}

/// The message of an exception: its description error info when it has one, else what().
std::string DescribeException(const std::exception& exception);

}  // namespace Kelpin
