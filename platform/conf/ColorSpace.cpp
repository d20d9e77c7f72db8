/*
 * Writes a colour space as its three codes, so BT2020 gives "9,14,9".
 */
#include "conf/ColorSpace.h"

#include <fmt/format.h>

namespace Kelpin::Conf {

std::string ColorSpace::ToString() const {
    return fmt::format("{},{},{}", primaries, transfer, matrix);
}

}  // namespace Kelpin::Conf
