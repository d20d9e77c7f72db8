#include "foundation/Exception.h"

#include <sstream>

#include <boost/exception/get_error_info.hpp>
#include <boost/stacktrace.hpp>

namespace Kelpin {

std::string GetCallStack() {
    // Skip this function itself.
    constexpr std::size_t kSkip = 1;
    std::ostringstream out;
    out << boost::stacktrace::stacktrace(kSkip, static_cast<std::size_t>(-1));
    return out.str();
}

std::string DescribeException(const std::exception& exception) {
    if (const auto* boosted = dynamic_cast<const boost::exception*>(&exception)) {
        if (const std::string* description = boost::get_error_info<TagDescription>(*boosted)) {
            return *description;
        }
    }
    std::string text = exception.what();
    // Standard errors built with a call stack carry it after the first line.
    if (const auto newline = text.find('\n'); newline != std::string::npos) {
        text.resize(newline);
    }
    return text;
}

}  // namespace Kelpin
